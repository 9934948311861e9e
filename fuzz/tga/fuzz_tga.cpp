// Feeds arbitrary bytes to our TGA decoder through the image layer, as a
// cache file or an imported image would reach it, and re-encodes what it
// accepts: no read outside the bytes, no allocation beyond the size limit.
#include "BM_Bitmap.h"
#include "BM_StoredBitmap.h"
#include "BM_System.h"
#include "BM_TgaCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The decoder alone, into a buffer it must stay inside.
    BM_TgaCodec::Header header;
    std::string error;
    if (BM_TgaCodec::ReadHeader(data, size, header, error) && uint32_t(header.width) * header.height <= (1u << 20)) {
        const std::size_t rowBytes = std::size_t(header.width) * 4;
        std::vector<uint8_t> pixels(rowBytes * header.height);
        BM_TgaCodec::Decode(data, size, header, pixels.data(), rowBytes, true, error);
    }

    BM_StoredBitmap stored("tga");
    stored.Allocate(unsigned(size));
    stored.CopyBuffer(reinterpret_cast<const char*>(data), unsigned(size));
    std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(stored, 0));
    if (bitmap) {
        std::vector<uint8_t> again;
        if (!BM_TgaCodec::Encode(*bitmap, again, error))
            std::abort();
    }
    return 0;
}

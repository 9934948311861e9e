#pragma once

#include "BM_Bitmap.h"
#include "BM_PixelMap.h"

#include <cstdint>
#include <vector>

// A grey bitmap whose rows are stored run-length encoded, back to back. A
// row alternates runs of zero bytes and of literal bytes, starting with a
// zero run; each run starts with its length: extension bytes 240-255 (each
// worth (byte - 240) x 240) and a final byte 0-239.
class BM_RLECompressedGray8Bitmap : public BM_Bitmap
{
public:
    static constexpr uint32_t kFormat = 0x0108;

    // Around encoded rows; `rowOffsets` holds where each row's encoding
    // starts in `data`. Rows end where the annotations begin (`size`).
    BM_RLECompressedGray8Bitmap(unsigned char* data, unsigned size, unsigned width, unsigned height,
        unsigned decodedRowLength, std::vector<uint32_t> rowOffsets, bool owner);
    BM_RLECompressedGray8Bitmap(const BM_RLECompressedGray8Bitmap& other);

    uint32_t GetPixelFormat() const override { return kFormat; }
    BM_Bitmap* Duplicate() const override { return new BM_RLECompressedGray8Bitmap(*this); }

    unsigned GetDecodedRowLength() const { return m_decodedRowLength; }
    const std::vector<uint32_t>& GetRowOffsets() const { return m_rowOffsets; }

    static void Convert(BM_PixelMap<BM_PixelGray8>& destination, const BM_RLECompressedGray8Bitmap& source);

private:
    uint32_t m_decodedRowLength;
    std::vector<uint32_t> m_rowOffsets;
};

// Decodes one row of `rowLength` bytes into `out` and returns the input
// position after its last run. Runs that reach past the row are cut at the
// row length; input is never read at or past `inputEnd`, and a row cut
// short by it is left with what was decoded.
const unsigned char* Sg_RleDecode(
    unsigned rowLength, unsigned char* out, const unsigned char* input, const unsigned char* inputEnd);

// Decodes one run-length grey row from arbitrary bytes: the first two bytes
// give the row length, the rest is the encoding. The output must never be
// written past the row, nor the input read past its end.
#include "BM_RLECompressedGray8Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned rowLength = data[0] | (data[1] << 8);
    std::vector<unsigned char> input(data + 2, data + size);
    // A guard byte after the row catches writes past it without a sanitizer.
    std::vector<unsigned char> row(rowLength + 1, 0xA5);
    const unsigned char* end = Sg_RleDecode(rowLength, row.data(), input.data(), input.data() + input.size());
    if (end < input.data() || end > input.data() + input.size() || row[rowLength] != 0xA5)
        std::abort();
    return 0;
}

// Decodes arbitrary bytes as SWF ADPCM with an arbitrary sample count, in
// one call and in two: no call may write more samples than the input's bits
// hold, whatever the count asked, and both ways must agree.
#include "FL_Adpcm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const bool stereo = data[0] & 1;
    const int channels = stereo ? 2 : 1;
    // The count asked comes from the input; the buffer holds it, the
    // decoder must stop at the bits given.
    const uint32_t asked = (uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16) & 0x3FFFF;
    const uint32_t split = data[4] % (asked + 1);
    const unsigned char* in = data + 5;
    const unsigned long length = size - 5;
    // At least 2 bits of size, 22 per channel for the first sample, 2 per
    // channel for any other.
    const uint64_t bits = uint64_t(length) * 8;
    const uint64_t most = bits < 2 + 22u * channels ? 0 : 1 + (bits - 2 - 22u * channels) / (2u * channels);

    std::vector<short> whole(size_t(asked) * channels + 1, 0x5A5A);
    FL_Adpcm once(stereo, 0);
    const unsigned written = once.Decompress(in, length, whole.data(), asked);
    if (written > asked || written > most || whole.back() != 0x5A5A)
        std::abort();
    for (size_t i = size_t(written) * channels; i < whole.size(); ++i)
        if (whole[i] != 0x5A5A)
            std::abort();

    std::vector<short> pieces(whole.size(), 0x5A5A);
    FL_Adpcm twice(stereo, 0);
    const unsigned first = twice.Decompress(in, length, pieces.data(), split);
    const unsigned second = twice.Decompress(in, length, pieces.data() + size_t(first) * channels, asked - first);
    if (first + second != written)
        std::abort();
    for (size_t i = 0; i < size_t(written) * channels; ++i)
        if (pieces[i] != whole[i])
            std::abort();
    return 0;
}

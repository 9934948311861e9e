#pragma once

#include <cstdint>

// Dither patterns of transparent coverage: pattern L (0 to 256) has exactly L
// of its 256 sub-samples set, as 8 words of two 16-bit rows each.
extern const uint32_t _kMasks[257][8];
// 256 permutations of the 16 rows of a pattern.
extern const uint8_t _kOrder[256][16];

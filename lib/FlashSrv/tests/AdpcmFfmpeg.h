#pragma once

#include <cstdint>
#include <vector>

// One ADPCM stream (one packet) decoded by FFmpeg's adpcm_swf decoder into
// interleaved 16-bit samples; empty when FFmpeg refuses it.
std::vector<short> adpcmTestDecodeWithFfmpeg(const unsigned char* bytes, unsigned length, int channels);

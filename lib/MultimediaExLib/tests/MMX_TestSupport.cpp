/*
 * Runs shell tools, moves whole files into and out of byte vectors and computes a repeatable tone,
 * so that tests can compare results exactly.
 */
#include "MMX_TestSupport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace mmx_test {

std::string RunTool(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that can't be opened gives an empty string and leaves the caller's status untouched.
    if (!pipe)
        return out;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    // Waits for the command to end; the result is the raw wait status, not the plain exit code.
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return out;
}

// A file that can't be opened reads as an empty vector.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<int16_t> Tone16(uint32_t frames, int channels, uint32_t rate)
{
    // Channel 0 is 440 Hz and channel 1 is 660 Hz, both peaking at 12000.
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(
                static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * (440.0 + 220.0 * c) * i / rate))));
    return samples;
}

} // namespace mmx_test

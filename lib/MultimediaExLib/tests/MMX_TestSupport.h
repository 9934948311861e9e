#pragma once

#include "PL_FilePath.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mmx_test {

inline PL_FileSpec Spec(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

// Collects every message instead of showing it.
class RecordingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_texts.push_back(text);
        return 0;
    }
    std::vector<UT_String> m_texts;
};

// Runs a shell command of the test tools; its standard output.
std::string RunTool(const std::string& command, int* status = nullptr);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Interleaved 16-bit frames of a deterministic tone pair (left and right
// differ) and the same as 8-bit unsigned.
std::vector<int16_t> Tone16(uint32_t frames, int channels, uint32_t rate);

} // namespace mmx_test

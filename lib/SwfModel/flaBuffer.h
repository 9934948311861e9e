#pragma once

#include <cstdint>
#include <memory>

class flaRead;

// An owned block of bytes taken from a tag. The two sample counts are used by
// MP3 sound blocks only.
class flaBuffer
{
public:
    flaBuffer() = default;
    ~flaBuffer();
    flaBuffer(const flaBuffer&) = delete;
    flaBuffer& operator=(const flaBuffer&) = delete;

    // A block of length bytes starting with the rest of the reader's current
    // tag (zeros behind it when length is longer); the reader moves to the
    // tag's end.
    void Read(flaRead& reader, unsigned int length);
    // Takes ownership of a block allocated with new[].
    void SetData(unsigned char* data, unsigned int length);

    const unsigned char* GetData() const { return m_data.get(); }
    unsigned int GetSize() const { return m_size; }
    uint32_t GetSampleCount() const { return m_sampleCount; }
    void SetSampleCount(uint32_t count) { m_sampleCount = count; }
    uint32_t GetSeekSamples() const { return m_seekSamples; }
    void SetSeekSamples(uint32_t samples) { m_seekSamples = samples; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    uint32_t m_size = 0;
    uint32_t m_sampleCount = 0;
    uint32_t m_seekSamples = 0;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Turns raw samples (interleaved frames; 16-bit signed in host order or
// 8-bit unsigned) into the bytes of a complete WAVE or AIFC file in memory.
class MMX_SoundWriter
{
public:
    // The header area: 44 bytes for WAVE, 72 for AIFC.
    struct SoundFileHeader
    {
        uint8_t bytes[72];
    };
    static constexpr uint32_t kWaveHeaderSize = 44;
    static constexpr uint32_t kAifcHeaderSize = 72;

    MMX_SoundWriter(bool aifc, uint32_t rate, int bits, int channels);
    ~MMX_SoundWriter();
    MMX_SoundWriter(const MMX_SoundWriter&) = delete;
    MMX_SoundWriter& operator=(const MMX_SoundWriter&) = delete;

    // Appends `frames` sample frames, growing the buffer to the larger of
    // twice its capacity and the size needed.
    void AddSamples(const unsigned char* samples, uint32_t frames);
    void BuildHeader(SoundFileHeader* header, uint32_t dataSize) const;
    // The whole image (header and samples); null with length 0 before any
    // sample. Valid until the next AddSamples or the writer's end.
    const unsigned char* GetData(uint32_t& length) const;

    uint32_t GetDataCapacity() const { return m_dataCapacity; }
    uint32_t GetHeaderSize() const { return m_aifc ? kAifcHeaderSize : kWaveHeaderSize; }

private:
    uint32_t m_rate;
    int m_bits;
    int m_channels;
    mutable std::vector<unsigned char> m_buffer;
    uint32_t m_dataSize = 0;
    uint32_t m_dataCapacity = 0;
    bool m_aifc;
};

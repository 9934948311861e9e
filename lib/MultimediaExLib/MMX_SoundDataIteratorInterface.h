#pragma once

#include <cstdint>

// The pull interface over sound samples: a consumer opens the iterator at
// the rate, bit depth and channel count it wants and asks for blocks of
// interleaved frames (left first; 16-bit signed in host order or 8-bit
// unsigned with 128 as silence) until none come.
class MMX_SoundDataIteratorInterface
{
public:
    virtual ~MMX_SoundDataIteratorInterface() = default;

    // Sets the output format and starts from the beginning.
    virtual void Begin(uint32_t rate, int bits, int channels) = 0;
    // Continues from that output frame.
    virtual void Seek(uint32_t sample) = 0;
    // In: the frames wanted; out: the frames written. False when nothing is
    // left (count is then 0).
    virtual bool FillNextBuffer(void* buffer, uint32_t& count) = 0;
    // Total output frames at the current rate.
    virtual uint32_t GetSampleCount() const = 0;

    // Seeks to rate x seconds (negative times as 0).
    void Seek(float seconds)
    {
        const double frames = seconds > 0.0f ? static_cast<double>(m_rate) * seconds : 0.0;
        Seek(frames >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(frames));
    }
    float GetPlayTime() const
    {
        return m_rate ? static_cast<float>(GetSampleCount()) / static_cast<float>(m_rate) : 0.0f;
    }

    uint32_t GetRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }
    int GetBits() const { return m_bits; }
    uint32_t GetPosition() const { return m_position; }
    // Bytes of one output frame.
    uint32_t GetFrameBytes() const { return static_cast<uint32_t>(m_bits / 8 * m_channels); }

protected:
    uint32_t m_rate = 0;
    int m_channels = 0;
    int m_bits = 0;
    uint32_t m_position = 0;
};

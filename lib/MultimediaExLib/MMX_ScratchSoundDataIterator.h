#pragma once

#include "MMX_SoundDataIterator.h"

#include <cstdio>

// Reads a sound's scratch file: raw frames at 22050 Hz, 16 bits, stereo,
// whatever format the consumer asks for.
class MMX_ScratchSoundDataIterator : public MMX_SoundDataIterator
{
public:
    static constexpr uint32_t kFrameBytes = 4;

    // Throws QT_Exception 'nilp' when the scratch file cannot be opened.
    explicit MMX_ScratchSoundDataIterator(UT_SharedPtr<MMX_SoundData> sound);
    ~MMX_ScratchSoundDataIterator() override;
    MMX_ScratchSoundDataIterator(const MMX_ScratchSoundDataIterator&) = delete;
    MMX_ScratchSoundDataIterator& operator=(const MMX_ScratchSoundDataIterator&) = delete;

    void Begin(uint32_t rate, int bits, int channels) override;
    using MMX_SoundDataIteratorInterface::Seek;
    void Seek(uint32_t sample) override;
    bool FillNextBuffer(void* buffer, uint32_t& count) override;
    uint32_t GetSampleCount() const override { return m_sourceSampleCount; }

private:
    FILE* m_file = nullptr;
};

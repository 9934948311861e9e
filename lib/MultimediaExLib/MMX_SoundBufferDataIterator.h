#pragma once

#include "MMX_SoundBufferDesc.h"
#include "MMX_SoundDataIteratorInterface.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <memory>

class MMX_SoundBuffer;
class MMX_SoundData;

// Plays one clip: the sound's stretch between in and out point, repeated by
// the loop count, limited to the clip's frames when a frame rate is given,
// with volume and envelope applied. Lengths are counted in 64 bits, so long
// clips and many loops at high rates do not wrap.
class MMX_SoundBufferDataIterator : public MMX_SoundDataIteratorInterface
{
public:
    // Throws std::runtime_error "nil pointer" when the sound has no decoder.
    MMX_SoundBufferDataIterator(const MMX_SoundBuffer* buffer, int frameRate);
    MMX_SoundBufferDataIterator(UT_SharedPtr<MMX_SoundData> sound, const MMX_SoundBufferDesc& desc, int frameRate);
    ~MMX_SoundBufferDataIterator() override;
    MMX_SoundBufferDataIterator(const MMX_SoundBufferDataIterator&) = delete;
    MMX_SoundBufferDataIterator& operator=(const MMX_SoundBufferDataIterator&) = delete;

    void Begin(uint32_t rate, int bits, int channels) override;
    using MMX_SoundDataIteratorInterface::Seek;
    void Seek(uint32_t sample) override;
    bool FillNextBuffer(void* buffer, uint32_t& count) override;
    uint32_t GetSampleCount() const override;

    // The clip's length in output frames, in 64 bits.
    uint64_t GetLength() const;
    bool IsEnded() const { return m_ended; }

    void ApplyEnvelope(void* buffer, uint64_t first, uint64_t last) const;
    static void ApplyRamp8(unsigned char* samples, uint64_t count, double step, double level, int stride);
    static void ApplyRamp16(short* samples, uint64_t count, double step, double level, int stride);

private:
    uint64_t InSample() const;
    uint64_t OutSample() const;
    uint64_t PassLength() const;

    MMX_SoundBufferDesc m_desc;
    uint64_t m_currentPass = 0;
    bool m_ended = false;
    int m_frameRate;
    std::unique_ptr<MMX_SoundDataIteratorInterface> m_decoder;
    // Output frames delivered (or sought to) since Begin, in 64 bits.
    uint64_t m_clipPosition = 0;
};

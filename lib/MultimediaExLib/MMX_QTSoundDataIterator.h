#pragma once

#include "MMX_SoundDataIterator.h"

#include <cstdint>
#include <memory>

// The decoder of every supported sound file: reads the sound's bytes in
// memory through the media back end (the name's extension is the probe's
// hint), takes the first audio stream and converts it to the rate, bit depth
// (8 or 16) and channel count (1 or 2; more are mixed down) asked for.
// Seeks land on the exact frame; the sample count of a compressed source is
// found by decoding it once.
class MMX_QTSoundDataIterator : public MMX_SoundDataIterator
{
public:
    // Distinct codes of the QT_Exception this decoder throws, beside -43
    // (no bytes) and 'nilp' (no audio stream).
    static constexpr int32_t kFileNotFound = -43;
    static constexpr int32_t kCannotOpen = -2101;
    static constexpr int32_t kNoStreamInfo = -2102;
    static constexpr int32_t kNoDecoder = -2103;
    static constexpr int32_t kBadFormat = -2104;
    static constexpr int32_t kTooLong = -2105;
    static constexpr int32_t kDecodeFailed = -2106;
    static constexpr int32_t kConverterFailed = -2107;
    static constexpr int32_t kSeekFailed = -2108;

    explicit MMX_QTSoundDataIterator(UT_SharedPtr<MMX_SoundData> sound);
    ~MMX_QTSoundDataIterator() override;
    MMX_QTSoundDataIterator(const MMX_QTSoundDataIterator&) = delete;
    MMX_QTSoundDataIterator& operator=(const MMX_QTSoundDataIterator&) = delete;

    void Begin(uint32_t rate, int bits, int channels) override;
    using MMX_SoundDataIteratorInterface::Seek;
    void Seek(uint32_t sample) override;
    bool FillNextBuffer(void* buffer, uint32_t& count) override;
    uint32_t GetSampleCount() const override;

    // Whether the source is compressed (its length is found by decoding).
    bool IsCompressed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

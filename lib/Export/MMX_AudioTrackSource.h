#pragma once

#include "MMX_TrackSource.h"

#include <array>
#include <memory>

class AS_SoundCol;
class MMX_SoundTrackDataIterator;

// The 36-byte description of the sound samples handed out: signed 16-bit
// big-endian stereo PCM ('twos') at 44100 Hz.
struct MMX_SoundDescription
{
    int32_t descSize = 36;
    uint32_t dataFormat = MMX_FourCC("twos");
    int32_t reserved1 = 0;
    int16_t reserved2 = 0;
    int16_t dataRefIndex = 0;
    int16_t version = 0;
    int16_t revlevel = 0;
    uint32_t vendor = 0;
    int16_t numChannels = 2;
    int16_t sampleSize = 16;
    int16_t compressionID = 0;
    int16_t packetSize = 0;
    // 16.16 fixed point.
    uint32_t sampleRate = uint32_t(44100) << 16;
};

// The sound track of a movie export: the mix of the exported sound columns
// at 44100 Hz, 16-bit stereo, 256 sample frames per request, up to the end
// of the last exported frame.
class MMX_AudioTrackSource : public MMX_TrackSource
{
public:
    static constexpr int32_t kRate = 44100;
    static constexpr uint32_t kFramesPerRequest = 256;

    // `lastFrame`: the index of the last exported frame. The mixing starts
    // here; what fails in it is answered by every later request.
    MMX_AudioTrackSource(
        const MMX_MovieExportSettings* exporter, const AS_SoundCol& soundColumns, int lastFrame, int frameRate);
    ~MMX_AudioTrackSource() override;

    // 'dura' (an MMX_TimeRecord), 'ucfg' (a byte); other selectors from the
    // writer's 'soun' settings. kParamErr for a frame rate that is not
    // positive.
    int32_t GetProperty(uint32_t selector, void* value) const override;
    // kEndOfFile at the end of the sound or of the last frame.
    int32_t GetData(MovieExportGetDataParams* params) override;

    // The sample where the last frame ends: the track's end.
    int64_t GetEndSample() const;

private:
    std::unique_ptr<MMX_SoundTrackDataIterator> m_iterator;
    int64_t m_position = 0;
    std::array<uint8_t, kFramesPerRequest * 4> m_buffer {};
    MMX_SoundDescription m_description;
    int m_lastFrame;
    int m_frameRate;
    int32_t m_error = kNoErr;
};

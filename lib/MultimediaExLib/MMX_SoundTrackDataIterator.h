#pragma once

#include "MMX_TrackMixer.h"

#include <cstdint>

// Mixes a scene's placed clips by following the scene's frames itself: it
// knows which scene frame every output frame belongs to, starts each clip
// when its frame is reached and ends at the stop frame. A continuous mixer
// keeps delivering silence between and after clips (players); otherwise a
// silent block is reported as false, so a consumer can skip to the next
// frame where a clip starts.
class MMX_SoundTrackDataIterator : public MMX_TrackMixer
{
public:
    MMX_SoundTrackDataIterator(bool continuous, uint32_t rate, int bits, int channels, int frameRate);

    // Appends the collection's clips; the last frame and the stop frame
    // become the last frame of every clip added. Returns it.
    template <class Collection> int64_t AddBuffers(const Collection& collection)
    {
        m_stopFrame = AddEntries(collection);
        return m_stopFrame;
    }
    void SetStopFrame(uint32_t frame) { m_stopFrame = frame; }
    int64_t GetStopFrame() const { return m_stopFrame; }
    // The scene frame of the next output frame.
    int64_t GetCurrentFrame() const { return m_currentFrame; }

    void Begin(uint32_t rate, int bits, int channels) override;
    // Continues at the first output frame of a scene frame.
    void SeekToFrame(uint32_t frame);
    using MMX_SoundDataIteratorInterface::Seek;
    void Seek(uint32_t sample) override;
    bool FillNextBuffer(void* buffer, uint32_t& count) override;
    // False once the stop frame is reached. A continuous mixer answers
    // whether it has left frame 0 and leaves `frame` alone; otherwise
    // `frame` becomes the first frame at or after the current one where a
    // clip starts, false when none does.
    bool GetNextInterrestingFrame(uint32_t& frame) const;

private:
    // Lets every clip that started before the current frame and still
    // sounds there continue part-way through.
    void ResumeClipsSounding();

    bool m_continuous;
    int64_t m_currentFrame = 0;
    int64_t m_lastTriggeredFrame = -1;
    int64_t m_stopFrame = 0;
};

#pragma once

#include "MMX_TrackMixer.h"

#include <cstdint>
#include <mutex>

// Mixes a scene's placed clips as the picture announces its frames: a clip
// starts when its frame is shown, so sound keeps with the picture whatever
// the display rate, and the output never ends on its own.
//
// The timeline announces frames on the main thread while a player's
// streaming thread fills from the same mixer, so every operation that
// touches the sounding clips takes the mixer's own lock. It is a leaf lock:
// nothing else is taken while it is held.
class MMX_FrameTrackDataIterator : public MMX_TrackMixer
{
public:
    MMX_FrameTrackDataIterator(uint32_t rate, int bits, int channels, int frameRate);

    // Appends the collection's clips; returns the last frame of every clip
    // added.
    template <class Collection> int64_t AddBuffers(const Collection& collection)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return AddEntries(collection);
    }

    // No clip sounds until a frame is announced.
    void Begin(uint32_t rate, int bits, int channels) override;
    // A frame is shown. Announcing the same frame again restarts the clips
    // that start on it; an earlier frame than the last one resumes, part-way
    // through, every clip that sounds there.
    void TriggerFrame(uint32_t frame);
    using MMX_SoundDataIteratorInterface::Seek;
    void Seek(uint32_t sample) override;
    // Always delivers exactly the frames wanted.
    bool FillNextBuffer(void* buffer, uint32_t& count) override;

private:
    int64_t m_lastTriggeredFrame = -1;
    std::mutex m_lock;
};

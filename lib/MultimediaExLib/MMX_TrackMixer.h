#pragma once

#include "MMX_SoundDataIteratorInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class MMX_SoundBuffer;
class MMX_SoundBufferDataIterator;

// What the two track mixers share: the placed clips, one clip iterator per
// clip keyed by the scene frame where it starts, the clips now sounding and
// the add-and-clip mixing. Clips are added from any collection whose entries
// carry m_buffer, m_frameOffset, m_startFrame and m_endFrame (the scene
// model's sound collection), so this library needs none of the scene
// model's headers.
class MMX_TrackMixer : public MMX_SoundDataIteratorInterface
{
public:
    ~MMX_TrackMixer() override;
    MMX_TrackMixer(const MMX_TrackMixer&) = delete;
    MMX_TrackMixer& operator=(const MMX_TrackMixer&) = delete;

    uint32_t GetSampleCount() const override;
    // rate x last frame / frame rate, in 64 bits.
    uint64_t GetLength() const;
    // The largest end frame plus offset over every clip added; 0 when none.
    int64_t GetLastFrame() const { return m_lastFrame; }
    int GetFrameRate() const { return m_frameRate; }

    // Adds one block of clip frames into an output block: 16-bit sums clip
    // to -32768 .. 32767, 8-bit sums around 128 clip to 0 .. 255.
    static void MixBlock(void* output, const void* clip, uint64_t frames, int bits, int channels);
    static void FillSilence(void* output, uint64_t frames, int bits, int channels);

protected:
    struct Entry
    {
        const MMX_SoundBuffer* buffer = nullptr;
        int32_t frameOffset = 0;
        uint32_t startFrame = 0;
        uint32_t endFrame = 0;
    };
    struct Clip
    {
        // Keys are 64-bit: an offset plus a start frame can leave 32 bits.
        int64_t key = 0;
        // The clip's span in scene frames.
        int64_t frames = 0;
        std::unique_ptr<MMX_SoundBufferDataIterator> iterator;
    };

    MMX_TrackMixer(uint32_t rate, int bits, int channels, int frameRate);

    template <class Collection> int64_t AddEntries(const Collection& collection)
    {
        for (const auto& elem : collection)
            AddEntry(Entry {elem.m_buffer, elem.m_frameOffset, elem.m_startFrame, elem.m_endFrame});
        return m_lastFrame;
    }
    void AddEntry(const Entry& entry);

    // Stores the format and makes a fresh, begun clip iterator for every
    // entry; nothing sounds afterwards. Throws what a clip's decoder throws.
    void RebuildClips(uint32_t rate, int bits, int channels);
    // The output frame where a scene frame starts, rounded down.
    int64_t FrameSample(int64_t frame) const;
    // Seeks the clip to `offset` and lets it sound, when the offset lies
    // inside it.
    void Resume(std::size_t clip, int64_t offset);
    // Restarts, from their first frame, the clips that start on `key`.
    void StartClipsKeyed(int64_t key);
    // Mixes `frames` frames of every sounding clip into the output; clips
    // that deliver nothing stop sounding. The most frames any clip gave.
    uint32_t MixActive(unsigned char* output, uint32_t frames);
    void SetPosition(uint64_t position);

    int m_frameRate;
    std::vector<Entry> m_collection;
    int64_t m_lastFrame = 0;
    // In collection order: the mixing order, since clipping after each
    // addition makes the sum depend on it.
    std::vector<Clip> m_clips;
    std::multimap<int64_t, std::size_t> m_clipsByKey;
    std::set<std::size_t> m_active;
    uint64_t m_position64 = 0;

private:
    std::vector<unsigned char> m_work;
};

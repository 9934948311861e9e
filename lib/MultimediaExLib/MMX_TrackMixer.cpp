/*
 * Holds the clips placed on a scene and adds the sounding ones into an output block, while derived
 * classes decide when to start them. Entries are collected first; RebuildClips turns them into
 * clips with their own iterators, indexed by start frame, so an entry added later is not heard
 * until the next rebuild. Resume and StartClipsKeyed put clips into the active set, and MixActive
 * draws a block from each of them and drops those that have run out.
 */
#include "MMX_TrackMixer.h"

#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDataIterator.h"

#include <algorithm>
#include <cstring>

MMX_TrackMixer::MMX_TrackMixer(uint32_t rate, int bits, int channels, int frameRate)
    // A scene always has a positive frame rate; 1 keeps a broken one from
    // dividing by zero.
    : m_frameRate(std::max(frameRate, 1))
{
    // These members are inherited, so they cannot be set in the initializer list.
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
}

// Defined here because destroying the clips needs the complete iterator type, which the header
// only declares.
MMX_TrackMixer::~MMX_TrackMixer() = default;

uint64_t MMX_TrackMixer::GetLength() const
{
    return m_lastFrame > 0 ? uint64_t(m_lastFrame) * m_rate / uint64_t(m_frameRate) : 0;
}

uint32_t MMX_TrackMixer::GetSampleCount() const
{
    return static_cast<uint32_t>(std::min<uint64_t>(GetLength(), UINT32_MAX));
}

void MMX_TrackMixer::MixBlock(void* output, const void* clip, uint64_t frames, int bits, int channels)
{
    const uint64_t samples = frames * uint64_t(std::max(channels, 0));
    if (bits == 8) {
        auto* out = static_cast<unsigned char*>(output);
        const auto* in = static_cast<const unsigned char*>(clip);
        // Both samples are centred on 128, so 256 comes off the sum and 128 goes back on: 200 and
        // 100 give 44, stored as 172.
        for (uint64_t i = 0; i < samples; ++i)
            out[i] = static_cast<unsigned char>(std::clamp(int(out[i]) + int(in[i]) - 256, -128, 127) + 128);
        return;
    }
    auto* out = static_cast<int16_t*>(output);
    const auto* in = static_cast<const int16_t*>(clip);
    for (uint64_t i = 0; i < samples; ++i)
        out[i] = static_cast<int16_t>(std::clamp(int32_t(out[i]) + int32_t(in[i]), -32768, 32767));
}

void MMX_TrackMixer::FillSilence(void* output, uint64_t frames, int bits, int channels)
{
    const uint64_t bytes = frames * uint64_t(std::max(channels, 0)) * uint64_t(std::max(bits / 8, 0));
    // A byte fill also serves 16-bit samples, since their silence is zero in both bytes.
    std::memset(output, bits == 8 ? 128 : 0, bytes);
}

void MMX_TrackMixer::AddEntry(const Entry& entry)
{
    const int64_t end = int64_t(entry.frameOffset) + entry.endFrame;
    // The first entry sets the value directly, so clips that all end before frame 0 give a
    // negative last frame and not 0.
    m_lastFrame = m_collection.empty() ? end : std::max(m_lastFrame, end);
    m_collection.push_back(entry);
}

void MMX_TrackMixer::RebuildClips(uint32_t rate, int bits, int channels)
{
    m_rate = rate;
    m_bits = bits;
    m_channels = channels;
    SetPosition(0);
    // The active set and the key map hold indexes into m_clips, so all three are emptied together.
    m_active.clear();
    m_clipsByKey.clear();
    m_clips.clear();
    m_clips.reserve(m_collection.size());
    for (const Entry& entry : m_collection) {
        Clip clip;
        clip.key = int64_t(entry.frameOffset) + entry.startFrame;
        // The span comes from the buffer's own range, not the entry's. Without a buffer or with an
        // empty range it stays 0.
        if (entry.buffer && entry.buffer->m_endFrame > entry.buffer->m_startFrame)
            clip.frames = int64_t(entry.buffer->m_endFrame) - entry.buffer->m_startFrame;
        clip.iterator = std::make_unique<MMX_SoundBufferDataIterator>(entry.buffer, m_frameRate);
        clip.iterator->Begin(rate, bits, channels);
        // Taken before the push, the size is the index the clip is about to get.
        m_clipsByKey.emplace(clip.key, m_clips.size());
        m_clips.push_back(std::move(clip));
    }
    if (m_work.size() < uint64_t(rate) * GetFrameBytes())
        m_work.resize(uint64_t(rate) * GetFrameBytes());
}

int64_t MMX_TrackMixer::FrameSample(int64_t frame) const
{
    return frame * int64_t(m_rate) / m_frameRate;
}

void MMX_TrackMixer::Resume(std::size_t clip, int64_t offset)
{
    MMX_SoundBufferDataIterator& it = *m_clips[clip].iterator;
    offset = std::max<int64_t>(offset, 0);
    // An offset at or past the end leaves the clip out of the active set.
    if (uint64_t(offset) < it.GetSampleCount()) {
        it.Seek(static_cast<uint32_t>(offset));
        m_active.insert(clip);
    }
}

void MMX_TrackMixer::StartClipsKeyed(int64_t key)
{
    const auto range = m_clipsByKey.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        m_clips[it->second].iterator->Seek(uint32_t(0));
        m_active.insert(it->second);
    }
}

uint32_t MMX_TrackMixer::MixActive(unsigned char* output, uint32_t frames)
{
    if (frames == 0)
        return 0;
    const uint64_t bytes = uint64_t(frames) * GetFrameBytes();
    if (m_work.size() < bytes)
        m_work.resize(bytes);
    uint32_t most = 0;
    // The ordered set visits clips by index, not by start time. This matters at the limits: 30000,
    // 10000, -10000 gives 22767, but with the last two swapped 30000.
    for (auto it = m_active.begin(); it != m_active.end();) {
        // Goes in as the number wanted and comes back as the number given, which can be smaller at
        // a clip's end.
        uint32_t delivered = frames;
        if (!m_clips[*it].iterator->FillNextBuffer(m_work.data(), delivered)) {
            it = m_active.erase(it);
            continue;
        }
        MixBlock(output, m_work.data(), delivered, m_bits, m_channels);
        most = std::max(most, delivered);
        ++it;
    }
    return most;
}

void MMX_TrackMixer::SetPosition(uint64_t position)
{
    m_position64 = position;
    // The 32-bit copy stops at its maximum instead of wrapping; m_position64 stays exact.
    m_position = static_cast<uint32_t>(std::min<uint64_t>(position, UINT32_MAX));
}

/*
 * Mixes a scene's clips by walking its frames and the output samples side by side. Begin rebuilds
 * the clips from the entries added so far and goes to frame 0; FillNextBuffer then advances both
 * positions, starting the clips keyed to a frame as it enters it and mixing up to the frame's end
 * or the block's end, whichever comes first. The last triggered frame is remembered so that a
 * frame split over two blocks does not restart its clips.
 */
#include "MMX_SoundTrackDataIterator.h"

#include <cmath>

MMX_SoundTrackDataIterator::MMX_SoundTrackDataIterator(
    bool continuous, uint32_t rate, int bits, int channels, int frameRate)
    : MMX_TrackMixer(rate, bits, channels, frameRate)
    , m_continuous(continuous)
{ }

void MMX_SoundTrackDataIterator::Begin(uint32_t rate, int bits, int channels)
{
    m_currentFrame = 0;
    m_lastTriggeredFrame = -1;
    RebuildClips(rate, bits, channels);
    // Needs the clips and the rate set just above. It also lets clips with a negative start frame
    // join in part-way.
    SeekToFrame(0);
}

void MMX_SoundTrackDataIterator::SeekToFrame(uint32_t frame)
{
    m_active.clear();
    m_lastTriggeredFrame = -1;
    m_currentFrame = frame;
    SetPosition(static_cast<uint64_t>(double(frame) / m_frameRate * m_rate));
    ResumeClipsSounding();
}

void MMX_SoundTrackDataIterator::Seek(uint32_t sample)
{
    m_active.clear();
    m_lastTriggeredFrame = -1;
    SetPosition(sample);
    // Rounds down to the frame that holds the sample: at 22050 Hz and 24 frames a second, sample
    // 1000 gives 1.09, so frame 1.
    m_currentFrame = m_rate ? static_cast<int64_t>(std::floor(double(sample) * m_frameRate / m_rate)) : 0;
    ResumeClipsSounding();
    // A position inside the first frame of a clip continues the clip there;
    // starting it afresh would play its head late.
    // Frames begin where FillNextBuffer enters them: rounded up.
    const int64_t frameStart = int64_t(std::ceil(double(m_currentFrame) * m_rate / m_frameRate));
    // In that example frame 1 begins at 919 (918.75 rounded up), so its clips continue at sample
    // 81.
    const int64_t into = int64_t(sample) - frameStart;
    const auto starting = m_clipsByKey.equal_range(m_currentFrame);
    if (into > 0 && starting.first != starting.second) {
        for (auto it = starting.first; it != starting.second; ++it)
            Resume(it->second, into);
        // Without this the next fill would take the frame as new and rewind the clips just
        // resumed.
        m_lastTriggeredFrame = m_currentFrame;
    }
}

void MMX_SoundTrackDataIterator::ResumeClipsSounding()
{
    // Clips that start exactly on the current frame are left to the next
    // fill, which starts them from their beginning.
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        const Clip& clip = m_clips[i];
        if (!(clip.key < m_currentFrame && m_currentFrame < clip.key + clip.frames))
            continue;
        // A clip from before frame 0 has no start on the output, so its offset comes from the
        // frame distance: key -12 at frame 0 gives 11025 samples at the rates above.
        if (clip.key < 0)
            Resume(i, FrameSample(m_currentFrame - clip.key));
        else
            Resume(i, int64_t(m_position64) - FrameSample(clip.key));
    }
}

bool MMX_SoundTrackDataIterator::FillNextBuffer(void* buffer, uint32_t& count)
{
    const uint32_t wanted = count;
    count = 0;
    if (m_currentFrame >= m_stopFrame)
        return false;
    FillSilence(buffer, wanted, m_bits, m_channels);
    auto* output = static_cast<unsigned char*>(buffer);
    const uint64_t end = m_stopFrame > 0 ? uint64_t(FrameSample(m_stopFrame)) : 0;
    uint64_t produced = 0;
    while (m_position64 < end && count < wanted && m_currentFrame < m_stopFrame) {
        if (m_currentFrame != m_lastTriggeredFrame) {
            StartClipsKeyed(m_currentFrame);
            m_lastTriggeredFrame = m_currentFrame;
        }
        // Each end is computed from the frame number, not added up, so rounding does not
        // accumulate: frames 0 to 2 take 919 samples and frame 3 takes 918.
        const double frameEnd = std::ceil(double(m_currentFrame + 1) * m_rate / m_frameRate);
        const uint64_t toFrameEnd = frameEnd > double(m_position64) ? uint64_t(frameEnd) - m_position64 : 0;
        uint32_t take = wanted - count;
        if (take >= toFrameEnd) {
            ++m_currentFrame;
            take = static_cast<uint32_t>(toFrameEnd);
        }
        produced += MixActive(output + uint64_t(count) * GetFrameBytes(), take);
        SetPosition(m_position64 + take);
        count += take;
    }
    if (count == 0) {
        m_currentFrame = m_stopFrame;
        return false;
    }
    // A silent block still sets count and has moved both positions on.
    return m_continuous || produced > 0;
}

bool MMX_SoundTrackDataIterator::GetNextInterrestingFrame(uint32_t& frame) const
{
    if (m_currentFrame >= m_stopFrame)
        return false;
    if (m_continuous)
        return m_currentFrame != 0;
    const auto next = m_clipsByKey.lower_bound(m_currentFrame);
    if (next == m_clipsByKey.end() || next->first > int64_t(UINT32_MAX))
        return false;
    frame = static_cast<uint32_t>(next->first);
    return true;
}

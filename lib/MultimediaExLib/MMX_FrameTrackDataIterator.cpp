/*
 * Keeps a list of the clips now sounding, which announced frames and seeks change and filling
 * mixes into the output. A forward frame adjusts the list, while a step back or a seek clears it
 * and resumes from the full set of clips.
 */
#include "MMX_FrameTrackDataIterator.h"

#include "MMX_SoundBufferDataIterator.h"

MMX_FrameTrackDataIterator::MMX_FrameTrackDataIterator(uint32_t rate, int bits, int channels, int frameRate)
    : MMX_TrackMixer(rate, bits, channels, frameRate)
{ }

void MMX_FrameTrackDataIterator::Begin(uint32_t rate, int bits, int channels)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastTriggeredFrame = -1;
    RebuildClips(rate, bits, channels);
}

void MMX_FrameTrackDataIterator::TriggerFrame(uint32_t frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int64_t f = frame;
    if (f < m_lastTriggeredFrame) {
        m_active.clear();
        // The frame's place in output samples: frame 30 at 15 frames and 22050 samples a second is
        // 44100.
        const auto start = static_cast<int64_t>(double(frame) / m_frameRate * m_rate);
        for (std::size_t i = 0; i < m_clips.size(); ++i) {
            const Clip& clip = m_clips[i];
            if (clip.key <= f && f < clip.key + clip.frames)
                Resume(i, start - FrameSample(clip.key));
        }
    } else {
        for (auto it = m_active.begin(); it != m_active.end();) {
            const Clip& clip = m_clips[*it];
            // A clip keyed at frame 10 and 5 frames long covers 10 to 14 and is dropped at 15.
            it = f >= clip.key + clip.frames ? m_active.erase(it) : std::next(it);
        }
        StartClipsKeyed(f);
    }
    m_lastTriggeredFrame = f;
}

void MMX_FrameTrackDataIterator::Seek(uint32_t sample)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_active.clear();
    SetPosition(sample);
    // Sample 0 belongs to frame 1; at 15 frames and 22050 samples a second, 1469 still gives 1 and
    // 1470 gives 2. A rate of zero gives frame 1 instead of a division by zero.
    const int64_t g = m_rate ? int64_t(uint64_t(sample) * uint64_t(m_frameRate) / m_rate) + 1 : 1;
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        const Clip& clip = m_clips[i];
        if (clip.key <= g && g < clip.key + clip.frames)
            Resume(i, int64_t(sample) - FrameSample(clip.key));
    }
}

bool MMX_FrameTrackDataIterator::FillNextBuffer(void* buffer, uint32_t& count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    FillSilence(buffer, count, m_bits, m_channels);
    MixActive(static_cast<unsigned char*>(buffer), count);
    SetPosition(m_position64 + count);
    return true;
}

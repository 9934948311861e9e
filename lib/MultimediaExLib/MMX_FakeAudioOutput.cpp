/*
 * Plays queued blocks only inside Advance, which turns clock time into device frames, copies that
 * many from the front of the queue into the record and then reports the blocks that ended. The
 * reporting mutex is held for all of Advance and is taken before the state mutex, in Flush too.
 */
#include "MMX_FakeAudioOutput.h"

#include "QT_Exception.h"

#include <algorithm>
#include <utility>

void MMX_FakeAudioOutput::Open(BlockDone done)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Reading the error clears it, so a single Open fails and the next one works.
    if (const int32_t error = std::exchange(m_openError, 0))
        throw QT_Exception(error);
    m_done = std::move(done);
    m_open = true;
}

void MMX_FakeAudioOutput::Queue(const int16_t* samples, uint32_t frames, int tag)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_open && frames > 0)
        m_queue.push_back(Block {samples, frames, 0, tag});
}

void MMX_FakeAudioOutput::Flush()
{
    std::lock_guard<std::mutex> reporting(m_reporting);
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.clear();
}

void MMX_FakeAudioOutput::Close()
{
    Flush();
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = false;
    m_done = nullptr;
}

int64_t MMX_FakeAudioOutput::NowNanoseconds() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_now;
}

int64_t MMX_FakeAudioOutput::Duration(uint64_t frames)
{
    // One frame lasts 45351.47 ns and gives 45352; rounding down to 45351 would leave Advance,
    // which rounds down itself, one frame short.
    return static_cast<int64_t>((static_cast<unsigned __int128>(frames) * 1000000000u + kRate - 1) / kRate);
}

void MMX_FakeAudioOutput::Advance(int64_t nanoseconds)
{
    std::lock_guard<std::mutex> reporting(m_reporting);
    std::vector<int> finished;
    BlockDone done;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now += std::max<int64_t>(nanoseconds, 0);
        // Counted from the clock's start, so no rounding builds up.
        const auto elapsed = static_cast<uint64_t>(static_cast<unsigned __int128>(m_now) * kRate / 1000000000u);
        // Time that passes with an empty queue is used up too, so a block queued late does not
        // catch up.
        uint64_t frames = elapsed - m_deviceFrames;
        m_deviceFrames = elapsed;
        while (frames > 0 && !m_queue.empty()) {
            Block& block = m_queue.front();
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, block.frames - block.played));
            const int16_t* from = block.samples + std::size_t(block.played) * kChannels;
            m_played.insert(m_played.end(), from, from + std::size_t(n) * kChannels);
            block.played += n;
            frames -= n;
            if (block.played == block.frames) {
                finished.push_back(block.tag);
                m_queue.pop_front();
            }
        }
        // The handler is copied out and called with the state mutex released, so it can queue the
        // next block; that block starts to play at the next Advance.
        done = m_done;
    }
    if (done)
        for (int tag : finished)
            done(tag);
}

bool MMX_FakeAudioOutput::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
}

std::size_t MMX_FakeAudioOutput::QueuedBlocks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue.size();
}

std::vector<int16_t> MMX_FakeAudioOutput::Played() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_played;
}

#pragma once

#include "MMX_AudioOutput.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// An output device inside the process whose time passes only when a test
// moves its clock: every queued frame plays in exactly the time the real
// device would take, so tests of the players are exact and never wait.
class MMX_FakeAudioOutput : public MMX_AudioOutput
{
public:
    void Open(BlockDone done) override;
    void Queue(const int16_t* samples, uint32_t frames, int tag) override;
    void Flush() override;
    void Close() override;
    int64_t NowNanoseconds() const override;

    // Moves the clock on and plays what the device plays in that time; the
    // blocks that finish are reported on the calling thread, standing for
    // the device's own.
    void Advance(int64_t nanoseconds);
    // The nanoseconds the device takes to play `frames` frames, rounded up.
    static int64_t Duration(uint64_t frames);
    // Makes the next Open throw QT_Exception with `code`.
    void FailNextOpen(int32_t code) { m_openError = code; }

    bool IsOpen() const;
    std::size_t QueuedBlocks() const;
    // Every sample played since the device was made, in order.
    std::vector<int16_t> Played() const;

private:
    struct Block
    {
        const int16_t* samples;
        uint32_t frames;
        uint32_t played;
        int tag;
    };

    mutable std::mutex m_lock;
    // Held while done reports run, so that Flush can wait for them.
    std::mutex m_reporting;
    BlockDone m_done;
    bool m_open = false;
    int32_t m_openError = 0;
    std::deque<Block> m_queue;
    std::vector<int16_t> m_played;
    int64_t m_now = 0;
    // Frames of device time elapsed, played or not.
    uint64_t m_deviceFrames = 0;
};

#pragma once

#include <cstdint>
#include <functional>

// The sound output the players stream to: blocks of 16-bit stereo frames at
// 22050 Hz, played one after the other in the order queued, each reported
// when it has played to its end. Back ends: the real device and an
// in-process device driven by a test clock.
class MMX_AudioOutput
{
public:
    static constexpr uint32_t kRate = 22050;
    static constexpr int kChannels = 2;
    static constexpr int kBits = 16;

    // Runs on the output's own thread when a queued block has played to its
    // end, with the tag it was queued with. It must not block for long.
    using BlockDone = std::function<void(int tag)>;

    virtual ~MMX_AudioOutput() = default;

    // Opens the device. Throws QT_Exception with the back end's code when it
    // cannot.
    virtual void Open(BlockDone done) = 0;
    // Plays `frames` frames after the blocks already queued, without
    // waiting. The samples stay the caller's and must not change until the
    // block is reported done or a Flush has returned.
    virtual void Queue(const int16_t* samples, uint32_t frames, int tag) = 0;
    // Silences the output at once and drops every queued block unreported.
    // It waits for a done report already running, so it must not be called
    // while holding a lock the done handler takes, nor from the handler.
    virtual void Flush() = 0;
    // Flushes and releases the device; it may be opened again.
    virtual void Close() = 0;
    // The monotonic clock, in nanoseconds, that play positions are measured
    // against.
    virtual int64_t NowNanoseconds() const = 0;
};

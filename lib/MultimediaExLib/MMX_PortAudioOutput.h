#pragma once

#include "MMX_AudioOutput.h"

#include <memory>

// The computer's sound output through PortAudio. The audio callback copies
// the queued blocks to the device and reports each one done as its last
// frame leaves; it never waits for a lock, and neither do the done reports
// it makes, so playback cannot stall on a player busy decoding. PortAudio is
// set up by the first Open of the process and stays set up until it ends;
// each output plays on a stream of its own, closed when the output closes,
// except on JACK, where it waits, stopped, for the next output.
class MMX_PortAudioOutput : public MMX_AudioOutput
{
public:
    enum class Host
    {
        // The system's default output device.
        Default,
        // The default output of a running JACK server.
        Jack
    };

    explicit MMX_PortAudioOutput(Host host = Host::Default);
    ~MMX_PortAudioOutput() override;

    void Open(BlockDone done) override;
    void Queue(const int16_t* samples, uint32_t frames, int tag) override;
    void Flush() override;
    void Close() override;
    int64_t NowNanoseconds() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

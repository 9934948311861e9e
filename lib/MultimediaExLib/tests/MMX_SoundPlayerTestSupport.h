#pragma once

#include "MMX_FakeAudioOutput.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "MMX_SoundDataIteratorInterface.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mmx_test {

// Frames whose samples tell where they came from: left = frame % 16384 + 8,
// right = -left. Optionally throws once a frame at or past `failAt` is
// asked for, like a sound that stops decoding.
class CountingIterator : public MMX_SoundDataIteratorInterface
{
public:
    explicit CountingIterator(uint32_t frames, uint32_t failAt = UINT32_MAX)
        : m_frames(frames)
        , m_failAt(failAt)
    { }
    static int16_t Left(uint64_t frame) { return int16_t(frame % 16384 + 8); }

    void Begin(uint32_t rate, int bits, int channels) override
    {
        m_rate = rate;
        m_bits = bits;
        m_channels = channels;
        m_position = 0;
    }
    using MMX_SoundDataIteratorInterface::Seek;
    void Seek(uint32_t sample) override { m_position = std::min(sample, m_frames); }
    bool FillNextBuffer(void* buffer, uint32_t& count) override
    {
        if (m_position + uint64_t(count) > m_failAt)
            throw std::runtime_error("the sound can't be decoded");
        const uint32_t n = std::min(count, m_frames - m_position);
        auto* out = static_cast<int16_t*>(buffer);
        for (uint32_t i = 0; i < n; ++i) {
            out[2 * i] = Left(m_position + i);
            out[2 * i + 1] = int16_t(-Left(m_position + i));
        }
        m_position += n;
        count = n;
        return n > 0;
    }
    uint32_t GetSampleCount() const override { return m_frames; }

private:
    uint32_t m_frames;
    uint32_t m_failAt;
};

// A clip of `frames` frames of the counting pattern from scene frame 0 to
// `endFrame`, decoded from a WAVE image like any sound the user brings in.
inline std::unique_ptr<MMX_SoundBuffer> CountingClip(uint32_t frames, uint32_t endFrame = 1000)
{
    std::vector<int16_t> samples(std::size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = CountingIterator::Left(i);
        samples[2 * i + 1] = int16_t(-CountingIterator::Left(i));
    }
    MMX_SoundWriter writer(false, MMX_SoundPlayer::kRate, 16, 2);
    writer.AddSamples(reinterpret_cast<const unsigned char*>(samples.data()), frames);
    uint32_t length = 0;
    const unsigned char* data = writer.GetData(length);
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(data, length, UT_String("clip.wav"));
    auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
    MMX_SoundBufferDesc desc;
    desc.m_outPoint = float(frames) / MMX_SoundPlayer::kRate + 1.0f;
    desc.m_endFrame = endFrame;
    buffer->SetProperties(desc);
    return buffer;
}

// A fake device whose clock a thread of its own moves on: much faster than
// real time, so that sounds end by themselves while other threads work, or
// at the real pace, standing for a sound card.
class RunningFakeOutput : public MMX_AudioOutput
{
public:
    explicit RunningFakeOutput(bool realTime = false)
        : m_realTime(realTime)
    { }
    ~RunningFakeOutput() override { Close(); }
    void Open(BlockDone done) override
    {
        m_device.Open(std::move(done));
        m_running = true;
        m_clock = std::thread([this] {
            auto last = std::chrono::steady_clock::now();
            while (m_running) {
                if (m_realTime) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    const auto now = std::chrono::steady_clock::now();
                    m_device.Advance(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count());
                    last = now;
                } else {
                    m_device.Advance(MMX_FakeAudioOutput::Duration(2048));
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            }
        });
    }
    void Queue(const int16_t* samples, uint32_t frames, int tag) override { m_device.Queue(samples, frames, tag); }
    void Flush() override { m_device.Flush(); }
    void Close() override
    {
        m_running = false;
        if (m_clock.joinable())
            m_clock.join();
        m_device.Close();
    }
    int64_t NowNanoseconds() const override { return m_device.NowNanoseconds(); }

private:
    bool m_realTime;
    MMX_FakeAudioOutput m_device;
    std::atomic<bool> m_running {false};
    std::thread m_clock;
};

// Waits, polling, until `done` holds or ten seconds have passed (a hang
// fails the test instead of blocking it); returns whether it holds.
inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Makes every new player open a fake device and keeps a pointer to each
// device made (the players own them).
class FakeOutputs
{
public:
    FakeOutputs()
    {
        MMX_SoundPlayer::SetAudioOutputFactory([this] {
            auto output = std::make_unique<MMX_FakeAudioOutput>();
            std::lock_guard<std::mutex> lock(m_lock);
            m_outputs.push_back(output.get());
            return output;
        });
    }
    ~FakeOutputs()
    {
        MMX_SoundPlayer::PlayerStopAll();
        MMX_SoundPlayer::SetAudioOutputFactory(nullptr);
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_outputs.size();
    }
    MMX_FakeAudioOutput* Last()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_outputs.empty() ? nullptr : m_outputs.back();
    }

private:
    std::mutex m_lock;
    std::vector<MMX_FakeAudioOutput*> m_outputs;
};

} // namespace mmx_test

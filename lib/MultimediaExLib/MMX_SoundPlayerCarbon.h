#pragma once

#include "MMX_SoundPlayer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class MMX_AudioOutput;

// The platform player: streams through two slots of 8192 frames on the
// sound output, one playing while the streaming thread refills the other.
// The output's done reports only clear a slot's flag and wake the thread,
// never waiting for a lock, so the real-time audio thread is never held up.
//
// Every playing period has one streaming thread, and whoever stops or
// deletes the player waits for that thread to end: a thread never outlives
// its player.
class MMX_SoundPlayerCarbon : public MMX_SoundPlayer
{
public:
    static constexpr uint32_t kSlotFrames = 8192;
    // The system's name of every streaming thread.
    static constexpr const char* kStreamingThreadName = "SoundStreaming";

    enum State
    {
        kStopped = 0,
        kPlaying = 1,
        kStopping = 2
    };

    explicit MMX_SoundPlayerCarbon(MMX_SoundDataIteratorInterface* iterator);
    ~MMX_SoundPlayerCarbon() override;

    State GetState() const;

protected:
    void Init_impl() override;
    void Play_impl() override;
    void Stop_impl() override;
    bool IsPlaying_impl() const override;
    uint64_t GetCurrentSample_impl() const override;
    void StartFrameMode_impl() override;
    void StopFrameMode_impl() override;
    void DoFrameMode_impl(int frame, void* samples, uint32_t count) override;

private:
    struct Slot
    {
        int16_t samples[kSlotFrames * 2];
        uint32_t frames = 0;
        // Handed to the output and not reported done yet; cleared by the
        // output's thread.
        std::atomic<bool> queued {false};
        // The output's clock when it reported the slot done, written before
        // `queued` is cleared: the play time restarts from the moment the
        // slot ended, however late the streaming thread gets to run.
        std::atomic<int64_t> doneAt {0};
        // Holds the end of the data.
        bool last = false;
    };

    // Called with the state lock held.
    bool FillAndPlaySoundBuffer(int slot);
    void StreamingThreadFunc();
    void OnBlockDone(int slot);
    // Waits for the thread of the last playing period, which has set the
    // state to stopped, to end.
    void JoinStreamingThread();

    std::unique_ptr<MMX_AudioOutput> m_output;
    bool m_frameMode = false;
    mutable std::mutex m_stateLock;
    std::condition_variable m_condition;
    std::unique_ptr<Slot[]> m_slots;
    int64_t m_clockStart = 0;
    uint64_t m_doneCount = 0;
    int m_platformLastFrame = -1;
    State m_state = kStopped;
    std::thread m_thread;
};

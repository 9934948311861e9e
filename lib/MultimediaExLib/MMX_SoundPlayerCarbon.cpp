#include "MMX_SoundPlayerCarbon.h"

#include "MMX_AudioOutput.h"
#include "MMX_LockOrder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>

namespace {

// A done report that finds the state lock taken wakes the thread without
// waiting for the lock, so that wake-up can come too early and be missed;
// the thread then looks again after this long. A slot plays for 370 ms.
constexpr std::chrono::milliseconds kMissedWakeUpRetry(20);

} // namespace

MMX_SoundPlayerCarbon::MMX_SoundPlayerCarbon(MMX_SoundDataIteratorInterface* iterator)
    : MMX_SoundPlayer(iterator)
{ }

MMX_SoundPlayerCarbon::~MMX_SoundPlayerCarbon()
{
    if (!m_output)
        return;
    Stop_impl();
    m_output->Close();
}

MMX_SoundPlayerCarbon::State MMX_SoundPlayerCarbon::GetState() const
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_state;
}

void MMX_SoundPlayerCarbon::Init_impl()
{
    m_slots = std::make_unique<Slot[]>(2);
    std::unique_ptr<MMX_AudioOutput> output = MakeAudioOutput();
    output->Open([this](int slot) { OnBlockDone(slot); });
    m_output = std::move(output);
}

void MMX_SoundPlayerCarbon::OnBlockDone(int slot)
{
    if (slot != 0 && slot != 1)
        return;
    m_slots[slot].doneAt.store(m_output->NowNanoseconds(), std::memory_order_relaxed);
    m_slots[slot].queued.store(false, std::memory_order_release);
    // Taking the lock for a moment orders this report after a thread that
    // is about to wait; when someone holds it, the thread's timed wait
    // catches a wake-up sent too early.
    if (m_stateLock.try_lock())
        m_stateLock.unlock();
    m_condition.notify_all();
}

bool MMX_SoundPlayerCarbon::FillAndPlaySoundBuffer(int index)
{
    Slot& slot = m_slots[index];
    uint32_t count = kSlotFrames;
    FillNextPlayerBuffer(slot.samples, count);
    slot.frames = std::min(count, kSlotFrames);
    slot.last = slot.frames < kSlotFrames;
    slot.queued.store(slot.frames > 0, std::memory_order_relaxed);
    if (slot.frames == 0)
        return false;
    m_output->Queue(slot.samples, slot.frames, index);
    return true;
}

void MMX_SoundPlayerCarbon::JoinStreamingThread()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void MMX_SoundPlayerCarbon::Play_impl()
{
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state != kStopped || m_frameMode)
            return;
    }
    // The thread of a period that ended by itself may still be on its way
    // out.
    JoinStreamingThread();
    MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_state != kStopped)
        return;
    m_doneCount = 0;
    m_clockStart = m_output->NowNanoseconds();
    if (!FillAndPlaySoundBuffer(0))
        return;
    FillAndPlaySoundBuffer(1);
    m_state = kPlaying;
    m_thread = std::thread(&MMX_SoundPlayerCarbon::StreamingThreadFunc, this);
}

void MMX_SoundPlayerCarbon::StreamingThreadFunc()
{
    // Named for profilers and for measuring its share of the processor.
    pthread_setname_np(pthread_self(), kStreamingThreadName);
    State was = kStopped;
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
        std::unique_lock<std::mutex> lock(m_stateLock);
        int current = 0;
        while (m_state == kPlaying) {
            Slot& slot = m_slots[current];
            if (slot.queued.load(std::memory_order_acquire)) {
                m_condition.wait_for(lock, kMissedWakeUpRetry);
                continue;
            }
            // A slot a refill left empty: the data ended with the other
            // slot, which has now played too.
            if (slot.frames == 0)
                break;
            m_doneCount += kSlotFrames;
            m_clockStart = slot.doneAt.load(std::memory_order_relaxed);
            if (slot.last)
                break;
            FillAndPlaySoundBuffer(current);
            current ^= 1;
        }
        was = m_state;
        m_state = kStopped;
        m_condition.notify_all();
    }
    // From here on only the player's identity is used: whoever deletes the
    // player waits for this thread first.
    if (was == kPlaying || was == kStopping)
        NotifSoundStopped();
}

void MMX_SoundPlayerCarbon::Stop_impl()
{
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state != kStopped) {
            m_state = kStopping;
            m_condition.notify_all();
        }
    }
    m_output->Flush();
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
        std::unique_lock<std::mutex> lock(m_stateLock);
        m_condition.wait(lock, [this] { return m_state == kStopped; });
    }
    JoinStreamingThread();
}

bool MMX_SoundPlayerCarbon::IsPlaying_impl() const
{
    return GetState() == kPlaying;
}

uint64_t MMX_SoundPlayerCarbon::GetCurrentSample_impl() const
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_state != kPlaying)
        return 0;
    const int64_t elapsed = std::max<int64_t>(m_output->NowNanoseconds() - m_clockStart, 0);
    // 22050 frames a second, split so that the product cannot overflow.
    const uint64_t ns = uint64_t(elapsed);
    const uint64_t frames = ns / 100000000 * 2205 + ns % 100000000 * 2205 / 100000000;
    // The slot playing ends the time it counts: a slot that started late
    // (the output's latency) or whose end the streaming thread has not yet
    // taken in would otherwise run the time on and then back.
    return m_doneCount + std::min<uint64_t>(frames, kSlotFrames);
}

void MMX_SoundPlayerCarbon::StartFrameMode_impl()
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_state != kStopped)
        return;
    m_frameMode = true;
    m_platformLastFrame = -1;
    for (int i = 0; i < 2; ++i) {
        m_slots[i].queued.store(false, std::memory_order_relaxed);
        m_slots[i].last = false;
    }
}

void MMX_SoundPlayerCarbon::StopFrameMode_impl()
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (!m_frameMode)
        return;
    m_output->Flush();
    m_frameMode = false;
}

void MMX_SoundPlayerCarbon::DoFrameMode_impl(int frame, void* samples, uint32_t count)
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kState);
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (!m_frameMode)
        return;
    int index = !m_slots[0].queued.load(std::memory_order_acquire) ? 0
        : !m_slots[1].queued.load(std::memory_order_acquire)       ? 1
                                                                   : -1;
    if (index < 0 || int64_t(frame) != int64_t(m_platformLastFrame) + 1) {
        // Flushing under the state lock is safe: done reports never wait
        // for it.
        m_output->Flush();
        m_slots[0].queued.store(false, std::memory_order_relaxed);
        m_slots[1].queued.store(false, std::memory_order_relaxed);
        index = 0;
    }
    m_platformLastFrame = frame;
    Slot& slot = m_slots[index];
    slot.frames = std::min(count, kSlotFrames);
    if (slot.frames == 0)
        return;
    std::memcpy(slot.samples, samples, std::size_t(slot.frames) * 2 * sizeof(int16_t));
    slot.queued.store(true, std::memory_order_relaxed);
    m_output->Queue(slot.samples, slot.frames, index);
}

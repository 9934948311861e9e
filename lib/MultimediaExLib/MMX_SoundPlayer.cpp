#include "MMX_SoundPlayer.h"

#include "MMX_AudioOutput.h"
#include "MMX_LockOrder.h"
#include "MMX_PortAudioOutput.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDataIterator.h"
#include "MMX_SoundPlayerCarbon.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>

#ifndef NDEBUG
namespace MMX_LockOrder {

namespace {
thread_local unsigned t_held = 0;
}

Hold::Hold(Rank rank)
    : m_previous(t_held)
{
    if (t_held >> rank) {
        std::fprintf(stderr, "sound player lock %d taken while holding a later lock (held mask %u)\n", rank, t_held);
        std::abort();
    }
    t_held |= 1u << rank;
}

Hold::~Hold()
{
    t_held = m_previous;
}

} // namespace MMX_LockOrder
#endif

namespace {

constexpr uint32_t kRamp = 400;
constexpr uint32_t kShortLoopRunOn = 4410;

struct PlayerTable
{
    std::mutex lock;
    std::map<MMX_SoundBuffer*, MMX_SoundPlayer*> players;
    // Players that ended by themselves: their threads cannot delete them
    // (a thread cannot wait for itself), so the next table call does.
    std::vector<MMX_SoundPlayer*> finished;
    // A leaf lock of its own: players are made under the table lock.
    std::mutex factoryLock;
    MMX_SoundPlayer::OutputFactory outputFactory;
};

// Never destroyed, so that a player's thread ending during the program's
// exit still finds the table; built before any ordinary static object, so
// that none finds it unbuilt.
union PlayerTableStorage {
    PlayerTableStorage()
        : table()
    { }
    ~PlayerTableStorage() { }
    PlayerTable table;
};
__attribute__((init_priority(1000))) PlayerTableStorage s_tableStorage;

PlayerTable& Table()
{
    return s_tableStorage.table;
}

uint32_t SamplesOf(float seconds, uint32_t limit)
{
    const double samples = seconds > 0.0f ? double(MMX_SoundPlayer::kRate) * seconds : 0.0;
    return samples >= double(limit) ? limit : static_cast<uint32_t>(samples);
}

// Shows a playback error to the user on the main thread; the streaming
// thread must not call into the user interface.
void ReportPlaybackError(const char* what)
{
    const UT_String text(what);
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { UT_ErrorMessage(text); }, Qt::QueuedConnection);
}

} // namespace

// Bound at compile time: usable whenever the table is.
constinit std::map<MMX_SoundBuffer*, MMX_SoundPlayer*>& MMX_SoundPlayer::s_freePlayerList
    = s_tableStorage.table.players;
constinit std::mutex& MMX_SoundPlayer::s_freePlayerListMutex = s_tableStorage.table.lock;

void MMX_SoundPlayer::SetAudioOutputFactory(OutputFactory factory)
{
    std::lock_guard<std::mutex> lock(Table().factoryLock);
    Table().outputFactory = std::move(factory);
}

std::unique_ptr<MMX_AudioOutput> MMX_SoundPlayer::MakeAudioOutput()
{
    OutputFactory factory;
    {
        std::lock_guard<std::mutex> lock(Table().factoryLock);
        factory = Table().outputFactory;
    }
    return factory ? factory() : std::make_unique<MMX_PortAudioOutput>();
}

MMX_SoundPlayer* MMX_SoundPlayer::CreateSoundPlayer(MMX_SoundDataIteratorInterface* iterator)
{
    std::unique_ptr<MMX_SoundPlayer> player(new MMX_SoundPlayerCarbon(iterator));
    iterator->Begin(kRate, 16, 2);
    player->Init_impl();
    return player.release();
}

MMX_SoundPlayer::MMX_SoundPlayer(MMX_SoundDataIteratorInterface* iterator)
    : m_iterator(iterator)
{ }

MMX_SoundPlayer::~MMX_SoundPlayer() = default;

bool MMX_SoundPlayer::IsScrubbing() const
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
    std::lock_guard<std::mutex> lock(m_dataLock);
    return m_scrubState != nullptr;
}

void MMX_SoundPlayer::Play()
{
    if (!IsScrubbing())
        Play_impl();
}

void MMX_SoundPlayer::Stop()
{
    if (!IsScrubbing())
        Stop_impl();
}

bool MMX_SoundPlayer::IsPlaying() const
{
    return !IsScrubbing() && IsPlaying_impl();
}

void MMX_SoundPlayer::Seek(float seconds)
{
    if (IsPlaying_impl())
        return;
    MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
    std::lock_guard<std::mutex> lock(m_dataLock);
    if (m_scrubState)
        return;
    m_iterator->Seek(seconds);
    m_seekTime = seconds;
}

float MMX_SoundPlayer::GetCurrentPlayTime() const
{
    if (!IsPlaying_impl())
        return -1.0f;
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
        std::lock_guard<std::mutex> lock(m_dataLock);
        if (m_scrubState)
            return float(m_scrubStart) / float(kRate);
    }
    return m_seekTime + float(double(GetCurrentSample_impl()) / kRate);
}

void MMX_SoundPlayer::StartScrubbing(float start, float loopLength)
{
    if (IsPlaying_impl())
        return;
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
        std::lock_guard<std::mutex> lock(m_dataLock);
        if (m_scrubState)
            return;
        m_scrubLoopLength = SamplesOf(std::min(loopLength, 3.0f), UINT32_MAX);
        m_scrubStart = SamplesOf(start, m_iterator->GetSampleCount());
        m_scrubState = std::make_unique<LoopFiller>(m_iterator.get(), m_scrubLoopLength);
        m_iterator->Seek(m_scrubStart);
        m_scrubMoved = false;
    }
    Play_impl();
}

void MMX_SoundPlayer::DoScrubbing(float time)
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
    std::lock_guard<std::mutex> lock(m_dataLock);
    const uint32_t sample = SamplesOf(time, UINT32_MAX);
    if (m_scrubState && sample != m_scrubStart) {
        m_scrubStart = std::min(sample, m_iterator->GetSampleCount());
        m_scrubMoved = true;
    }
}

void MMX_SoundPlayer::StopScrubbing()
{
    Stop_impl();
    MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
    std::lock_guard<std::mutex> lock(m_dataLock);
    m_scrubState.reset();
}

void MMX_SoundPlayer::StartFrameMode()
{
    m_lastFrame = INT_MIN;
    StartFrameMode_impl();
}

void MMX_SoundPlayer::StopFrameMode()
{
    StopFrameMode_impl();
}

void MMX_SoundPlayer::DoFrameMode(int frame, float frameRate)
{
    if (!(frameRate > 0.0f))
        return;
    uint32_t count = 0;
    {
        // Frame mode runs without a streaming thread; the lock only guards
        // against a caller that also plays the player continuously.
        MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
        std::lock_guard<std::mutex> lock(m_dataLock);
        if (int64_t(frame) != int64_t(m_lastFrame) + 1)
            m_iterator->Seek(SamplesOf(float(frame) / frameRate, UINT32_MAX));
        m_lastFrame = frame;
        count = SamplesOf(1.0f / frameRate, UINT32_MAX);
        if (m_frameBuffer.size() < std::size_t(count) * 2)
            m_frameBuffer.resize(std::size_t(count) * 2);
        try {
            if (!m_iterator->FillNextBuffer(m_frameBuffer.data(), count))
                count = 0;
        } catch (const std::exception& error) {
            count = 0;
            ReportPlaybackError(error.what());
        }
    }
    if (count > 0)
        DoFrameMode_impl(frame, m_frameBuffer.data(), count);
}

void MMX_SoundPlayer::FillNextPlayerBuffer(void* buffer, uint32_t& count)
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kData);
    std::lock_guard<std::mutex> lock(m_dataLock);
    try {
        if (m_scrubState)
            FillNextPlayerBufferForScrubbing(static_cast<int16_t*>(buffer), count);
        else if (!m_iterator->FillNextBuffer(buffer, count))
            count = 0;
    } catch (const std::exception& error) {
        // A sound that stops decoding ends this playback, not the program.
        count = 0;
        ReportPlaybackError(error.what());
    }
}

void MMX_SoundPlayer::FillNextPlayerBufferForScrubbing(int16_t* buffer, uint32_t count)
{
    if (m_scrubMoved) {
        m_scrubState->Abort();
        m_scrubMoved = false;
    }
    uint32_t written = 0;
    while (written < count) {
        const uint32_t wanted = count - written;
        const uint32_t n = m_scrubState->FillBuffer(buffer + std::size_t(written) * 2, wanted);
        written += n;
        if (n < wanted) {
            m_iterator->Seek(m_scrubStart);
            m_scrubState->Restart(m_scrubLoopLength);
        }
        if (n == 0 && m_scrubLoopLength == 0) {
            std::fill(buffer + std::size_t(written) * 2, buffer + std::size_t(count) * 2, int16_t(0));
            break;
        }
    }
}

MMX_SoundPlayer::LoopFiller::LoopFiller(MMX_SoundDataIteratorInterface* iterator, uint32_t loopLength)
    : m_iterator(iterator)
    , m_loopLength(loopLength)
{ }

uint32_t MMX_SoundPlayer::LoopFiller::FillBuffer(int16_t* buffer, uint32_t frames)
{
    if (m_position >= m_loopLength)
        return 0;
    uint32_t written = std::min(m_loopLength - m_position, frames);
    uint32_t got = written;
    if (!m_iterator->FillNextBuffer(buffer, got))
        got = 0;
    std::fill(buffer + std::size_t(got) * 2, buffer + std::size_t(written) * 2, int16_t(0));
    // Faded in over the loop's first 400 frames and out over its last 400,
    // whichever block they fall in: a loop cut short ends faded too.
    const int64_t fadeOutFrom = int64_t(m_loopLength) - kRamp;
    for (uint32_t i = 0; i < written; ++i) {
        const int64_t p = int64_t(m_position) + i;
        if (p >= kRamp && p < fadeOutFrom)
            continue;
        double gain = 1.0;
        if (p < kRamp)
            gain = double(p) * 0.0025;
        if (p >= fadeOutFrom)
            gain *= std::clamp(1.0 - double(p - fadeOutFrom) * 0.0025, 0.0, 1.0);
        buffer[2 * i] = int16_t(buffer[2 * i] * gain);
        buffer[2 * i + 1] = int16_t(buffer[2 * i + 1] * gain);
    }
    m_position += written;
    m_played += written;
    if (written < frames && m_position < m_loopLength) {
        const uint32_t more = std::min(frames - written, m_loopLength - m_position);
        std::fill(buffer + std::size_t(written) * 2, buffer + std::size_t(written + more) * 2, int16_t(0));
        m_position += more;
        m_played += more;
        written += more;
    }
    return written;
}

void MMX_SoundPlayer::LoopFiller::Abort()
{
    if (m_cutting)
        return;
    const uint64_t runOn = m_played < kShortLoopRunOn + 1 ? kShortLoopRunOn : kRamp;
    m_loopLength = uint32_t(std::min<uint64_t>(m_loopLength, uint64_t(m_position) + runOn));
    m_cutting = true;
}

void MMX_SoundPlayer::LoopFiller::Restart(uint32_t loopLength)
{
    m_position = 0;
    m_loopLength = loopLength;
    if (m_cutting) {
        m_played = 0;
        m_cutting = false;
    }
}

void MMX_SoundPlayer::NotifSoundStopped()
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kTable);
    std::lock_guard<std::mutex> lock(s_freePlayerListMutex);
    // Whoever else deletes this player waits for this thread first, so the
    // player is alive here and no other player can share its address.
    for (auto it = s_freePlayerList.begin(); it != s_freePlayerList.end(); ++it) {
        if (it->second == this) {
            s_freePlayerList.erase(it);
            Table().finished.push_back(this);
            return;
        }
    }
}

void MMX_SoundPlayer::DeleteFinishedPlayers()
{
    std::vector<MMX_SoundPlayer*> finished;
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kTable);
        std::lock_guard<std::mutex> lock(s_freePlayerListMutex);
        finished.swap(Table().finished);
    }
    for (MMX_SoundPlayer* player : finished)
        delete player;
}

void MMX_SoundPlayer::PlayerStart(MMX_SoundBuffer* buffer, int frameCount, int frameRate, float startTime)
{
    if (!buffer)
        return;
    DeleteFinishedPlayers();
    try {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kTable);
        std::lock_guard<std::mutex> lock(s_freePlayerListMutex);
        const auto it = s_freePlayerList.find(buffer);
        if (it != s_freePlayerList.end()) {
            if (it->second->IsPlaying())
                return;
            // A player that has ended but whose thread has not yet taken it
            // out of the table (or that found nothing to play) would
            // otherwise keep the clip silent: it goes the way of the
            // finished ones.
            Table().finished.push_back(it->second);
            s_freePlayerList.erase(it);
        }
        MMX_SoundBufferDesc desc = buffer->GetProperties();
        if (frameCount != -1)
            desc.m_endFrame = desc.m_startFrame + uint32_t(frameCount);
        std::unique_ptr<MMX_SoundPlayer> player(
            CreateSoundPlayer(new MMX_SoundBufferDataIterator(buffer->GetSoundData(), desc, frameRate)));
        // Started before it is entered, under the table lock, so that no
        // other thread's PlayerStop or PlayerStopAll deletes it half-started.
        player->Seek(startTime);
        player->Play();
        s_freePlayerList[buffer] = player.release();
    } catch (...) { }
}

void MMX_SoundPlayer::PlayerStop(MMX_SoundBuffer* buffer)
{
    DeleteFinishedPlayers();
    MMX_SoundPlayer* player = nullptr;
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kTable);
        std::lock_guard<std::mutex> lock(s_freePlayerListMutex);
        const auto it = s_freePlayerList.find(buffer);
        if (it == s_freePlayerList.end())
            return;
        player = it->second;
        s_freePlayerList.erase(it);
    }
    delete player;
}

bool MMX_SoundPlayer::PlayerIsPlaying(MMX_SoundBuffer* buffer)
{
    MMX_LockOrder::Hold hold(MMX_LockOrder::kTable);
    std::lock_guard<std::mutex> lock(s_freePlayerListMutex);
    const auto it = s_freePlayerList.find(buffer);
    return it != s_freePlayerList.end() && it->second->IsPlaying();
}

void MMX_SoundPlayer::PlayerStopAll()
{
    // Deleted outside the table lock: deleting waits for each player's
    // thread, which may itself be waiting for the table lock.
    std::vector<MMX_SoundPlayer*> players;
    {
        MMX_LockOrder::Hold hold(MMX_LockOrder::kTable);
        std::lock_guard<std::mutex> lock(s_freePlayerListMutex);
        for (const auto& entry : s_freePlayerList)
            players.push_back(entry.second);
        s_freePlayerList.clear();
        players.insert(players.end(), Table().finished.begin(), Table().finished.end());
        Table().finished.clear();
    }
    for (MMX_SoundPlayer* player : players)
        delete player;
}

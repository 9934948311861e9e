#include "MMX_SoundPlayer.h"
#include "MMX_FakeAudioOutput.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "MMX_SoundPlayerCarbon.h"
#include "MMX_SoundPlayerTestSupport.h"
#include "MMX_SoundWriter.h"
#include "QT_Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

using mmx_test::CountingClip;
using mmx_test::CountingIterator;
using mmx_test::WaitUntil;

namespace {

constexpr uint32_t kSlot = MMX_SoundPlayerCarbon::kSlotFrames;

int64_t Duration(uint64_t frames)
{
    return MMX_FakeAudioOutput::Duration(frames);
}

MMX_SoundPlayerCarbon::State StateOf(const MMX_SoundPlayer* player)
{
    return dynamic_cast<const MMX_SoundPlayerCarbon*>(player)->GetState();
}

class MMXSoundPlayerTest : public ::testing::Test
{
protected:
    std::unique_ptr<MMX_SoundPlayer> Make(uint32_t frames, uint32_t failAt = UINT32_MAX)
    {
        std::unique_ptr<MMX_SoundPlayer> player(
            MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(frames, failAt)));
        m_device = m_outputs.Last();
        return player;
    }
    // Lets the device play `frames` frames and waits until the streaming
    // thread has queued `queued` blocks again.
    void PlayFrames(uint64_t frames, std::size_t queued = 2)
    {
        m_device->Advance(Duration(frames));
        EXPECT_TRUE(WaitUntil([&] { return m_device->QueuedBlocks() == queued; }))
            << "the streaming thread did not refill";
    }
    // The frames played, as the left channel.
    std::vector<int16_t> PlayedLeft() const
    {
        const std::vector<int16_t> played = m_device->Played();
        std::vector<int16_t> left;
        for (std::size_t i = 0; i < played.size(); i += 2)
            left.push_back(played[i]);
        return left;
    }

    mmx_test::FakeOutputs m_outputs;
    MMX_FakeAudioOutput* m_device = nullptr;
};

} // namespace

TEST_F(MMXSoundPlayerTest, TenThousandFramesPlayAsOneFullSlotAndOneLastSlot)
{
    auto player = Make(10000);
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(m_device->QueuedBlocks(), 2u) << "both slots are queued before the thread starts";
    // The refill after the full slot finds nothing more.
    PlayFrames(kSlot, 1);
    EXPECT_TRUE(player->IsPlaying());
    m_device->Advance(Duration(10000 - kSlot));
    EXPECT_TRUE(WaitUntil([&] { return StateOf(player.get()) == MMX_SoundPlayerCarbon::kStopped; }));
    const std::vector<int16_t> left = PlayedLeft();
    ASSERT_EQ(left.size(), 10000u);
    for (uint32_t i = 0; i < 10000; i += 997)
        EXPECT_EQ(left[i], CountingIterator::Left(i)) << "frame " << i;
    EXPECT_EQ(player->GetCurrentPlayTime(), -1.0f);
}

TEST_F(MMXSoundPlayerTest, DataEndingAtASlotBoundaryStillEndsPlayback)
{
    for (uint32_t frames : {kSlot, 2 * kSlot, 3 * kSlot}) {
        auto player = Make(frames);
        player->Play();
        for (uint32_t left = frames / kSlot; left > 0; --left)
            PlayFrames(kSlot, std::min<std::size_t>(2, left - 1));
        EXPECT_TRUE(WaitUntil([&] { return !player->IsPlaying(); })) << frames << " frames";
        EXPECT_EQ(m_device->Played().size(), std::size_t(frames) * 2) << frames << " frames";
    }
}

TEST_F(MMXSoundPlayerTest, StopReturnsOnlyOnceTheThreadHasStopped)
{
    auto player = Make(10 * kSlot);
    for (int round = 0; round < 3; ++round) {
        player->Seek(0.0f);
        player->Play();
        PlayFrames(kSlot / 2 * round);
        player->Stop();
        EXPECT_EQ(StateOf(player.get()), MMX_SoundPlayerCarbon::kStopped) << "round " << round;
        EXPECT_EQ(m_device->QueuedBlocks(), 0u) << "round " << round;
        EXPECT_FALSE(player->IsPlaying());
    }
    player->Stop();
}

TEST_F(MMXSoundPlayerTest, PlayTimeRunsFromTheSeekPointWithTheClock)
{
    auto player = Make(10 * kSlot);
    EXPECT_EQ(player->GetCurrentPlayTime(), -1.0f);
    player->Seek(2.0f);
    player->Play();
    EXPECT_FLOAT_EQ(player->GetCurrentPlayTime(), 2.0f);
    player->Seek(0.5f);
    EXPECT_FLOAT_EQ(player->GetCurrentPlayTime(), 2.0f) << "a seek while playing changes nothing";
    m_device->Advance(Duration(4410));
    EXPECT_NEAR(player->GetCurrentPlayTime(), 2.2f, 1.0f / 22050);
    // Once the first slot has played the thread counts it as done and
    // restarts the clock; the time goes on from there.
    PlayFrames(kSlot - 4410);
    EXPECT_NEAR(player->GetCurrentPlayTime(), 2.0f + float(kSlot) / 22050, 1.0f / 22050);
    m_device->Advance(Duration(100));
    EXPECT_NEAR(player->GetCurrentPlayTime(), 2.0f + float(kSlot + 100) / 22050, 1.0f / 22050);
    EXPECT_EQ(PlayedLeft().front(), CountingIterator::Left(44100)) << "playback starts at the seek point";
    player->Stop();
    EXPECT_EQ(player->GetCurrentPlayTime(), -1.0f);
}

TEST_F(MMXSoundPlayerTest, EmptyIteratorLeavesThePlayerStopped)
{
    auto player = Make(0);
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(m_device->QueuedBlocks(), 0u);
}

TEST_F(MMXSoundPlayerTest, ASoundThatFailsToDecodeStopsOnlyItsPlayback)
{
    auto player = Make(10 * kSlot, 2 * kSlot + 1);
    player->Play();
    m_device->Advance(Duration(2 * kSlot));
    EXPECT_TRUE(WaitUntil([&] { return !player->IsPlaying(); }));
    EXPECT_EQ(m_device->Played().size(), std::size_t(2 * kSlot) * 2);
    // The player itself still works.
    player->Seek(0.0f);
    player->StartFrameMode();
    player->DoFrameMode(0, 12.0f);
    EXPECT_EQ(m_device->QueuedBlocks(), 1u);
}

TEST_F(MMXSoundPlayerTest, OutputThatCannotOpenFailsCreation)
{
    MMX_SoundPlayer::SetAudioOutputFactory([] {
        auto output = std::make_unique<MMX_FakeAudioOutput>();
        output->FailNextOpen(-9996);
        return output;
    });
    try {
        delete MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(100));
        ADD_FAILURE() << "no error";
    } catch (const QT_Exception& error) {
        EXPECT_EQ(error.GetCode(), -9996);
    }
}

namespace {

// An output whose clock and done reports the test drives by hand: the
// device may start a block late and the streaming thread may take in a
// report late, as on a loaded machine.
class HandOutput : public MMX_AudioOutput
{
public:
    void Open(BlockDone done) override { m_done = std::move(done); }
    void Queue(const int16_t*, uint32_t, int tag) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queued.push_back(tag);
    }
    void Flush() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queued.clear();
    }
    void Close() override { Flush(); }
    int64_t NowNanoseconds() const override { return m_now; }

    void SetClock(int64_t now) { m_now = now; }
    std::size_t Queued()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_queued.size();
    }
    // Reports the oldest block done at `at`; the clock then moves on to
    // `then` at once, before the streaming thread has run.
    void ReportFirstDone(int64_t at, int64_t then)
    {
        int tag = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            tag = m_queued.front();
            m_queued.erase(m_queued.begin());
        }
        m_now = at;
        m_done(tag);
        m_now = then;
    }

private:
    BlockDone m_done;
    std::atomic<int64_t> m_now {0};
    std::mutex m_lock;
    std::vector<int> m_queued;
};

} // namespace

TEST(MMXSoundPlayerClockTest, PlayTimeNeverRunsPastTheSlotPlayingNorBack)
{
    HandOutput* output = nullptr;
    MMX_SoundPlayer::SetAudioOutputFactory([&output] {
        auto made = std::make_unique<HandOutput>();
        output = made.get();
        return made;
    });
    std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(10 * kSlot)));
    MMX_SoundPlayer::SetAudioOutputFactory(nullptr);
    player->Play();
    const float slot = float(kSlot) / 22050;
    // The device started the first slot 0.1 s late: it is still playing.
    output->SetClock(Duration(kSlot + 2205));
    EXPECT_FLOAT_EQ(player->GetCurrentPlayTime(), slot);
    // It ends there; the streaming thread takes the report in 0.05 s later.
    output->ReportFirstDone(Duration(kSlot + 2205), Duration(kSlot + 2205 + 1102));
    EXPECT_TRUE(WaitUntil([&] { return output->Queued() == 2; })) << "the streaming thread did not refill";
    EXPECT_NEAR(player->GetCurrentPlayTime(), slot + 1102.0f / 22050, 2.0f / 22050)
        << "the time runs on from the slot's end, not from when the thread woke";
    player->Stop();
}

// The expected left sample of loop position p in a loop of `length`
// frames, for a sample value v: faded in over the first 400 frames and out
// over the last 400.
int16_t Faded(int16_t v, int64_t p, int64_t length)
{
    double gain = 1.0;
    if (p < 400)
        gain = double(p) * 0.0025;
    if (p >= length - 400)
        gain *= std::clamp(1.0 - double(p - (length - 400)) * 0.0025, 0.0, 1.0);
    return int16_t(v * gain);
}

TEST_F(MMXSoundPlayerTest, ScrubLoopRepeatsWithFadesAndMovesAfterAFadeOut)
{
    auto player = Make(10 * 22050);
    player->StartScrubbing(1.0f, 2.0f);
    EXPECT_FALSE(player->IsPlaying()) << "scrubbing is not playing";
    EXPECT_FLOAT_EQ(player->GetCurrentPlayTime(), 1.0f);
    player->Stop();
    player->Play();
    EXPECT_EQ(StateOf(player.get()), MMX_SoundPlayerCarbon::kPlaying) << "Stop and Play do nothing while scrubbing";
    player->StartScrubbing(3.0f, 2.0f);
    EXPECT_FLOAT_EQ(player->GetCurrentPlayTime(), 1.0f) << "a second start does nothing";
    // Two loops and a bit: every slot is full while scrubbing.
    for (int slot = 0; slot < 11; ++slot)
        PlayFrames(kSlot);
    std::vector<int16_t> left = PlayedLeft();
    ASSERT_EQ(left.size(), std::size_t(11) * kSlot);
    for (uint32_t i = 0; i < left.size(); ++i) {
        const int64_t p = i % 44100;
        if (left[i] != Faded(CountingIterator::Left(22050 + p), p, 44100)) {
            ADD_FAILURE() << "frame " << i << " loop position " << p << ": " << left[i];
            break;
        }
    }
    // A move: the loop filled long ago, so it ends after a 400-frame fade
    // from the next refill, then starts over at the new place.
    player->DoScrubbing(5.0f);
    EXPECT_FLOAT_EQ(player->GetCurrentPlayTime(), 5.0f);
    // The next refill fills behind the two slots already queued.
    const uint32_t cut = uint32_t(left.size()) + 2 * kSlot;
    const int64_t reached = cut % 44100;
    for (int slot = 0; slot < 3; ++slot)
        PlayFrames(kSlot);
    left = PlayedLeft();
    ASSERT_GT(left.size(), cut + 1200u);
    for (uint32_t i = 0; i < 400; ++i) {
        const int64_t p = reached + i;
        EXPECT_EQ(left[cut + i], Faded(CountingIterator::Left(22050 + p), p, reached + 400)) << i;
    }
    for (uint32_t i = 0; i < 800; i += 50) {
        EXPECT_EQ(left[cut + 400 + i], Faded(CountingIterator::Left(5 * 22050 + i), i, 44100))
            << "new loop frame " << i;
    }
    player->StopScrubbing();
    EXPECT_EQ(StateOf(player.get()), MMX_SoundPlayerCarbon::kStopped);
    EXPECT_EQ(player->GetCurrentPlayTime(), -1.0f);
}

TEST(MMXLoopFillerTest, ACutEndsTheLoopAtTheRunOnOrAfterAFadeOut)
{
    struct Case
    {
        const char* name;
        uint32_t filledBeforeCut;
        uint32_t expectedEnd;
    };
    const Case cases[] = {
        {"cut early runs on 4410 frames", 1000, 1000 + 4410},
        {"cut at 4410 filled still runs on", 4410, 4410 + 4410},
        {"cut after 4411 filled fades out over 400", 4411, 4411 + 400},
        {"never past the loop's own end", 43900, 44100},
    };
    for (const Case& c : cases) {
        CountingIterator iterator(100000);
        iterator.Begin(22050, 16, 2);
        MMX_SoundPlayer::LoopFiller loop(&iterator, 44100);
        std::vector<int16_t> buffer(std::size_t(50000) * 2);
        EXPECT_EQ(loop.FillBuffer(buffer.data(), c.filledBeforeCut), c.filledBeforeCut) << c.name;
        loop.Abort();
        loop.Abort();
        EXPECT_TRUE(loop.IsCutting()) << c.name;
        EXPECT_EQ(loop.GetLoopLength(), c.expectedEnd) << c.name << ": a second cut changes nothing";
        const uint32_t rest = loop.FillBuffer(buffer.data(), 50000);
        EXPECT_EQ(rest, c.expectedEnd - c.filledBeforeCut) << c.name;
        EXPECT_LT(std::abs(buffer[2 * (rest - 1)]), 50) << c.name << ": the last frame is faded out";
        EXPECT_EQ(loop.FillBuffer(buffer.data(), 10), 0u) << c.name;
        // After a cut a restart is a fresh loop, which a cut runs on again.
        loop.Restart(44100);
        EXPECT_FALSE(loop.IsCutting()) << c.name;
        loop.FillBuffer(buffer.data(), 10);
        loop.Abort();
        EXPECT_EQ(loop.GetLoopLength(), 10u + 4410) << c.name;
    }
}

TEST(MMXLoopFillerTest, SilenceWhereTheIteratorEndsCountsAsFilled)
{
    CountingIterator iterator(1000);
    iterator.Begin(22050, 16, 2);
    MMX_SoundPlayer::LoopFiller loop(&iterator, 3000);
    std::vector<int16_t> buffer(std::size_t(4000) * 2, 77);
    EXPECT_EQ(loop.FillBuffer(buffer.data(), 4000), 3000u);
    EXPECT_EQ(buffer[2 * 999], CountingIterator::Left(999));
    EXPECT_EQ(buffer[2 * 1000], 0);
    EXPECT_EQ(buffer[2 * 2999], 0);
    EXPECT_EQ(buffer[2 * 3000], 77) << "nothing written past the loop";
}

TEST_F(MMXSoundPlayerTest, FrameModeQueuesConsecutiveFramesAndRestartsOnAJump)
{
    auto player = Make(10 * 22050);
    player->StartFrameMode();
    player->DoFrameMode(0, 12.0f);
    m_device->Advance(Duration(5000));
    EXPECT_EQ(m_device->Played().size(), std::size_t(1837) * 2) << "one frame at 12 fps is 1837 frames";
    struct Step
    {
        int frame;
        int64_t advance; // frames the device plays after the call
        std::size_t queued;
        uint32_t firstSample; // the next frame the device plays
    };
    // 5 and 6 queue behind each other; 7 finds both slots busy and starts
    // at once; 9 is a jump and starts at once too.
    const Step steps[] = {
        {5, 0, 1, 9187},
        {6, 0, 2, 9188},
        {7, 0, 1, 12861},
        {9, 100, 1, 16537},
        {10, 0, 2, 16638},
    };
    for (const Step& step : steps) {
        const std::size_t before = m_device->Played().size() / 2;
        player->DoFrameMode(step.frame, 12.0f);
        EXPECT_EQ(m_device->QueuedBlocks(), step.queued) << "frame " << step.frame;
        m_device->Advance(Duration(1));
        EXPECT_EQ(PlayedLeft()[before], CountingIterator::Left(step.firstSample)) << "frame " << step.frame;
        m_device->Advance(Duration(step.advance));
    }
    player->StopFrameMode();
    EXPECT_EQ(m_device->QueuedBlocks(), 0u);
    player->DoFrameMode(11, 12.0f);
    EXPECT_EQ(m_device->QueuedBlocks(), 0u) << "nothing plays outside frame mode";
}

TEST_F(MMXSoundPlayerTest, TableStartsOnePlayerPerClipAndForgetsItWhenItEnds)
{
    auto clip = CountingClip(10000);
    MMX_SoundPlayer::PlayerStart(clip.get(), -1, 12, 0.0f);
    MMX_SoundPlayer::PlayerStart(clip.get(), -1, 12, 0.0f);
    ASSERT_EQ(m_outputs.Count(), 1u) << "a clip that has a player keeps it";
    MMX_FakeAudioOutput* device = m_outputs.Last();
    EXPECT_TRUE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
    device->Advance(Duration(10000));
    EXPECT_TRUE(WaitUntil([&] { return !MMX_SoundPlayer::PlayerIsPlaying(clip.get()); }));
    EXPECT_EQ(device->Played().size(), std::size_t(10000) * 2);
    // It left the table: the clip can start again.
    MMX_SoundPlayer::PlayerStart(clip.get(), -1, 12, 0.0f);
    EXPECT_EQ(m_outputs.Count(), 2u);
    EXPECT_TRUE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
    MMX_SoundPlayer::PlayerStop(clip.get());
    EXPECT_FALSE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
    MMX_SoundPlayer::PlayerStart(nullptr, -1, 12, 0.0f);
    EXPECT_EQ(m_outputs.Count(), 2u);
    // Started past its end, nothing plays; that silent player does not keep
    // the clip from starting again.
    MMX_SoundPlayer::PlayerStart(clip.get(), -1, 12, 5.0f);
    EXPECT_FALSE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
    MMX_SoundPlayer::PlayerStart(clip.get(), -1, 12, 0.0f);
    EXPECT_EQ(m_outputs.Count(), 4u);
    EXPECT_TRUE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
}

TEST_F(MMXSoundPlayerTest, TableStartPlaysTheFramesAskedFromTheStartTime)
{
    auto clip = CountingClip(3 * 22050);
    // 12 frames at 12 fps: one second at most, from 0.5 s into the clip.
    MMX_SoundPlayer::PlayerStart(clip.get(), 12, 12, 0.5f);
    MMX_FakeAudioOutput* device = m_outputs.Last();
    device->Advance(Duration(22050));
    EXPECT_TRUE(WaitUntil([&] { return !MMX_SoundPlayer::PlayerIsPlaying(clip.get()); }));
    const std::vector<int16_t> played = device->Played();
    ASSERT_EQ(played.size(), std::size_t(22050 - 11025) * 2);
    EXPECT_EQ(played[0], CountingIterator::Left(11025));
}

TEST_F(MMXSoundPlayerTest, StopAllStopsAndForgetsEveryPlayer)
{
    std::vector<std::unique_ptr<MMX_SoundBuffer>> clips;
    for (int i = 0; i < 3; ++i) {
        clips.push_back(CountingClip(5 * kSlot));
        MMX_SoundPlayer::PlayerStart(clips.back().get(), -1, 12, 0.0f);
    }
    ASSERT_EQ(m_outputs.Count(), 3u);
    MMX_SoundPlayer::PlayerStopAll();
    for (const auto& clip : clips)
        EXPECT_FALSE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
    MMX_SoundPlayer::PlayerStart(clips[0].get(), -1, 12, 0.0f);
    EXPECT_EQ(m_outputs.Count(), 4u);
}

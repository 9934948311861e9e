// The player on a real, paced sound device: PortAudio on a private JACK
// server with the dummy driver, one for the whole program, as PortAudio's
// client stays with the server it first found. Skipped where no JACK server
// can start.
#include "MMX_JackServer.h"
#include "MMX_PortAudioOutput.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundPlayerCarbon.h"
#include "MMX_SoundPlayerTestSupport.h"
#include "QT_Exception.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <thread>

using mmx_test::CountingIterator;
using mmx_test::WaitUntil;

#if defined(__SANITIZE_THREAD__)
#define MMX_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MMX_TEST_THREAD_SANITIZER 1
#endif
#endif
#ifdef MMX_TEST_THREAD_SANITIZER
// PortAudio's JACK client is kept until the process ends, on purpose: the
// client's thread, which ends with the server, is never joined.
extern "C" const char* __tsan_default_suppressions()
{
    return "thread:libjack.so\n";
}
#endif

namespace {

class MMXSoundPlayerJackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The program's first look for the device, before its server runs.
        mmx_test::JackServer::UseOwnServer();
        try {
            MMX_PortAudioOutput output(MMX_PortAudioOutput::Host::Jack);
            output.Open([](int) {});
            s_foundBeforeServer = true;
        } catch (const QT_Exception&) { }
        s_server = std::make_unique<mmx_test::JackServer>();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        if (!s_server || !s_server->Ran())
            GTEST_SKIP() << "no JACK server could start: " << (s_server ? s_server->Why() : "it was not started");
        // A server that runs but is never found is a fault of the output.
        ASSERT_TRUE(s_server->IsReady()) << s_server->Why();
        MMX_SoundPlayer::SetAudioOutputFactory(
            [] { return std::make_unique<MMX_PortAudioOutput>(MMX_PortAudioOutput::Host::Jack); });
    }
    void TearDown() override
    {
        MMX_SoundPlayer::PlayerStopAll();
        MMX_SoundPlayer::SetAudioOutputFactory(nullptr);
    }

    static std::unique_ptr<mmx_test::JackServer> s_server;
    static bool s_foundBeforeServer;
};

std::unique_ptr<mmx_test::JackServer> MMXSoundPlayerJackTest::s_server;
bool MMXSoundPlayerJackTest::s_foundBeforeServer = false;

} // namespace

TEST_F(MMXSoundPlayerJackTest, ADeviceMissingAtTheFirstLookIsFoundOnceItRuns)
{
    EXPECT_FALSE(s_foundBeforeServer) << "no JACK server was running at the first look";
    // The server's own readiness check opened the device already; a player
    // plays on it.
    std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(3000)));
    player->Play();
    EXPECT_TRUE(WaitUntil([&] { return !player->IsPlaying(); }));
}

TEST_F(MMXSoundPlayerJackTest, PlaysToTheEndByItselfWhileThePlayTimeGrows)
{
    // Three slots' worth: the streaming thread refills once on the device's
    // report before the short last slot ends playback.
    std::unique_ptr<MMX_SoundPlayer> player(
        MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(2 * MMX_SoundPlayerCarbon::kSlotFrames + 2000)));
    player->Seek(0.0f);
    player->Play();
    float last = 0.0f;
    bool grew = false;
    bool ordered = true;
    EXPECT_TRUE(WaitUntil([&] {
        const float time = player->GetCurrentPlayTime();
        if (time >= 0.0f) {
            ordered = ordered && time + 0.05f >= last;
            grew = grew || time > last;
            last = time;
        }
        return !player->IsPlaying();
    })) << "playback never ended";
    EXPECT_TRUE(grew) << "the play time followed the clock";
    EXPECT_TRUE(ordered) << "the play time never went back by more than a wake-up";
    EXPECT_EQ(player->GetCurrentPlayTime(), -1.0f);
}

TEST_F(MMXSoundPlayerJackTest, StopWhilePlayingReturnsStopped)
{
    std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(10 * 22050)));
    player->Play();
    EXPECT_TRUE(WaitUntil([&] { return player->GetCurrentPlayTime() > 0.05f; }));
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_EQ(dynamic_cast<MMX_SoundPlayerCarbon*>(player.get())->GetState(), MMX_SoundPlayerCarbon::kStopped);
    // Played again after a stop, from the start.
    player->Seek(0.0f);
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(MMXSoundPlayerJackTest, FrameByFrameAndScrubbingPlayOnTheDevice)
{
    std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(10 * 22050)));
    player->StartFrameMode();
    for (int frame = 0; frame < 6; ++frame)
        player->DoFrameMode(frame, 12.0f);
    player->DoFrameMode(30, 12.0f);
    player->StopFrameMode();
    player->StartScrubbing(1.0f, 0.5f);
    player->DoScrubbing(2.0f);
    EXPECT_TRUE(WaitUntil([&] { return player->GetCurrentPlayTime() == 2.0f; }));
    player->StopScrubbing();
    EXPECT_EQ(player->GetCurrentPlayTime(), -1.0f);
}

TEST_F(MMXSoundPlayerJackTest, PlayersOnTwoThreadsOpenAndCloseTheDevice)
{
    // Every player opens a stream of its own; the device's streams are
    // opened, started, stopped and closed from two threads at once.
    auto cycle = [](int rounds, uint32_t frames) {
        try {
            for (int round = 0; round < rounds; ++round) {
                std::unique_ptr<MMX_SoundPlayer> player(
                    MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(frames)));
                player->Play();
                if (round % 2 == 0)
                    player->Stop();
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the device could not be opened: " << error.what();
        }
    };
    std::thread other(cycle, 6, 3000u);
    cycle(6, 20000u);
    other.join();
    // The device still plays to the end.
    std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(3000)));
    player->Play();
    EXPECT_TRUE(WaitUntil([&] { return !player->IsPlaying(); }));
}

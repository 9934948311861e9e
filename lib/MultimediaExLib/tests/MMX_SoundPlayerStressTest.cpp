// Races between the threads that use players: run it in the ThreadSanitizer
// build (PELLAR_SANITIZE_THREAD) to have every data race and lock-order
// inversion reported; in other builds it checks that nothing hangs or
// crashes.
#include "MMX_FrameTrackDataIterator.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using mmx_test::CountingClip;
using mmx_test::CountingIterator;

namespace {

struct PlacedClip
{
    int32_t m_frameOffset = 0;
    uint32_t m_startFrame = 0;
    uint32_t m_endFrame = 0;
    const MMX_SoundBuffer* m_buffer = nullptr;
};

constexpr int kRounds = 150;

} // namespace

TEST(MMXSoundPlayerStressTest, StartStopScrubAndStopAllFromTwoThreads)
{
    MMX_SoundPlayer::SetAudioOutputFactory([] { return std::make_unique<mmx_test::RunningFakeOutput>(); });
    // Short clips, so that players also end by themselves and leave the
    // table while the other thread stops them. Each thread starts players
    // on clips of its own: a sound's decoders are made on one thread.
    std::vector<std::unique_ptr<MMX_SoundBuffer>> clips;
    std::vector<std::unique_ptr<MMX_SoundBuffer>> otherClips;
    std::vector<std::unique_ptr<MMX_SoundBuffer>> sceneClips;
    for (uint32_t frames : {3000u, 9000u, 20000u}) {
        clips.push_back(CountingClip(frames));
        otherClips.push_back(CountingClip(frames));
        sceneClips.push_back(CountingClip(frames));
    }
    std::vector<PlacedClip> placed;
    for (uint32_t i = 0; i < sceneClips.size(); ++i)
        placed.push_back(PlacedClip {0, i, i + 2, sceneClips[i].get()});

    std::atomic<int> finished {0};
    std::thread tableUser([&] {
        for (int round = 0; round < kRounds; ++round) {
            MMX_SoundBuffer* clip = clips[round % clips.size()].get();
            MMX_SoundPlayer::PlayerStart(clip, -1, 12, float(round % 3) * 0.1f);
            MMX_SoundPlayer::PlayerIsPlaying(clip);
            if (round % 3 == 0)
                MMX_SoundPlayer::PlayerStop(clip);
            if (round % 7 == 0)
                MMX_SoundPlayer::PlayerStopAll();
            std::this_thread::yield();
        }
        ++finished;
    });
    std::thread playerUser([&] {
        std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(new CountingIterator(30000)));
        auto* mixer = new MMX_FrameTrackDataIterator(MMX_SoundPlayer::kRate, 16, 2, 12);
        mixer->AddBuffers(placed);
        std::unique_ptr<MMX_SoundPlayer> scenePlayer(MMX_SoundPlayer::CreateSoundPlayer(mixer));
        scenePlayer->Play();
        for (int round = 0; round < kRounds; ++round) {
            // The timeline announces frames while the scene plays.
            mixer->TriggerFrame(uint32_t(round % 5));
            player->Seek(float(round % 4) * 0.2f);
            player->Play();
            player->GetCurrentPlayTime();
            player->Stop();
            player->StartScrubbing(0.5f, 0.2f);
            player->DoScrubbing(float(round % 3) * 0.3f);
            player->GetCurrentPlayTime();
            player->StopScrubbing();
            player->StartFrameMode();
            player->DoFrameMode(round % 6, 12.0f);
            player->StopFrameMode();
            MMX_SoundBuffer* clip = otherClips[round % otherClips.size()].get();
            MMX_SoundPlayer::PlayerStart(clip, 6, 12, 0.0f);
            if (round % 5 == 0)
                MMX_SoundPlayer::PlayerStopAll();
        }
        scenePlayer.reset();
        ++finished;
    });
    tableUser.join();
    playerUser.join();
    MMX_SoundPlayer::PlayerStopAll();
    MMX_SoundPlayer::SetAudioOutputFactory(nullptr);
    EXPECT_EQ(finished, 2);
    for (const auto& clip : clips)
        EXPECT_FALSE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
    for (const auto& clip : otherClips)
        EXPECT_FALSE(MMX_SoundPlayer::PlayerIsPlaying(clip.get()));
}

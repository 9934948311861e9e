/*
 * Checks that selecting frames of a media-link level plays the matching stretch of the linked
 * animation's sound. The fixture nests one scene in another and sets a cursor on the outer one,
 * and each test selects frames and starts the player at 12 fps. A fake audio device moves only
 * when the test advances it, while the player's own checks for the end need a running Qt event
 * loop. Stop times and samples are therefore worked out from the sequence's start at frame 4.
 */
#include "MMX_MediaSoundPlayer.h"
#include "AS_CellIterator.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_SoundLevel.h"
#include "CDopeSheetObj.h"
#include "MMX_FakeAudioOutput.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundPlayerTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;

using mmx_test::CountingClip;
using mmx_test::WaitUntil;

int16_t Left(uint32_t frame)
{
    return mmx_test::CountingIterator::Left(frame);
}

// Gives the scene a sound level playing the clip.
void AddSoundLevel(CDopeSheetObj& scene, std::unique_ptr<MMX_SoundBuffer> clip)
{
    AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene.GetNextLevelId());
    AS_SoundLevel::CellList cells;
    // The buffer's ownership passes from the caller's pointer to the new list entry.
    cells.emplace_back(clip.release());
    level->SetSoundCellList(std::move(cells));
    scene.AddLevel(level);
}

// Gives the scene a media-link level whose sequence [4, 30) shows the media.
void AddMediaLevel(CDopeSheetObj& scene, AS_MediaObj* media)
{
    AS_MediaLinkLevelObj* level = AS_MediaLinkLevelObj::BuildLevel(UT_String("Link"), scene.GetNextLevelId());
    level->AddSequence(AS_MediaSequence(media, 4, 30));
    scene.AddLevel(level);
}

// A dope sheet with a media-link level whose sequence [4, 30) shows a
// linked animation holding one sound clip.
class MMXMediaSoundPlayerTest : public ::testing::Test
{
protected:
    MMXMediaSoundPlayerTest()
    {
        MMX_SoundPlayer::SetAudioOutputFactory([this] {
            auto output = std::make_unique<MMX_FakeAudioOutput>();
            // The caller of the factory owns the device. These raw pointers are for use while the
            // player that asked for it is alive.
            m_devices.push_back(output.get());
            return output;
        });
        AddMediaLevel(m_scene, new AS_MediaObj(&m_linkedScene));
        m_cursor.Initialize(&m_scene, m_scene.GetSPCompositionOrder());
    }
    // The factory captures this fixture, so it must not stay installed after it.
    ~MMXMediaSoundPlayerTest() override { MMX_SoundPlayer::SetAudioOutputFactory(nullptr); }

    void LinkSound(uint32_t frames, uint32_t endFrame) { AddSoundLevel(m_linkedScene, CountingClip(frames, endFrame)); }
    void Select(int top, int bottom)
    {
        m_cursor.SetSelection(AS_COVisIdx::kAllGroup, top, 0, bottom, 0);
        m_cursor.SetCurrentFrame(top);
    }
    // Lets the device play 1024 frames (46 ms; slots end on these steps,
    // so the player's clock stays exact) and the event loop run past one
    // poll.
    void PlayOnePoll()
    {
        MMX_FakeAudioOutput* device = m_devices.back();
        device->Advance(MMX_FakeAudioOutput::Duration(1024));
        // Waits for both blocks to be queued again, so that the next advance has sound to play.
        EXPECT_TRUE(WaitUntil([&] { return device->QueuedBlocks() == 2; })) << "refilled";
        QEventLoop loop;
        QTimer::singleShot(80, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // QCoreApplication keeps references to the argument count and array, so they are declared
    // before it and destroyed after it.
    int m_argc = 1;
    char m_name[8] = "tests";
    char* m_argv[1] = {m_name};
    QCoreApplication m_app {m_argc, m_argv};
    std::vector<MMX_FakeAudioOutput*> m_devices;
    // The outer scene refers to this one and the cursor to the outer scene; this order of members
    // destroys the users first.
    CDopeSheetObj m_linkedScene {AS_DopeSheetId(1)};
    CDopeSheetObj m_scene {AS_DopeSheetId(2)};
    AS_CellIterator m_cursor;
};

} // namespace

TEST_F(MMXMediaSoundPlayerTest, PlaysTheSelectionsTimeOfTheLinkedSoundAndStopsAtItsEnd)
{
    // Three seconds of sound outlast the selection, so the stop time has to end the playback.
    LinkSound(3 * kRate, 36);
    Select(10, 20);
    MMX_MediaSoundPlayer player(m_cursor);
    player.PlayMedia(12);
    ASSERT_TRUE(player.IsPlayingMedia());
    // Row 20 lies 16 frames into the sequence that starts at 4. Row 10 lies 6 frames in, so play
    // begins at 0.5 s, sample 11025.
    EXPECT_FLOAT_EQ(player.GetStopTime(), 16.0f / 12);
    MMX_FakeAudioOutput* device = m_devices.back();
    device->Advance(MMX_FakeAudioOutput::Duration(1));
    EXPECT_EQ(device->Played()[0], Left(11025)) << "from 0.5 s of the linked sound";
    player.PlayMedia(12);
    EXPECT_EQ(m_devices.size(), 1u) << "a second play while playing changes nothing";
    int polls = 0;
    // The cap on polls keeps a player that never stops from hanging the test.
    while (player.IsPlayingMedia() && polls < 40) {
        PlayOnePoll();
        ++polls;
    }
    // 0.5 s + 18 x 1024 frames is the first poll at or past 1.333 s.
    EXPECT_EQ(polls, 18);
}

TEST_F(MMXMediaSoundPlayerTest, OneSelectedCellPlaysToTheSequencesEnd)
{
    LinkSound(kRate, 36);
    Select(10, 10);
    MMX_MediaSoundPlayer player(m_cursor);
    player.PlayMedia(12);
    EXPECT_TRUE(player.IsPlayingMedia());
    // The sequence ends at 30, which is 26 frames after its start.
    EXPECT_FLOAT_EQ(player.GetStopTime(), 26.0f / 12);
    player.StopMedia();
    EXPECT_FALSE(player.IsPlayingMedia());
    player.StopMedia();
}

TEST_F(MMXMediaSoundPlayerTest, ALinkedSoundEndingEarlyEndsAtTheNextPoll)
{
    // The linked animation's sound ends at its frame 8 (0.667 s), long
    // before the selection's end.
    LinkSound(kRate, 8);
    Select(10, 30);
    MMX_MediaSoundPlayer player(m_cursor);
    player.PlayMedia(12);
    ASSERT_TRUE(player.IsPlayingMedia());
    MMX_FakeAudioOutput* device = m_devices.back();
    // From 0.5 s to the sound's end at 0.667 s there are about 3675 samples, so this runs far past
    // it. The selection's stop time of 26 / 12 s is not reached and cannot be what ends the play.
    device->Advance(MMX_FakeAudioOutput::Duration(30000));
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(player.IsPlayingMedia()) << "the play time fell below 0";
}

TEST_F(MMXMediaSoundPlayerTest, NothingPlaysWithoutALinkASequenceOrASound)
{
    struct Case
    {
        const char* name;
        bool mediaLevel;
        int frame;
        bool loadable;
        bool sound;
    };
    // Each case breaks one condition and meets the other three, so a failure points to a single
    // check. In the first, the outer scene has a sound level of its own, which must not be played
    // either.
    const Case cases[] = {
        {"not a media-link level", false, 10, true, true},
        {"no sequence at the frame", true, 2, true, true},
        {"an animation that cannot be loaded", true, 10, false, true},
        {"an animation without sound", true, 10, true, false},
    };
    for (const Case& c : cases) {
        CDopeSheetObj linked(AS_DopeSheetId(1));
        if (c.sound)
            AddSoundLevel(linked, CountingClip(1000, 36));
        CDopeSheetObj scene(AS_DopeSheetId(2));
        if (c.mediaLevel)
            AddMediaLevel(scene, new AS_MediaObj(c.loadable ? &linked : nullptr));
        else
            AddSoundLevel(scene, CountingClip(1000, 36));
        AS_CellIterator cursor(&scene, scene.GetSPCompositionOrder());
        cursor.SetCurrentFrame(c.frame);
        cursor.SetSelection(AS_COVisIdx::kAllGroup, c.frame, 0, c.frame + 4, 0);
        MMX_MediaSoundPlayer player(cursor);
        player.PlayMedia(12);
        EXPECT_FALSE(player.IsPlayingMedia()) << c.name;
    }
    // No device was even created, so the player gives up before it opens the audio output.
    EXPECT_TRUE(m_devices.empty());
}

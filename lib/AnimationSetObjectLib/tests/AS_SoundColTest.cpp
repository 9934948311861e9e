/*
 * Checks how the sound clips of a scene are gathered into an AS_SoundCol, and how clips of a
 * linked animation are fitted into the sequence that shows it. The fixture adds sound levels to a
 * scene, hides some, and runs AS_CollectSound with a cursor over the visible levels. Its tests
 * compare the collected buffers, frames and offsets with the cells they came from. The last test
 * builds single elements from bare buffers, so the frame arithmetic is checked without a scene.
 */
#include "AS_SoundCol.h"
#include "AS_CellIterator.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_SoundTestSupport.h"
#include "CDopeSheetObj.h"
#include "MMX_SoundBuffer.h"

#include <gtest/gtest.h>

namespace {

using as_sound_test::SoundProject;

class SoundColumn : public SoundProject
{
protected:
    // A sound level of the scene with clips at the given frames.
    AS_SoundLevel* AddLevel(
        std::initializer_list<int32_t> starts, bool streamed = false, CDopeSheetObj* scene = nullptr)
    {
        if (!scene)
            scene = &m_scene;
        // The sound is created on the first call and reused, so clips on all levels of a test
        // share one sound and have the same length.
        if (!m_voice) {
            const std::vector<unsigned char> bytes = SoundBytes(0.5);
            m_voice = Sounds().CreateWithPtr(UT_String("voice.wav"), bytes.data(), uint32_t(bytes.size()));
        }
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String(u"Voice"), scene->GetNextLevelId());
        for (const int32_t start : starts)
            level->Import(m_voice, start);
        level->SetStreamed(streamed);
        scene->AddLevel(level);
        return level;
    }
    void Hide(const AS_DopeSheetLevelObj* level)
    {
        // Visibility is kept in the composition order by index, so the level must already be in
        // m_scene for its id to be looked up.
        AS_SPCompositionOrder* order = m_scene.GetSPCompositionOrder();
        order->SetSceneVisible(order->GetIdxFromLevelId(level->GetLevelId()), false);
    }
    // The cursor walks the visible levels of m_scene, which is how a hidden level drops out. The
    // offset is stored in the collected elements and leaves their start and end frames as they
    // were.
    AS_SoundCol Collect(bool onlyStreamed, int32_t offset, bool withMedia = true)
    {
        AS_CellIterator cursor;
        cursor.Initialize(&m_scene, m_scene.GetSPCompositionOrder());
        cursor.BeginVisibleFullIteration(true);
        AS_SoundCol column;
        AS_CollectSound(cursor, onlyStreamed, withMedia, column, offset);
        return column;
    }

    UT_SharedPtr<MMX_SoundData> m_voice;
    // A linked animation; the scene's media links do not own it.
    CDopeSheetObj m_linked {AS_DopeSheetId(2)};
    // Declared after m_linked and so destroyed before it: media links in this scene do not outlive
    // the animation they point to.
    CDopeSheetObj m_scene {AS_DopeSheetId(1)};
};

} // namespace

TEST_F(SoundColumn, CollectsTheClipsOfTheLevelsTheSceneShows)
{
    const AS_SoundLevel* shown = AddLevel({0, 20});
    Hide(AddLevel({40}));
    const AS_SoundLevel* streamed = AddLevel({60}, true);
    AS_SoundCol all = Collect(false, 5);
    // The level tree puts the newest level first; a level's clips keep
    // their order.
    ASSERT_EQ(all.size(), 3u) << "the hidden level adds nothing";
    EXPECT_EQ(all[0].m_buffer, streamed->GetCells()[0].GetSoundBuffer());
    EXPECT_EQ(all[1].m_buffer, shown->GetCells()[0].GetSoundBuffer());
    EXPECT_EQ(all[2].m_startFrame, 20u);
    // The clip lasts 7 frames, so the one starting at 20 ends at 27.
    EXPECT_EQ(all[2].m_endFrame, 27u);
    for (const AS_SoundColElem& elem : all)
        EXPECT_EQ(elem.m_frameOffset, 5);
    // The latest clip starts at 60 and ends at 67; the last frame includes the offset of 5 given
    // to Collect.
    EXPECT_EQ(all.GetLastFrame(), 67 + 5);

    AS_SoundCol streamedOnly = Collect(true, 0);
    ASSERT_EQ(streamedOnly.size(), 1u);
    EXPECT_EQ(streamedOnly[0].m_startFrame, 60u);
    // Shifting by -60 moves the end from 67 to 7.
    streamedOnly.AddOffset(-60);
    EXPECT_EQ(streamedOnly.GetLastFrame(), 7);
    // One streamed clip and two others; the scene's own list leaves out the hidden level as well.
    EXPECT_EQ(m_scene.GetSoundClips().size(), 3u);
    EXPECT_EQ(AS_SoundCol().GetLastFrame(), 0);
}

// A media-link level showing frames [5, 15) of an animation whose clip
// starts at its frame 2 over the level's frames [20, 30).
TEST_F(SoundColumn, LinkedAnimationsBringTheirSoundWhenAsked)
{
    const AS_SoundLevel* voice = AddLevel({2}, false, &m_linked);
    AS_MediaLinkLevelObj* link = AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Link"), m_scene.GetNextLevelId());
    // The arguments are the level's frames 20 to 30 and the animation's frame 5, which is shown at
    // frame 20.
    ASSERT_TRUE(link->AddSequence(AS_MediaSequence(new AS_MediaObj(&m_linked), 20, 30, 5)));
    m_scene.AddLevel(link);

    EXPECT_TRUE(Collect(false, 4, false).empty()) << "not asked for";
    const AS_SoundCol column = Collect(false, 4);
    ASSERT_EQ(column.size(), 1u);
    const MMX_SoundBuffer* buffer = voice->GetCells()[0].GetSoundBuffer();
    EXPECT_EQ(column[0].m_buffer, buffer);
    // The clip began at frame 2 and the link enters at frame 5, so 3 frames have already gone by.
    EXPECT_EQ(column[0].m_skip, 3);
    EXPECT_EQ(column[0].m_startFrame, 20u);
    // The clip's end moves by the same 15 frames as the link, from 5 to 20, and may not pass the
    // sequence's end at 30.
    EXPECT_EQ(column[0].m_endFrame, std::min(20u + buffer->m_endFrame - 5u, 30u));
    EXPECT_EQ(column[0].m_frameOffset, 4);
    EXPECT_TRUE(Collect(true, 0).empty()) << "the linked level is not streamed";
    Hide(link);
    EXPECT_TRUE(Collect(false, 0).empty()) << "a hidden link adds nothing";
}

// A media sequence showing a linked animation from its frame `link` on over
// the frames [20, 30) moves the animation's clips onto the level.
TEST(SoundColElem, ClipsOfALinkedAnimationAreMovedSkippedAndCut)
{
    struct Case
    {
        const char* name;
        uint32_t clipStart;
        uint32_t clipStop;
        int32_t skip;
        uint32_t start;
        uint32_t stop;
    };
    // A clip frame f lands on 20 + f - 5. The first clip would start at 17, so it starts at 20
    // with 3 frames skipped and stops at 27. The second runs from 23 to 55 and is cut to 30. The
    // third fits from 20 to 24 as it is.
    const Case cases[] = {
        {"the clip starts before the link", 2, 12, 3, 20, 27},
        {"the clip starts after it and is cut at the sequence's end", 8, 40, 0, 23, 30},
        {"the clip starts at the link", 5, 9, 0, 20, 24},
    };
    for (const Case& c : cases) {
        // The buffer has no sound data, as the element's frames are worked out from the start and
        // end set here.
        MMX_SoundBuffer buffer {UT_SharedPtr<MMX_SoundData>()};
        buffer.m_startFrame = c.clipStart;
        buffer.m_endFrame = c.clipStop;
        const AS_SoundColElem elem(&buffer, 5, 20, 30);
        EXPECT_EQ(elem.m_skip, c.skip) << c.name;
        EXPECT_EQ(elem.m_startFrame, c.start) << c.name;
        EXPECT_EQ(elem.m_endFrame, c.stop) << c.name;
        EXPECT_EQ(elem.m_frameOffset, 0) << c.name;
    }
}

/*
 * Checks how the sounds of a run of scenes are gathered into one track: which clips fall inside a
 * frame range, and at which frame of the joined time line each one lands. The fixture builds a
 * project with a quarter-second sound, the tests place it on scenes, run DoExport over a scene
 * iterator and compare start and stop frames. A clip's length is measured on a scratch scene, so
 * no expectation has a frame count for it written in.
 */
#include "MMX_SoundTrackExporter.h"

#include "AS_SceneExportIterator.h"
#include "AS_SoundCol.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_TestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SoundTrackExporter, KeepsTheSoundsHeardInTheFrames)
{
    struct Case
    {
        int64_t in, out;
        bool kept;
    };
    // Frames 10 to 20; a sound is heard from `in` up to, not including, `out`.
    const Case cases[] = {
        {10, 12, true},
        {15, 30, true},
        {20, 25, true}, // starts on the last frame
        {21, 25, false},
        {5, 10, false}, // ends just before the first frame
        {5, 11, true},
        {5, 20, true},
        {5, 40, true}, // around the whole range
        {30, 40, false},
        {-50, -40, false},
    };
    // The range includes both its ends while `out` is exclusive, so a sound is kept when in <= 20
    // and out > 10: {5, 10} is last heard on frame 9, {5, 11} on frame 10.
    for (const Case& c : cases)
        EXPECT_EQ(MMX_SoundTrackExporter::Keeps(c.in, c.out, 10, 20), c.kept) << c.in << ".." << c.out;
}

class SoundTrack : public ::testing::Test
{
protected:
    SoundTrack()
    {
        m_voice = m_project.MakeSound(0.25);
        // A failure here is recorded but does not stop the test, because gtest's fatal assertions
        // cannot be used in a constructor.
        EXPECT_TRUE(m_voice);
    }

    // The frames one clip of the sound lasts.
    int64_t ClipFrames()
    {
        // This scene is never added to the project's set, so measuring adds no clip to the
        // sequence under test.
        CDopeSheetObj scene(AS_DopeSheetId(9));
        m_project.AddSoundLevel(scene, m_voice, {0});
        const AS_SoundCol clips = scene.GetSoundClips();
        return clips.empty() ? -1 : int64_t(clips[0].m_endFrame) - clips[0].m_startFrame;
    }

    using Spans_t = std::vector<std::pair<int64_t, int64_t>>;

    // Where each clip of the track starts and stops on the time line.
    static Spans_t Spans(const AS_SoundCol& track)
    {
        // Only the sums are compared, so no test fixes how a position is split between the offset
        // and the clip's own frames.
        Spans_t spans;
        for (const AS_SoundColElem& elem : track)
            spans.emplace_back(
                elem.m_frameOffset + int64_t(elem.m_startFrame), elem.m_frameOffset + int64_t(elem.m_endFrame));
        return spans;
    }

    mmx::test::Project m_project;
    UT_SharedPtr<MMX_SoundData> m_voice;
    MMX_SoundTrackExporter m_exporter;
};

TEST_F(SoundTrack, ScenesFollowOneAnotherOnTheTimeLine)
{
    CDopeSheetObj& first = m_project.Scene();
    CDopeSheetObj& second = m_project.AddScene();
    mmx::test::AddLine(m_project.AddLevel(first), 0, 0, 100, 0, 24);
    mmx::test::AddLine(m_project.AddLevel(second), 0, 0, 100, 0, 12);
    m_project.AddSoundLevel(first, m_voice, {0, 18});
    m_project.AddSoundLevel(second, m_voice, {0, 6});
    AS_SceneExportIterator sequence;
    sequence.InitIterator(&m_project.Set());
    // The exposed lines give the scenes 24 and 12 frames. The second scene starts at 24, so its
    // sounds at 0 and 6 are expected at 24 and 30.
    ASSERT_EQ(sequence.GetTotalNbOfFrames(), 36);

    AS_SoundCol track;
    m_exporter.DoExport(sequence, track);
    const int64_t l = ClipFrames();
    EXPECT_EQ(Spans(track), (Spans_t {{0, l}, {18, 18 + l}, {24, 24 + l}, {30, 30 + l}}));
}

TEST_F(SoundTrack, ARangeKeepsTheSoundStartingOnItsLastFrame)
{
    CDopeSheetObj& scene = m_project.Scene();
    mmx::test::AddLine(m_project.AddLevel(scene), 0, 0, 100, 0, 48);
    m_project.AddSoundLevel(scene, m_voice, {24});
    m_project.AddSoundLevel(scene, m_voice, {0, 23});
    AS_SceneExportIterator sequence;
    // Frames 1 to 24, counted from 1: scene frames 0 to 23.
    sequence.InitIterator(&m_project.Set(), true, 1, 24);
    AS_SoundCol track;
    // Three elements are already in the track; two expected spans show that DoExport replaces them
    // instead of appending.
    track.resize(3);
    m_exporter.DoExport(sequence, track);
    const int64_t l = ClipFrames();
    EXPECT_EQ(Spans(track), (Spans_t {{0, l}, {23, 23 + l}})) << "the sound after the range is left out";
}

TEST_F(SoundTrack, AnEmptySequenceEmptiesTheTrack)
{
    AS_SoundCol track;
    track.resize(2);
    m_exporter.DoExport(AS_SceneExportIterator(), track);
    EXPECT_TRUE(track.empty());
}

} // namespace

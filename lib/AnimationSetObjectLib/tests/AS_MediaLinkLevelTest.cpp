/*
 * Exercises AS_MediaLinkLevelObj, a level that shows frames of linked media through a sorted list
 * of sequences and an index that leads from a frame to its sequence. The fixture wraps a ten-frame
 * animation in a media object and provides an empty level; a test places the media, edits the
 * level and compares the text of Describe() with the expected one, often with IsConsistent() to
 * confirm that list and index still agree. Other tests take levels through records, drags and
 * drops, where the sequences have to end up with the media objects of the project's
 * AS_MediaManager. Malformed records must throw DB_Exception.
 */
#include "AS_CommonLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_MediaName.h"
#include "AS_NodeMap.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "AS_TestTemplateNodes.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using LevelPtr = std::unique_ptr<AS_MediaLinkLevelObj>;

// "start-last:offset" per sequence, the last frame inclusive.
std::string Describe(const AS_MediaLinkLevelObj& level)
{
    std::string text;
    for (const AS_MediaSequence& s : level.GetSequences()) {
        if (!text.empty())
            text += ' ';
        // The stored stop frame is exclusive, hence the - 1: ten frames from 5 are kept as 5 and
        // 15 and print as "5-14:0".
        text += std::to_string(s.GetStartFrame()) + '-' + std::to_string(s.GetStopFrame() - 1) + ':'
            + std::to_string(s.GetLinkOffset());
    }
    return text;
}

// The list is sorted without overlap and every frame of the index names the
// first sequence that ends after it.
::testing::AssertionResult IsConsistent(const AS_MediaLinkLevelObj& level)
{
    const auto& list = level.GetSequences();
    for (std::size_t k = 1; k < list.size(); ++k) {
        // Stop frames are exclusive, so a sequence that starts exactly where the one before it
        // stops is no overlap.
        if (list[k].GetStartFrame() < list[k - 1].GetStopFrame())
            return ::testing::AssertionFailure() << "sequences overlap or are out of order: " << Describe(level);
    }
    const auto& index = level.GetFrameIndex();
    // The index ends with the last sequence, and an empty list has an empty index. For "5-6:0
    // 9-14:4" it must have 15 entries.
    if (index.size() != (list.empty() ? 0u : list.back().GetStopFrame()))
        return ::testing::AssertionFailure() << "the index has " << index.size() << " frames";
    for (std::size_t f = 0; f < index.size(); ++f) {
        std::size_t k = 0;
        // Ends within the list, because f is below the last stop frame. Frames in a gap belong to
        // the sequence after it: with "5-6:0 9-14:4", frames 0 to 6 name sequence 0 and frames 7
        // to 14 name sequence 1.
        while (list[k].GetStopFrame() <= f)
            ++k;
        if (index[f] != int32_t(k))
            return ::testing::AssertionFailure() << "frame " << f << " names sequence " << index[f];
    }
    return ::testing::AssertionSuccess();
}

// Builds the mode for the edits and drops below. In these tests write kind 1 inserts, 2 fills
// frames without moving others and 3 is refused; erase kind 1 clears frames and kRemoveCells also
// closes the gap. `peg` switches the six animation flags together.
DD_DropMode Mode(int32_t writeKind, int32_t eraseKind, bool peg = false)
{
    DD_DropMode mode;
    mode.m_writeKind = writeKind;
    mode.m_eraseKind = eraseKind;
    mode.m_velocity = mode.m_motion = mode.m_scaling = mode.m_rotation = mode.m_skew = mode.m_pivotPath = peg;
    return mode;
}

// A media object as a record brings it: an id and a name, not loaded.
AS_MediaObj* RecordedMedia(int id, const char16_t* name)
{
    // Two calls with the same id give two separate objects for one template, which the tests on
    // shared media need. The caller takes over the object, by a UT_SharedPtr or by adding it to a
    // manager.
    DB_MemFile memory;
    CPersistentStore out(&memory, false);
    out << UT_Id(id) << UT_String(name);
    CPersistentStore in(&memory, false);
    auto* media = new AS_MediaObj();
    media->Load(in);
    return media;
}

// The art library: dropping a template gives its scene one level of
// `frames` frames.
class FakeLibrary : public AS_TestTemplateLibrary
{
public:
    int frames = 10;

protected:
    bool Drop(TB_TemplateNode&, CDopeSheetObj& scene, const DD_DropMode&, const DD_DragFileDescriptor*) const override
    {
        auto* level = new AS_TestLevel(new AS_CommonLevel(UT_String(u"Walk")), scene.GetNextLevelId());
        level->m_range = frames;
        // The range is a count and the last frame an index from 0, so 10 frames end at 9.
        level->m_last = frames - 1;
        scene.AddLevel(level);
        return true;
    }
};

// A linked animation of ten frames and an empty media-link level.
class MediaLinkLevel : public ::testing::Test
{
protected:
    MediaLinkLevel()
    {
        auto* walk = new AS_TestLevel(new AS_CommonLevel(UT_String(u"Walk")), m_linked.GetNextLevelId());
        walk->m_range = 10;
        walk->m_last = 9;
        m_linked.AddLevel(walk);
        m_media = new AS_MediaObj(&m_linked);
        m_level.reset(AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Link"), 1));
    }

    // The ten frames placed at `start`.
    void PlaceTemplate(uint32_t start)
    {
        // With kToMediaEnd the length comes from the media: started at 5, its ten frames stop at
        // 15. A failed assertion leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(m_level->AddSequence(AS_MediaSequence(m_media.Get(), start, AS_MediaSequence::kToMediaEnd)));
    }

    // The order of these members matters when they are destroyed: the level goes first, then the
    // media object, and last the scene the media object was built from.
    CDopeSheetObj m_linked {AS_DopeSheetId(7)};
    UT_SharedPtr<AS_MediaObj> m_media;
    LevelPtr m_level;
};

} // namespace

// The ten-frame template at frame 5, then one edit per row.
TEST_F(MediaLinkLevel, EditsSplitCutMoveAndMergeTheSequences)
{
    struct Case
    {
        const char* name;
        std::function<void(AS_MediaLinkLevelObj&)> edit;
        const char* expected;
    };
    // The number after the colon is the media frame a sequence starts on, counted from 0. Deleting
    // frames 7 and 8 from "5-14:0" leaves 5-6 with media frames 0 and 1. Frame 9 showed media
    // frame 4, so the rest gets offset 4, and closing up moves it from 9-14 to 7-12.
    const Case cases[] = {
        {"placed", [](AS_MediaLinkLevelObj&) {}, "5-14:0"},
        {"frames 7 and 8 deleted with close-up",
            [](AS_MediaLinkLevelObj& l) { l.DeleteCells(7, 2, Mode(1, DD_DropMode::kRemoveCells)); }, "5-6:0 7-12:4"},
        {"frames 7 and 8 cleared", [](AS_MediaLinkLevelObj& l) { l.DeleteCells(7, 2, Mode(1, 1)); }, "5-6:0 9-14:4"},
        {"3 frames inserted at 8", [](AS_MediaLinkLevelObj& l) { l.CreateCells(8, true, 3); }, "5-7:0 11-17:3"},
        {"inserted, then deleted with close-up: merged again",
            [](AS_MediaLinkLevelObj& l) {
                // The insertion splits the run into 5-7:0 and 11-17:3. Deleting frames 8 to 10
                // brings the second part back to 8, where offset 3 follows on media frame 2, so
                // the two become one sequence again.
                l.CreateCells(8, true, 3);
                l.DeleteCells(8, 3, Mode(1, DD_DropMode::kRemoveCells));
            },
            "5-14:0"},
        {"cells made without moving change nothing", [](AS_MediaLinkLevelObj& l) { l.CreateCells(8, false, 3); },
            "5-14:0"},
        {"the head deleted with close-up",
            [](AS_MediaLinkLevelObj& l) { l.DeleteCells(3, 4, Mode(1, DD_DropMode::kRemoveCells)); }, "3-10:2"},
        {"the tail cleared", [](AS_MediaLinkLevelObj& l) { l.DeleteCells(12, 10, Mode(1, 1)); }, "5-11:0"},
        {"frames before it deleted with close-up",
            [](AS_MediaLinkLevelObj& l) { l.DeleteCells(0, 2, Mode(1, DD_DropMode::kRemoveCells)); }, "3-12:0"},
        {"everything deleted", [](AS_MediaLinkLevelObj& l) { l.DeleteCells(0, 40, Mode(1, 1)); }, ""},
        {"moved to frame 0", [](AS_MediaLinkLevelObj& l) { l.SetFirstFrame(0); }, "0-9:0"},
        {"moved before frame 0 stops at 0", [](AS_MediaLinkLevelObj& l) { l.SetElementStartFrame(-4); }, "0-9:0"},
        {"cut, then lengthened from the media's first frame",
            [](AS_MediaLinkLevelObj& l) {
                // The cut leaves 7-12:4 as the second sequence. Started from media frame 0
                // instead, it has all ten frames to show and reaches 16.
                l.DeleteCells(7, 2, Mode(1, DD_DropMode::kRemoveCells));
                EXPECT_TRUE(l.ExtendSequenceUnderSeq(7, 0));
            },
            "5-6:0 7-16:0"},
        {"lengthened up to the next sequence",
            [](AS_MediaLinkLevelObj& l) {
                // Clearing 7 to 12 leaves 5-6:0 and 13-14:8. Ten frames from 5 would reach 14, but
                // the next sequence starts at 13, so the extension ends at 12.
                l.DeleteCells(7, 6, Mode(1, 1));
                EXPECT_TRUE(l.ExtendSequenceUnderSeq(5, 0));
            },
            "5-12:0 13-14:8"},
    };
    for (const Case& c : cases) {
        // A fresh level per row, so that no edit builds on the one before it.
        m_level.reset(AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Link"), 1));
        PlaceTemplate(5);
        c.edit(*m_level);
        EXPECT_EQ(Describe(*m_level), c.expected) << c.name;
        EXPECT_TRUE(IsConsistent(*m_level)) << c.name;
    }
}

// Moving the level rebuilds the index: lookups see the frames where the
// sequences are now.
TEST_F(MediaLinkLevel, MovingTheLevelMovesItsFrameLookUps)
{
    PlaceTemplate(5);
    m_level->SetFirstFrame(20);
    EXPECT_EQ(m_level->FirstFrame(), 20);
    EXPECT_EQ(m_level->LastFrame(), 29);
    EXPECT_EQ(m_level->Range(), 10);
    EXPECT_EQ(m_level->GetMediaSequenceUnderSeq(5, 1), nullptr);
    int mediaFrame = 0;
    ASSERT_TRUE(m_level->GetCellFrameSequence(22, mediaFrame));
    // GetCellFrameSequence() counts media frames from 1: 22 - 20 + 1 = 3.
    EXPECT_EQ(mediaFrame, 3);
    EXPECT_TRUE(m_level->IsEmpty(0, 19));
    // The second argument is the last frame of the span and is included, so this one touches the
    // first frame of the sequence.
    EXPECT_FALSE(m_level->IsEmpty(0, 20));

    const int end = AS_PegLevelBase::kMaxFrame;
    // Ten frames from end - 10 stop exactly at the maximum, the highest position they can take.
    // After a move one frame further and an insertion in front of the sequence it must still be
    // there.
    m_level->SetFirstFrame(end - 10);
    EXPECT_EQ(m_level->LastFrame(), end - 1);
    m_level->SetFirstFrame(end - 9);
    m_level->CreateCells(0, true, 1);
    EXPECT_EQ(m_level->FirstFrame(), end - 10) << "no sequence passes the frame maximum";
    EXPECT_TRUE(IsConsistent(*m_level));
}

TEST_F(MediaLinkLevel, ExposuresAreRunsOfOneMediaFrame)
{
    PlaceTemplate(5);
    // GetCurrentExposure() returns the length of a run and sets the frame passed in to the first
    // frame of that run. In a gap it counts from the frame asked for: 2, 3 and 4 lie before the
    // sequence at 5, which gives 3 and leaves the frame at 2.
    int frame = 2;
    EXPECT_EQ(m_level->GetCurrentExposure(frame), 3) << "a gap runs to the next sequence";
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(m_level->GetMediaSequenceUnderSeq(2, 1), nullptr);
    EXPECT_EQ(m_level->GetMediaSequenceUnderSeq(2, 3), nullptr);
    // The second argument is a number of frames: three from frame 2 end at 4, while four reach
    // frame 5, where the sequence starts.
    EXPECT_NE(m_level->GetMediaSequenceUnderSeq(2, 4), nullptr);
    // Behind the last sequence there is nothing to run up to, so the exposure is a single frame.
    frame = 40;
    EXPECT_EQ(m_level->GetCurrentExposure(frame), 1);
    EXPECT_EQ(frame, 40);

    // Frames 5 to 8 show media frames 0 to 3; each becomes a two-frame hold.
    m_level->DeleteCells(9, 6, Mode(1, 1));
    int first = 0;
    int next = 0;
    // Four cells of two frames each fill 5 to 12, so the next free frame is 13.
    m_level->SetTiming(5, 4, 2, first, next);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(next, 13);
    EXPECT_TRUE(IsConsistent(*m_level));
    std::vector<int> lengths;
    EXPECT_EQ(m_level->GetRangeTiming(0, 20, lengths), 13);
    // The gap before the sequence is the first run, with 5 frames. With the four holds the runs
    // add up to 13, the value returned, although 20 frames were asked for.
    EXPECT_EQ(lengths, (std::vector<int> {5, 2, 2, 2, 2}));
    frame = 8;
    EXPECT_EQ(m_level->GetCurrentExposure(frame), 2) << "the second frame of a hold";
    EXPECT_EQ(frame, 7);
    int mediaFrame = 0;
    ASSERT_TRUE(m_level->GetCellFrameSequence(8, mediaFrame));
    EXPECT_EQ(mediaFrame, 2);

    // There is no cell at frame 50 to hold, and both results say so with -1.
    m_level->SetTiming(50, 4, 2, first, next);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(next, -1);
}

// A held media frame survives merging; a hold that follows the frame a
// running sequence ends on counts that frame too.
TEST_F(MediaLinkLevel, HoldingAMediaFrame)
{
    // Media frame 3 goes to four frames from 2 on. A hold is kept as one-frame sequences with the
    // same offset; merged into one sequence they would run on through media frames 3 to 6.
    m_level->SetCellName(m_media.Get(), 3, 2, 4);
    EXPECT_EQ(Describe(*m_level), "2-2:3 3-3:3 4-4:3 5-5:3");
    EXPECT_TRUE(IsConsistent(*m_level));
    int frame = 4;
    EXPECT_EQ(m_level->GetCurrentExposure(frame), 4);
    EXPECT_EQ(frame, 2);

    PlaceTemplate(10);
    // Holds media frame 9 on frames 20 and 21, right behind 10-19:0, whose last frame shows the
    // same media frame. The run is therefore 19 to 21.
    m_level->SetCellName(m_media.Get(), 9, 20, 2);
    frame = 20;
    EXPECT_EQ(m_level->GetCurrentExposure(frame), 3) << "frame 19 shows media frame 9 too";
    EXPECT_EQ(frame, 19);

    AS_MediaName name;
    m_level->GetCellName(3u, name);
    ASSERT_EQ(name.GetNames().size(), 1u);
    // Names count from 1, so media frame 3 is called "4". The record filled for a single cell
    // carries no media object, unlike those from GetNameCol() below.
    EXPECT_EQ(name.GetNames()[0], UT_String(u"4"));
    EXPECT_EQ(name.GetMediaObj(), nullptr);
    // The record is used again on purpose: an empty frame has to clear the names left from the
    // call before.
    m_level->GetCellName(0u, name);
    EXPECT_TRUE(name.GetNames().empty());

    // A name record holds its media: naming a frame through it holds that
    // frame.
    std::vector<AS_MediaName> names;
    // One record comes back for the one media object, however many sequences show it, with a name
    // for each of its ten frames.
    m_level->GetNameCol(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].GetNames().size(), 10u);
    EXPECT_EQ(names[0].GetNames().back(), UT_String(u"10"));
    // The 6 is an index from 0 into the names, so reading the frame back gives media frame 7.
    m_level->SetCellName(names[0], 6, 0u, 1u);
    int mediaFrame = 0;
    ASSERT_TRUE(m_level->GetCellFrameSequence(0, mediaFrame));
    EXPECT_EQ(mediaFrame, 7);
    m_level->SetCellName(AS_MediaName(), 6, 1u, 1u);
    EXPECT_FALSE(m_level->GetCellFrameSequence(1, mediaFrame)) << "a record without media names nothing";
}

TEST_F(MediaLinkLevel, CellNamesFollowTheMediaAcrossSequences)
{
    const UT_SharedPtr<AS_MediaObj> walk(RecordedMedia(1, u"Walk"));
    const UT_SharedPtr<AS_MediaObj> run(RecordedMedia(2, u"Run"));
    ASSERT_TRUE(m_level->AddSequence(AS_MediaSequence(walk.Get(), 0, 3)));
    ASSERT_TRUE(m_level->AddSequence(AS_MediaSequence(walk.Get(), 3, 5, 7)));
    ASSERT_TRUE(m_level->AddSequence(AS_MediaSequence(run.Get(), 5, 6)));
    EXPECT_FALSE(m_level->AddSequence(AS_MediaSequence(run.Get(), 4, 8))) << "overlapping";
    // The media name stands on the first cell of a media object. Following cells show a bar and
    // the media frame counted from 1, even across two sequences: frame 3 starts the second one at
    // offset 7 and shows "| 8". The name appears again when the media changes, as at frame 5.
    const char16_t* expected[] = {u"Walk", u"| 2", u"| 3", u"| 8", u"| 9", u"Run"};
    for (int f = 0; f < 6; ++f) {
        UT_String name;
        EXPECT_TRUE(m_level->GetCellName(f, name)) << f;
        EXPECT_EQ(name, UT_String(expected[f])) << f;
    }
    // Starts with a text, so the check shows that a failed look-up clears it.
    UT_String name(u"x");
    EXPECT_FALSE(m_level->GetCellName(6, name));
    EXPECT_TRUE(name.empty());

    const UT_String note = m_level->GetMediaAnnotation(3);
    EXPECT_NE(note.find(u"Walk"), UT_String::npos);
    EXPECT_NE(note.find(UT_String("not loaded")), UT_String::npos) << "never loaded by the note";
    EXPECT_TRUE(m_level->GetMediaAnnotation(6).empty());
    std::vector<AS_MediaName> names;
    m_level->GetNameCol(names);
    EXPECT_TRUE(names.empty()) << "media that cannot be loaded offers no names";
}

TEST_F(MediaLinkLevel, RecordRoundTripsWithSharedMediaAndMovedAnimation)
{
    PlaceTemplate(5);
    // The cut leaves two sequences on one media object, which the comparison of the two pointers
    // below depends on.
    m_level->DeleteCells(7, 2, Mode(1, DD_DropMode::kRemoveCells));
    m_level->SetElementOffsetEW(12.5);
    for (const bool selfContained : {false, true}) {
        DB_MemFile memory;
        CPersistentStore out(&memory, selfContained);
        out.StoreObject(m_level.get());
        CPersistentStore in(&memory, selfContained);
        // LoadDynamic() creates the object the record names and hands it over, so the pointer owns
        // it and the level is reached by a cast.
        std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
        auto* level = dynamic_cast<AS_MediaLinkLevelObj*>(read.get());
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(Describe(*level), "5-6:0 7-12:4");
        EXPECT_TRUE(IsConsistent(*level));
        EXPECT_EQ(level->GetOffsetEW(), 12.5);
        EXPECT_EQ(level->GetLevelName(), UT_String(u"Link"));
        const auto& list = level->GetSequences();
        ASSERT_NE(list[0].GetMediaObj(), nullptr);
        EXPECT_EQ(list[0].GetMediaObj(), list[1].GetMediaObj()) << "one media object, written once";
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

// Records the system never writes: each one the storage error, except
// sequences out of order, which lose nothing by being sorted.
TEST_F(MediaLinkLevel, MalformedRecordsAreRefused)
{
    // The record of an empty level is the prefix, a zero count and the
    // element properties.
    DB_MemFile whole;
    CPersistentStore wholeStore(&whole, false);
    wholeStore.StoreObject(m_level.get());
    DB_MemFile properties;
    CPersistentStore propertiesStore(&properties, false);
    m_level->PropertyStore(propertiesStore);
    const std::vector<unsigned char> all(whole.GetBuffer(), whole.GetBuffer() + whole.GetLength());
    // Taking the properties and the four bytes of the count off the end leaves the length of the
    // prefix. Each case below puts a count and sequences of its own between the two.
    const std::size_t prefix = all.size() - properties.GetLength() - 4;

    struct Sequence
    {
        uint32_t start;
        uint32_t stop;
        uint32_t offset;
    };
    struct Case
    {
        const char* name;
        uint32_t count;
        std::vector<Sequence> sequences;
        const char* loaded; // null: refused
    };
    // The first value past the limit; a stop frame equal to kMaxFrame is still valid, since stops
    // are exclusive.
    const uint32_t beyond = uint32_t(AS_PegLevelBase::kMaxFrame) + 1;
    const Case cases[] = {
        {"well formed", 2, {{0, 5, 0}, {10, 12, 3}}, "0-4:0 10-11:3"},
        {"out of order", 2, {{10, 12, 3}, {0, 5, 0}}, "0-4:0 10-11:3"},
        {"a count beyond the bytes left", 100000000, {{0, 5, 0}}, nullptr},
        {"an empty sequence", 1, {{5, 5, 0}}, nullptr},
        {"a stop before the start", 1, {{6, 5, 0}}, nullptr},
        {"a stop past the frame maximum", 1, {{0, beyond, 0}}, nullptr},
        {"a link offset past the frame maximum", 1, {{0, 5, beyond}}, nullptr},
        {"overlapping sequences", 2, {{0, 5, 0}, {3, 8, 0}}, nullptr},
    };
    for (const Case& c : cases) {
        DB_MemFile memory;
        // The record is put together in file order: the prefix straight into the memory file, the
        // count and the sequences through `out`, which writes to the same file, and the properties
        // directly again. Another order of these writes would give another record.
        memory.Write(all.data(), uint32_t(prefix));
        CPersistentStore out(&memory, false);
        // Written as the case states it, which may differ from the number of sequences that
        // follow.
        out << c.count;
        for (const Sequence& s : c.sequences)
            out << s.start << s.stop << s.offset << int16_t(0) << uint32_t(0);
        memory.Write(properties.GetBuffer(), properties.GetLength());
        CPersistentStore in(&memory, false);
        if (!c.loaded) {
            // The temporary pointer frees the level if a record is accepted against expectation.
            EXPECT_THROW(std::unique_ptr<CPersistentObjBase>(in.LoadDynamic()), DB_Exception) << c.name;
            continue;
        }
        std::unique_ptr<CPersistentObjBase> read;
        ASSERT_NO_THROW(read.reset(in.LoadDynamic())) << c.name;
        const auto* level = dynamic_cast<AS_MediaLinkLevelObj*>(read.get());
        ASSERT_NE(level, nullptr) << c.name;
        EXPECT_EQ(Describe(*level), c.loaded) << c.name;
        EXPECT_TRUE(IsConsistent(*level)) << c.name;
    }
}

// A level joining a scene of the project takes the project's media: a media
// object the project holds another instance of is swapped for the
// project's, one it does not know is adopted.
TEST_F(MediaLinkLevel, ALevelJoiningTheProjectSharesItsMedia)
{
    AS_MediaManager manager;
    AS_MediaObj* known = RecordedMedia(1, u"Walk");
    manager.Add(known);
    CDopeSheetObj scene(AS_DopeSheetId(3));
    // Set before a level is added, because the level gets its manager from the scene it joins.
    scene.SetMediaManager(&manager);

    // `copy` has the id of `known` but is another object, so it should be replaced. The id of
    // `lost` is new to the manager, so that object itself should be taken in.
    const UT_SharedPtr<AS_MediaObj> copy(RecordedMedia(1, u"Walk"));
    const UT_SharedPtr<AS_MediaObj> lost(RecordedMedia(2, u"Run"));
    ASSERT_TRUE(m_level->AddSequence(AS_MediaSequence(copy.Get(), 0, 3)));
    ASSERT_TRUE(m_level->AddSequence(AS_MediaSequence(lost.Get(), 3, 5)));
    // The scene takes over the level, so the fixture has to give it up first.
    AS_MediaLinkLevelObj* level = m_level.release();
    scene.AddLevel(level);
    EXPECT_EQ(level->GetMediaManager(), &manager);
    EXPECT_EQ(level->GetSequences()[0].GetMediaObj(), known);
    EXPECT_EQ(manager.Find(UT_Id(2)), lost.Get()) << "adopted";
    EXPECT_EQ(lost->GetDopeSheetId(), AS_DopeSheetId(AS_MediaManager::kFirstSceneId));

    // Removing the level lets the manager drop what nobody else holds.
    AS_MediaLinkLevelObj* clone = dynamic_cast<AS_MediaLinkLevelObj*>(level->Clone(DopeSheetLevelId(2), true));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetMediaManager(), &manager);
    EXPECT_EQ(Describe(*clone), Describe(*level));
    scene.AddLevel(clone);
    // The sequences of both levels hold `known`: the first deletion must leave it in the manager
    // and the second must let it go. `lost` outlives both, because a pointer of this test still
    // holds it.
    scene.DeleteLevel(level->GetLevelId(), false);
    EXPECT_TRUE(level->GetSequences().empty());
    EXPECT_NE(manager.Find(UT_Id(1)), nullptr) << "the clone still shows it";
    scene.DeleteLevel(clone->GetLevelId(), false);
    EXPECT_EQ(manager.Find(UT_Id(1)), nullptr);
    EXPECT_NE(manager.Find(UT_Id(2)), nullptr) << "still held here";
}

// A level of the project reading a record (an undo snapshot, say) takes the
// project's media object for its id, and later references to the one read
// in the same store follow.
TEST_F(MediaLinkLevel, ReadingIntoTheProjectSwapsTheMediaForTheProjects)
{
    AS_MediaManager manager;
    AS_MediaObj* known = RecordedMedia(1, u"Walk");
    manager.Add(known);
    const UT_SharedPtr<AS_MediaObj> copy(RecordedMedia(1, u"Walk"));
    LevelPtr a(AS_MediaLinkLevelObj::BuildLevel(UT_String(u"A"), 1));
    LevelPtr b(AS_MediaLinkLevelObj::BuildLevel(UT_String(u"B"), 2));
    ASSERT_TRUE(a->AddSequence(AS_MediaSequence(copy.Get(), 0, 3)));
    ASSERT_TRUE(b->AddSequence(AS_MediaSequence(copy.Get(), 5, 8)));
    DB_MemFile memory;
    CPersistentStore out(&memory, true);
    // Both levels go into one store, so the second one writes a reference to the media object
    // already written by the first.
    a->Store(out);
    b->Store(out);

    CPersistentStore in(&memory, true);
    LevelPtr readA(new AS_MediaLinkLevelObj());
    // Must precede Load(), which is where the swap takes place. The second level gets no manager
    // at all: it finds the project's object through the reference in the shared store.
    readA->SetMediaManager(&manager);
    readA->Load(in);
    LevelPtr readB(new AS_MediaLinkLevelObj());
    readB->Load(in);
    EXPECT_EQ(readA->GetSequences()[0].GetMediaObj(), known);
    EXPECT_EQ(readB->GetSequences()[0].GetMediaObj(), known) << "the later reference follows";
    // The media object read from the record was replaced, not added beside the one already known.
    EXPECT_EQ(manager.GetCount(), 1u);
}

TEST_F(MediaLinkLevel, DraggedFramesDropIntoAnotherLevel)
{
    AS_MediaManager manager;
    PlaceTemplate(5);
    // Gives the animation a start that differs from the first dragged frame, so the offset is a
    // number other than 0: 3 - 7 = -4.
    m_level->SetStartFrame(3);
    std::unique_ptr<CPersistentObjBase> drag = m_level->CreateSequence(
        7, 5, *std::make_unique<DB_RegisterObjList>(), DD_DragMode(), AS_DopeSheetId(), nullptr);
    auto* data = dynamic_cast<DD_DragDataStore*>(drag.get());
    ASSERT_NE(data, nullptr);
    auto* offset = dynamic_cast<DD_DragOffset*>(data->GetOffset());
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetStartOffset(), 3 - 7);

    CDopeSheetObj scene(AS_DopeSheetId(3));
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    auto drop = [&](AS_MediaLinkLevelObj& target, int32_t first, int32_t count, const DD_DropMode& mode,
                    CPersistentObjBase& sequence) {
        return target.DropSequence(first, count, sequence, mode, banks, list, false, AS_DopeSheetId(3),
            *scene.GetSPCompositionOrder(), nullptr, nullptr);
    };
    LevelPtr target(AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Other"), 2));
    // This refusal and the one for write kind 3 use the same drag as the good drop further down,
    // so they have to leave its store readable as well as the target unchanged.
    EXPECT_FALSE(drop(*target, 20, 5, Mode(1, 1), *drag)) << "no media manager";
    EXPECT_EQ(Describe(*target), "");
    target->SetMediaManager(&manager);
    EXPECT_FALSE(drop(*target, 20, 5, Mode(3, 1), *drag)) << "write kind 3";
    // A persistent object of another type than the drag store is refused with false, not with an
    // exception.
    DD_DragOffset notData;
    EXPECT_FALSE(drop(*target, 20, 5, Mode(1, 1), notData));
    EXPECT_EQ(Describe(*target), "");

    ASSERT_TRUE(drop(*target, 20, 5, Mode(1, 1), *drag));
    // Frames 7 to 11 showed media frames 2 to 6, so the drop at 20 gives 20-24 with offset 2.
    EXPECT_EQ(Describe(*target), "20-24:2");
    EXPECT_EQ(manager.GetCount(), 1u) << "the dropped media joins the project";

    // An undo snapshot marks its animation for an exact restore.
    std::unique_ptr<CPersistentObjBase> snapshot = m_level->CreateSequence(
        0, 40, *std::make_unique<DB_RegisterObjList>(), DD_DragMode(true), AS_DopeSheetId(), nullptr);
    auto* undo = dynamic_cast<DD_DragDataStore*>(snapshot.get());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(dynamic_cast<DD_DragOffset*>(undo->GetOffset())->GetStartOffset(), AS_PegLevelBase::UNDO_COMMAND_OFFSET);
    // Overwriting empties the frames first, nothing moves.
    ASSERT_TRUE(drop(*target, 0, 40, Mode(2, 1, true), *snapshot));
    // The snapshot spans frames 0 to 39 with their gaps, so the frames 20 to 24 of the earlier
    // drop are gone as well.
    EXPECT_EQ(Describe(*target), "5-14:0");
    EXPECT_EQ(target->GetStartFrame(), 0) << "no dropped animation read: nothing to restore";
    EXPECT_TRUE(IsConsistent(*target));
}

TEST_F(MediaLinkLevel, MalformedDragRecordsChangeNothing)
{
    AS_MediaManager manager;
    PlaceTemplate(5);
    m_level->SetMediaManager(&manager);
    struct Case
    {
        const char* name;
        int32_t count;
        std::vector<uint32_t> frames; // start, stop, offset per sequence
    };
    // Start and stop count from the first frame of the drop. Four frames are dropped, so a stop of
    // 4 is the highest that fits and the 9 below lies outside.
    const Case cases[] = {
        {"a negative count", -1, {}},
        {"a count beyond the bytes left", 1000000, {0, 1, 0}},
        {"a sequence past the dropped frames", 1, {0, 9, 0}},
        {"an empty sequence", 1, {2, 2, 0}},
        {"sequences out of order", 2, {3, 4, 0, 0, 2, 0}},
        {"a link offset past the frame maximum", 1, {0, 2, uint32_t(AS_PegLevelBase::kMaxFrame) + 1}},
    };
    CDopeSheetObj scene(AS_DopeSheetId(3));
    for (const Case& c : cases) {
        DD_DragDataStore data;
        CPersistentStore& store = data.GetStore();
        store << c.count;
        // Takes the numbers in threes and writes a media object in front of each three, which is
        // how a sequence stands in the record.
        for (std::size_t i = 0; i + 3 <= c.frames.size(); i += 3) {
            AS_MediaObj(*m_media).Store(store);
            store << c.frames[i] << c.frames[i + 1] << c.frames[i + 2];
        }
        DD_SharedCellsBankList banks;
        DB_RegisterObjList list;
        // Write kind 1 would insert frames at 7, in the middle of the sequence. For the level to
        // stay "5-14:0", the record has to be read and checked before any frame is moved.
        EXPECT_THROW(m_level->DropSequence(7, 4, data, Mode(1, 1), banks, list, false, AS_DopeSheetId(3),
                         *scene.GetSPCompositionOrder(), nullptr, nullptr),
            DB_Exception)
            << c.name;
        EXPECT_EQ(Describe(*m_level), "5-14:0") << c.name;
    }
}

TEST_F(MediaLinkLevel, DroppingATemplatePlacesItsWholeLength)
{
    FakeLibrary library;
    AS_MediaManager manager;
    TB_Node library_root(UT_Id(1), UT_String(u"Lib"));
    TB_TemplateNode node(UT_Id(42), UT_String(u"Walk"), &library_root);
    int count = -1;
    EXPECT_FALSE(m_level->DropMedia(node, 5, Mode(1, 1), count)) << "no media manager";
    m_level->SetMediaManager(&manager);
    // The refused drop still adds the template to the manager: Find() gets the media object below,
    // and once it is loaded the same drop succeeds.
    EXPECT_FALSE(m_level->DropMedia(node, 5, Mode(1, 1), count)) << "not loaded yet: the caller loads it";
    AS_MediaObj* media = manager.Find(UT_Id(42));
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->Load());

    struct Case
    {
        const char* name;
        int frame;
        int32_t writeKind;
        bool result;
        int count;
        const char* expected;
    };
    // The rows work on one level, each starting from the result of the row before, so their order
    // matters. In the fourth row ten frames go in at 8: 5-14:0 keeps 5-7, and its other seven
    // frames, from media frame 3 on, move to 18-24.
    const Case cases[] = {
        {"inserted at 5", 5, 1, true, 10, "5-14:0"},
        {"on an occupied frame", 8, 2, true, 0, "5-14:0"},
        {"before a sequence: cut at its start", 2, 2, true, 3, "2-4:0 5-14:0"},
        {"inserted inside: the sequence splits", 8, 1, true, 10, "2-4:0 5-7:0 8-17:0 18-24:3"},
        {"write kind 3", 40, 3, false, 0, "2-4:0 5-7:0 8-17:0 18-24:3"},
    };
    for (const Case& c : cases) {
        // Reset to a value that no row expects, so that a count of 0 has to come from the call.
        count = -1;
        EXPECT_EQ(m_level->DropMedia(node, c.frame, Mode(c.writeKind, 1), count), c.result) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(Describe(*m_level), c.expected) << c.name;
        EXPECT_TRUE(IsConsistent(*m_level)) << c.name;
    }
    UT_String name;
    ASSERT_TRUE(m_level->GetCellName(2, name));
    EXPECT_EQ(name, UT_String(u"Walk"));
    const UT_String note = m_level->GetMediaAnnotation(9);
    EXPECT_NE(note.find(u"Lib/Walk"), UT_String::npos) << "the full path";
    EXPECT_EQ(note.find(UT_String("not loaded")), UT_String::npos) << "loaded: its length";
}

TEST_F(MediaLinkLevel, AnEarlierSequenceListPutBackRebuildsTheCells)
{
    PlaceTemplate(5);
    // A copy, so the sequence placed next does not show up in it.
    const AS_MediaLinkLevelObj::SequenceList kept = m_level->GetSequences();
    const std::string before = Describe(*m_level);
    PlaceTemplate(20);
    ASSERT_NE(Describe(*m_level), before);
    m_level->SetSequences(kept);
    // With the sequence at 20 the index covered 30 frames. After the two calls it must be back to
    // 15, which IsConsistent() checks against the stop of the restored list.
    m_level->BuildCellCol();
    EXPECT_EQ(Describe(*m_level), before);
    EXPECT_TRUE(IsConsistent(*m_level));
}

/*
 * Exercises a sound level: importing, splitting, merging, erasing, storing, dragging and cloning
 * its clips, and the lip-sync shapes kept with them. Tests feed bytes of generated sounds into the
 * level and compare its clips as start and stop frames, where the stop frame is the first one
 * after the clip. A clip's length comes from its sound at 12 frames a second plus one frame, so 1
 * second gives 13 frames and 2 seconds give 25. Buffer ownership is checked through pointers and
 * the sound's use count. The project reached through CAnimationSetObj::s_pAS is shared state, as
 * is the lip-sync recogniser, so tests that change either put it back.
 */
#include "AS_SoundLevel.h"
#include "AS_CommonLevel.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundTestSupport.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBank.h"
#include "DD_SharedCellsBankList.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSyncAlgorithm.h"
#include "MMX_SoundBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using as_sound_test::SoundProject;

using as_sound_test::Spans;
using as_sound_test::SpansOf;

// A sound level "Voice" of a project at 12 frames a second.
class SoundLevel : public SoundProject
{
protected:
    // Generates the bytes first, then registers them with the fixture project's sound manager
    // under the given name. That name is independent of the temporary file the bytes were read
    // from.
    UT_SharedPtr<MMX_SoundData> Sound(const char* name, double seconds, int hertz = 440)
    {
        const std::vector<unsigned char> bytes = SoundBytes(seconds, hertz);
        return Sounds().CreateWithPtr(UT_String(name), bytes.data(), uint32_t(bytes.size()));
    }

    // As a member of the derived fixture, the level is built after the base constructor has
    // installed the project and destroyed before the base destructor puts the previous one back.
    std::unique_ptr<AS_SoundLevel> m_level {AS_SoundLevel::BuildLevel(UT_String(u"Voice"), 2001)};
};

// Stands in for the recogniser: shape A for every 10 ms analysis frame.
int AllA(short*, unsigned long byteCount, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack*)
{
    // Starts from an empty list, so fewer than 200 samples give no entry at all, while the call
    // still reports 0.
    times.clear();
    // The byte count is halved because a sample is a 16-bit short.
    const long n = long(byteCount / 2);
    // One entry covers the whole run, timed at its end. With 360 samples, (360 - 200) / 80 + 1 is
    // 3, which gives 'A' at 300000.
    if (n >= 200)
        times.push_back({'A', int32_t(100000 * ((n - 200) / 80 + 1))});
    return 0;
}

} // namespace

// Covers both limits on an import: a free stretch takes the sound's full length, while a clip
// further on cuts it short.
TEST_F(SoundLevel, AnImportedClipCoversItsLengthOrStopsAtTheNextClip)
{
    UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 2.0);
    // Two seconds are 24 frames, plus one is 25. The clip fills frames 10 to 34, so its stop frame
    // is 35.
    EXPECT_EQ(m_level->Import(voice, 10), 25);
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 35}}));
    EXPECT_EQ(m_level->Import(voice, 34), 0) << "a frame already covered";
    EXPECT_EQ(m_level->FirstFrame(), 10);
    EXPECT_EQ(m_level->LastFrame(), 34);
    EXPECT_EQ(m_level->Range(), 25);

    std::unique_ptr<AS_SoundLevel> other(AS_SoundLevel::BuildLevel(UT_String(u"Other"), 2002));
    EXPECT_EQ(other->Import(voice, 20), 25);
    // Only frames 10 to 19 are free before the clip at 20, so 10 of the 25 frames are placed. Just
    // the frame span shrinks; the out point still says 2 seconds.
    EXPECT_EQ(other->Import(voice, 10), 10);
    EXPECT_EQ(SpansOf(*other), (Spans {{10, 20}, {20, 45}}));
    EXPECT_FLOAT_EQ(other->GetCells()[0].GetSoundBuffer()->m_outPoint, 2.0f) << "cut short, in and out points stay";
    EXPECT_EQ(other->FindSoundStartFrame(19), 10);
    // Frame 45 is the stop frame of the second clip and so lies outside it; the search answers -1
    // there.
    EXPECT_EQ(other->FindSoundStartFrame(45), -1);
    EXPECT_TRUE(other->IsEmpty(0, 9));
    // The range of IsEmpty includes its last frame: 0 to 9 misses the clip at 10, and 0 to 10
    // touches it.
    EXPECT_FALSE(other->IsEmpty(0, 10));
    // Type 1 is a clip shown as sound and type 2 a frame without a clip. Type 0, a clip showing
    // lip sync, appears in the recogniser test below.
    EXPECT_EQ(other->GetSoundCellType(12), 1);
    EXPECT_EQ(other->GetSoundCellType(50), 2);
}

// Inserting opens the clip, deleting with close-up joins it again.
TEST_F(SoundLevel, InsertSplitsAClipAndDeletingClosesItBackIntoOne)
{
    UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 2.0);
    ASSERT_EQ(m_level->Import(voice, 10), 25);
    AS_DopeSheetSoundCell* cell = m_level->GetSoundCellAt(10);
    cell->ClearLipSync(true);
    // Gives neighbouring frames different shapes, from 1 to 8, so that a shift by even one frame
    // during the split or the join would show in the comparison at the end.
    for (int32_t f = 10; f < 35; ++f)
        cell->SetLipSyncInfo(f, 1 + f % 8, false);
    ASSERT_TRUE(m_level->IsLipSyncValid(10));
    m_level->SetLipSyncInfo(30, 5);
    m_level->SetLipSyncName(30, UT_String(u"E-drawing"));
    // Copied by value because the split and the join below change the cell this list belongs to.
    const std::vector<uint8_t> shapes = m_level->GetCells()[0].GetLipSyncCodes();
    ASSERT_GE(shapes.size(), 25u);

    const std::vector<unsigned char> beep = SoundBytes(1.0, 880);
    int32_t count = 0;
    // Inserting 13 frames at 15 leaves 5 frames of the old clip in front and moves its other 20
    // from 15 to 28, hence the span 28 to 48.
    ASSERT_TRUE(m_level->DropSound(
        beep.data(), uint32_t(beep.size()), UT_String(u"beep.wav"), 15, AS_SoundLevel::kWriteInsert, count));
    EXPECT_EQ(count, 13);
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 15}, {15, 28}, {28, 48}}));
    // The shape set at frame 30 moved along with the 13 inserted frames, and 30 + 13 is 43.
    EXPECT_EQ(m_level->GetLipSyncInfo(43), 5) << "the second half keeps its shapes";

    // Removing exactly the inserted frames brings the second half back to 15, where it continues
    // the first half in both frames and sound, so the two become one clip again.
    m_level->DeleteCells(15, 13, AS_SoundLevel::kEraseCloseUp);
    ASSERT_EQ(SpansOf(*m_level), (Spans {{10, 35}}));
    const AS_DopeSheetSoundCell& joined = m_level->GetCells()[0];
    EXPECT_FLOAT_EQ(joined.GetSoundBuffer()->m_inPoint, 0.0f);
    EXPECT_FLOAT_EQ(joined.GetSoundBuffer()->m_outPoint, 2.0f);
    // Only the first 25 codes are compared, one for each frame of the clip, because the list may
    // be longer than the clip.
    EXPECT_EQ(std::vector<uint8_t>(joined.GetLipSyncCodes().begin(), joined.GetLipSyncCodes().begin() + 25),
        std::vector<uint8_t>(shapes.begin(), shapes.begin() + 25));
    UT_String name;
    m_level->GetLipSyncName(30, name);
    EXPECT_EQ(name, UT_String(u"E-drawing"));
}

// A drop mode places dropped sound bytes as its write kind says.
TEST_F(SoundLevel, DroppedSoundFollowsTheDropModesWriteKind)
{
    const std::vector<unsigned char> beep = SoundBytes(1.0, 880);
    struct Case
    {
        int32_t writeKind;
        int32_t count;
        Spans spans;
    };
    // Inserting at 4 splits the 13-frame clip into 4 and 9 frames around the new 13. The other two
    // kinds leave the clip as it was and report 0 frames, although the drop itself returns true.
    const Case cases[] = {
        {DD_DropMode::kInsertCells, 13, {{0, 4}, {4, 17}, {17, 26}}},
        {DD_DropMode::kOverwriteCells, 0, {{0, 13}}},
        {3, 0, {{0, 13}}},
    };
    for (const Case& c : cases) {
        // Empties the level so that each case starts from the same single clip on frames 0 to 12.
        m_level->SetSoundCellList({});
        ASSERT_EQ(m_level->Import(Sound("voice.wav", 1.0), 0), 13);
        DD_DropMode mode;
        mode.m_writeKind = c.writeKind;
        // Starts at -1, a value no case expects, so a drop that never wrote the count would be
        // noticed.
        int32_t count = -1;
        EXPECT_TRUE(m_level->DropSound(beep.data(), uint32_t(beep.size()), UT_String(u"beep.wav"), 4, mode, count));
        EXPECT_EQ(count, c.count) << c.writeKind;
        EXPECT_EQ(SpansOf(*m_level), c.spans) << c.writeKind;
    }
}

// Two touching clips join only if they play the same sound, the second starts where the first ends
// in it, and volume and loop count agree. Each failing row breaks one of these conditions alone.
TEST_F(SoundLevel, OnlyClipsThatPlayOnInOneStretchMerge)
{
    UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 2.0);
    UT_SharedPtr<MMX_SoundData> other = Sound("other.wav", 2.0, 660);
    struct Case
    {
        const char* name;
        UT_SharedPtr<MMX_SoundData> second;
        float secondIn;
        float volume;
        uint32_t loops;
        bool merged;
    };
    // The fourth row is off by one and a half samples at 22050 a second, about 68 microseconds,
    // which pins down how exact the match of out point and in point has to be.
    const Case cases[] = {
        {"the sound continues", voice, 0.5f, 1.0f, 1, true},
        {"another sound", other, 0.5f, 1.0f, 1, false},
        {"a second's gap in the sound", voice, 1.5f, 1.0f, 1, false},
        {"one sample away is not the same place", voice, 0.5f + 1.0f / 22050 * 1.5f, 1.0f, 1, false},
        {"another volume", voice, 0.5f, 0.5f, 1, false},
        {"another loop count", voice, 0.5f, 1.0f, 2, false},
    };
    for (const Case& c : cases) {
        // A new level for each case keeps the clips of one row from touching those of the next.
        AS_SoundLevel level(2001, nullptr);
        MMX_SoundBufferDesc a;
        a.m_outPoint = 0.5f;
        a.m_startFrame = 0;
        a.m_endFrame = 6;
        // Copying the first description means the second differs only in the fields set below it.
        MMX_SoundBufferDesc b = a;
        b.m_inPoint = c.secondIn;
        b.m_outPoint = 2.0f;
        // Equal to the first clip's stop frame, so the clips touch in each case and only the sound
        // settings decide about merging.
        b.m_startFrame = 6;
        b.m_endFrame = 30;
        b.m_volume = c.volume;
        b.m_loopCount = c.loops;
        level.Import(voice, a);
        level.Import(c.second, b);
        level.MergeSoundCells();
        EXPECT_EQ(level.GetCells().size(), c.merged ? 1u : 2u) << c.name;
    }
}

TEST_F(SoundLevel, ALoopingClipIsEditedOnlyAsAWhole)
{
    MMX_SoundBufferDesc desc;
    desc.m_outPoint = 1.0f;
    desc.m_startFrame = 10;
    // One second looped twice is 24 frames, so the clip takes frames 10 to 33 and 34 is already
    // free.
    desc.m_endFrame = 34;
    desc.m_loopCount = 2;
    m_level->Import(Sound("voice.wav", 1.0), desc);
    struct Case
    {
        int32_t first;
        int32_t last;
        bool editable;
    };
    // Both ends of a range count. Frames 10 to 33 hold the whole loop and 34 to 40 miss it, so
    // both can be edited; 10 to 20 and 20 to 40 would cut through it.
    const Case cases[] = {{10, 33, true}, {10, 20, false}, {20, 40, false}, {0, 50, true}, {34, 40, true}};
    for (const Case& c : cases)
        EXPECT_EQ(m_level->IsEditable(c.first, c.last), c.editable) << c.first << ".." << c.last;
}

TEST_F(SoundLevel, TheWaveFormHasFifteenHundredPairsASecondAndSilenceAroundClips)
{
    // Set to true beforehand so that the check below proves the call resets it even when there is
    // no clip.
    bool stereo = true;
    MMX_SoundData::WaveForm pairs;
    // Frames 0 to 23 are 24 frames or 2 seconds, and 2 * 1500 is 3000 pairs, which makes 125 pairs
    // a frame.
    m_level->GetWaveFormAmplitude(0, 23, pairs, stereo);
    EXPECT_EQ(pairs.size(), 3000u) << "two seconds of nothing";
    EXPECT_FALSE(stereo);
    EXPECT_TRUE(
        std::all_of(pairs.begin(), pairs.end(), [](auto p) { return p == MMX_SoundData::WaveFormEntry(0, 0); }));

    UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 1.0);
    m_level->Import(voice, 12);
    // The wave form is computed explicitly here, before the amplitudes of the clip are read from
    // it.
    ASSERT_TRUE(m_level->GetCells()[0].GetSoundBuffer()->ComputeWaveForm(nullptr));
    m_level->GetWaveFormAmplitude(0, 35, pairs, stereo);
    EXPECT_EQ(pairs.size(), 4500u);
    // The clip starts at frame 12, which is entry 12 * 125 = 1500, so 1499 is the last silent
    // entry before it.
    EXPECT_EQ(pairs[1499], MMX_SoundData::WaveFormEntry(0, 0));
    EXPECT_TRUE(std::any_of(pairs.begin() + 1500, pairs.begin() + 3000, [](auto p) { return p.first != 0; }));

    // A clip whose out point is its in point plays nothing.
    MMX_SoundBufferDesc still;
    m_level->GetSoundDesc(12, still);
    still.m_outPoint = still.m_inPoint;
    ASSERT_TRUE(m_level->SetSoundDesc(12, still));
    m_level->GetWaveFormAmplitude(0, 35, pairs, stereo);
    EXPECT_EQ(pairs.size(), 4500u);

    // Nor does one whose loop is far shorter than a pair, repeated four
    // billion times: the wave form comes back at once.
    MMX_SoundBufferDesc buzz = still;
    // So small a step survives only next to an in point at or very near 0; added to 0.5f it would
    // round away and leave an empty loop.
    buzz.m_outPoint = buzz.m_inPoint + 1e-12f;
    buzz.m_loopCount = UINT32_MAX;
    ASSERT_TRUE(m_level->SetSoundDesc(12, buzz));
    m_level->GetWaveFormAmplitude(0, 35, pairs, stereo);
    EXPECT_EQ(pairs.size(), 4500u);
    // The same where each loop straddles an entry's edge and so reads one:
    // tens of millions of loops, each adding an entry, were the frames'
    // time many times over.
    buzz.m_inPoint = std::nextafter(0.5f, 0.0f);
    buzz.m_outPoint = 0.5f;
    ASSERT_TRUE(m_level->SetSoundDesc(12, buzz));
    m_level->GetWaveFormAmplitude(0, 35, pairs, stereo);
    EXPECT_EQ(pairs.size(), 4500u);
    // Puts the clip back to the one that plays nothing, so the loop settings cannot affect the
    // query below.
    ASSERT_TRUE(m_level->SetSoundDesc(12, still));
    double start = 0.0, end = 0.0, clipped = 0.0;
    // Frame 13 is one frame into the clip at 12, so its stretch of sound runs from 1/12 to 2/12 of
    // a second, even though in and out point are equal.
    EXPECT_TRUE(m_level->GetInfoForWaveCell(13, start, end, clipped));
    EXPECT_NEAR(start, 1.0 / 12, 1e-6);
    EXPECT_NEAR(end, 2.0 / 12, 1e-6);
    EXPECT_NEAR(clipped, 0.0, 1e-6);
}

TEST_F(SoundLevel, RecordsKeepTheCellsSorted)
{
    // The later clip is imported first on purpose: the order read back has to come from the frames
    // and not from the order of the imports.
    m_level->Import(Sound("voice.wav", 1.0), 30);
    m_level->Import(Sound("beep.wav", 0.5, 880), 2);
    m_level->SetStreamed(true);
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, false);
        out.StoreObject(m_level.get());
    }
    // Returns to the start of the record for reading, after the block above has ended the writing
    // store's life.
    memory.Reset();
    CPersistentStore in(&memory, false);
    std::unique_ptr<CPersistentObjBase> object(in.LoadDynamic());
    auto* level = dynamic_cast<AS_SoundLevel*>(object.get());
    ASSERT_TRUE(level);
    EXPECT_EQ(SpansOf(*level), (Spans {{2, 9}, {30, 43}}));
    EXPECT_EQ(level->GetLevelName(), UT_String(u"Voice"));
    EXPECT_TRUE(level->IsStreamed());
}

// Files up to version 36 know no streamed sound. (Empty texts read alike in
// the old and the current layout.)
TEST_F(SoundLevel, TheStreamedFlagComesWithVersion37)
{
    // 36 is the last version without the flag, and 58 stands for the layouts that have it.
    for (const int32_t version : {36, 58}) {
        AS_SoundLevel streamed(2003, new AS_CommonSoundLevel(UT_String(), 2003));
        streamed.SetStreamed(true);
        DB_MemFile record;
        DD_DragDataStore drag;
        // The version has to be set before the properties are written, because it decides whether
        // the flag goes into the record.
        drag.GetStore().SetFileVersion(version);
        streamed.CreateDragProperties(&drag);
        {
            CPersistentStore out(&record, false);
            out.SetFileVersion(version);
            out.StoreObject(&streamed);
        }
        record.Reset();
        CPersistentStore in(&record, false);
        // The reading store is told the same version as the writing one; otherwise it would expect
        // a different set of fields.
        in.SetFileVersion(version);
        std::unique_ptr<CPersistentObjBase> object(in.LoadDynamic());
        auto* level = dynamic_cast<AS_SoundLevel*>(object.get());
        ASSERT_TRUE(level) << version;
        EXPECT_EQ(level->IsStreamed(), version > 36) << version;

        // The level id, the name and the common id, as the drop side reads
        // them; the writer gives the common id as a number in every version.
        CPersistentStore& dragIn = drag.GetStore();
        dragIn.Rewind();
        int32_t id = 0;
        UT_String name;
        int32_t common = 0;
        // Reading these three values moves the store to the point from which DropProperties
        // continues, so their order and types must match what CreateDragProperties wrote.
        dragIn >> id >> name >> common;
        AS_SoundLevel dropped(2004, nullptr);
        dropped.DropProperties(&drag, true);
        EXPECT_EQ(dropped.IsStreamed(), version > 36) << version;
    }
}

TEST_F(SoundLevel, ShownLipSyncIsComputedOnceWithTheRecogniser)
{
    m_level->Import(Sound("voice.wav", 1.0), 4);
    CLipSyncQuietProgress progress;
    // Installed for the whole process and not just this level, which is why it is set back to null
    // further down.
    LipSyncAlgorithm::SetRecogniser(&AllA);
    m_level->SetActiveLipSync(4, &progress);
    EXPECT_EQ(m_level->GetSoundCellType(4), 0);
    EXPECT_TRUE(m_level->ContainLipSync());
    EXPECT_EQ(m_level->GetLipSyncInfo(5), 1);
    // Replaces the recognised shape 1 by hand. A second recognition would bring the 1 back, so the
    // 4 surviving the next call shows that none was run.
    m_level->SetLipSyncInfo(5, 4);
    m_level->SetActiveLipSync(4, &progress);
    EXPECT_EQ(m_level->GetLipSyncInfo(5), 4) << "shapes already there are kept";
    LipSyncAlgorithm::SetRecogniser(nullptr);
    // With no progress object the clip goes back to being shown as sound, type 1.
    m_level->SetActiveLipSync(4, nullptr);
    EXPECT_EQ(m_level->GetSoundCellType(4), 1);
    // Frame 40 lies behind the 13-frame clip at 4, and a frame without a clip has shape 0.
    EXPECT_EQ(m_level->GetLipSyncInfo(40), 0);
}

// The drag record of a frame range carries the part of each clip inside
// it; a sound carried once is imported once.
TEST_F(SoundLevel, DragRecordsCarryTheRangeAndItsSoundsOnce)
{
    UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 2.0);
    MMX_SoundBufferDesc desc;
    desc.m_outPoint = 0.5f;
    // Places three half-second clips end to end, each starting in the sound where the one before
    // stopped: 0, 0.5 and 1.0 seconds at frames 0, 6 and 12.
    for (const uint32_t start : {0u, 6u, 12u}) {
        desc.m_inPoint = start / 12.0f;
        desc.m_outPoint = desc.m_inPoint + 0.5f;
        desc.m_startFrame = start;
        desc.m_endFrame = start + 6;
        m_level->Import(voice, desc);
    }
    m_level->SetLipSyncInfo(8, 3);
    DB_RegisterObjList written;
    // Twelve frames from 3 reach to frame 14, so the record takes the end of the first clip, the
    // whole second and the start of the third.
    std::unique_ptr<CPersistentObjBase> drag
        = m_level->CreateSequence(3, 12, written, DD_DragMode(), AS_DopeSheetId(1), nullptr);
    auto* data = dynamic_cast<DD_DragDataStore*>(drag.get());
    ASSERT_NE(data, nullptr);
    uint32_t soundSize = 0;
    voice->GetSoundDataPtr(soundSize);
    // Three clips use the sound, so storing its bytes with each of them would take the record past
    // this limit.
    EXPECT_LT(data->GetStoreSize(), 2 * soundSize) << "the bytes travel once";

    // Dropped into another project.
    CAnimationSetObj target;
    // The drop puts its sounds into the current project. Making the empty target current gives a
    // sound manager to count in, and the fixture's project must be current again before the target
    // is destroyed.
    CAnimationSetObj::s_pAS = &target;
    std::unique_ptr<AS_SoundLevel> dropped(AS_SoundLevel::BuildLevel(UT_String(u"Copy"), 2001));
    DD_SharedCellsBankList banks;
    DB_RegisterObjList read;
    AS_SPCompositionOrder order;
    DD_DropMode overwrite;
    overwrite.m_writeKind = DD_DropMode::kOverwriteCells;
    EXPECT_FALSE(dropped->DropSequence(
        100, 12, *data, overwrite, banks, read, false, AS_DopeSheetId(1), order, nullptr, nullptr));
    CAnimationSetObj::s_pAS = &m_set;
    EXPECT_EQ(target.GetSoundFileManager()->GetSounds().size(), 1u);
    const DD_SharedCellsBank* bank = banks.FindBank(AS_SoundLevel::SharedBankName());
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetCells().size(), 1u);
    // The three clips continue one another in the sound: they arrive merged.
    ASSERT_EQ(SpansOf(*dropped), (Spans {{100, 112}}));
    // The drag began at frame 3, and 3 / 12 is 0.25 seconds into the sound.
    EXPECT_NEAR(dropped->GetCells()[0].GetSoundBuffer()->m_inPoint, 0.25f, 1e-5);
    // Frame 8 was the sixth frame dragged, 5 after the start, so its shape arrives at 100 + 5.
    EXPECT_EQ(dropped->GetLipSyncInfo(105), 3);
}

// A sound the engine cannot read stops the drop before the level changes.
TEST_F(SoundLevel, ADropChecksItsSoundsBeforeChangingAnything)
{
    m_level->Import(Sound("voice.wav", 2.0), 10);
    for (const int writeKind : {AS_SoundLevel::kWriteInsert, AS_SoundLevel::kWriteOverwrite}) {
        DD_DragDataStore data;
        MMX_SoundBufferDesc desc;
        desc.m_outPoint = 1.0f;
        desc.m_endFrame = 12;
        const std::vector<unsigned char> garbage(4000, 0x5a);
        // Writes a drag record by hand in the layout the drop reads, with 4000 equal bytes in
        // place of a sound file.
        data.GetStore() << uint32_t(1) << UT_String(u"broken.wav") << desc << false << uint32_t(garbage.size());
        data.GetStore().StoreBuffer(garbage.data(), uint32_t(garbage.size()));
        DD_SharedCellsBankList banks;
        DB_RegisterObjList list;
        AS_SPCompositionOrder order;
        DD_DropMode mode;
        mode.m_writeKind = writeKind;
        EXPECT_ANY_THROW(
            m_level->DropSequence(20, 12, data, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr));
        // Frame 20 lies inside the clip, so an insert that opened the gap before reading the sound
        // would have left the clip split here.
        EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 35}})) << writeKind;
    }
    const std::vector<unsigned char> garbage(4000, 0x5a);
    int32_t count = -1;
    EXPECT_ANY_THROW(m_level->DropSound(
        garbage.data(), uint32_t(garbage.size()), UT_String(u"broken.wav"), 20, AS_SoundLevel::kWriteInsert, count));
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 35}}));
}

// Clones share the name, never a buffer; undo snapshots are copies too.
TEST_F(SoundLevel, ClonesDuplicatesAndSnapshotsOwnTheirBuffers)
{
    m_level->Import(Sound("voice.wav", 1.0), 3);
    m_level->SetStreamed(true);
    // The second argument decides whether the clips come along: the clone made with false further
    // down has a range of 0.
    std::unique_ptr<AS_ClonableLevel> clone(m_level->Clone(2002, true));
    std::unique_ptr<AS_ClonableLevel> duplicate(m_level->Duplicate(UT_String(u"Echo"), 2003, true));
    std::unique_ptr<AS_ClonableLevel> empty(m_level->Clone(2004, false));
    auto* cloned = dynamic_cast<AS_SoundLevel*>(clone.get());
    auto* duplicated = dynamic_cast<AS_SoundLevel*>(duplicate.get());
    ASSERT_TRUE(cloned && duplicated);
    EXPECT_EQ(cloned->GetCommonLevelId(), m_level->GetCommonLevelId());
    EXPECT_EQ(duplicated->GetLevelName(), UT_String(u"Echo"));
    // A duplicate is a level of its own and takes its new id as common id as well, whereas a clone
    // keeps the common id of its source.
    EXPECT_EQ(duplicated->GetCommonLevelId(), 2003);
    EXPECT_EQ(SpansOf(*cloned), SpansOf(*m_level));
    EXPECT_NE(cloned->GetBufferAt(3), m_level->GetBufferAt(3));
    EXPECT_EQ(cloned->GetSoundData(3), m_level->GetSoundData(3)) << "the sound itself is shared";
    EXPECT_TRUE(cloned->IsStreamed());
    EXPECT_EQ(dynamic_cast<AS_SoundLevel*>(empty.get())->Range(), 0);

    AS_SoundLevel::CellList snapshot;
    // The list gets buffers of its own, so it outlasts the deletion below and can be moved back
    // into the level.
    m_level->GetSoundCellList(snapshot);
    m_level->DeleteCells(0, 40, AS_SoundLevel::kEraseCloseUp);
    EXPECT_EQ(m_level->Range(), 0);
    m_level->SetSoundCellList(std::move(snapshot));
    EXPECT_EQ(SpansOf(*m_level), (Spans {{3, 16}}));
}

// Every holder of a clip keeps a buffer the cells own alive: the level, a
// copy of its cell, a clone taken over, an undo snapshot taken over and a
// level given a copy of that snapshot go in every order, and each holder
// left still plays its clip.
TEST_F(SoundLevel, ClipsOutliveTheirHoldersInAnyOrder)
{
    const UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 1.0);
    // Has to start sorted, because next_permutation ends after the highest order; from here it
    // runs through all 120.
    std::vector<int> order {0, 1, 2, 3, 4};
    do {
        std::unique_ptr<AS_SoundLevel> level(AS_SoundLevel::BuildLevel(UT_String(u"Voice"), 2001));
        ASSERT_EQ(level->Import(voice, 3), 13);
        MMX_SoundBuffer* played = level->GetBufferAt(3);
        auto copy = std::make_unique<AS_DopeSheetSoundCell>(*level->GetSoundCellAt(3));
        EXPECT_EQ(copy->GetSoundBuffer(), played) << "a copy shares the buffer";
        auto clone = std::make_unique<AS_DopeSheetSoundCell>();
        level->GetSoundCellAt(3)->Clone(*clone);
        // A cloned cell has a separate buffer but owns it only after this call. The snapshot's
        // cells need the same step, as the copy test below shows by deleting such buffers itself.
        clone->TakeOverSoundBuffer();
        EXPECT_NE(clone->GetSoundBuffer(), played);
        auto snapshot = std::make_unique<AS_SoundLevel::CellList>();
        level->GetSoundCellList(*snapshot);
        for (AS_DopeSheetSoundCell& cell : *snapshot)
            cell.TakeOverSoundBuffer();
        std::unique_ptr<AS_SoundLevel> restored(AS_SoundLevel::BuildLevel(UT_String(u"Echo"), 2002));
        // Through a const reference the list cannot be emptied by the call, so snapshot and
        // restored level end up sharing one buffer.
        const AS_SoundLevel::CellList& given = *snapshot;
        restored->SetSoundCellList(given);
        EXPECT_EQ(restored->GetBufferAt(3), snapshot->front().GetSoundBuffer()) << "the undo shares the snapshot";

        // Checks the buffer by reading through it, and the span 3 to 16, which is the start plus
        // 13 frames.
        const auto plays = [](const AS_DopeSheetSoundCell* cell) {
            return cell && cell->GetSoundBuffer() && cell->GetSoundBuffer()->GetSoundName() == UT_String(u"voice.wav")
                && cell->GetStartFrame() == 3u && cell->GetStopFrame() == 16u;
        };
        for (const int gone : order) {
            switch (gone) {
            case 0:
                level.reset();
                break;
            case 1:
                copy.reset();
                break;
            case 2:
                clone.reset();
                break;
            case 3:
                snapshot.reset();
                break;
            default:
                restored.reset();
                break;
            }
            // Holders already released pass without a check, so each line tests just those still
            // left after the latest release.
            EXPECT_TRUE(!level || plays(level->GetSoundCellAt(3)));
            EXPECT_TRUE(!copy || plays(copy.get()));
            EXPECT_TRUE(!clone || plays(clone.get()));
            EXPECT_TRUE(!snapshot || plays(&snapshot->front()));
            EXPECT_TRUE(!restored || plays(restored->GetSoundCellAt(3)));
        }
    } while (std::next_permutation(order.begin(), order.end()));

    // Assigning over the last holder of a buffer lets it go.
    AS_DopeSheetSoundCell first(std::unique_ptr<MMX_SoundBuffer>(MMX_SoundBuffer::Create(voice, 12)));
    AS_DopeSheetSoundCell second(std::unique_ptr<MMX_SoundBuffer>(MMX_SoundBuffer::Create(voice, 12)));
    first = second;
    EXPECT_EQ(first.GetSoundBuffer(), second.GetSoundBuffer());
    // Leaves the first cell as the only holder, so the name read next shows that the shared buffer
    // survived losing the other one.
    second = AS_DopeSheetSoundCell();
    EXPECT_EQ(first.GetSoundBuffer()->GetSoundName(), UT_String(u"voice.wav"));
}

// A caller that edits a copy of the clips deletes their buffers when it
// drops the copy, and hands them over with the list when it keeps it.
TEST_F(SoundLevel, ACopyOfTheClipsIsTheCallersUntilHandedBack)
{
    const UT_SharedPtr<MMX_SoundData> voice = Sound("voice.wav", 1.0);
    ASSERT_EQ(m_level->Import(voice, 3), 13);
    // The baseline includes the local pointer and the level's own buffer; the checks below count
    // relative to it.
    const int32_t held = voice.UseCount();

    AS_SoundLevel::CellList dropped;
    m_level->GetSoundCellList(dropped);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(voice.UseCount(), held + 1);
    // The pointers must be collected before the list is cleared, because its cells do not delete
    // these buffers and nothing else would remember them.
    std::vector<MMX_SoundBuffer*> buffers;
    for (const AS_DopeSheetSoundCell& cell : dropped)
        buffers.push_back(cell.GetSoundBuffer());
    dropped.clear();
    EXPECT_EQ(voice.UseCount(), held + 1) << "the caller's to delete";
    for (MMX_SoundBuffer* buffer : buffers)
        delete buffer;
    EXPECT_EQ(voice.UseCount(), held);

    AS_SoundLevel::CellList kept;
    m_level->GetSoundCellList(kept);
    kept.front().SetLipSyncMode(true);
    // Hands the edited buffers to the level, which releases its earlier one: one more and one less
    // leaves the count at the baseline.
    m_level->SetSoundCellList(kept);
    kept.clear();
    ASSERT_NE(m_level->GetSoundCellAt(3), nullptr);
    EXPECT_TRUE(m_level->GetSoundCellAt(3)->InLipSyncMode());
    EXPECT_EQ(voice.UseCount(), held) << "the level's first buffer went";
    m_level->SetSoundCellList({});
    EXPECT_EQ(voice.UseCount(), held - 1) << "and the level's own with its list";
}

// The exposure sheet edits a sound column through the cell interface alone.
TEST_F(SoundLevel, TheCellInterfaceOpensAndClosesGapsByTheDropModesEraseKind)
{
    ASSERT_EQ(m_level->Import(Sound("voice.wav", 2.0), 10), 25);
    // Calling through the base pointer makes sure the edits go through the interface's own
    // functions and not the sound level's overloads.
    AS_CellLevelInterface* cells = m_level.get();
    // Opens 5 empty frames at 15: the first 5 frames of the clip stay, and the other 20 move to 20
    // to 40.
    cells->CreateCells(15, true, 5);
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 15}, {20, 40}}));

    DD_DropMode keep;
    keep.m_eraseKind = DD_DropMode::kKeepCells;
    cells->DeleteCells(15, 5, keep, 0);
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 15}, {20, 40}})) << "erase kind 2 leaves the cells";

    DD_DropMode closeUp;
    closeUp.m_eraseKind = DD_DropMode::kRemoveCells;
    // Removing the 5-frame gap moves the second part back to 15, where both parts play on and
    // merge.
    cells->DeleteCells(15, 5, closeUp);
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 35}})) << "closed up and joined again";

    DD_DropMode clear;
    clear.m_eraseKind = DD_DropMode::kClearCells;
    // Clearing frames 30 to 34 cuts the end off the clip without moving anything, so it now stops
    // at 30.
    cells->DeleteCells(30, 5, clear);
    EXPECT_EQ(SpansOf(*m_level), (Spans {{10, 30}})) << "cleared in place";
}

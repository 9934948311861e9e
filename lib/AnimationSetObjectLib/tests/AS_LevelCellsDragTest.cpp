// Cells cut, copied, pasted and put back through the level interfaces
// alone, as the exposure sheet's commands reach every kind of level.
#include "AS_CellLevelInterface.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_SoundTestSupport.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"
#include "FX_ColorTransform.h"
#include "MMX_SoundBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using as_sound_test::Spans;
using as_sound_test::SpansOf;

// By default erased cells are emptied in place. Removing them so that later frames move up has to
// be asked for with kRemoveCells.
DD_DropMode WriteMode(int32_t writeKind, int32_t eraseKind = DD_DropMode::kClearCells)
{
    DD_DropMode mode;
    mode.m_writeKind = writeKind;
    mode.m_eraseKind = eraseKind;
    return mode;
}

// The list records which sounds have been written. A new one for each call makes each payload
// carry its own sounds instead of relying on an earlier one. The result can be null, as it is for
// the undo snapshot of an effect level.
std::unique_ptr<CPersistentObjBase> Copy(AS_DopeSheetLevelObj& level, int32_t first, int32_t count, bool undo)
{
    DB_RegisterObjList list;
    return level.CreateSequence(first, count, list, DD_DragMode(undo), AS_DopeSheetId(1), nullptr);
}

// What a payload becomes on its way through the clipboard or an undo
// snapshot: framed into bytes and read back.
std::unique_ptr<CPersistentObjBase> ThroughStream(const CPersistentObjBase& object)
{
    DB_MemFile memory;
    {
        // The writer is gone before the file is rewound and read, so both ends do not work on the
        // same file at once.
        CPersistentStore out(&memory, true);
        out.StoreObject(&object);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    return std::unique_ptr<CPersistentObjBase>(in.LoadDynamic());
}

// Starts with an empty bank and list each time, so a paste cannot find a sound left by an earlier
// one. Levels that are dropped together need shared ones instead.
bool Paste(AS_DopeSheetLevelObj& level, int32_t first, int32_t count, CPersistentObjBase& data, const DD_DropMode& mode)
{
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    return level.DropSequence(first, count, data, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
}

class LevelCellsDrag : public as_sound_test::SoundProject
{
protected:
    UT_SharedPtr<MMX_SoundData> Sound(const char* name, double seconds, int hertz)
    {
        const std::vector<unsigned char> bytes = SoundBytes(seconds, hertz);
        return Sounds().CreateWithPtr(UT_String(name), bytes.data(), uint32_t(bytes.size()));
    }

    // Two one-second clips at frames 0 and 20 (13 frames each).
    std::unique_ptr<AS_SoundLevel> MusicLevel()
    {
        std::unique_ptr<AS_SoundLevel> level(AS_SoundLevel::BuildLevel(UT_String(u"Music"), 2002));
        level->Import(m_music, 0);
        level->Import(m_music, 20);
        return level;
    }

    // Base classes are constructed before members, so the project's sound manager already exists
    // when these initialisers call Sound. The two-second clip fills 25 frames of a level.
    UT_SharedPtr<MMX_SoundData> m_voice = Sound("voice.wav", 2.0, 440);
    UT_SharedPtr<MMX_SoundData> m_music = Sound("music.wav", 1.0, 660);
};

} // namespace

TEST_F(LevelCellsDrag, SoundCellsCutPastedAndPutBackThroughTheLevelInterface)
{
    std::unique_ptr<AS_SoundLevel> voice(AS_SoundLevel::BuildLevel(UT_String(u"Voice"), 2001));
    voice->Import(m_voice, 0);
    // Frame 5 is the first frame cut, so this mouth shape must turn up at the first frame pasted,
    // frame 4 of the target.
    voice->SetLipSyncInfo(5, 3);
    // One object seen through its two interfaces: copying and dropping go through the first,
    // deleting through the second.
    AS_DopeSheetLevelObj& source = *voice;
    AS_CellLevelInterface& sourceCells = *voice;

    // Cut frames 5 to 14: the clipboard and the undo snapshot take them,
    // then the frames close up.
    const std::unique_ptr<CPersistentObjBase> clipboard = Copy(source, 5, 10, false);
    ASSERT_NE(dynamic_cast<DD_DragDataStore*>(clipboard.get()), nullptr);
    // Taken before the delete, while the frames still exist, and passed through bytes so that it
    // keeps no pointer into the level.
    const std::unique_ptr<CPersistentObjBase> cutSnapshot = ThroughStream(*Copy(source, 5, 10, true));
    sourceCells.DeleteCells(5, 10, WriteMode(DD_DropMode::kInsertCells, DD_DropMode::kRemoveCells));
    // Spans hold a start and an end that is not included. Frames 15 to 24 move up to 5 to 14, and
    // the two pieces stay separate because the sound between them is missing.
    EXPECT_EQ(SpansOf(*voice), (Spans {{0, 5}, {5, 15}}));

    // Pasted at frame 4 of a level holding clips at 0 to 12 and 20 to 32,
    // then undone as the commands undo each write kind.
    struct Case
    {
        int32_t writeKind;
        Spans pasted;
    };
    // Inserting 10 frames at 4 splits the first clip: its other 9 frames move to 14 to 22 and the
    // second clip from 20 to 30. Overwriting covers frames 4 to 13, which swallows those 9 frames
    // and leaves the second clip in place. Writing drawings only does not touch sound cells.
    const Case cases[] = {
        {DD_DropMode::kInsertCells, {{0, 4}, {4, 14}, {14, 23}, {30, 43}}},
        {DD_DropMode::kOverwriteCells, {{0, 4}, {4, 14}, {20, 33}}},
        {DD_DropMode::kDrawingsOnly, {{0, 13}, {20, 33}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writeKind);
        std::unique_ptr<AS_SoundLevel> music = MusicLevel();
        AS_DopeSheetLevelObj& target = *music;
        const std::unique_ptr<CPersistentObjBase> undo = ThroughStream(*Copy(target, 4, 10, true));
        // Each round reads its own copy, so whatever a drop does to its payload cannot reach the
        // next round.
        const std::unique_ptr<CPersistentObjBase> pasted = ThroughStream(*clipboard);
        Paste(target, 4, 10, *pasted, WriteMode(c.writeKind));
        EXPECT_EQ(SpansOf(*music), c.pasted);
        if (c.writeKind != DD_DropMode::kDrawingsOnly) {
            // Compares pointers: although the payload came from bytes, the level must use the
            // sound the project already has and not a second copy.
            EXPECT_EQ(music->GetSoundData(4).Get(), m_voice.Get());
            EXPECT_EQ(music->GetLipSyncInfo(4), 3) << "the mouth shapes travel with the clip";
        }

        // An insert is undone by removing the same frames, an overwrite by writing the snapshot
        // back. The remaining kind changed nothing and needs no undo.
        if (c.writeKind == DD_DropMode::kInsertCells)
            static_cast<AS_CellLevelInterface&>(*music).DeleteCells(
                4, 10, WriteMode(DD_DropMode::kInsertCells, DD_DropMode::kRemoveCells));
        else if (c.writeKind == DD_DropMode::kOverwriteCells)
            Paste(target, 4, 10, *undo, WriteMode(DD_DropMode::kOverwriteCells));
        EXPECT_EQ(SpansOf(*music), (Spans {{0, 13}, {20, 33}})) << "the split clip is whole again";
        EXPECT_EQ(music->GetSoundData(4).Get(), m_music.Get());
        // Matching spans could still hide a clip that starts at the wrong place in its sound. In
        // and out points of 0 and 1 second show that the full clip is back.
        EXPECT_FLOAT_EQ(music->GetCells()[0].GetSoundBuffer()->m_inPoint, 0.0f);
        EXPECT_FLOAT_EQ(music->GetCells()[0].GetSoundBuffer()->m_outPoint, 1.0f);
    }

    // Undoing the cut inserts the snapshot back: one clip as before.
    Paste(source, 5, 10, *cutSnapshot, WriteMode(DD_DropMode::kInsertCells));
    // The three pieces of 5, 10 and 10 frames continue one another in the sound, so they join into
    // a single clip of 25.
    EXPECT_EQ(SpansOf(*voice), (Spans {{0, 25}}));
    EXPECT_EQ(voice->GetLipSyncInfo(5), 3);
    EXPECT_FLOAT_EQ(voice->GetCells()[0].GetSoundBuffer()->m_outPoint, 2.0f);
}

// Two sound levels of one drop share one bank: the second finds the sound
// the first carried, though its own data carries only the name.
TEST_F(LevelCellsDrag, SoundLevelsOfOneDropShareTheSoundsCarried)
{
    std::unique_ptr<AS_SoundLevel> first(AS_SoundLevel::BuildLevel(UT_String(u"Voice"), 2001));
    std::unique_ptr<AS_SoundLevel> second(AS_SoundLevel::BuildLevel(UT_String(u"Echo"), 2002));
    first->Import(m_voice, 0);
    second->Import(m_voice, 3);
    // Shared by both calls on purpose: once the first has written the sound, the second leaves its
    // bytes out. The order of the two calls decides which payload carries them.
    DB_RegisterObjList written;
    auto firstData = first->CreateSequence(0, 12, written, DD_DragMode(), AS_DopeSheetId(1), nullptr);
    auto secondData = second->CreateSequence(0, 12, written, DD_DragMode(), AS_DopeSheetId(1), nullptr);
    uint32_t soundSize = 0;
    m_voice->GetSoundDataPtr(soundSize);
    EXPECT_GT(dynamic_cast<DD_DragDataStore&>(*firstData).GetStoreSize(), soundSize);
    EXPECT_LT(dynamic_cast<DD_DragDataStore&>(*secondData).GetStoreSize(), soundSize) << "carried once";

    CAnimationSetObj other;
    // Makes an empty project the current one, so the sound has to come from the payloads. The
    // pointer must go back to the fixture's project before this local object is destroyed.
    CAnimationSetObj::s_pAS = &other;
    std::unique_ptr<AS_SoundLevel> firstTarget(AS_SoundLevel::BuildLevel(UT_String(u"A"), 2001));
    std::unique_ptr<AS_SoundLevel> secondTarget(AS_SoundLevel::BuildLevel(UT_String(u"B"), 2002));
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    // The payload with the sound's bytes is dropped first and fills the bank. The second names the
    // sound and finds it there.
    for (auto [level, data] : {std::pair {firstTarget.get(), firstData.get()}, {secondTarget.get(), secondData.get()}})
        static_cast<AS_DopeSheetLevelObj&>(*level).DropSequence(10, 12, *data, WriteMode(DD_DropMode::kOverwriteCells),
            banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
    CAnimationSetObj::s_pAS = &m_set;
    EXPECT_EQ(SpansOf(*firstTarget), (Spans {{10, 22}}));
    // The source clip began at frame 3, so the 12 copied frames start with 3 empty ones: 10 + 3 =
    // 13, and 9 frames of sound follow.
    EXPECT_EQ(SpansOf(*secondTarget), (Spans {{13, 22}}));
    EXPECT_EQ(other.GetSoundFileManager()->GetSounds().size(), 1u);
    EXPECT_EQ(banks.GetBanks().size(), 1u);
}

TEST(LevelCellsDragEffect, EffectStartCopiedPastedAndPutBackThroughTheLevelInterface)
{
    std::unique_ptr<AS_EffectLevel> effect(AS_EffectLevel::BuildLevel(UT_String("Tint"), 2004, new FX_ColorTransform));
    effect->SetStartFrame(12);
    AS_DopeSheetLevelObj& source = *effect;
    EXPECT_EQ(Copy(source, 10, 5, true), nullptr) << "an undo snapshot keeps the start in the level properties";
    const std::unique_ptr<CPersistentObjBase> clipboard = ThroughStream(*Copy(source, 10, 5, false));
    auto* offset = dynamic_cast<DD_DragOffset*>(clipboard.get());
    ASSERT_NE(offset, nullptr);
    // The start at 12 is kept relative to the first frame copied: 12 - 10 = 2.
    EXPECT_EQ(offset->GetStartOffset(), 2);

    DD_DragSequence noOffset;
    DD_DragOffset far(2000000000);
    struct Case
    {
        const char* name;
        CPersistentObjBase* data;
        int32_t first;
        int32_t start;
    };
    // Targets start at 5. A copied offset replaces that start: 30 + 2 = 32. Without one the old
    // start is shifted: 5 + 30 = 35. An offset that is too large is cut to the highest frame
    // allowed.
    const Case cases[] = {
        {"the copied offset", clipboard.get(), 30, 32},
        {"no offset: moved by the first frame", &noOffset, 30, 35},
        {"an offset beyond the frames a record holds", &far, 30, 1048576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AS_EffectLevel> target(
            AS_EffectLevel::BuildLevel(UT_String("Other"), 2005, new FX_ColorTransform));
        target->SetStartFrame(5);
        AS_DopeSheetLevelObj& level = *target;
        // Taken before the paste, since the sequence snapshot of an effect level is null and the
        // old start of 5 can be restored from here.
        const std::unique_ptr<DD_DragDataStore> undo = level.CreateLevelProperties();
        EXPECT_TRUE(Paste(level, c.first, 5, *c.data, WriteMode(DD_DropMode::kOverwriteCells)));
        EXPECT_EQ(target->GetStartFrame(), c.start);

        UT_String name;
        int32_t common = -1;
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(undo.get(), name, common));
        level.DropProperties(undo.get(), true);
        EXPECT_EQ(target->GetStartFrame(), 5);
    }
}

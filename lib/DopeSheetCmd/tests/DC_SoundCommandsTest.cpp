/*
 * Exercises the commands that import, remove and shift sound clips and those that edit, recompute,
 * show or hide lip-sync data, on a scene whose one column is a sound level. The clip's sound is a
 * WAVE file built in memory, so no file on disk is needed. Tests place clips through the import
 * command, which leaves an entry on the undo list, then run the command under test and compare the
 * level's cells before and after undo. The last test gives the commands positions without a sound
 * column or without a clip.
 */
#include "DC_ImportSoundCommand.h"
#include "DC_ShowHideLipSyncCommand.h"
#include "DC_TestWorld.h"

#include "AS_DopeSheetSoundCell.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundFileManager.h"
#include "AS_SoundLevel.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "MMX_SoundData.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kVoice = 3001;

// A mono 16-bit WAVE file of a 300 Hz sine.
std::vector<unsigned char> Wave(double seconds)
{
    const uint32_t rate = 22050, samples = uint32_t(seconds * rate), data = samples * 2;
    std::vector<unsigned char> bytes;
    // Writes the low bytes of the value, least significant first, as RIFF expects: 22050 in four
    // bytes becomes 22 56 00 00 in hexadecimal.
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    // Counts the bytes after this field: 4 for WAVE, 24 for the fmt chunk with its header and 8
    // for the data header make 36. One second of sound has 44100 data bytes, so 44136 is written.
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data, 4);
    // The sample is cast to int16_t first, because converting a negative double straight to an
    // unsigned type is undefined.
    for (uint32_t i = 0; i < samples; ++i)
        put(uint16_t(int16_t(8000 * std::sin(2 * M_PI * 300 * i / rate))), 2);
    return bytes;
}

// A sound column with the current cell on it.
class DCSoundCommands : public DC_TestWorld
{
protected:
    DCSoundCommands()
    {
        Scene()->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), kVoice));
        const std::vector<unsigned char> bytes = Wave(1.0);
        m_sound
            = m_set.GetSoundFileManager()->CreateWithPtr(UT_String("hum.wav"), bytes.data(), uint32_t(bytes.size()));
    }
    AS_SoundLevel& Voice() { return dynamic_cast<AS_SoundLevel&>(*Scene()->GetLevelPtr(kVoice)); }
    AS_CellIterator At(int frame)
    {
        AS_CellIterator it(Scene(), Scene()->GetSPCompositionOrder());
        it.SetSelection(frame, AS_COVisIdx(3, 0), frame, AS_COVisIdx(3, 0));
        it.SetCurrentPos(frame, AS_COVisIdx(3, 0));
        return it;
    }
    // Returns the description of the clip at the frame as stored bytes, so that one comparison
    // covers whatever the description writes to the store, without listing its fields.
    std::vector<unsigned char> Description(int frame)
    {
        MMX_SoundBufferDesc desc;
        Voice().GetSoundDesc(frame, desc);
        DB_MemFile file;
        CPersistentStore store(&file, true);
        store << desc;
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }
    std::vector<uint32_t> Starts()
    {
        std::vector<uint32_t> starts;
        for (const AS_DopeSheetSoundCell& cell : Voice().GetCells())
            starts.push_back(cell.GetStartFrame());
        return starts;
    }
    // A failed ASSERT in here marks the test as failed but returns only from this helper, so the
    // calling test runs on.
    void Place(int frame)
    {
        DC_ImportSoundCommand import(&m_set, true, At(frame), frame, m_sound.Get(), nullptr, kScene);
        ASSERT_TRUE(Run(import));
    }

    UT_SharedPtr<MMX_SoundData> m_sound;
};

TEST_F(DCSoundCommands, RemovedClipComesBackWithItsDescriptionAndSound)
{
    ASSERT_TRUE(m_sound);
    Place(2);
    ASSERT_EQ(Starts(), std::vector<uint32_t> {2});
    MMX_SoundBufferDesc desc;
    Voice().GetSoundDesc(2, desc);
    desc.m_volume = 0.5f;
    desc.m_loopCount = 2;
    desc.m_envelope.FadeIn(0.25f);
    // Doubles the span to go with the loop count of 2: a description from 0 to 12 would now end at
    // 24.
    desc.m_endFrame += desc.m_endFrame - desc.m_startFrame;
    ASSERT_TRUE(Voice().SetSoundDesc(2, desc));
    const auto before = Description(2);

    m_recorder.Clear();
    // Frame 4 lies inside the clip that starts at 2, so a clip can be removed from a frame other
    // than its first.
    DC_RemoveSoundCommand remove(&m_set, true, At(4), 4, kScene);
    ASSERT_TRUE(Run(remove));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kCellsChanged});
    // Gives up the fixture's reference before the undo, so the clip that comes back cannot depend
    // on it for its sound.
    m_sound = nullptr;
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Starts(), std::vector<uint32_t> {2});
    EXPECT_EQ(Description(2), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(Starts().empty());
}

TEST_F(DCSoundCommands, ShiftingEarlierAndUndoingPutsEveryClipBack)
{
    Place(10);
    const uint32_t length = Voice().GetCells().front().GetStopFrame() - 10;
    // Starts the second clip three frames past the first one's stop frame. The shift by -4 then
    // takes the first from 10 to 6 and must keep the distance between the two.
    Place(int(10 + length + 3));
    const auto starts = Starts();
    DC_ShiftSoundCommand shift(&m_set, true, At(0), -4, 0, 100, kScene);
    ASSERT_TRUE(Run(shift));
    EXPECT_EQ(Starts(), (std::vector<uint32_t> {starts[0] - 4, starts[1] - 4}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Starts(), starts);
}

TEST_F(DCSoundCommands, LipSyncNamesShapesAndDisplayUndo)
{
    Place(0);
    Voice().ComputeLipSync(0, nullptr);
    DC_SetLipSyncNameCommand first(&m_set, true, At(1), UT_String(), UT_String("oh"), kScene);
    ASSERT_TRUE(Run(first));
    DC_SetLipSyncNameCommand second(&m_set, true, At(1), UT_String("oh"), UT_String("ah"), kScene);
    ASSERT_TRUE(Run(second));
    UT_String name;
    Voice().GetLipSyncName(1, name);
    EXPECT_EQ(name, UT_String("ah"));
    ASSERT_TRUE(Undo().Undo());
    Voice().GetLipSyncName(1, name);
    EXPECT_EQ(name, UT_String("oh"));
    ASSERT_TRUE(Undo().Undo());
    Voice().GetLipSyncName(1, name);
    EXPECT_EQ(name, UT_String());

    const int shape = Voice().GetLipSyncInfo(2);
    DC_SetLipSyncUserInfoCommand info(&m_set, true, At(2), 5, false, kScene);
    ASSERT_TRUE(Run(info));
    EXPECT_EQ(Voice().GetLipSyncInfo(2), 5);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Voice().GetLipSyncInfo(2), shape);

    // Shown, then hidden: undoing the hide shows the lip-sync again.
    Voice().GetSoundCellAt(0)->SetLipSyncMode(true);
    // Drops the notices of the name and shape edits, so the three counted at the end are those of
    // the hide, its undo and its redo.
    m_recorder.Clear();
    // The command is not told whether to show or hide; it turns the mode off here because the mode
    // is on.
    DC_ShowHideLipSyncCommand hide(&m_set, true, At(0), nullptr, kScene);
    ASSERT_TRUE(Run(hide));
    EXPECT_FALSE(Voice().InLipSyncMode(0));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Voice().InLipSyncMode(0));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_FALSE(Voice().InLipSyncMode(0));
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int>(3, AS_DopeSheetUpdateData::kLipSyncChanged));
}

TEST_F(DCSoundCommands, RecomputeUndoRestoresEveryFrameAndTheValidity)
{
    Place(0);
    const AS_DopeSheetSoundCell& cell = *Voice().GetSoundCellAt(0);
    // Every other frame without a shape of its own.
    for (uint32_t frame = 0; frame < cell.GetStopFrame(); frame += 2) {
        Voice().SetLipSyncInfo(int32_t(frame), 3);
        Voice().SetLipSyncName(int32_t(frame), UT_String("x"));
    }
    // Done after the edits and before the command, so that the validity the undo has to restore is
    // true.
    Voice().ValidateLipSync(0);
    // Plain auto copies both lists, so they keep the old values whatever the command does to the
    // cell.
    const auto shapes = cell.GetLipSyncCodes();
    const auto names = cell.GetLipSyncNames();
    DC_RecomputeLipSyncCommand recompute(&m_set, true, At(0), kScene, nullptr);
    ASSERT_TRUE(Run(recompute));
    ASSERT_TRUE(Undo().Undo());
    // Fetched again instead of using the earlier reference, which need not name the current cell
    // once the command and its undo have run.
    const AS_DopeSheetSoundCell& after = *Voice().GetSoundCellAt(0);
    EXPECT_EQ(after.GetLipSyncCodes(), shapes);
    EXPECT_EQ(after.GetLipSyncNames(), names);
    EXPECT_TRUE(after.LipSyncIsValid());
}

TEST_F(DCSoundCommands, WithoutASoundLevelNothingChanges)
{
    Place(0);
    AS_CellIterator nowhere(Scene(), Scene()->GetSPCompositionOrder());
    // The scene has a single column, at index 0, so index 5 names none. The last command below
    // stands on the sound column instead, but at a frame with no clip.
    nowhere.SetCurrentPos(0, AS_COVisIdx(3, 5));
    DC_RemoveSoundCommand remove(&m_set, true, nowhere, 0, kScene);
    DC_ShiftSoundCommand shift(&m_set, true, nowhere, 3, 0, 10, kScene);
    DC_ShowHideLipSyncCommand show(&m_set, true, nowhere, nullptr, kScene);
    DC_SetLipSyncNameCommand name(&m_set, true, nowhere, UT_String(), UT_String("a"), kScene);
    DC_RecomputeLipSyncCommand recompute(&m_set, true, nowhere, kScene, nullptr);
    DC_RemoveSoundCommand noClip(&m_set, true, At(200), 200, kScene);
    m_recorder.Clear();
    for (UT_Command* command :
        std::initializer_list<UT_Command*> {&remove, &shift, &show, &name, &recompute, &noClip}) {
        EXPECT_FALSE(Run(*command));
        EXPECT_TRUE(command->ChangedNothing());
    }
    // The import made by Place is still on the undo list, so the six failed commands have not
    // emptied it.
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(m_recorder.m_kinds.empty());
}

} // namespace

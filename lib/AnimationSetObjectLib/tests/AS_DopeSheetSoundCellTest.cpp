/*
 * Exercises a sound cell that ties a sound buffer to two per-frame lip sync lists, and the column
 * collection whose placed clips feed the sound engine's mixers. Tests without a fixture use bare
 * buffers with hand-set frames; the fixture's tests put a real one-second sound on twelve frames,
 * so one frame is 1/12 second. Stored cells travel through a persistent store into a memory file,
 * which is reset before it is read back. The tests that remove the open project set the static
 * project pointer to null and must put it back, since the sound lookup on reading depends on it.
 */
#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundCol.h"
#include "AS_SoundTestSupport.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "MMX_FrameTrackDataIterator.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundTrackDataIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The sound is empty and just the frame range is set, which is enough for tests of frame
// arithmetic. The buffer holds its own reference to the sound, so the local pointer may go.
std::unique_ptr<MMX_SoundBuffer> Buffer(uint32_t start, uint32_t end)
{
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
    buffer->m_startFrame = start;
    buffer->m_endFrame = end;
    return buffer;
}

// The offset shifts the clip in the scene while start and stop count inside it, so the clip ends
// at offset plus stop.
AS_SoundColElem Elem(int32_t offset, uint32_t start, uint32_t stop)
{
    AS_SoundColElem elem;
    elem.m_frameOffset = offset;
    elem.m_startFrame = start;
    elem.m_endFrame = stop;
    return elem;
}

} // namespace

TEST(ASDopeSheetSoundCell, LipSyncCodesCoverTheClipsFramesOnly)
{
    // A cell without a buffer has no frames: its start reads as 0, and a shape set on it must be
    // dropped without touching the null buffer.
    AS_DopeSheetSoundCell empty(nullptr);
    empty.SetSoundBuffer(nullptr);
    EXPECT_EQ(empty.GetSoundBuffer(), nullptr);
    EXPECT_EQ(empty.GetStartFrame(), 0u);
    empty.SetLipSyncInfo(0, 3, false);
    EXPECT_FALSE(empty.LipSyncIsValid());

    AS_DopeSheetSoundCell cell(Buffer(2, 6));
    EXPECT_EQ(cell.GetStartFrame(), 2u);
    cell.ClearLipSync(true);
    // The list is indexed from the clip's start and grows just as far as needed: frame 4 of a clip
    // starting at 2 is entry 2, and entries 0 and 1 are filled with 0.
    cell.SetLipSyncInfo(4, 7, false);
    EXPECT_EQ(cell.GetLipSyncCodes(), (std::vector<uint8_t> {0, 0, 7}));
    // The clip covers frames 2 to 5, so 1 and -1000 fall before it and 6, the exclusive end, falls
    // behind it. A negative index turned unsigned would ask for a huge list, hence the check that
    // the size stays 3.
    cell.SetLipSyncInfo(1, 5, false);
    cell.SetLipSyncInfo(6, 5, false);
    cell.SetLipSyncInfo(-1000, 5, false);
    EXPECT_EQ(cell.GetLipSyncCodes().size(), 3u);
    EXPECT_FALSE(cell.LipSyncIsValid()); // frames 5 is still missing
    // Frame 5 brings the list to four entries, one for each frame from 2 up to 6, and that makes
    // it valid. The zeros at frames 2 and 3 do not count against it.
    cell.SetLipSyncInfo(5, 8, false);
    EXPECT_TRUE(cell.LipSyncIsValid());
    EXPECT_EQ(cell.GetLipSyncInfo(5), 8);
    EXPECT_EQ(cell.GetLipSyncInfo(9), 0);
    // With true as the last argument the same call leaves a list that was complete a moment ago
    // invalid, which is why code filling a clip frame by frame passes false.
    cell.SetLipSyncInfo(2, 1, true);
    EXPECT_FALSE(cell.LipSyncIsValid());
    cell.ClearLipSync(false);
    EXPECT_TRUE(cell.GetLipSyncCodes().empty());
}

// A raw buffer stays its caller's, who deletes it after every cell that
// used it is gone; a buffer handed over goes with the last copy of its cell.
// A buffer holds its sound, so the sound's count tells whether it lives.
TEST(ASDopeSheetSoundCell, ARawBufferStaysTheCallersAndAHandedOverOneGoesWithTheLastCopy)
{
    // Each row builds a cell from the caller's buffer in one way and says whether the cell should
    // then own it. A row that hands over or releases the buffer leaves the caller's pointer null.
    const struct
    {
        const char* form;
        bool owned;
        std::function<AS_DopeSheetSoundCell(std::unique_ptr<MMX_SoundBuffer>&)> make;
    } cases[] = {
        {"raw, constructed", false, [](auto& buffer) { return AS_DopeSheetSoundCell(buffer.get()); }},
        {"raw, set", false,
            [](auto& buffer) {
                // The cell starts out owning another buffer, so setting a raw one has to end that
                // ownership as well as replace the pointer.
                AS_DopeSheetSoundCell cell(Buffer(0, 3));
                cell.SetSoundBuffer(buffer.get());
                return cell;
            }},
        {"raw, set twice", false,
            [](auto& buffer) {
                AS_DopeSheetSoundCell cell;
                cell.SetSoundBuffer(buffer.get());
                // Setting the buffer the cell already has must neither delete it nor turn it into
                // an owned one.
                cell.SetSoundBuffer(buffer.get());
                return cell;
            }},
        {"handed over, constructed", true, [](auto& buffer) { return AS_DopeSheetSoundCell(std::move(buffer)); }},
        {"handed over, set", true,
            [](auto& buffer) {
                AS_DopeSheetSoundCell cell;
                cell.SetSoundBuffer(std::move(buffer));
                return cell;
            }},
        {"taken over", true,
            [](auto& buffer) {
                AS_DopeSheetSoundCell cell(buffer.release());
                cell.TakeOverSoundBuffer();
                // A second takeover must not create a second owner of the same pointer, or the
                // buffer would be deleted twice.
                cell.TakeOverSoundBuffer();
                return cell;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Two references exist from here on: this pointer and the one inside the buffer. The count
        // falls to 1 exactly when the buffer is deleted.
        UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
        auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
        buffer->m_endFrame = 4;
        auto cell = std::make_unique<AS_DopeSheetSoundCell>(c.make(buffer));
        EXPECT_EQ(cell->OwnsSoundBuffer(), c.owned);
        // The buffer is passed through copy, move, copy assignment and assignment of an empty
        // cell, with the source of the move destroyed on the way. The count staying at 2 shows
        // that these share one buffer: a cloned buffer would raise it to 3, an early delete would
        // lower it to 1.
        auto copy = std::make_unique<AS_DopeSheetSoundCell>(*cell);
        AS_DopeSheetSoundCell moved(std::move(*cell));
        cell.reset();
        AS_DopeSheetSoundCell assigned;
        assigned = moved;
        moved = AS_DopeSheetSoundCell();
        ASSERT_EQ(sound.UseCount(), 2);
        assigned = AS_DopeSheetSoundCell();
        EXPECT_EQ(sound.UseCount(), 2) << "a copy still holds it";
        EXPECT_EQ(copy->GetStopFrame(), 4u);
        // This was the last cell on the buffer. An owned buffer dies with it, leaving 1; a raw one
        // still lives in the caller's pointer, leaving 2.
        copy.reset();
        EXPECT_EQ(sound.UseCount(), c.owned ? 1 : 2);
        // Deletes the raw buffer and does nothing in the owned rows, where the pointer is already
        // null.
        buffer.reset();
        EXPECT_EQ(sound.UseCount(), 1);
    }

    // A clone's buffer is the caller's too.
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    AS_DopeSheetSoundCell cell(std::make_unique<MMX_SoundBuffer>(sound));
    std::unique_ptr<MMX_SoundBuffer> cloned;
    {
        AS_DopeSheetSoundCell clone;
        // Cloning makes a second buffer on the same sound, unlike copying a cell. The clone does
        // not own it, so the caller has to pick up the raw pointer or it leaks.
        cell.Clone(clone);
        EXPECT_FALSE(clone.OwnsSoundBuffer());
        cloned.reset(clone.GetSoundBuffer());
    }
    // The test's pointer, the first cell's buffer and the cloned buffer each hold the sound. The
    // clone is gone by now, and its end did not delete the buffer.
    EXPECT_EQ(sound.UseCount(), 3);
    cloned.reset();
    EXPECT_EQ(sound.UseCount(), 2);
}

TEST(ASSoundCol, MergeAppendsAndLastFrameIsTheLatestEnd)
{
    AS_SoundCol col;
    EXPECT_EQ(col.GetLastFrame(), 0);
    col.push_back(Elem(4, 0, 10));
    AS_SoundCol other;
    other.push_back(Elem(-2, 0, 5));
    other.push_back(Elem(20, 1, 3));
    col.Merge(other);
    ASSERT_EQ(col.size(), 3u);
    EXPECT_EQ(col[2].m_frameOffset, 20);
    // The ends are 4 + 10 = 14, -2 + 5 = 3 and 20 + 3 = 23. The start frame plays no part, and an
    // empty column gives 0.
    EXPECT_EQ(col.GetLastFrame(), 23);
}

// The sound engine's mixers take the gathered collection as it stands.
TEST(ASSoundCol, MixersTakeTheCollectionAndItsLastFrame)
{
    AS_SoundCol col;
    col.push_back(Elem(-3, 0, 10));
    col.push_back(Elem(5, 2, 12));
    MMX_SoundTrackDataIterator track(true, 22050, 16, 2, 12);
    // The clips end at -3 + 10 = 7 and 5 + 12 = 17, so both mixers and the column must agree on
    // 17.
    EXPECT_EQ(track.AddBuffers(col), col.GetLastFrame());
    EXPECT_EQ(track.GetStopFrame(), 17);
    MMX_FrameTrackDataIterator frames(22050, 16, 2, 12);
    EXPECT_EQ(frames.AddBuffers(col), 17);
    // The product is taken before the division: 374850 / 12 gives 31237 whole samples. Dividing
    // first would lose half a sample for every frame.
    EXPECT_EQ(frames.GetSampleCount(), 17u * 22050 / 12);
}

namespace {

using as_sound_test::SoundProject;

// A cell on a sound of the project's (one second, "voice.wav") placed at
// frames [start, stop) from `in` seconds into the sound.
class SoundCell : public SoundProject
{
protected:
    // The sound is created on the first call and shared by later cells of the same test, while
    // each cell owns a buffer of its own. In and out points are seconds into the sound; the
    // defaults play the whole second, which fits a clip of 12 frames.
    AS_DopeSheetSoundCell Cell(uint32_t start, uint32_t stop, float in = 0.0f, float out = 1.0f, uint32_t loops = 1)
    {
        if (!m_voice) {
            const std::vector<unsigned char> bytes = SoundBytes(1.0);
            m_voice = Sounds().CreateWithPtr(UT_String("voice.wav"), bytes.data(), uint32_t(bytes.size()));
        }
        MMX_SoundBufferDesc desc;
        desc.m_inPoint = in;
        desc.m_outPoint = out;
        desc.m_startFrame = start;
        desc.m_endFrame = stop;
        desc.m_loopCount = loops;
        return AS_DopeSheetSoundCell(std::unique_ptr<MMX_SoundBuffer>(MMX_SoundBuffer::Create(m_voice, desc)));
    }
    // Entry k gets shape 1 + k % 8 and its own index as name, so after a shift the first entry
    // tells how many were dropped. Frames are scene frames, hence the clip's start is added. A
    // count equal to the clip's length gives a valid list.
    static void Fill(AS_DopeSheetSoundCell& cell, int count)
    {
        cell.ClearLipSync(true);
        for (int k = 0; k < count; ++k) {
            cell.SetLipSyncInfo(int32_t(cell.GetStartFrame()) + k, 1 + k % 8, false);
            cell.SetLipSyncInfo(int32_t(cell.GetStartFrame()) + k, UT_String(std::to_string(k).c_str()));
        }
    }

    // Keeps the sound alive besides the cells. A test that wants the sound gone must clear this as
    // well as its cells before the sound manager tidies up.
    AS_SoundFileManager::SoundPtr m_voice;
};

// Copies the content, so the result outlives the memory file and can be compared with a later
// recording.
std::vector<uint8_t> Bytes(const DB_MemFile& memory)
{
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

} // namespace

TEST_F(SoundCell, MissingShapesReadAsXAndFramesOutsideTheClipAreIgnored)
{
    AS_DopeSheetSoundCell cell = Cell(10, 22);
    // Frame 15 of a clip starting at 10 is entry 5, so five empty entries come before it.
    cell.SetLipSyncInfo(15, 3, false);
    ASSERT_EQ(cell.GetLipSyncCodes(), (std::vector<uint8_t> {0, 0, 0, 0, 0, 3}));
    int shape = -1;
    // Starts with text so that the check below proves a gap clears the name instead of leaving the
    // caller's value.
    UT_String name(u"stale");
    EXPECT_TRUE(cell.GetLipSyncInfo(12, shape, name));
    EXPECT_EQ(shape, 8) << "a gap reads as X";
    EXPECT_TRUE(name.empty());
    EXPECT_FALSE(cell.GetLipSyncInfo(16, shape, name)) << "past the list";
    cell.ClearLipSync(true);
    // The clip runs from 10 to 21: its exclusive end 22 and the frame before it, 9, are refused
    // for shapes, and 22 for names too, even where a list could be started anew.
    cell.SetLipSyncInfo(22, 3, true);
    cell.SetLipSyncInfo(9, 3, true);
    cell.SetLipSyncInfo(22, UT_String(u"A"));
    EXPECT_FALSE(cell.LipSyncInfoExist());
    EXPECT_TRUE(cell.GetLipSyncNames().empty());
    Fill(cell, 12);
    EXPECT_TRUE(cell.LipSyncIsValid());
    // The names cost their digits plus one: ten of one digit take 20 and two of two digits take 6.
    // With the other terms the size is 150.
    EXPECT_EQ(cell.GetSize(), 12u + 4 + 4 * 12 + (10 * 2 + 2 * 3) + 60);
}

// The lists follow the sound: one entry per frame of sound time from the
// in point.
TEST_F(SoundCell, MovingTheInPointShiftsTheLipSyncLists)
{
    struct Case
    {
        const char* name;
        float in;
        uint32_t start;
        size_t size;
        uint8_t firstShape;
        bool valid;
    };
    // Half a second is six frames. Moving in from 0.5 to 1.0 drops entries 0 to 5, so the first
    // shape is 1 + 6 % 8 = 7; moving it to 0.0 puts six zeros in front and makes 18 entries. Both
    // sizes differ from the clip's 12 frames, so neither list is valid.
    const Case cases[] = {
        {"half a second later drops six frames", 1.0f, 0, 6, 7, false},
        {"half a second earlier adds six empty frames", 0.0f, 0, 18, 0, false},
        {"a shift in the scene keeps everything", 0.5f, 30, 12, 1, true},
    };
    for (const Case& c : cases) {
        AS_DopeSheetSoundCell cell = Cell(0, 12, 0.5f, 1.0f);
        Fill(cell, 12);
        MMX_SoundBufferDesc desc;
        // Reads the present values first, so the fields not changed below go back as they were.
        ASSERT_TRUE(cell.GetProperties(&desc));
        desc.m_inPoint = c.in;
        desc.m_startFrame = c.start;
        desc.m_endFrame = c.start + 12;
        EXPECT_TRUE(cell.SetProperties(&desc));
        EXPECT_EQ(cell.GetLipSyncCodes().size(), c.size) << c.name;
        EXPECT_EQ(cell.GetLipSyncNames().size(), c.size) << c.name;
        EXPECT_EQ(cell.GetLipSyncCodes().front(), c.firstShape) << c.name;
        EXPECT_EQ(cell.LipSyncIsValid(), c.valid) << c.name;
    }
    AS_DopeSheetSoundCell none;
    // Without a buffer there is nothing to set, and the null description must not be read.
    EXPECT_FALSE(none.SetProperties(nullptr));
}

TEST_F(SoundCell, TrimsNeverWrapTheClipRound)
{
    AS_DopeSheetSoundCell cell = Cell(10, 22);
    Fill(cell, 12);
    // Taking 4 of 12 frames leaves 8, so the out point moves to 8/12 second. The lists keep 12
    // entries for 8 frames, which is why they stop being valid.
    cell.TrimFrameAtEnd(4);
    EXPECT_EQ(cell.GetStopFrame(), 18u);
    EXPECT_FLOAT_EQ(cell.GetSoundBuffer()->m_outPoint, 8.0f / 12);
    EXPECT_EQ(cell.GetLipSyncCodes().size(), 12u) << "the end trim keeps the lists";
    EXPECT_FALSE(cell.LipSyncIsValid());
    // 18 - 100 would wrap round in unsigned arithmetic; the trim is held at one frame, giving a
    // stop of 11 and an out point of 1/12.
    cell.TrimFrameAtEnd(100);
    EXPECT_EQ(cell.GetStopFrame(), 11u) << "a trim past the start keeps one frame";
    EXPECT_FLOAT_EQ(cell.GetSoundBuffer()->m_outPoint, 1.0f / 12);

    AS_DopeSheetSoundCell head = Cell(10, 22);
    Fill(head, 12);
    // Unlike the end trim, this one moves the in point and drops the entries with it: three go,
    // nine stay, and the name "3" comes first.
    head.TrimFrameAtStart(3);
    EXPECT_EQ(head.GetStartFrame(), 13u);
    EXPECT_FLOAT_EQ(head.GetSoundBuffer()->m_inPoint, 3.0f / 12);
    EXPECT_EQ(head.GetLipSyncCodes().size(), 9u);
    EXPECT_EQ(head.GetLipSyncNames().front(), UT_String(u"3"));
    // The start is held one frame before the stop, at 21, so the clip cannot turn empty or
    // inverted.
    head.TrimFrameAtStart(100);
    EXPECT_EQ(head.GetStartFrame(), 21u);
    EXPECT_EQ(head.GetStopFrame(), 22u);
}

TEST_F(SoundCell, ExposureTextMarksTheNameTheLoopsAndTheFrameInTheSound)
{
    // Two loops of one second fill 24 frames, so the second loop starts at 10 + 12 = 22.
    AS_DopeSheetSoundCell looped = Cell(10, 34, 0.0f, 1.0f, 2);
    AS_DopeSheetSoundCell late = Cell(10, 22, 0.5f, 1.0f);
    AS_DopeSheetSoundCell still = Cell(10, 22, 0.5f, 0.5f);
    AS_DopeSheetSoundCell farIn = Cell(10, 22, 5.5e34f, 1.0f);
    AS_DopeSheetSoundCell nanIn = Cell(10, 22, std::nanf(""), 1.0f);
    AS_DopeSheetSoundCell tinyLoop = Cell(10, 22, 0.0f, 1e-30f, 3);
    struct Case
    {
        const char* name;
        const AS_DopeSheetSoundCell* cell;
        uint32_t frame;
        const char16_t* text;
    };
    // The number is the in point in frames plus the place in the clip counted from 1: half a
    // second in, frame 11 gives 6 + 2 = 8. The extreme rows guard the conversion from float to
    // int, whose result is undefined when the value does not fit or is not a number, and a loop
    // length of zero frames, where counting simply goes on.
    const Case cases[] = {
        {"first frame of a looping clip", &looped, 10, u"voice.wav x2"},
        {"second frame", &looped, 11, u" 2"},
        {"the loop starts again", &looped, 22, u"voice.wav 13"},
        {"numbers count on across loops", &looped, 23, u" 14"},
        {"in point half a second in", &late, 11, u" 8"},
        {"first frame of a single clip", &late, 10, u"voice.wav"},
        {"a loop of no length", &still, 12, u" 9"},
        {"an in point past the int range is held at its end", &farIn, 11, u" 2147483647"},
        {"an in point that is not a number counts no frames", &nanIn, 11, u" 2"},
        {"a loop far shorter than a frame", &tinyLoop, 21, u" 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cell->GetExposureSymbole(c.frame, 12), UT_String(c.text)) << c.name;
    EXPECT_TRUE(AS_DopeSheetSoundCell().GetExposureSymbole(0, 12).empty());
}

TEST_F(SoundCell, SelfContainedRecordsCarryTheSoundAndRoundTrip)
{
    AS_DopeSheetSoundCell cell = Cell(4, 16, 0.0f, 1.0f);
    Fill(cell, 12);
    cell.SetLipSyncMode(true);
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out << cell;
    }
    // Another project: the sound arrives by its bytes.
    cell = AS_DopeSheetSoundCell();
    // The cell was emptied just before; with this last reference gone, the tidying call drops the
    // sound. The empty list then proves that the sound read below comes from the record.
    m_voice = nullptr;
    Sounds().AfterStoreCompleted();
    ASSERT_TRUE(Sounds().GetSounds().empty());
    AS_DopeSheetSoundCell read;
    // Goes back to the start, as writing left the position at the end.
    memory.Reset();
    {
        CPersistentStore in(&memory, true);
        in >> read;
    }
    ASSERT_TRUE(read.GetSoundBuffer());
    // The record has to bring the name as well as the bytes, since the project no longer knows the
    // sound.
    EXPECT_EQ(read.GetSoundBuffer()->GetSoundName(), UT_String(u"voice.wav"));
    EXPECT_EQ(read.GetStartFrame(), 4u);
    EXPECT_EQ(read.GetStopFrame(), 16u);
    EXPECT_TRUE(read.LipSyncIsValid());
    EXPECT_TRUE(read.InLipSyncMode());
    EXPECT_EQ(read.GetLipSyncNames()[11], UT_String(u"11"));
    EXPECT_TRUE(m_messages.texts.empty());
}

// A cell keeps what it was read with when its sound cannot be had, and
// storing it again writes that back.
TEST_F(SoundCell, ACellWhoseSoundIsMissingIsWrittenBackAsItWasRead)
{
    // The in point differs from its default, so a cell that forgot its timing would be written
    // back with different bytes.
    AS_DopeSheetSoundCell cell = Cell(4, 16, 0.25f, 1.0f);
    Fill(cell, 12);
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, false);
        out << cell;
    }
    // Taken while the sound was still there; both passes below are measured against these bytes.
    const std::vector<uint8_t> written = Bytes(memory);
    cell = AS_DopeSheetSoundCell();
    m_voice = nullptr;
    Sounds().AfterStoreCompleted();
    for (const bool projectOpen : {true, false}) {
        // With the project open its sound folder lacks the file; without
        // one there is no sound at all.
        CAnimationSetObj::s_pAS = projectOpen ? &m_set : nullptr;
        m_messages.texts.clear();
        AS_DopeSheetSoundCell read;
        memory.Reset();
        {
            CPersistentStore in(&memory, false);
            in >> read;
        }
        // Puts the project back before the checks and the next pass, as the pointer is static and
        // would stay null for later code.
        CAnimationSetObj::s_pAS = &m_set;
        EXPECT_EQ(read.GetSoundBuffer(), nullptr);
        EXPECT_EQ(
            m_messages.texts, std::vector<UT_String>({UT_String(u"This sound file cannot be loaded: voice.wav")}));
        EXPECT_TRUE(Sounds().GetSounds().empty()) << "a sound without its file is not kept";
        // The lists survive although there is no buffer to give them a frame range.
        EXPECT_EQ(read.GetLipSyncCodes().size(), 12u);
        DB_MemFile again;
        {
            CPersistentStore out(&again, false);
            out << read;
        }
        // Comparing whole records also covers the timing and name, which cannot be asked for
        // through the missing buffer.
        EXPECT_EQ(Bytes(again), written) << (projectOpen ? "file missing" : "no sound");
    }
}

// Records up to version 31 keep the old timing, which may put the in point
// before the sound, end the clip before it starts or play it no time: such
// timing is mended on reading, so that the cell saved again reads back as
// saved.
TEST_F(SoundCell, AnOldTimingRecordSavedAgainReadsBackAsSaved)
{
    // Stores with the sound left out and returns the bytes, so two cells can be compared by what
    // they would save.
    const auto save = [](const AS_DopeSheetSoundCell& cell) {
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, false);
            out << cell;
        }
        return Bytes(memory);
    };
    const struct
    {
        const char* name;
        double in;
        uint32_t start, stop, loops;
    } rows[] = {
        {"plain", 0.0, 0, 3, 2},
        {"in point before the sound", -1.0, 0, 3, 1},
        {"ends before it starts", 0.0, 5, 3, 1},
        {"no loop", 0.0, 0, 3, 0},
    };
    for (const auto& row : rows) {
        DB_MemFile old;
        {
            CPersistentStore out(&old, false);
            // The name is a length and then single bytes, so the 8 must match the characters of
            // "gone.wav". The in and out points are written as doubles here, while the cell's
            // present description takes floats.
            out << uint32_t(8);
            for (const char c : std::string("gone.wav"))
                out << uint8_t(c);
            out << row.in << 1.0 << row.start << row.stop << row.loops;
            // The rest of the old record, all zero, still has to be written in these widths: the
            // reader must consume it to the last byte, which the check on the remaining count
            // proves.
            for (int i = 0; i < 4; ++i)
                out << uint8_t(0);
            for (int i = 0; i < 8; ++i)
                out << int32_t(0) << uint16_t(0) << uint16_t(0);
            for (int i = 0; i < 4; ++i)
                out << uint32_t(0);
            out << int32_t(0) << uint32_t(0) << uint32_t(0);
        }
        old.Reset();
        // Without a project the sound is not looked for: the cell keeps the
        // timing as read.
        CAnimationSetObj::s_pAS = nullptr;
        AS_DopeSheetSoundCell cell;
        {
            CPersistentStore in(&old, false);
            // Must come before the read, since the version selects the old layout. The second read
            // below sets no version and so takes the record as newly saved.
            in.SetFileVersion(31);
            in >> cell;
            EXPECT_EQ(in.Remaining(), 0u) << row.name;
        }
        // Saving after the mending gives the reference: the test does not ask what the mended
        // timing is, just that another read and save leaves it unchanged.
        const std::vector<uint8_t> saved = save(cell);
        DB_MemFile memory;
        memory.Write(saved.data(), uint32_t(saved.size()));
        memory.Reset();
        AS_DopeSheetSoundCell again;
        {
            CPersistentStore in(&memory, false);
            in >> again;
        }
        CAnimationSetObj::s_pAS = &m_set;
        EXPECT_EQ(save(again), saved) << row.name;
    }
}

TEST_F(SoundCell, RecordsWithMoreFlagsLoadAndFalseCountsAreRefused)
{
    // Writes a record by hand so that its counts can lie. A negative flag count is stored as it is
    // but followed by no flags.
    auto record = [](int32_t flags, uint32_t shapes, bool withShapeBytes) {
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        MMX_SoundBufferDesc desc;
        desc.m_endFrame = 3;
        out << UT_String(u"gone.wav") << desc << flags;
        // Flag 1 is false and the others true, so a reader that let the third flag count as the
        // lip sync mode would be noticed.
        for (int32_t i = 0; i < std::max(flags, 0); ++i)
            out << bool(i != 1);
        out << shapes;
        // When left out, the record claims its shapes but ends four bytes later, with the zero
        // written below.
        if (withShapeBytes)
            for (uint32_t i = 0; i < shapes; ++i)
                out << uint8_t(2);
        out << uint32_t(0);
        return Bytes(memory);
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // Too few or too many flags are tolerated, but a count that cannot be true must make the read
    // throw. The last two rows claim a million shapes and more, so the count has to be checked
    // against the data and not simply used as a size.
    const Case cases[] = {
        {"three flags", record(3, 2, true), true},
        {"no flags", record(0, 2, true), true},
        {"a negative flag count", record(-1, 2, true), false},
        {"more shapes than bytes", record(2, 1000000, false), false},
        {"more shapes than a level holds", record(2, 0x7fffffff, false), false},
    };
    for (const Case& c : cases) {
        DB_MemFile memory;
        memory.Write(c.bytes.data(), uint32_t(c.bytes.size()));
        memory.Reset();
        CPersistentStore in(&memory, false);
        AS_DopeSheetSoundCell cell;
        bool loaded = true;
        // A refusal may be any standard exception; one of another kind would escape and fail the
        // test.
        try {
            in >> cell;
        } catch (const std::exception&) {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.loads) << c.name;
        // Picks out the three-flag row by its bytes. Its two shapes read correctly just when the
        // extra flag was stepped over, as otherwise the shape count would start one flag too
        // early.
        if (loaded && c.bytes == record(3, 2, true)) {
            EXPECT_EQ(cell.GetLipSyncCodes().size(), 2u);
            EXPECT_FALSE(cell.InLipSyncMode()) << "the third flag is skipped";
        }
    }
}

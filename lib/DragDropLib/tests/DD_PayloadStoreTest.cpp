/*
 * Checks that a drag object and its drop mode survive being written to a store and read back, and
 * that the drop mode's conversions give the expected kinds. The builders make drags in memory;
 * RoundTrip writes one through DD_DragUtil, rewinds the memory and reads it with a caller's mode,
 * and the tests compare what came back with what went in. Payloads that the writer would not
 * produce are put together by hand, in the order mode, version, bitmap flag where the version has
 * one, descriptor, data. Reading those must throw and leave the reader's file version and the
 * caller's mode as they were.
 */
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragMode.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragObjectDescriptorList.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"
#include "DD_TestDrags.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Without bitmaps the drag gets a null list, not an empty one, so a test can tell from
// GetDragBmpList() alone whether a list travelled.
DD_DragObject* NewFileDrag(int32_t dataVersion, bool withBitmaps)
{
    DD_DragBmpList* bitmaps = nullptr;
    if (withBitmaps) {
        bitmaps = new DD_DragBmpList;
        bitmaps->AddBmpPath(UT_String("a"), UT_String("/tmp/a.png"));
    }
    return new DD_DragObject(
        new DD_DragFile(UT_Id(3), UT_String("item")), new DD_DragImageFileDescriptor, bitmaps, dataVersion);
}

using ddtest::NewCellDrag;

// A drag of two parts: one column of cells whose run holds a frame with a
// drawing block, an empty cell and a bare frame; then a library file.
DD_DragObject* NewMixedDrag(int32_t dataVersion)
{
    auto* cells = new DD_DragLevelList(UT_String("Scene"), 4);
    auto* level = new DD_DragLevel;
    auto* sequence = new DD_DragSequence;
    // The number in the block is read again after the round trip: getting 99 back shows that the
    // block's contents were stored, not just that a block was there.
    auto* drawing = new DD_DragDataStore;
    drawing->GetStore() << int32_t(99);
    sequence->AddFrame(
        new DD_DragFrame(drawing, true, UT_String("1"), UT_Id(), UT_Id(0), UT_Id(0), UT_String("é")), true);
    // The empty cell is a null entry and has to keep its place: if it were dropped, the count
    // would be 2 and the frame labelled 2b would move from index 2 to index 1.
    sequence->AddFrame(nullptr, false);
    sequence->AddFrame(
        new DD_DragFrame(nullptr, false, UT_String("2b"), UT_Id(), UT_Id(0), UT_Id(0), UT_String()), true);
    sequence->SetOffset(new DD_DragOffset(2));
    level->AddSequence(0, sequence, true);
    cells->AddLevel(level, true);
    auto* data = new DD_DragObjectDataList;
    data->AddData(cells, true);
    data->AddData(new DD_DragFile(UT_Id(3), UT_String("item")), true);
    // The descriptor list runs parallel to the data list, one entry for each part.
    auto* descriptors = new DD_DragObjectDescriptorList;
    descriptors->AddObjectDescriptor(new DD_DragImageFileDescriptor, true);
    descriptors->AddObjectDescriptor(new DD_DragImageFileDescriptor, true);
    return new DD_DragObject(data, descriptors, nullptr, dataVersion);
}

// Stores the drag with one mode and reads it back into another, so a test can see what passes from
// stored to caller. The keep argument goes to the reader unchanged. The result may be null, so
// tests that look into it assert on it first. A caller that wants just the merged mode can drop
// the result, which then frees the object.
std::unique_ptr<DD_DragObject> RoundTrip(
    const DD_DragObject& drag, const DD_DropMode& stored, DD_DropMode& caller, bool keep, int32_t streamVersion = 58)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out.SetFileVersion(streamVersion);
        DD_DragUtil::StoreDragObjectToStore(out, drag, stored);
        // Storing a drag of another data version must not leave that version set on the store: a
        // version 30 drag in a version 58 stream still ends with 58.
        EXPECT_EQ(out.GetFileVersion(), streamVersion);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    // The reader needs the writer's stream version, because a drag of data version 0 is read at
    // that version.
    in.SetFileVersion(streamVersion);
    std::unique_ptr<DD_DragObject> read(DD_DragUtil::GetDragObjectFromStore(in, caller, keep));
    EXPECT_EQ(in.GetFileVersion(), streamVersion);
    // Nothing may be left over. A reader that took fewer bytes than were written would leave
    // whatever is stored behind the drag out of step.
    EXPECT_EQ(in.Remaining(), 0u);
    return read;
}

} // namespace

TEST(DropMode, DefaultsFactoriesAndPegFunctions)
{
    const DD_DropMode mode;
    EXPECT_FALSE(mode.IsDrop());
    EXPECT_TRUE(mode.IsAllPegFunctions());
    const DD_DropMode clipboard = DD_DropMode::GetClipBoardDefault();
    EXPECT_TRUE(clipboard.m_copy && !clipboard.m_move && !clipboard.m_link);
    EXPECT_EQ(clipboard.m_writeKind, 2);
    const DD_DropMode special = DD_DropMode::GetSPDefault();
    EXPECT_FALSE(special.IsDrop());
    EXPECT_EQ(special.m_writeKind, 2);
    EXPECT_FALSE(special.m_autoExtendExposure || special.m_keyFrameMode);

    // With motion, scaling, rotation and skew off, velocity and the pivot path are still on. That
    // is enough for "any" but not for "all".
    DD_DropMode ends;
    ends.m_motion = ends.m_scaling = ends.m_rotation = ends.m_skew = false;
    EXPECT_TRUE(ends.IsAnyPegFunction());
    EXPECT_FALSE(ends.IsAllPegFunctions());
    // The reverse case: switching off velocity and the pivot path does not spoil "all", which
    // therefore ignores these two. Once the other four go off as well, "any" turns false.
    DD_DropMode middle;
    middle.m_velocity = middle.m_pivotPath = false;
    EXPECT_TRUE(middle.IsAllPegFunctions());
    middle.m_motion = middle.m_scaling = middle.m_rotation = middle.m_skew = false;
    EXPECT_FALSE(middle.IsAnyPegFunction());

    DD_DragMode drag(true);
    drag.SetAllDrawings(true);
    EXPECT_TRUE(drag.IsUndoSnapshot() && drag.IsAllDrawings() && !drag.GetThirdFlag());
    EXPECT_FALSE(DD_DragMode().IsUndoSnapshot());
}

// Reverse swaps the two kinds with a shift of one. The new write kind is the old erase kind plus
// 1, and the new erase kind is the old write kind minus 1, so write 2 with erase 2 becomes write 3
// with erase 1. An erase kind outside 0 to 3 gives write 1, and a write kind outside 1 to 4 gives
// erase 0, as the rows with 9, -1 and 0, 7 show.
TEST(DropMode, ReverseAndReflectWriteKinds)
{
    struct Case
    {
        int32_t write, erase;
        int32_t reversedWrite, reversedErase;
    } reverse[] = {
        {1, 1, 2, 0},
        {1, 0, 1, 0},
        {2, 2, 3, 1},
        {3, 3, 4, 2},
        {4, 0, 1, 3},
        {9, -1, 1, 0},
        {0, 7, 1, 0},
    };
    for (const Case& c : reverse) {
        SCOPED_TRACE(testing::Message() << c.write << "," << c.erase);
        DD_DropMode mode;
        mode.m_writeKind = c.write;
        mode.m_eraseKind = c.erase;
        mode.m_move = true;
        DD_DropMode out;
        mode.Reverse(out);
        EXPECT_EQ(out.m_writeKind, c.reversedWrite);
        EXPECT_EQ(out.m_eraseKind, c.reversedErase);
        EXPECT_TRUE(out.m_move);
    }
    // Since the shifts cancel out, reversing twice returns the starting pair when both kinds are
    // in range: write 1 with erase 0 maps to itself each time.
    DD_DropMode undo;
    undo.m_eraseKind = 0;
    DD_DropMode once;
    DD_DropMode twice;
    undo.Reverse(once);
    once.Reverse(twice);
    EXPECT_EQ(twice.m_writeKind, 1);
    EXPECT_EQ(twice.m_eraseKind, 0);

    // ReflectWrite derives both results from the write kind. Kind 1 turns into 3, or into 2 when
    // both key switches are on; 3 turns into 1; 2, 4 and the unknown 7 stay. The erase kind
    // becomes the old write kind minus 1, except that 7 is out of range and leaves the 5 set
    // below.
    struct Reflect
    {
        int32_t write;
        bool keys;
        int32_t outWrite, outErase;
    } reflect[] = {
        {1, false, 3, 0},
        {1, true, 2, 0},
        {2, false, 2, 1},
        {3, false, 1, 2},
        {4, true, 4, 3},
        {7, false, 7, 5},
    };
    for (const Reflect& c : reflect) {
        SCOPED_TRACE(testing::Message() << c.write << "," << c.keys);
        DD_DropMode mode;
        mode.m_writeKind = c.write;
        // No row with a valid write kind expects 5, so a 5 in the result means the erase kind was
        // left alone.
        mode.m_eraseKind = 5;
        mode.m_autoExtendExposure = c.keys;
        mode.m_keyFrameMode = c.keys;
        DD_DropMode out;
        mode.ReflectWrite(out);
        EXPECT_EQ(out.m_writeKind, c.outWrite);
        EXPECT_EQ(out.m_eraseKind, c.outErase);
    }
    // One of the two switches is not enough: kind 1 still goes to 3, not 2.
    DD_DropMode onlyOne;
    onlyOne.m_autoExtendExposure = true;
    DD_DropMode out;
    onlyOne.ReflectWrite(out);
    EXPECT_EQ(out.m_writeKind, 3);
}

// The layout is fixed because stored drags depend on it: three one-byte switches, four-byte
// numbers starting at offsets 3, 7, 11 and 15, the template ids from 19, and eleven one-byte
// switches from 35 to 45, which makes 46.
TEST(DropMode, StoredAs46BytesInFieldOrder)
{
    DD_DropMode mode;
    mode.m_link = true;
    mode.m_writeKind = 4;
    mode.m_eraseKind = 3;
    mode.m_drawingMode = 1;
    // Setting the ids also sets m_templateSource to 1, as the read at the end confirms. The first
    // id has four different bytes, so the 4 found at offset 19 shows that the lowest byte is
    // stored first.
    mode.SetTemplateSource(UT_Id(0x01020304), UT_Id(-1));
    mode.m_skew = false;
    mode.m_updateColors = true;
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out << mode;
    }
    // This has to stop the test on failure, since the lines below index the buffer up to byte 45.
    ASSERT_EQ(memory.GetLength(), DD_DropMode::kStoredSize);
    const unsigned char* b = memory.GetBuffer();
    EXPECT_EQ((std::vector<int> {b[0], b[1], b[2], b[3], b[7], b[11], b[15], b[19]}),
        (std::vector<int> {0, 0, 1, 4, 3, 1, 1, 4}));
    // Velocity to update colours.
    EXPECT_EQ((std::vector<int>(b + 35, b + 46)), (std::vector<int> {1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1}));
    memory.Reset();
    CPersistentStore in(&memory, true);
    DD_DropMode read;
    in >> read;
    EXPECT_TRUE(read.m_link && !read.m_copy);
    EXPECT_EQ(read.m_templateSource, 1);
    EXPECT_EQ(read.m_templateVersionId, UT_Id(-1));
    EXPECT_FALSE(read.m_skew);
    EXPECT_TRUE(read.m_updateColors);
}

TEST(DragStore, BitmapsTravelFromVersion58AndVersionZeroIsTheStreams)
{
    // A data version other than 0 wins over the stream's, so 56 in a stream of 58 reads back as 56
    // and loses its bitmaps. Version 0 takes the stream's: 58 keeps the bitmaps, 55 does not.
    // 10004 is kept as it is and counts as later than 58.
    struct Case
    {
        int32_t dataVersion;
        int32_t streamVersion;
        int32_t readVersion;
        bool bitmapsBack;
    } cases[] = {
        {58, 58, 58, true},
        {56, 58, 56, false},
        {0, 58, 58, true},
        {0, 55, 55, false},
        {10004, 58, 10004, true},
        {54, 58, 54, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataVersion << " in " << c.streamVersion);
        std::unique_ptr<DD_DragObject> drag(NewFileDrag(c.dataVersion, true));
        DD_DropMode caller;
        auto read = RoundTrip(*drag, DD_DropMode(), caller, false, c.streamVersion);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDataVersion(), c.readVersion);
        EXPECT_EQ(read->GetDragBmpList() != nullptr, c.bitmapsBack);
        EXPECT_NE(dynamic_cast<DD_DragImageFileDescriptor*>(read->GetDragObjectDescriptor()), nullptr);
        auto* file = dynamic_cast<DD_DragFile*>(read->GetDragDataObject());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetName(), UT_String("item"));
    }
}

// Cells with labelled frames and a library file in one drag: every version
// a reader accepts gives back what was written at it, the old ones included.
TEST(DragStore, EveryAcceptedVersionReadsBackWhatItWrote)
{
    // These values sit around the points where the format changes. They are not one unbroken
    // range: 31 is accepted here, while 50 is refused in PayloadsNoStoreWritesAreRefused.
    for (int32_t version : {30, 31, 51, 53, 54, 58}) {
        SCOPED_TRACE(version);
        std::unique_ptr<DD_DragObject> drag(NewMixedDrag(version));
        DD_DropMode caller;
        auto read = RoundTrip(*drag, DD_DropMode(), caller, false);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDataVersion(), version);
        auto* list = dynamic_cast<DD_DragObjectDataList*>(read->GetDragDataObject());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->CountData(), 2u);
        auto* file = dynamic_cast<DD_DragFile*>(list->GetData(1));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetName(), UT_String("item"));
        auto* levels = dynamic_cast<DD_DragLevelList*>(list->GetData(0));
        ASSERT_NE(levels, nullptr);
        // Older versions have no place for the list's name, so it comes back empty instead of
        // failing the read.
        EXPECT_EQ(levels->GetName(), UT_String(version >= 51 ? "Scene" : ""));
        ASSERT_EQ(levels->CountLevel(), 1u);
        auto* frames = dynamic_cast<DD_DragSequence*>(levels->GetLevel(0)->GetSequence(0));
        ASSERT_NE(frames, nullptr);
        ASSERT_EQ(frames->CountFrames(), 3u);
        EXPECT_EQ(frames->GetFrame(1), nullptr);
        auto* first = dynamic_cast<DD_DragFrame*>(frames->GetFrame(0));
        auto* last = dynamic_cast<DD_DragFrame*>(frames->GetFrame(2));
        ASSERT_TRUE(first && last);
        EXPECT_EQ(first->GetLabel(), UT_String("1"));
        EXPECT_EQ(first->GetAnnotation(), UT_String("é"));
        EXPECT_EQ(last->GetLabel(), UT_String("2b"));
        auto* block = dynamic_cast<DD_DragDataStore*>(first->GetDataFrame());
        ASSERT_NE(block, nullptr);
        int32_t value = 0;
        block->GetStore() >> value;
        EXPECT_EQ(value, 99);
        // The offset set by NewMixedDrag is dropped without an error before version 54.
        EXPECT_EQ(frames->GetOffset() != nullptr, version >= 54);
    }
}

TEST(DragStore, StoredModeMergesIntoTheCallersSwitchesOnly)
{
    std::unique_ptr<DD_DragObject> drag(NewCellDrag());
    // Every field set here differs from a default mode, so each check below can tell a merged
    // value from one that was left alone.
    DD_DropMode stored;
    stored.m_copy = stored.m_move = stored.m_link = true;
    stored.m_writeKind = 4;
    stored.m_drawingMode = 1;
    stored.m_velocity = false;
    stored.m_updateColors = true;
    stored.SetTemplateSource(UT_Id(9), UT_Id(9));

    // With keep false, the drawing mode, velocity and colour update come from the store. The copy,
    // move and link switches, the write kind and the template source stay the caller's, so a
    // stored drag cannot decide how it is dropped.
    DD_DropMode caller;
    auto read = RoundTrip(*drag, stored, caller, false);
    EXPECT_FALSE(caller.IsDrop());
    EXPECT_EQ(caller.m_writeKind, 1);
    EXPECT_EQ(caller.m_templateSource, 0);
    EXPECT_EQ(caller.m_drawingMode, 1);
    EXPECT_FALSE(caller.m_velocity);
    EXPECT_TRUE(caller.m_updateColors);
    auto* levels = dynamic_cast<DD_DragLevelList*>(read->GetDragDataObject());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->CountLevel(), 2u);

    // Keeping the caller's mode, only a drawing mode of 2 takes the stored one.
    for (int32_t callerDrawing : {1, 2}) {
        DD_DropMode keep;
        keep.m_drawingMode = callerDrawing;
        RoundTrip(*drag, stored, keep, true);
        EXPECT_EQ(keep.m_drawingMode, 1);
        EXPECT_TRUE(keep.m_velocity);
        EXPECT_FALSE(keep.m_updateColors);
    }
    // In the loop the stored drawing mode is 1 too, so a caller's 1 would pass either way. Storing
    // 2 here shows that the 1 really is the caller's.
    DD_DropMode keepOne;
    keepOne.m_drawingMode = 1;
    stored.m_drawingMode = 2;
    RoundTrip(*drag, stored, keepOne, true);
    EXPECT_EQ(keepOne.m_drawingMode, 1);
}

TEST(DragStore, PayloadsNoStoreWritesAreRefused)
{
    using Writer = std::function<void(CPersistentStore&)>;
    // Writes the front of a payload as the reader expects it. The test is unsigned, so -1 counts
    // as 0xFFFFFFFF and gets a bitmap flag, while version 50 gets none.
    const auto head = [](CPersistentStore& s, int32_t version) {
        s << DD_DropMode() << version;
        if (uint32_t(version) > 57 || version == 0)
            s << false;
    };
    const auto store = [](CPersistentStore& s, const CPersistentObjBase& o) { s.StoreObject(&o); };
    std::unique_ptr<DD_DragObject> cells(NewCellDrag());
    const auto& columns = *cells->GetDragObjectDescriptor();
    const auto& levels = *cells->GetDragDataObject();
    // A list without columns is set against the two levels of NewCellDrag, so each record is valid
    // and just the pair is wrong.
    DD_DragLevelDescriptorList noColumns;
    const DD_DragFile file;
    const DD_DragImageFileDescriptor image;
    struct Case
    {
        const char* name;
        Writer write;
    } cases[] = {
        {"version 0xFFFFFFFF", [&](CPersistentStore& s) { head(s, -1), store(s, image), store(s, file); }},
        {"version 50", [&](CPersistentStore& s) { head(s, 50), store(s, image), store(s, file); }},
        {"data as descriptor", [&](CPersistentStore& s) { head(s, 58), store(s, file), store(s, file); }},
        {"descriptor as data", [&](CPersistentStore& s) { head(s, 58), store(s, image), store(s, image); }},
        {"sequence as data", [&](CPersistentStore& s) { head(s, 58), store(s, image), store(s, DD_DragSequence()); }},
        {"bitmaps not a list",
            [&](CPersistentStore& s) { s << DD_DropMode() << int32_t(58) << true, store(s, image), store(s, file); }},
        {"levels without columns", [&](CPersistentStore& s) { head(s, 58), store(s, noColumns), store(s, levels); }},
        {"columns without levels", [&](CPersistentStore& s) { head(s, 58), store(s, columns), store(s, file); }},
        {"truncated mode", [&](CPersistentStore& s) { s << int32_t(1) << int32_t(2); }},
        {"empty", [](CPersistentStore&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            c.write(out);
        }
        memory.Reset();
        CPersistentStore in(&memory, true);
        in.SetFileVersion(58);
        DD_DropMode caller;
        // 7 is an unusual drawing mode that a merge would overwrite, so finding it afterwards
        // shows that the caller's mode is not changed by a failed read.
        caller.m_drawingMode = 7;
        // The unique_ptr frees the object if the read succeeds against expectation.
        EXPECT_THROW(
            std::unique_ptr<DD_DragObject>(DD_DragUtil::GetDragObjectFromStore(in, caller, false)), DB_Exception);
        EXPECT_EQ(in.GetFileVersion(), 58);
        EXPECT_EQ(caller.m_drawingMode, 7);
    }
}

TEST(DragStore, LevelsMustMatchTheirColumns)
{
    std::unique_ptr<DD_DragObject> cells(NewCellDrag());
    EXPECT_TRUE(DD_DragUtil::IsShapeConsistent(cells->GetDragObjectDescriptor(), cells->GetDragDataObject()));

    // A run in the descriptor whose level carries no sequence.
    DD_DragLevelDescriptorList columns;
    // The column announces two runs, but the level below starts with a single sequence, so the
    // counts differ.
    auto* column = new DD_DragBitmapLevelDescriptor(1);
    column->AddSequence(0, 2);
    column->AddSequence(1, 2);
    columns.AddObjectDescriptor(column, true);
    DD_DragLevelList levels;
    auto* level = new DD_DragLevel;
    level->AddSequence(0, new DD_DragSequence, true);
    levels.AddLevel(level, true);
    EXPECT_FALSE(DD_DragUtil::IsShapeConsistent(&columns, &levels));
    // The level is already in the list, so this changes what the list holds. A null sequence fills
    // the place of the second run, and the shapes agree.
    level->AddSequence(0, nullptr, false);
    EXPECT_TRUE(DD_DragUtil::IsShapeConsistent(&columns, &levels));
    // Now two levels face one column, and a null level does not pass as absent.
    levels.AddLevel(nullptr, true);
    EXPECT_FALSE(DD_DragUtil::IsShapeConsistent(&columns, &levels));
}

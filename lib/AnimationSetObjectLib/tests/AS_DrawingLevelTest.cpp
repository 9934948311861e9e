/*
 * Checks exposure-sheet levels made of drawings: their cell edits, names, stored records, clones,
 * pivots, and how an iterator or a peg sees them in a scene. Small helpers build a level from a
 * list of drawing ids, read its cells back as such a list and pass objects through an in-memory
 * file, so a test can state cells before and after as plain vectors. An id of -1 stands for an
 * empty cell. Tests build their own levels and scenes and share no state, so they can run in any
 * order.
 */
#include "AS_BitmapLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetCellIterator.h"
#include "AS_MediaName.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DropMode.h"
#include "GR_VectorDrawingObj.h"
#include "SP_Utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<DopeSheetDrawingId>;

// Puts cells[i] at frame i. The ids need no drawing behind them: a test may place 1002 first and
// call CreateDrawing afterwards, which hands out 1002, then 1003, on a new level. With no argument
// the level has no cells at all, which differs from a level of -1 cells.
std::unique_ptr<AS_VectorGraphicLevelObj> Level(const Ids& cells = {})
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Walk"), 2003));
    for (std::size_t i = 0; i < cells.size(); ++i)
        level->SetCellDrawingId(cells[i], unsigned(i));
    return level;
}

// Keeps empty cells as -1, trailing ones too, so comparing the result also checks how many cells
// the level has.
Ids Cells(const AS_DrawingLevelObj& level)
{
    Ids ids;
    for (const CDopeSheetCellObj& cell : level.GetCells())
        ids.push_back(cell.m_drawingId);
    return ids;
}

// An erase kind of 0 removes the frames and closes the gap, while 1 empties them in place, as the
// delete rows of the table below show. Fields not set here keep the defaults of DD_DropMode.
DD_DropMode Mode(int32_t erase, bool autoExtend = false, bool keyFrame = false)
{
    DD_DropMode mode;
    mode.m_eraseKind = erase;
    mode.m_autoExtendExposure = autoExtend;
    mode.m_keyFrameMode = keyFrame;
    return mode;
}

std::vector<uint8_t> Write(const CPersistentObjBase& object, int32_t version)
{
    DB_MemFile memory;
    CPersistentStore out(&memory, true);
    // The version picks the record layout, so it has to be set before the object is stored. Read
    // must be given the same number.
    out.SetFileVersion(version);
    out.StoreObject(&object);
    // Copied out because the buffer belongs to the memory file, which ends with this function.
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

std::unique_ptr<CPersistentObjBase> Read(const std::vector<uint8_t>& bytes, int32_t version)
{
    DB_MemFile memory;
    memory.Write(bytes.data(), uint32_t(bytes.size()));
    CPersistentStore in(&memory, true);
    in.SetFileVersion(version);
    std::unique_ptr<CPersistentObjBase> object(in.LoadDynamic());
    // A reader that skips or misjudges a field can still return an object, but it leaves bytes
    // over. A load that throws does not get this far.
    EXPECT_EQ(in.Remaining(), 0u) << version;
    return object;
}

} // namespace

TEST(DrawingLevel, FramesAndExposures)
{
    auto empty = Level();
    int frame = 0;
    EXPECT_EQ(empty->FirstFrame(), 0);
    EXPECT_EQ(empty->LastFrame(), 0);
    // An empty level reports 0 as both first and last frame, just like a level with one drawing at
    // frame 0. The range of 0 tells them apart.
    EXPECT_EQ(empty->Range(), 0);
    EXPECT_EQ(empty->GetCurrentExposure(frame), 1);

    // Frames 0 and 3 are empty. The first drawing is at frame 1 and the last at frame 4, so the
    // range is 4 - 1 + 1 = 4.
    auto level = Level({-1, 5, 5, -1, 7});
    EXPECT_EQ(level->FirstFrame(), 1);
    EXPECT_EQ(level->LastFrame(), 4);
    EXPECT_EQ(level->Range(), 4);
    EXPECT_EQ(level->LastDrawableFrame(), 4);
    // The second argument is a last frame, not a count: three frames from 3 would take in the 7 at
    // frame 4 and not be empty. The range may run past the end, as 3 to 9 does.
    EXPECT_TRUE(level->IsEmpty(3, 3));
    EXPECT_FALSE(level->IsEmpty(3, 9));
    // The frame goes in and comes out: asked at 2, the call moves it back to 1, where the exposure
    // of drawing 5 begins, and returns the full length of 2. An empty cell counts as an exposure
    // of its own, so frame 3 stays put.
    frame = 2;
    EXPECT_EQ(level->GetCurrentExposure(frame), 2);
    EXPECT_EQ(frame, 1);
    frame = 3;
    EXPECT_EQ(level->GetCurrentExposure(frame), 1);
    EXPECT_EQ(frame, 3);
    std::vector<int> lengths;
    // Both ends are included, and the result is the sum of the run lengths: 1 empty, 2 of drawing
    // 5, 1 empty and 1 of drawing 7 make 5.
    EXPECT_EQ(level->GetRangeTiming(0, 4, lengths), 5);
    EXPECT_EQ(lengths, (std::vector<int> {1, 2, 1, 1}));
    // Reading beyond the last cell gives the empty id and is not an error.
    EXPECT_EQ(level->GetCellDrawingId(99), -1);
}

TEST(DrawingLevel, CellEditsTable)
{
    struct Case
    {
        std::string name;
        Ids before;
        std::function<void(AS_DrawingLevelObj&)> edit;
        Ids after;
    };
    // In these rows CreateCells takes the start, whether to insert, and a count. Writing 2 cells
    // at frame 10 of a four-cell level fills the gap with -1 as well, giving 12 cells. DeleteCells
    // takes a start and a count, and a count of 9 from frame 1 of 3 is cut to the 2 frames there.
    // SetCellName can lengthen a level too: 3 frames from 1 turn three cells into four.
    const std::vector<Case> cases = {
        {"hold 2 over four frames", {5, 7, 7, 7},
            [](AS_DrawingLevelObj& l) {
                int first = 0, last = 0;
                // Drawings 5 and 7 get two frames each, which fills the four frames exactly. The
                // end comes back as 4, one past the last frame changed.
                l.SetTiming(0, 4, 2, first, last);
                EXPECT_EQ(first, 0);
                EXPECT_EQ(last, 4);
            },
            {5, 5, 7, 7}},
        {"hold from inside an exposure covers it whole", {5, 5, 5, 7},
            [](AS_DrawingLevelObj& l) {
                int first = 0, last = 0;
                // Frame 2 lies inside the exposure of drawing 5 over frames 0 to 2, so the start
                // moves back to 0. That exposure shrinks from three frames to one and the level
                // from four cells to two.
                l.SetTiming(2, 1, 1, first, last);
                EXPECT_EQ(first, 0);
            },
            {5, 7}},
        {"overwrite past the end", {1, 2, 3, 4}, [](AS_DrawingLevelObj& l) { l.CreateCells(10, false, 2); },
            {1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"insert", {1, 2, 3}, [](AS_DrawingLevelObj& l) { l.CreateCells(1, true, 2); }, {1, -1, -1, 2, 3}},
        {"overwrite inside", {1, 2, 3}, [](AS_DrawingLevelObj& l) { l.CreateCells(0, false, 2); }, {-1, -1, 3}},
        {"delete with close-up", {1, 2, 3, 4, 5}, [](AS_DrawingLevelObj& l) { l.DeleteCells(2, 2, Mode(0)); },
            {1, 2, 5}},
        {"delete in place", {1, 2, 3, 4, 5}, [](AS_DrawingLevelObj& l) { l.DeleteCells(2, 2, Mode(1)); },
            {1, 2, -1, -1, 5}},
        {"delete past the end is clipped", {1, 2, 3}, [](AS_DrawingLevelObj& l) { l.DeleteCells(1, 9, Mode(0)); }, {1}},
        {"the drawing before is held over cleared frames", {1, 2, 3, 4, 5},
            [](AS_DrawingLevelObj& l) { l.DeleteCells(2, 2, Mode(1, true), -1); }, {1, 2, 2, 2, 5}},
        {"key-frame mode reaches over the last cleared exposure", {1, 2, 2, 3, 3, 3, 4},
            [](AS_DrawingLevelObj& l) {
                // Has to be asked before the delete, while the cells are still there. Frame 3
                // begins an exposure that runs to frame 5, so a count of 1 grows to 3. The delete
                // then holds drawing 2 over those three frames.
                EXPECT_EQ(l.ComputeDeleteCellsRange(3, 1, Mode(1, true, true), -1), 3);
                l.DeleteCells(3, 1, Mode(1, true, true), -1);
            },
            {1, 2, 2, 2, 2, 2, 4}},
        {"without drawing timing no cell changes", {1, 2, 3},
            [](AS_DrawingLevelObj& l) {
                DD_DropMode mode = Mode(0);
                // Erase kind 0 would otherwise take out frames 0 and 1, so unchanged cells show
                // that this flag alone stops the edit.
                mode.m_drawingTiming = false;
                l.DeleteCells(0, 2, mode, -1);
            },
            {1, 2, 3}},
        {"a name no drawing has leaves the cells empty", {1, 2, 3},
            [](AS_DrawingLevelObj& l) { l.SetCellName(UT_String(u"nothing"), 1, 3); }, {1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        auto level = Level(c.before);
        c.edit(*level);
        EXPECT_EQ(Cells(*level), c.after) << c.name;
    }
}

TEST(DrawingLevel, DrawingNamesSortByTheirNumbersFirst)
{
    auto level = Level();
    for (const char16_t* name : {u"10", u"9", u"B", u"a"})
        level->CreateDrawing(UT_String(name));
    std::vector<AS_MediaName> names;
    level->GetNameCol(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].GetLevelName(), UT_String(u"Walk"));
    // The 9 comes before the 10 by value, though as text it would come after. Names without a
    // number follow and are compared with case, so B precedes a.
    EXPECT_EQ(names[0].GetNames(),
        (std::vector<UT_String> {UT_String(u"9"), UT_String(u"10"), UT_String(u"B"), UT_String(u"a")}));
    EXPECT_TRUE(AS_DrawingLevelObj::DrawingNameSortPred(UT_String(u"3a"), UT_String(u"12")));
    // One above the highest number in use, 10, and not the lowest free one: 1 is unused here.
    EXPECT_EQ(level->GetNextDrawingName(), UT_String(u"11"));

    const DopeSheetDrawingId b = level->FindDrawing(UT_String(u"b"));
    ASSERT_NE(b, -1) << "found ignoring case";
    // Two frames from frame 2 on a level without cells: frames 0 and 1 are filled with -1 to reach
    // it.
    level->SetCellName(UT_String(u"B"), 2, 2);
    EXPECT_EQ(Cells(*level), (Ids {-1, -1, b, b}));
    EXPECT_EQ(level->GetCellName(2u), UT_String(u"Walk-B"));
    AS_MediaName cell;
    level->GetCellName(0, cell);
    // An empty cell yields one empty name, while a level without drawings adds no entry to the
    // list at all.
    EXPECT_EQ(cell.GetNames(), (std::vector<UT_String> {UT_String()}));
    std::vector<AS_MediaName> none;
    Level()->GetNameCol(none);
    EXPECT_TRUE(none.empty());
}

TEST(DrawingLevel, RecordReadsBackAtEveryLayout)
{
    // Version 31 stored 8-bit texts, which are read but never written: the
    // level written in that layout has no drawings and no texts.
    for (int32_t version : {31, 56, 57, 58}) {
        const bool old = version == 31;
        auto level = Level({-1, 1002, 1002});
        if (old)
            level->SetLevelName(UT_String());
        else
            level->CreateDrawing(UT_String(u"1"));
        level->SetCellAnnotation(1, old ? UT_String() : UT_String(u"note"));
        level->SetPivotPoint(C3DPoint(3.0f, 4.0f, 0.0f));
        std::unique_ptr<CPersistentObjBase> object;
        // If the read throws, object stays null, the cast below gives null too, and the assertion
        // ends the test before anything is dereferenced.
        EXPECT_NO_THROW(object = Read(Write(*level, version), version)) << version;
        auto* read = dynamic_cast<AS_VectorGraphicLevelObj*>(object.get());
        ASSERT_NE(read, nullptr) << version;
        EXPECT_EQ(Cells(*read), (Ids {-1, 1002, 1002})) << version;
        EXPECT_EQ(read->GetCellAnnotation(1), old ? UT_String() : UT_String(u"note")) << version;
        EXPECT_EQ(read->GetPivotPoint().GetX(), 3.0f) << version;
        // Saved again, it reads back as it was saved.
        const int32_t now = CPersistentStore::kCurrentVersion;
        const std::vector<uint8_t> saved = Write(*read, now);
        // Comparing whole records also catches fields that have no check of their own here.
        EXPECT_EQ(Write(*Read(saved, now), now), saved) << version;
        if (old)
            continue;
        EXPECT_EQ(read->GetLevelName(), UT_String(u"Walk")) << version;
        // The argument 1u is a frame, not an id. Its cell holds 1002, so a result proves that the
        // stored drawing kept that id.
        ASSERT_NE(read->GetDrawing(1u), nullptr) << version;
        // The link back must lead to the shared data of the level just read, not to that of the
        // level written.
        EXPECT_EQ(read->GetDrawing(1u)->GetCreator(), read->GetCommonDrawingLevel()) << version;
    }
}

TEST(DrawingLevel, MalformedRecordsAreStorageErrors)
{
    auto level = Level({1002});
    std::vector<uint8_t> bytes = Write(*level, 58);
    // The cell count is the last field but one cell (id and empty note).
    const std::size_t count = bytes.size() - 4 - 8;
    // Numbers are stored low byte first, so this is the top byte of the count, and 1 becomes
    // 0x7f000001 cells.
    bytes[count + 3] = 0x7f;
    EXPECT_THROW(Read(bytes, 58), DB_Exception) << "a cell count beyond the bytes left";

    auto bitmap = std::unique_ptr<AS_BitmapLevelObj>(AS_BitmapLevelObj::BuildLevel(UT_String(u"Sky"), 2004));
    std::vector<uint8_t> other = Write(*bitmap, 58);
    // Frame the bitmap level's record as a vector level: its shared data is
    // of the other kind.
    other[0] = uint8_t(DB_ClassId::AS_VectorGraphicLevelObj);
    other[1] = 0;
    EXPECT_THROW(Read(other, 58), DB_Exception) << "shared data of the other kind";

    DB_MemFile memory;
    CPersistentStore out(&memory, true);
    // The cell data itself is well formed, which leaves the frame number as the one reason to
    // refuse it. The cell count checked afterwards shows that the level did not grow before the
    // error.
    out << int32_t(5) << UT_String();
    CPersistentStore in(&memory, true);
    EXPECT_THROW(level->LoadCell(in, unsigned(AS_DrawingLevelObj::kMaxFrames)), DB_Exception);
    EXPECT_EQ(level->GetCells().size(), 1u);
}

TEST(DrawingLevel, ClonesShareDrawingsAndDuplicatesCopyThem)
{
    auto level = Level({1002, 1003});
    level->CreateDrawing(UT_String(u"1"));
    level->CreateDrawing(UT_String(u"2"));
    auto* content = new GR_VectorDrawingObj;
    content->SetPivot(1.0, 2.0);
    level->GetDrawing(DopeSheetDrawingId(1002))->SetDrawingObj(content);
    EXPECT_EQ(level->GetCommonLevelId(), 2003);
    EXPECT_EQ(level->GetCloneNumber(), 0);

    std::unique_ptr<AS_ClonableLevel> clone(level->Clone(2004, false));
    auto* cloned = dynamic_cast<AS_VectorGraphicLevelObj*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // The same object, not an equal one: both levels draw on a single set of drawings, which is
    // why the clone finds drawing 2 without having any cells.
    EXPECT_EQ(cloned->GetCommon(), level->GetCommon());
    EXPECT_EQ(cloned->GetCloneNumber(), 1);
    EXPECT_NE(cloned->GetDecoratedLevelName().find(u"(1)"), UT_String::npos);
    EXPECT_TRUE(cloned->GetCells().empty()) << "without cells";
    EXPECT_NE(cloned->GetDrawing(UT_String(u"2")), nullptr);

    std::unique_ptr<AS_ClonableLevel> duplicate(level->Duplicate(UT_String(u"Run"), 2005, true));
    auto* copy = dynamic_cast<AS_VectorGraphicLevelObj*>(duplicate.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetCommon(), level->GetCommon());
    EXPECT_EQ(copy->GetLevelName(), UT_String(u"Run"));
    EXPECT_EQ(copy->GetCommonLevelId(), 2005);
    EXPECT_EQ(Cells(*copy), (Ids {1002, 1003}));
    // The copy keeps the ids 1002 and 1003, so it must carry on counting from the same last id, or
    // a new drawing could get an id already taken.
    EXPECT_EQ(copy->GetCommonDrawingLevel()->GetLastDrawingId(), level->GetCommonDrawingLevel()->GetLastDrawingId());
    auto* copied = dynamic_cast<GR_VectorDrawingObj*>(copy->GetDrawing(DopeSheetDrawingId(1002))->GetDrawingObj());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, content);
    // Changing the copy and then looking at the source shows that the content was copied in depth
    // and not just wrapped in a new drawing.
    copied->SetPivot(9.0, 9.0);
    EXPECT_EQ(content->GetPivotX(), 1.0) << "the source keeps its drawing";
    EXPECT_EQ(copy->GetDrawing(DopeSheetDrawingId(1003))->GetNameSuffix(), UT_String(u"2"));
}

TEST(DrawingLevel, PivotGoesOnlyIntoContentWithoutOne)
{
    auto level = Level();
    level->SetPivotPoint(C3DPoint(5.0f, 6.0f, 0.0f));
    GR_VectorDrawingObj bare;
    level->CopyPivotToDrawing(&bare);
    EXPECT_TRUE(bare.HasPivot());
    EXPECT_EQ(bare.GetPivotX(), 5.0);
    EXPECT_EQ(bare.GetPivotY(), 6.0);
    GR_VectorDrawingObj own;
    own.SetPivot(1.0, 1.0);
    level->CopyPivotToDrawing(&own);
    EXPECT_EQ(own.GetPivotX(), 1.0);
}

TEST(BitmapLevel, FitsAWideViewByItsHeight)
{
    // Filling the width would enlarge 400 to 800, by 2, but the height of 300 allows 1, so the
    // scale is 1 / 2 = 0.5. In a 300 by 300 view the width is the tighter side and the scale stays
    // 1.
    EXPECT_DOUBLE_EQ(AS_BitmapLevelObj::FitToViewScale(400, 300, 800, 300), 0.5);
    EXPECT_DOUBLE_EQ(AS_BitmapLevelObj::FitToViewScale(400, 300, 300, 300), 1.0);
    EXPECT_DOUBLE_EQ(AS_BitmapLevelObj::FitToViewScale(0, 0, 800, 300), 1.0) << "nothing shown";
}

TEST(DrawingLevel, TheIteratorMovesFromDrawingToDrawing)
{
    CDopeSheetObj scene(AS_DopeSheetId(1));
    auto* a = Level({1002, 1002, -1, 1003}).release();
    auto* b = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Still"), 2004);
    a->CreateDrawing(UT_String(u"A"));
    a->CreateDrawing(UT_String(u"B"));
    b->SetCellDrawingId(b->CreateDrawing(), 0, 3);
    // The level added last comes first in the composition order: index 0 below is Walk and index 1
    // is Still.
    scene.AddLevel(b);
    scene.AddLevel(a);
    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    it.SetSelection(AS_COVisIdx::kAllGroup, 0, 0, 3, 1);
    it.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::kAllGroup, 0));
    // From frame 0 the step passes frame 1, which shows the same drawing, and frame 2, which is
    // empty, and stops at frame 3. The way back lands on frame 0, the start of the exposure, and
    // not on frame 1.
    EXPECT_TRUE(it.NextDrawing());
    EXPECT_EQ(it.GetCurrentFrame(), 3);
    EXPECT_EQ(AS_DopeSheetCellIterator(it).GetCellName(), UT_String(u"Walk-B"));
    EXPECT_FALSE(it.NextDrawing());
    EXPECT_TRUE(it.PreviousDrawing());
    EXPECT_EQ(it.GetCurrentFrame(), 0);
    it.SetCurrentPos(1, AS_COVisIdx(AS_COVisIdx::kAllGroup, 1));
    EXPECT_FALSE(it.NextDrawingUnbounded()) << "one drawing only";
    EXPECT_EQ(it.GetDrawing()->GetNameSuffix(), UT_String(u"1"));

    // Frame 5 lies past the four cells of Walk, so creating a drawing there must lengthen the
    // level. Its drawings A and B have no numbers, which makes 1 the next name.
    it.SetCurrentPos(5, AS_COVisIdx(AS_COVisIdx::kAllGroup, 0));
    AS_DopeSheetDrawingObj* made = it.CreateDrawing(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(a->GetCellDrawingId(5), made->GetDrawingId());
    EXPECT_EQ(made->GetNameSuffix(), UT_String(u"1")) << "the next free number";
}

TEST(DrawingLevel, APegFollowsThePivotOfTheDrawingShownAtTheFrame)
{
    CDopeSheetObj scene(AS_DopeSheetId(1));
    AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(u"Peg"), 2003, 5);
    AS_VectorGraphicLevelObj* child = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Walk"), 2004);
    scene.AddLevel(peg);
    scene.AddLevel(child);
    AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    // The peg finds the pivot through its child in this order, so the rows below mean nothing
    // unless the move succeeds.
    ASSERT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(2004), order->GetIdxFromLevelId(2003)));
    child->SetPivotPoint(C3DPoint(5.0f, 6.0f, 0.0f));
    const DopeSheetDrawingId pivoted = child->CreateDrawing();
    const DopeSheetDrawingId bare = child->CreateDrawing();
    child->SetCellDrawingId(pivoted, 0, 1);
    child->SetCellDrawingId(bare, 1, 1);
    auto* content = new GR_VectorDrawingObj;
    content->SetPivot(1.0, 2.0);
    child->GetDrawing(pivoted)->SetDrawingObj(content);
    // Content without a pivot is a different case from a drawing without content, and must fall
    // back to the level's pivot.
    child->GetDrawing(bare)->SetDrawingObj(new GR_VectorDrawingObj);

    const struct {
        const char* row;
        int frame;
        float x, y;
    } rows[] = {
        {"the drawing's own pivot", 0, 1.0f, 2.0f},
        {"a drawing without one gives the level's", 1, 5.0f, 6.0f},
        {"an empty cell gives the level's", 3, 5.0f, 6.0f},
    };
    for (const auto& r : rows) {
        // A new point for each row: the last two rows expect the same values, so a point left over
        // from the row before could hide a call that sets nothing.
        C3DPoint at;
        EXPECT_TRUE(SP_Utils::GetChildPivot(order, 2003, r.frame, at)) << r.row;
        EXPECT_FLOAT_EQ(at.GetX(), r.x) << r.row;
        EXPECT_FLOAT_EQ(at.GetY(), r.y) << r.row;
    }
    C3DPoint none;
    EXPECT_FALSE(SP_Utils::GetChildPivot(order, 2004, 0, none)) << "a level without a drawing child";
}

/*
 * Tests the list that turns a scene's composition order into timeline rows, and the selection it
 * shares with the global cell iterator. A test builds levels from a string of kinds, may expose
 * drawings or change parents, then connects a list and compares compact texts of rows or
 * selections. Rows have two numberings: internal ones cover the whole run of rows, while pane
 * positions leave out those under a collapsed parent. Changes to the scene show up after
 * UpdateVisibleLevels on the order and a marked update of the list. Selections travel both ways
 * between the list and the iterator.
 */
#include "TL_WebQuibLayerList.h"
#include "AS_BitmapLevelObj.h"
#include "AS_CompositionOrder.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_TestApp.h"
#include "TL_ElementLayer.h"
#include "TL_ExposureSymbol.h"
#include "TL_SelectionText.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A project of one scene whose composition order is built level by level.
class LayerListWorld : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        // The default camera leads the order; the tests build their own.
        for (const DopeSheetLevelId id : Ids())
            Scene()->DeleteLevel(id, false);
    }
    void TearDown() override
    {
        // The list goes first, while the set it is connected to and the global pointer are still
        // in place.
        m_list.reset();
        CAnimationSetObj::s_pAS = nullptr;
        guttest::GuiTest::TearDown();
    }

    CDopeSheetObj* Scene() { return m_set.GetCurrentDopeSheet(); }
    AS_SPCompositionOrder* Order() { return Scene()->GetSPCompositionOrder(); }
    // Returns a copy of the ids, so callers can delete levels while walking it; indexes into the
    // order would shift with each deletion.
    std::vector<DopeSheetLevelId> Ids()
    {
        std::vector<DopeSheetLevelId> ids;
        for (int i = 0; i < Order()->GetSize(); ++i)
            ids.push_back(Order()->GetLevelId(i));
        return ids;
    }

    // Levels are listed top to bottom: each new one goes to the top.
    void Build(const std::string& kinds)
    {
        // Walks the string backwards so that its first letter ends up on top. For "db", B with id
        // 4001 is added first, then A with id 4000 goes above it. The letter at index i thus gives
        // id 4000 + i and a name that is the i-th capital letter, which the tests count on
        // throughout.
        for (int i = int(kinds.size()) - 1; i >= 0; --i) {
            const DopeSheetLevelId id(4000 + i);
            const UT_String name(std::string(1, char('A' + i)).c_str());
            AS_DopeSheetLevelObj* level = nullptr;
            switch (kinds[size_t(i)]) {
            case 'd':
            case 'h':
                level = AS_VectorGraphicLevelObj::BuildLevel(name, id);
                break;
            case 'b':
                level = AS_BitmapLevelObj::BuildLevel(name, id);
                break;
            case 's':
                level = AS_SoundLevel::BuildLevel(name, id);
                break;
            case 'p':
                level = AS_PegLevelObj::BuildLevel(name, id);
                break;
            }
            ASSERT_TRUE(Scene()->AddLevel(level));
            // Hiding goes through the level's index in the order, so it can be done only after the
            // level has been added.
            if (kinds[size_t(i)] == 'h')
                Order()->SetLevelVisible(Order()->GetIdxFromLevelId(id), false);
        }
        // Brings the order's visible levels up to date once, after the last level is in.
        Order()->UpdateVisibleLevels();
    }
    // Takes the letter's index in the string given to Build, not a row position. The cast to a
    // reference throws if the level is not a drawing level, such as a sound or a peg.
    AS_DrawingLevelObj& Drawing(int i)
    {
        return dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(DopeSheetLevelId(4000 + i)));
    }
    // Exposes `pattern` from frame 0: a letter is a drawing, '.' an empty cell.
    void Expose(int i, const std::string& pattern)
    {
        for (size_t f = 0; f < pattern.size(); ++f) {
            if (pattern[f] == '.')
                continue;
            const UT_String name(std::string(1, pattern[f]).c_str());
            // The map gives 0 for a new key, so ids are stored plus one to tell "not made yet"
            // from a drawing whose id is 0. A letter used again on the same level reuses its
            // drawing, also in a later call: "A" followed by "AAB" makes two drawings, not three.
            auto& made = m_drawings[{i, pattern[f]}];
            if (made == 0)
                made = Drawing(i).CreateDrawing(name) + 1;
            Drawing(i).SetCellDrawingId(made - 1, unsigned(f), 1);
        }
    }
    TL_WebQuibLayerList& Connect()
    {
        // Replaces the list of an earlier call, which is destroyed before the new one connects, so
        // a loop over cases can connect again and again.
        m_list = std::make_unique<TL_WebQuibLayerList>();
        m_list->ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
        return *m_list;
    }
    // Joins the names of the rows the panes show, top to bottom. With names of one letter, "AB"
    // reads as A above B.
    std::string Rows()
    {
        std::string names;
        for (int p = 0; p < m_list->GetNumberOfLayers(); ++p)
            names += m_list->GetLayer(p)->GetName().utf8();
        return names;
    }
    void Rebuild()
    {
        // Update does nothing unless a rebuild was asked for, so the mark has to come first.
        m_list->MarkForUpdate(true);
        m_list->Update(true);
    }

    CAnimationSetObj m_set;
    // (level, letter) to drawing id + 1.
    std::map<std::pair<int, char>, DopeSheetDrawingId> m_drawings;
    std::unique_ptr<TL_WebQuibLayerList> m_list;
};

} // namespace

TEST_F(LayerListWorld, RowsAreTheLeadingRunOfShownDrawingLevels)
{
    struct Case
    {
        const char* kinds;
        const char* rows;
    };
    // d vector drawing, b bitmap drawing, s sound, h hidden drawing, p peg.
    const Case cases[] = {
        {"db", "AB"},
        {"sd", ""},
        {"dsb", "A"},
        {"ddpd", "AB"},
        {"hd", ""},
        {"dh", "A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        for (const DopeSheetLevelId id : Ids())
            Scene()->DeleteLevel(id, false);
        Build(c.kinds);
        Connect();
        EXPECT_EQ(Rows(), c.rows) << c.kinds;
        EXPECT_EQ(m_list->GetNumberOfInternalLayers(), int(std::string(c.rows).size())) << c.kinds;
        // The list also writes its result back to the order: the levels in the run, and no others,
        // are flagged as visible in the timeline.
        for (int i = 0; i < Order()->GetSize(); ++i)
            EXPECT_EQ(Order()->IsTimelineVisible(i), i < int(std::string(c.rows).size())) << c.kinds << i;
    }
}

TEST_F(LayerListWorld, ExposureRunsGiveBoxesAndSymbols)
{
    Build("db");
    Expose(0, "AA.BBB");
    Connect();
    const TL_Track& track = m_list->GetLayer(0)->GetTrack();
    EXPECT_EQ(track.GetStartFrame(), 0);
    EXPECT_EQ(track.GetNumberOfFrames(), 6);
    // Boxes are start and length: A covers frames 0 and 1, frame 2 is empty, B covers 3 to 5.
    const std::vector<TL_Track::Box> boxes {{0, 2}, {3, 3}};
    EXPECT_EQ(track.GetBackgroundBoxes(), boxes);
    std::string symbols;
    for (int p = 0; p < 6; ++p)
        symbols += char('0' + track.GetExposureSymbol(p)->GetSymbolType());
    // One digit per frame of "AA.BBB": 2 where a run starts, 1 inside it, 3 on its last frame and
    // 0 on an empty cell. A gives 23, the gap 0, B 213.
    EXPECT_EQ(symbols, "230213");
    EXPECT_FALSE(dynamic_cast<TL_ElementLayer&>(*m_list->GetLayer(0)).IsBitmapLayer());
    EXPECT_TRUE(dynamic_cast<TL_ElementLayer&>(*m_list->GetLayer(1)).IsBitmapLayer());
    EXPECT_EQ(m_list->GetLayer(1)->GetTrack().GetNumberOfFrames(), 0) << "nothing exposed";
    EXPECT_EQ(m_list->GetNumberOfFrames(false), 6);
}

TEST_F(LayerListWorld, RowsAreKeptByLevelAcrossRebuilds)
{
    Build("dd");
    Expose(1, "A");
    TL_WebQuibLayerList& list = Connect();
    // Kept to compare addresses later: a rebuild must refresh the row of a level that is still
    // there, not replace it, so pointers to it stay valid.
    TL_Layer* second = list.GetLayer(1);
    Drawing(1).SetLevelName(UT_String("Renamed"));
    Expose(1, "AAB");
    list.Update(true);
    EXPECT_EQ(list.GetLayer(1)->GetName().utf8(), "B") << "no request, no rebuild";
    // An id that belongs to none of the levels built here, yet the update that follows refreshes
    // B's row, both its name and its track.
    list.MarkForUpdate(DopeSheetLevelId(-1));
    list.Update(true);
    EXPECT_EQ(list.GetLayer(1), second) << "the same row object";
    EXPECT_EQ(second->GetName().utf8(), "Renamed");
    EXPECT_EQ(second->GetTrack().GetNumberOfFrames(), 3);
    // "AAB" makes two runs, AA and B.
    EXPECT_EQ(second->GetTrack().GetBackgroundBoxes().size(), 2u);
    EXPECT_FALSE(list.IsMarkedForUpdate());
}

TEST_F(LayerListWorld, CollapsedParentHidesItsSubtree)
{
    Build("ddd");
    // B and C under A.
    Order()->ChangeParent(1, 0);
    // The index is looked up again by id because the change before it may have moved levels within
    // the order.
    Order()->ChangeParent(Order()->GetIdxFromLevelId(DopeSheetLevelId(4002)), 0);
    Order()->UpdateVisibleLevels();
    TL_WebQuibLayerList& list = Connect();
    ASSERT_EQ(list.GetNumberOfInternalLayers(), 3);
    EXPECT_EQ(list.GetNumberOfLayers(), 3);
    EXPECT_TRUE(list.GetInternalLayer(0)->HasChild());
    // Depth counts from one at the root, so a direct child has depth 2.
    EXPECT_EQ(list.GetInternalLayer(1)->GetDepth(), 2);
    Order()->SetCollapsed(0, true);
    Rebuild();
    EXPECT_EQ(Rows(), "A");
    EXPECT_TRUE(list.GetLayer(0)->IsCollapsed());
    EXPECT_FALSE(Order()->IsTimelineVisible(1));
    EXPECT_EQ(list.GetLayer(1), nullptr) << "a stale position answers null";
    EXPECT_EQ(list.GetLayer(-1), nullptr);
}

TEST_F(LayerListWorld, SelectionFollowsItsLevelsAcrossARemoval)
{
    Build("ddd");
    TL_WebQuibLayerList& list = Connect();
    TL_Selection selection;
    // The cells are a start and a count, here frames 1 to 3. C is added before A and then made
    // current, so the current row is the one that survives the first removal.
    selection.AddLayer(2, TL_CellsSelection(1, 3));
    selection.AddLayer(0, TL_CellsSelection(1, 3));
    selection.SetCurrentSelectedLayer(2);
    list.SetSelection(selection);
    // Removing A moves B to row 0 and C to row 1. A selection kept by position would now point
    // past the end; kept by level it follows C and drops A.
    Scene()->DeleteLevel(DopeSheetLevelId(4000), false);
    Order()->UpdateVisibleLevels();
    Rebuild();
    ASSERT_EQ(Rows(), "BC");
    const TL_Selection kept = list.GetSelection();
    ASSERT_EQ(kept.GetNumberOfLayers(), 1);
    EXPECT_EQ(kept.GetLayerAt(0), 1) << "C moved up";
    EXPECT_EQ(kept.GetCurrentSelectedLayer(), 1);
    EXPECT_EQ(kept.GetCellsAt(0).GetStartCell(), 1);
    EXPECT_TRUE(list.GetLayer(1)->IsSelected());
    // A reference to the shared iterator, not a copy, so the checks after the second removal see
    // its new state.
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
    EXPECT_TRUE(cursor.IsLevelSelected(DopeSheetLevelId(4002)));
    EXPECT_FALSE(cursor.IsLevelSelected(DopeSheetLevelId(4001)));

    // The current level gone: the whole selection goes, on the iterator too.
    Scene()->DeleteLevel(DopeSheetLevelId(4002), false);
    Order()->UpdateVisibleLevels();
    Rebuild();
    EXPECT_TRUE(list.GetSelection().IsEmpty());
    EXPECT_TRUE(cursor.IsEmptySelection());
}

TEST_F(LayerListWorld, NoticesOnlyMark)
{
    Build("d");
    TL_WebQuibLayerList& list = Connect();
    EXPECT_FALSE(list.IsMarkedForUpdate());
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::kDrawingCategory;
    data.m_level = Scene()->GetLevelPtr(DopeSheetLevelId(4000));
    // Calls the observer method directly; the second half of the test sends a notice through the
    // set's proxy, which also proves that connecting registered the list.
    list.OnUpdateDopeSheet(data);
    EXPECT_TRUE(list.IsMarkedForUpdate());
    // This form of update clears the mark as well.
    list.UpdateNoRestoreSelection();
    EXPECT_FALSE(list.IsMarkedForUpdate());
    AS_DopeSheetUpdateData tree;
    tree.m_category = AS_DopeSheetUpdateData::kCompositionOrderCategory;
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, tree);
    EXPECT_TRUE(list.IsMarkedForUpdate()) << "the proxy's level-tree notice";
}

TEST_F(LayerListWorld, AListDestroyedWhileBoundLeavesItsObservables)
{
    Build("d");
    // A local list, so that it can be destroyed while the set and the iterator it observes live
    // on.
    auto list = std::make_unique<TL_WebQuibLayerList>();
    list->ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
    list.reset();
    // Would reach the deleted list had it stayed registered.
    AS_DopeSheetUpdateData tree;
    tree.m_category = AS_DopeSheetUpdateData::kCompositionOrderCategory;
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, tree);
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
    // There is no value to compare: getting here after both notices is the result.
    SUCCEED();
}

namespace {

// Background query for the tests, passed as a plain function pointer, so it can hold no state and
// names its level by a fixed id.
bool LlwFirstIsBackground(DopeSheetLevelId id)
{
    return id == DopeSheetLevelId(4000);
}

} // namespace

TEST_F(LayerListWorld, ABackgroundFirstGivesNoRows)
{
    // The query is global and would stay in force for later tests. The destructor removes it
    // however the test body is left.
    struct Uninstall
    {
        ~Uninstall() { AS_SetBkgAutoExtentionQuery(nullptr); }
    } uninstall;
    // Installed before Build, whose UpdateVisibleLevels call takes it into account. The top level
    // then counts as background and ends the run of rows before it begins.
    AS_SetBkgAutoExtentionQuery(&LlwFirstIsBackground);
    Build("dd");
    Connect();
    EXPECT_EQ(Rows(), "");
    AS_SetBkgAutoExtentionQuery(nullptr);
    Order()->UpdateVisibleLevels();
    Rebuild();
    EXPECT_EQ(Rows(), "AB");
}

namespace {

// Selects whole tracks, as no cells are given. The order matters: the row listed first becomes the
// current one.
TL_Selection LlwRows(std::initializer_list<int> rows)
{
    TL_Selection selection;
    for (const int row : rows)
        selection.AddLayer(row);
    return selection;
}

} // namespace

TEST_F(LayerListWorld, PanePositionsSkipRowsUnderACollapsedParent)
{
    Build("dddd");
    // B under A, A collapsed: the panes show A, C, D.
    Order()->ChangeParent(1, 0);
    Order()->SetCollapsed(0, true);
    Order()->UpdateVisibleLevels();
    TL_WebQuibLayerList& list = Connect();
    ASSERT_EQ(Rows(), "ACD");
    // The texts list rows in selection order with a star on the current one; a cell range would
    // follow as start+count. Pane rows 0, 1, 2 are internal rows 0, 2, 3, so {2, 1} becomes 3 and
    // 2 inside.
    list.SetSelection(LlwRows({2, 1}));
    EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), "2* 1") << "the first listed row is current";
    EXPECT_EQ(tltest::DescribeSelection(list.GetInternalSelection()), "3* 2");
    EXPECT_TRUE(list.GetInternalLayer(3)->IsCurrent());
    EXPECT_TRUE(list.GetInternalLayer(2)->IsSelected());
    EXPECT_FALSE(list.GetInternalLayer(0)->IsSelected());

    TL_Selection hidden = LlwRows({1});
    hidden.SetCurrentSelectedLayer(1);
    // Selects B by its internal number although it is hidden. The panes then have nothing to show
    // as selected, but A can still tell that a child of its own is.
    list.SetInternalSelection(hidden);
    EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), "") << "a row that is not shown has no position";
    EXPECT_EQ(list.GetSelection().GetCurrentSelectedLayer(), -1);
    EXPECT_TRUE(list.ChildIsSelected(0));
    EXPECT_FALSE(list.ChildIsSelected(1));

    // Position 7 is dropped and the current mark passes to row 0, so the selection does not point
    // at a missing row.
    list.SetSelection(LlwRows({7, 0}));
    EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), "0*") << "a position without a row is left out";
    // Takes the hidden B along with its collapsed parent, which SetSelection with the same row
    // would not show here.
    list.SetSelectionWithChilds(LlwRows({0}));
    EXPECT_EQ(tltest::DescribeSelection(list.GetInternalSelection()), "0* 1");
}

TEST_F(LayerListWorld, RowsWriteTheirRangesOrTracksToTheCellIterator)
{
    Build("ddd");
    Expose(0, "AAAA");
    Expose(1, "..BBBBB");
    TL_WebQuibLayerList& list = Connect();
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, TL_CellsSelection>> rows;
        bool wholeLevels;
        int top;
        int bottom;
    };
    // Cells are start and count, and empty braces mean the whole track. A is exposed on frames 0
    // to 3, B on 2 to 6. In the first case frames 1 to 2 are widened by B's 2 to 6 into 1 to 6. In
    // the third, frame 5 and frames 1 to 2 give 1 to 5.
    const Case cases[] = {
        {"range then track: widened, the track decides", {{0, {1, 2}}, {1, {}}}, true, 1, 6},
        {"a track first: the current frame alone", {{1, {}}, {0, {1, 2}}}, true, 0, 0},
        {"two ranges", {{1, {5, 1}}, {0, {1, 2}}}, false, 1, 5},
        // A row lost in a rebuild is skipped rather than read.
        {"a stale row", {{0, {3, 1}}, {9, {}}}, false, 3, 3},
    };
    for (const Case& c : cases) {
        TL_Selection selection;
        for (const auto& row : c.rows)
            selection.AddLayer(row.first, row.second);
        // The row listed first is made current, which is what sets the first two cases apart.
        selection.SetCurrentSelectedLayer(c.rows.front().first);
        list.SetSelectionOnIterator(selection, cursor, false, true, false);
        const AS_LevelsSelection& sent = cursor.GetAbsoluteSelection();
        ASSERT_GE(sent.GetNumberOfLevels(), 1) << c.name;
        EXPECT_EQ(cursor.IsWholeLevelsSelection(), c.wholeLevels) << c.name;
        EXPECT_EQ(sent.GetFrameRanges()[0].GetMinFrame(), c.top) << c.name;
        EXPECT_EQ(sent.GetFrameRanges()[0].GetMaxFrame(), c.bottom) << c.name;
    }
    // Still the state left by the last case: row 9 does not exist, so A alone was sent.
    EXPECT_EQ(cursor.GetAbsoluteSelection().GetNumberOfLevels(), 1);
    EXPECT_TRUE(cursor.IsLevelSelected(DopeSheetLevelId(4000)));

    // The second form: levels of a whole-track selection, from frame zero.
    TL_Selection whole = LlwRows({2, 0});
    whole.SetCurrentSelectedLayer(2);
    list.SetInternalSelection(whole);
    list.SetSelectionOnIterator(whole, cursor, false, false, true);
    EXPECT_TRUE(cursor.IsWholeLevelsSelection());
    EXPECT_EQ(cursor.GetAbsoluteSelection().GetNumberOfLevels(), 2);
    EXPECT_EQ(cursor.GetCurrentLevelId(), DopeSheetLevelId(4002));
    // An empty selection clears the iterator instead of leaving the earlier one in place.
    list.SetSelectionOnIterator(TL_Selection(), cursor, false, true, false);
    EXPECT_TRUE(cursor.IsEmptySelection());
}

TEST_F(LayerListWorld, NextAndPreviousLevelMoveASingleSelection)
{
    Build("ddd");
    TL_WebQuibLayerList& list = Connect();
    struct Case
    {
        std::initializer_list<int> from;
        bool next;
        const char* expected;
    };
    // With nothing selected, next starts at the top and previous at the bottom. At either end the
    // selection stays where it is, and with two rows selected neither command changes anything.
    const Case cases[] = {
        {{}, true, "0*"},
        {{}, false, "2*"},
        {{0}, true, "1*"},
        {{2}, true, "2*"},
        {{1}, false, "0*"},
        {{0}, false, "0*"},
        {{0, 1}, true, "0* 1"},
        {{2, 1}, false, "2* 1"},
    };
    for (const Case& c : cases) {
        list.SetSelection(LlwRows(c.from));
        c.next ? list.NextLevel() : list.PreviousLevel();
        EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), c.expected)
            << tltest::DescribeSelection(LlwRows(c.from)) << c.next;
    }
    list.SetSelection(LlwRows({0}));
    list.NextLevel();
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentLevelId(), DopeSheetLevelId(4001))
        << "the cell iterator follows";
}

TEST_F(LayerListWorld, TreeNavigationReturnsToTheChildTheUserCameFrom)
{
    Build("ddd");
    // B and C under A.
    Order()->ChangeParent(1, 0);
    Order()->ChangeParent(Order()->GetIdxFromLevelId(DopeSheetLevelId(4002)), 0);
    Order()->UpdateVisibleLevels();
    TL_WebQuibLayerList& list = Connect();
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
    // Turns the current level's id into its letter, 4002 into C. It reads the iterator, not the
    // list, so it proves that each step was passed on.
    const auto at = [&cursor] { return char('A' + (int32_t(cursor.GetCurrentLevelId()) - 4000)); };
    list.SetSelection(LlwRows({2}));
    list.NotifySelectionListeners();
    ASSERT_EQ(at(), 'C');
    // Going up remembers C as the child to come back to, though B comes first under A.
    list.SelectParent();
    EXPECT_EQ(at(), 'A');
    EXPECT_EQ(tltest::DescribeSelection(list.GetInternalSelection()), "0*");
    list.SelectChild();
    EXPECT_EQ(at(), 'C') << "the remembered child, not the first";
    list.SelectPreviousChild();
    EXPECT_EQ(at(), 'B');
    list.SelectPreviousChild();
    EXPECT_EQ(at(), 'B') << "no child before the first";
    list.SelectNextChild();
    EXPECT_EQ(at(), 'C');
    list.SelectNextChild();
    EXPECT_EQ(at(), 'C');
    list.SelectParent();
    // Without this call the next SelectChild would return to C, remembered again by the
    // SelectParent just before.
    list.ForgetChildren();
    list.SelectChild();
    EXPECT_EQ(at(), 'B') << "forgotten: the first child";
}

TEST_F(LayerListWorld, SelectedRangeCoversACollapsedSubtree)
{
    Build("dddd");
    // B and C under A, A collapsed.
    Order()->ChangeParent(1, 0);
    Order()->ChangeParent(Order()->GetIdxFromLevelId(DopeSheetLevelId(4002)), 0);
    Order()->SetCollapsed(0, true);
    Order()->UpdateVisibleLevels();
    TL_WebQuibLayerList& list = Connect();
    ASSERT_EQ(Rows(), "AD");
    // Writes the rows as digits run together, which stays readable only while row numbers have one
    // digit. A false result becomes "none".
    const auto range = [&list](bool topOnly) {
        AS_COVisIdxCol rows;
        std::string text;
        if (!list.GetSelectedLayerRange(rows, true, false, topOnly))
            return std::string("none");
        for (const AS_COVisIdx& row : rows)
            text += std::to_string(row.GetIndex());
        return text;
    };
    EXPECT_EQ(range(false), "none");
    list.SetSelection(LlwRows({0}));
    // Internal rows: A is 0, its hidden children 1 and 2, D is 3. Selecting the collapsed A takes
    // its subtree along, unless only the top row is asked for.
    EXPECT_EQ(range(false), "012");
    EXPECT_EQ(range(true), "0");
    list.SetSelection(LlwRows({0, 1}));
    EXPECT_EQ(range(false), "0123");
    // A separate iterator, filled by the list; the run it gets has four levels although two pane
    // rows are selected.
    AS_CellIterator run;
    ASSERT_TRUE(list.GetSelectedIterator(run));
    EXPECT_EQ(run.GetAbsoluteSelection().GetNumberOfLevels(), 4);
    EXPECT_TRUE(list.HasAtLeastOneDrawingSelected());
}

TEST_F(LayerListWorld, OneCellSelectedCountsAWholeTrackAndOneFrame)
{
    Build("dd");
    TL_WebQuibLayerList& list = Connect();
    struct Case
    {
        TL_CellsSelection cells;
        bool one;
    };
    // Start and count: no cells means the whole track and counts as one, {3, 1} is frame 3 alone,
    // {3, 2} is two frames.
    const Case cases[] = {{{}, true}, {{3, 1}, true}, {{3, 2}, false}};
    for (const Case& c : cases) {
        TL_Selection selection;
        selection.AddLayer(0, c.cells);
        // Row 1 has five cells in each case, yet the first two answer true: the current row 0
        // decides.
        selection.AddLayer(1, TL_CellsSelection(0, 5));
        list.SetSelection(selection);
        EXPECT_EQ(list.IsOneCellSelected(), c.one) << c.cells.GetNumberOfCells();
    }
    list.SetSelection(TL_Selection());
    EXPECT_FALSE(list.IsOneCellSelected());
}

TEST_F(LayerListWorld, FramesSelectionRunsEitherWayWithOrderedFrames)
{
    Build("ddd");
    TL_WebQuibLayerList& list = Connect();
    // The arguments are row and frame of one corner, then of the other. Rows run from 2 down to 0
    // with the first as current, while frames 7 and 3 are put in order: start 3, 7 - 3 + 1 = 5
    // cells.
    list.SetFramesSelection(2, 7, 0, 3);
    EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), "2:3+5* 1:3+5 0:3+5");
    list.SetFramesSelection(1, 4, 1, 4);
    EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), "1:4+1*");
    list.SetFramesSelection(1, 0, 5, 0);
    EXPECT_EQ(tltest::DescribeSelection(list.GetSelection()), "1:0+1* 2:0+1") << "the walk stops past the last row";
}

namespace {

bool LlwSecondIsBackground(DopeSheetLevelId id)
{
    return id == DopeSheetLevelId(4001);
}

} // namespace

TEST_F(LayerListWorld, TheCellIteratorsBackgroundLevelsAreLeftOut)
{
    struct Uninstall
    {
        ~Uninstall() { AS_SetBkgAutoExtentionQuery(nullptr); }
    } uninstall;
    Build("dd");
    TL_WebQuibLayerList& list = Connect();
    // Installed once the list has its rows, so B still has one. The iterator may then hold a
    // background level that the list must refuse to select.
    AS_SetBkgAutoExtentionQuery(&LlwSecondIsBackground);
    Order()->UpdateVisibleLevels();
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
    AS_COVisIdxCol both {AS_COVisIdx(AS_COVisIdx::kAllGroup, 0), AS_COVisIdx(AS_COVisIdx::kAllGroup, 1)};
    cursor.SetSelection(both, 1, 2);
    cursor.SetCurrentPos(1, AS_COVisIdx(AS_COVisIdx::kAllGroup, 0));
    // Makes sure B really is in the iterator's selection; otherwise its absence from the list
    // afterwards would prove nothing.
    ASSERT_TRUE(cursor.IsLevelSelected(DopeSheetLevelId(4001)));
    list.ReflectCellIteratorSelection();
    // A alone is left, with frames 1 to 2 as start 1 and two cells.
    EXPECT_EQ(tltest::DescribeSelection(list.GetInternalSelection()), "0:1+2*");
}

namespace {

// Records what the cell iterator's other observers hear, and whether the
// list said it was the one notifying.
class LlwIteratorWatcher : public AS_CellIteratorObserverInterface
{
public:
    explicit LlwIteratorWatcher(const TL_WebQuibLayerList& list)
        : m_list(list)
    {
        AS_GlobalCellIteratorObservable().AddObserver(this);
    }
    ~LlwIteratorWatcher() override { AS_GlobalCellIteratorObservable().RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        // Adds the kind of notice, followed by n if the list says it is notifying at that moment.
        // The order of notices can then be compared as one text.
        m_heard += std::to_string(data.m_kind) + (m_list.IsNotifyingCellIterator() ? "n " : " ");
    }

    const TL_WebQuibLayerList& m_list;
    std::string m_heard;
};

} // namespace

TEST_F(LayerListWorld, WholeSelectionCommandsReachTheIteratorAndItsObservers)
{
    Build("ddd");
    // C under B.
    Order()->ChangeParent(2, 1);
    Order()->UpdateVisibleLevels();
    TL_WebQuibLayerList& list = Connect();
    LlwIteratorWatcher watcher(list);
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();

    list.SelectAll();
    EXPECT_EQ(tltest::DescribeSelection(list.GetInternalSelection()), "0* 1 2");
    EXPECT_EQ(cursor.GetAbsoluteSelection().GetNumberOfLevels(), 3);
    EXPECT_TRUE(cursor.IsWholeLevelsSelection());
    EXPECT_EQ(watcher.m_heard, "1 0n ") << "a selection notice, then the list's own current-cell notice";
    // The flag holds only during the notice; left set, it would make later notices look like the
    // list's own.
    EXPECT_FALSE(list.IsNotifyingCellIterator());

    list.DeselectAll();
    EXPECT_TRUE(list.GetInternalSelection().IsEmpty());
    EXPECT_TRUE(cursor.IsEmptySelection());

    // Children can be selected when a single row is selected and the row after it is its child. B
    // at row 1 has C below it, so both end up selected with B still current.
    list.SetSelection(LlwRows({1}));
    EXPECT_TRUE(list.IsSelectChildrenPossible());
    list.SelectChildren();
    EXPECT_EQ(tltest::DescribeSelection(list.GetInternalSelection()), "1* 2");
    EXPECT_FALSE(list.IsSelectChildrenPossible()) << "two rows";
    list.SetSelection(LlwRows({2}));
    EXPECT_FALSE(list.IsSelectChildrenPossible()) << "the last row";
    list.SetSelection(LlwRows({0}));
    EXPECT_FALSE(list.IsSelectChildrenPossible()) << "the next row is no child";
}

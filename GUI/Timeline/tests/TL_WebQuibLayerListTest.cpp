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
        m_list.reset();
        CAnimationSetObj::s_pAS = nullptr;
        guttest::GuiTest::TearDown();
    }

    CDopeSheetObj* Scene() { return m_set.GetCurrentDopeSheet(); }
    AS_SPCompositionOrder* Order() { return Scene()->GetSPCompositionOrder(); }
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
            if (kinds[size_t(i)] == 'h')
                Order()->SetLevelVisible(Order()->GetIdxFromLevelId(id), false);
        }
        Order()->UpdateVisibleLevels();
    }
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
            auto& made = m_drawings[{i, pattern[f]}];
            if (made == 0)
                made = Drawing(i).CreateDrawing(name) + 1;
            Drawing(i).SetCellDrawingId(made - 1, unsigned(f), 1);
        }
    }
    TL_WebQuibLayerList& Connect()
    {
        m_list = std::make_unique<TL_WebQuibLayerList>();
        m_list->ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
        return *m_list;
    }
    std::string Rows()
    {
        std::string names;
        for (int p = 0; p < m_list->GetNumberOfLayers(); ++p)
            names += m_list->GetLayer(p)->GetName().utf8();
        return names;
    }
    void Rebuild()
    {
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
    const std::vector<TL_Track::Box> boxes {{0, 2}, {3, 3}};
    EXPECT_EQ(track.GetBackgroundBoxes(), boxes);
    std::string symbols;
    for (int p = 0; p < 6; ++p)
        symbols += char('0' + track.GetExposureSymbol(p)->GetSymbolType());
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
    TL_Layer* second = list.GetLayer(1);
    Drawing(1).SetLevelName(UT_String("Renamed"));
    Expose(1, "AAB");
    list.Update(true);
    EXPECT_EQ(list.GetLayer(1)->GetName().utf8(), "B") << "no request, no rebuild";
    list.MarkForUpdate(DopeSheetLevelId(-1));
    list.Update(true);
    EXPECT_EQ(list.GetLayer(1), second) << "the same row object";
    EXPECT_EQ(second->GetName().utf8(), "Renamed");
    EXPECT_EQ(second->GetTrack().GetNumberOfFrames(), 3);
    EXPECT_EQ(second->GetTrack().GetBackgroundBoxes().size(), 2u);
    EXPECT_FALSE(list.IsMarkedForUpdate());
}

TEST_F(LayerListWorld, CollapsedParentHidesItsSubtree)
{
    Build("ddd");
    // B and C under A.
    Order()->ChangeParent(1, 0);
    Order()->ChangeParent(Order()->GetIdxFromLevelId(DopeSheetLevelId(4002)), 0);
    Order()->UpdateVisibleLevels();
    TL_WebQuibLayerList& list = Connect();
    ASSERT_EQ(list.GetNumberOfInternalLayers(), 3);
    EXPECT_EQ(list.GetNumberOfLayers(), 3);
    EXPECT_TRUE(list.GetInternalLayer(0)->HasChild());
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
    selection.AddLayer(2, TL_CellsSelection(1, 3));
    selection.AddLayer(0, TL_CellsSelection(1, 3));
    selection.SetCurrentLayer(2);
    list.SetSelection(selection);
    Scene()->DeleteLevel(DopeSheetLevelId(4000), false);
    Order()->UpdateVisibleLevels();
    Rebuild();
    ASSERT_EQ(Rows(), "BC");
    const TL_Selection kept = list.GetSelection();
    ASSERT_EQ(kept.GetNumberOfLayers(), 1);
    EXPECT_EQ(kept.GetLayerIndex(0), 1) << "C moved up";
    EXPECT_EQ(kept.GetCurrentLayer(), 1);
    EXPECT_EQ(kept.GetCells(0).GetStartFrame(), 1);
    EXPECT_TRUE(list.GetLayer(1)->IsSelected());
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
    list.OnUpdateDopeSheet(data);
    EXPECT_TRUE(list.IsMarkedForUpdate());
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
    auto list = std::make_unique<TL_WebQuibLayerList>();
    list->ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
    list.reset();
    // Would reach the deleted list had it stayed registered.
    AS_DopeSheetUpdateData tree;
    tree.m_category = AS_DopeSheetUpdateData::kCompositionOrderCategory;
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, tree);
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
    SUCCEED();
}

namespace {

bool LlwFirstIsBackground(DopeSheetLevelId id)
{
    return id == DopeSheetLevelId(4000);
}

} // namespace

TEST_F(LayerListWorld, ABackgroundFirstGivesNoRows)
{
    struct Uninstall
    {
        ~Uninstall() { AS_SetBkgAutoExtentionQuery(nullptr); }
    } uninstall;
    AS_SetBkgAutoExtentionQuery(&LlwFirstIsBackground);
    Build("dd");
    Connect();
    EXPECT_EQ(Rows(), "");
    AS_SetBkgAutoExtentionQuery(nullptr);
    Order()->UpdateVisibleLevels();
    Rebuild();
    EXPECT_EQ(Rows(), "AB");
}

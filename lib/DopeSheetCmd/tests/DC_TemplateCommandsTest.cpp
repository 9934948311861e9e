#include "DC_ImportTestWorld.h"

#include "CGraphicOps.h"
#include "DC_ImportAndMergeTemplateCommand.h"
#include "DC_NewTemplateFromSelectionCommand.h"
#include "DC_ToolsLink.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "DD_FileDragAdapter.h"
#include "DT_ToolDoubles.h"
#include "GR_Box2d.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"
#include "TB_CatalogNode.h"
#include "TB_ZarvexTemplate.h"
#include "UT_Rect.h"

#include <memory>

// Defined outside the unnamed namespace because the tools link names this type in
// GetPaintedZoneSelection; a type of the same name inside the namespace would be a different one,
// and the override would not match.
class DT_Selection
{
public:
    std::vector<UT_NodePosition> m_layers;
    GR_Box2d m_box;
};

namespace {

// Steps each paste 10 to the right; past 25 it falls back to (-7, -7).
class Tools : public DC_ToolsLink
{
public:
    bool IsCurrentToolManager(const DT_ToolManager&) const override { return false; }
    void SetCurrentToolManager(DT_ToolManager&, bool) override { }
    void GetPaintedZoneSelection(const DT_Selection& selection, std::vector<UT_NodePosition>& layers, unsigned& count,
        GR_Box2d& box) const override
    {
        layers = selection.m_layers;
        count = unsigned(layers.size());
        box = selection.m_box;
    }
    // Returns true only when it falls back. From a last offset of 0 it gives 10, then 20; the next
    // step would be 30, which is past 25, so it gives -7 and returns true.
    bool CalculateFinalPastePos(CGraphicOps*, const GR_Point2d&, const UT_Rect&, const GR_Vector2d& last,
        const GR_Vector2d&, GR_Vector2d& offset) const override
    {
        offset = GR_Vector2d {last.m_x + 10, last.m_y};
        if (offset.m_x <= 25)
            return false;
        offset = GR_Vector2d {-7, -7};
        return true;
    }
    void ResetDrawingToolAndRefreshEditors() override { ++m_refreshes; }
    int m_refreshes = 0;
};

class DC_TemplateCommandsTest : public DC_ImportTestWorld
{
protected:
    DC_TemplateCommandsTest()
        : m_catalogue(nullptr, UT_String("Library"), false)
    {
        DC_ToolsLink::Install(&m_tools);
    }
    // The link holds the address of m_tools, so it is taken out in the destructor body, before the
    // members are destroyed.
    ~DC_TemplateCommandsTest() override { DC_ToolsLink::Install(nullptr); }

    TB_ZarvexTemplate* TemplateItem()
    {
        auto* item = new TB_ZarvexTemplate(&m_catalogue, UT_String("Walk.kvt"), DD_CellItrDragAdapter(Cells(0, 1), {}));
        m_catalogue.AddChild(item);
        return item;
    }

    Tools m_tools;
    DT_InstallTestTools m_drawingTools;
    TB_CatalogNode m_catalogue;
    CGraphicOps m_ops;
    // The centre of this view is (100, 50), the device point used when the template's position is
    // checked.
    UT_Rect m_view {0, 0, 200, 100};
    GR_Box2d m_box;
};

TEST_F(DC_TemplateCommandsTest, RepeatedImportsAtOneFrameStepOnAndAnotherFrameStartsAgain)
{
    TB_ZarvexTemplate* item = TemplateItem();
    struct Case
    {
        int frame;
        double offset;
    };
    // The fourth import at frame 1 falls back to the centre; the fifth
    // steps on from the third again.
    const Case cases[] = {{1, 0}, {1, 10}, {1, 20}, {1, -7}, {1, -7}, {2, 0}, {2, 10}};
    // The fifth offset shows that a fallback is not kept as the last offset: stepping from 20
    // gives 30 and so -7 again, whereas stepping from -7 would give 3.
    for (const Case& c : cases) {
        DC_ImportAndMergeTemplateCommand command(
            item, &m_set, Scene()->GetId(), Cells(c.frame, c.frame), true, m_view, m_box, &m_ops);
        // The reverse is destroyed without being run, so each import stays in place for the next
        // one.
        std::unique_ptr<UT_Command> inverse(command.Execute());
        EXPECT_DOUBLE_EQ(command.GetOffset().m_x, c.offset) << c.frame;
        EXPECT_DOUBLE_EQ(Level(kInk).GetDropOffset().m_x, c.offset);
    }
    // One refresh for each of the seven imports.
    EXPECT_EQ(m_tools.m_refreshes, 7);
}

TEST_F(DC_TemplateCommandsTest, ATemplateFromSelectedStrokesKeepsTheirLayersInOrderCentredOnTheView)
{
    // The drawing at frame 0 gets three layers of one line each.
    auto* drawing = static_cast<GR_VectorDrawingObj*>(Level(kInk).GetDrawing(0u)->GetDrawingObj());
    {
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        // Line i is vertical at x = i, from y = 0 to 10, so a layer can be recognised later by the
        // x of its first point.
        for (int i = 0; i < 3; ++i) {
            GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kPen, nullptr);
            access.Insert(grtest::LineData(grtest::Polyline({{double(i), 0}, {double(i), 10}})), layer);
        }
        access.EndOperations(true);
    }
    ASSERT_EQ(drawing->GetLayerCount(), 3u);
    const std::vector<unsigned char> before = Record();
    DT_Selection selection;
    // Layers 0 and 2 are selected and 1 is left out, so the template must close the gap without
    // changing the order. The box around them runs from (0, 0) to (2, 10), with its centre at x =
    // 1.
    selection.m_layers = {UT_NodePosition {0, 0}, UT_NodePosition {0, 2}};
    selection.m_box.m_empty = false;
    selection.m_box.m_min = GR_Point2d {0, 0};
    selection.m_box.m_max = GR_Point2d {2, 10};

    std::vector<std::unique_ptr<UT_Command>> removals;
    for (int i = 0; i < 2; ++i) {
        DC_NewTemplateFromSelectionCommand command(&m_set, Scene()->GetId(), true, &m_catalogue, selection, &m_ops,
            Cells(0, 0), UT_String("Pose"), nullptr, nullptr, m_view);
        removals.emplace_back(command.Execute());
        ASSERT_TRUE(removals.back());
    }
    // Distinct names; the scene is not changed.
    std::vector<std::string> names;
    for (auto it = m_catalogue.Begin(); it != m_catalogue.End(); ++it)
        names.push_back((*it)->GetName().utf8());
    EXPECT_EQ(names, (std::vector<std::string> {"Pose.kvt", "Pose(2).kvt"}));
    EXPECT_EQ(Record(), before);
    // Runs the second command's reverse, which takes its template out again and leaves Pose.kvt.
    // The command returned by that run is not needed and is deleted at once.
    delete removals.back()->Execute();
    EXPECT_EQ(std::distance(m_catalogue.Begin(), m_catalogue.End()), 1);

    // Dropped into a new level, the item shows the two layers in order, the
    // selection's centre on the view's.
    auto* item = dynamic_cast<TB_ZarvexTemplate*>(*m_catalogue.Begin());
    ASSERT_TRUE(item);
    DD_DropMode mode;
    mode.m_copy = true;
    ASSERT_TRUE(DD_FileDragAdapter::DropTemplateNode(
        item, *Scene(), *Order(), mode, true, Column(kPhoto), 0, false, &m_set, true, nullptr));
    auto& made = dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(LiveLevels().back()));
    auto* copy = dynamic_cast<GR_VectorDrawingObj*>(made.GetDrawing(0u)->GetDrawingObj());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetLayerCount(), 2u);
    GR_Point2d centre;
    m_ops.DeviceToModel(GR_Point2d {100, 50}, centre);
    // The selection's centre at x = 1 has to land on the view's centre, so every point moves by
    // centre.m_x - 1. The lines from x = 0 and x = 2 are then expected at shift and 2 + shift.
    const double shift = centre.m_x - 1;
    for (uint32_t n = 0; n < 2; ++n) {
        const GR_Layer* layer = copy->GetLayerAt(UT_NodePosition {0, n});
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->GetNumStrokes(), 1u);
        EXPECT_DOUBLE_EQ(layer->GetStrokes().front()->GetPath().GetPoint(0).m_x, 2.0 * n + shift);
    }
}

TEST_F(DC_TemplateCommandsTest, NoSelectedStrokesOrNoVectorDrawingMakeNoTemplate)
{
    DT_Selection selection;
    DC_NewTemplateFromSelectionCommand none(&m_set, Scene()->GetId(), true, &m_catalogue, selection, &m_ops,
        Cells(0, 0), UT_String("Pose"), nullptr, nullptr, m_view);
    EXPECT_FALSE(none.Execute());
    // Now there is a selected layer, but the cell is in the kPhoto column, which has no vector
    // drawing. Execute must again return null and add nothing to the catalogue.
    selection.m_layers = {UT_NodePosition {0, 0}};
    DC_NewTemplateFromSelectionCommand bitmap(&m_set, Scene()->GetId(), true, &m_catalogue, selection, &m_ops,
        Cells(0, 0, kPhoto), UT_String("Pose"), nullptr, nullptr, m_view);
    EXPECT_FALSE(bitmap.Execute());
    EXPECT_EQ(m_catalogue.Begin(), m_catalogue.End());
}

} // namespace

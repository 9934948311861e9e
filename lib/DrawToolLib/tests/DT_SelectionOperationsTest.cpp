/*
 * Checks the commands that reorder, move, copy, rotate, group and merge whatever is selected in a
 * vector drawing. The fixture fills the drawing with one-line layers whose number can be read back
 * from where their first stroke starts, and Tree turns the node tree into a short string, so a
 * test selects by number, runs a command and compares strings. Drawing, selection and undo list
 * are shared state: Reset clears all three, and the one-step undo check needs a list that was
 * empty before the command ran.
 */
#include "DT_DrawingFixture.h"

#include "DT_Selection.h"
#include "DT_SelectionUtil.h"
#include "DT_ToolsLinks.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorStroke.h"
#include "GUT_CmdUI.h"
#include "UT_UndoRedoManager.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using Op = std::function<void(DT_VectorToolContext&, DT_Selection&)>;

// The layer tree top down as names (see DT_DrawingFixture.h), groups in
// brackets; then the text layers by the x of their placement.
std::string Tree(const UT_Node* node)
{
    // A layer whose first stroke starts at x 20 and which holds one stroke reads "2:1"; moved by
    // 100 it reads "12:1". A layer without strokes gives "0:0", and a null node gives an empty
    // string.
    std::string text;
    for (const UT_Node* child = node ? node->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (!text.empty())
            text += ',';
        if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(child)) {
            const auto& strokes = layerNode->m_layer->GetStrokes();
            const int name = strokes.empty() ? 0 : int(strokes.front()->GetPath().GetPoint(0).m_x / 10.0);
            text += std::to_string(name) + ':' + std::to_string(strokes.size());
        } else if (auto* textNode = dynamic_cast<const GR_TextNode*>(child)) {
            text += 'T' + std::to_string(int(textNode->m_textLayer->getTransform().m_origin.m_x));
        } else {
            text += '(' + Tree(child) + ')';
        }
    }
    return text;
}

// The Ink drawing at frame 0 holds layers 1 to 5, one line each.
class DTSelectionOperations : public DT_ManagerTest
{
protected:
    DTSelectionOperations() { Reset(5); }

    GR_VectorDrawingObj& Drawing()
    {
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(0u)->GetDrawingObj());
    }
    DT_VectorToolContext& Context() { return *m_manager->GetVectorContext(); }
    DT_Selection& Selection() { return Context().GetSelection(); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    std::string Layers() { return Tree(Drawing().GetRootnode()); }
    std::string Texts() { return Tree(Drawing().GetTextRootnode()); }

    void Reset(int layers)
    {
        // The selection and its backup go before the graph they were made from is deleted. The
        // undo list is cleared last, so that setting up the layers does not count as a step.
        Selection().Clear();
        Selection().FlushBackup();
        Drawing().DeleteGraph();
        for (int i = 0; i < layers; ++i)
            dttest::PutLayer(Drawing(), {0, uint32_t(i)}, i + 1);
        Undo().ClearAll();
    }
    GR_Layer* Layer(int name)
    {
        // Goes by the same number as Tree and returns the first match counted from the back, or
        // null when there is none. GetLayerAt ends the loop by returning null past the last layer.
        for (unsigned i = 0; GR_Layer* layer = Drawing().GetLayerAt(i); ++i)
            if (!layer->GetStrokes().empty()
                && int(layer->GetStrokes().front()->GetPath().GetPoint(0).m_x / 10.0) == name)
                return layer;
        return nullptr;
    }
    void Select(std::initializer_list<int> names)
    {
        Selection().Clear();
        // Layer() is dereferenced unchecked, so each name must be in the drawing.
        for (int name : names)
            Selection().GetPaintedZoneSelection().AddToSelection(*Layer(name));
    }
    GR_TextLayer* AddText(uint32_t index, double x)
    {
        auto* layer = new GR_TextLayer;
        layer->applyTransform(GR_Matrix2x3::CreateTranslate({x, 0.0}));
        auto* node = new GR_TextNode(layer);
        Drawing().InsertTextNodeAt({0, index}, *node);
        return layer;
    }
    // One undo step brings back what was there.
    void ExpectOneStepUndo(const std::string& before, const std::string& texts = "")
    {
        ASSERT_FALSE(Undo().IsUndoListEmpty());
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Layers(), before);
        EXPECT_EQ(Texts(), texts);
        // An empty list after a single undo shows that the command recorded exactly one step,
        // provided the list was empty before it.
        EXPECT_TRUE(Undo().IsUndoListEmpty());
    }
};

constexpr const char* kFive = "1:1,2:1,3:1,4:1,5:1";

TEST_F(DTSelectionOperations, OrdersKeepTheSelectedObjectsInTheirOrder)
{
    struct Case
    {
        const char* name;
        Op op;
        std::initializer_list<int> selected;
        const char* after;
        const char* label;
    };
    // Neighbours move as one block: with 2 and 3 selected, both pass 4. Separate layers each pass
    // their own neighbour: with 1 and 3 selected, 1 passes 2 and 3 passes 4. Sent to the front or
    // back, the selected layers keep their order among themselves, so 1 and 3 end up on top as 1,
    // 3.
    const Case cases[] = {
        {"front", &DT_SelectionUtil::SendToFront, {1, 3}, "2:1,4:1,5:1,1:1,3:1", "Bring to Front"},
        {"back", &DT_SelectionUtil::SendToBack, {3, 5}, "3:1,5:1,1:1,2:1,4:1", "Send to Back"},
        {"forward", &DT_SelectionUtil::UpOneLayer, {2, 3}, "1:1,4:1,2:1,3:1,5:1", "Bring Forward"},
        {"forward, two runs", &DT_SelectionUtil::UpOneLayer, {1, 3}, "2:1,1:1,4:1,3:1,5:1", "Bring Forward"},
        // The front-most stays where it is, and still records a step.
        {"forward at the front", &DT_SelectionUtil::UpOneLayer, {5}, kFive, "Bring Forward"},
        {"backward", &DT_SelectionUtil::DownOneLayer, {2, 4}, "2:1,1:1,4:1,3:1,5:1", "Send Backward"},
        {"backward at the back", &DT_SelectionUtil::DownOneLayer, {1}, kFive, "Send Backward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(5);
        Select(c.selected);
        c.op(Context(), Selection());
        EXPECT_EQ(Layers(), c.after);
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(c.label));
        // The selection holds the moved objects, and survives in its backup.
        EXPECT_EQ(Selection().GetPaintedZoneSelection().GetLayers().size(), c.selected.size());
        EXPECT_TRUE(Selection().HasBackup());
        // The two cases that leave the order unchanged need a recorded step as well, or this would
        // fail on an empty undo list.
        ExpectOneStepUndo(kFive);
    }
}

TEST_F(DTSelectionOperations, OrdersMoveTextLayersWithTheirOwnRecords)
{
    // The one stroke layer has no part in the moves; the last check uses it to show that ordering
    // texts leaves it alone.
    Reset(1);
    AddText(0, 10);
    AddText(1, 20);
    AddText(2, 30);
    // Takes the index a text has at the time of the call, not its name. After the first move index
    // 0 is T20, and after the second T20 is found at index 1.
    auto select = [&](int index) {
        Selection().Clear();
        auto* node = dynamic_cast<GR_TextNode*>(Drawing().GetTextNodeAt({0, uint32_t(index)}));
        ASSERT_NE(node, nullptr);
        Selection().GetPaintedZoneSelection().AddToSelection(*node->m_textLayer);
    };
    select(0);
    DT_SelectionUtil::SendToFront(Context(), Selection());
    EXPECT_EQ(Texts(), "T20,T30,T10");
    ASSERT_EQ(Selection().GetPaintedZoneSelection().GetTextLayers().size(), 1u);
    select(0);
    DT_SelectionUtil::UpOneLayer(Context(), Selection());
    EXPECT_EQ(Texts(), "T30,T20,T10");
    select(1);
    DT_SelectionUtil::DownOneLayer(Context(), Selection());
    EXPECT_EQ(Texts(), "T20,T30,T10");
    // Each undone in one step, text records included.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Texts(), "T30,T20,T10");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Texts(), "T20,T30,T10");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Texts(), "T10,T20,T30");
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(Layers(), "1:1");
}

TEST_F(DTSelectionOperations, MovingPartOfALayerPutsItJustAboveAndUndoesInOneStep)
{
    Reset(3);
    // Layer 2 gets a second line, which alone is selected.
    GR_Layer* two = Layer(2);
    GR_StrokeData second = dttest::LineData(dttest::Line(20, 10));
    two->Insert(second);
    GR_VectorStroke* part = two->GetStrokes().back();
    Selection().GetPaintedZoneSelection().AddStrokesToSelection(Context().GetCurrentDrawingAccess(), {part});
    const std::string before = "1:1,2:2,3:1";
    ASSERT_EQ(Layers(), before);

    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate({100.0, 0.0});
    DT_SelectionUtil::TransformSelection(Context(), Selection(), move, true, UT_String("Move"));
    // The unselected line stays behind as 2:1. The selected one goes from x 20 to 120, hence 12,
    // in a new layer directly above the one it left.
    EXPECT_EQ(Layers(), "1:1,2:1,12:1,3:1");
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Move"));
    ASSERT_EQ(Selection().GetPaintedZoneSelection().GetLayers().size(), 1u);
    EXPECT_EQ(Selection().GetPaintedZoneSelection().GetLayers().begin()->first, Layer(12));
    ExpectOneStepUndo(before);

    // A copy leaves the original; singular and non-finite matrices, and
    // an empty selection, change and record nothing.
    Selection().Clear();
    Selection().GetPaintedZoneSelection().AddToSelection(*Layer(1));
    // With false the source is kept: layer 1 stays, and its copy, at 10 + 100 = 110, appears above
    // it as 11.
    DT_SelectionUtil::TransformSelection(Context(), Selection(), move, false, UT_String("Copy"));
    EXPECT_EQ(Layers(), "1:1,11:1,2:2,3:1");
    Undo().Undo();
    // Empties the list so that the check below sees only what the refused commands would record.
    Undo().ClearAll();
    Selection().Clear();
    Selection().GetPaintedZoneSelection().AddToSelection(*Layer(1));
    for (const GR_Matrix2x3& bad : {GR_Matrix2x3::CreateScale({0.0, 0.0}),
             GR_Matrix2x3::CreateTranslate({std::numeric_limits<double>::infinity(), 0.0})})
        DT_SelectionUtil::TransformSelection(Context(), Selection(), bad, true, UT_String("Bad"));
    Selection().Clear();
    DT_SelectionUtil::TransformSelection(Context(), Selection(), move, true, UT_String("Empty"));
    DT_SelectionUtil::SendToFront(Context(), Selection());
    DT_SelectionUtil::MergeSelectionIntoOneLayer(Context(), Selection());
    EXPECT_EQ(Layers(), before);
    EXPECT_TRUE(Undo().IsUndoListEmpty());

    // A locked drawing: nothing either.
    Level(kInk).LockDrawing(Level(kInk).GetDrawing(0u)->GetDrawingId(), true);
    // Selecting still works in a locked drawing; it is the commands that refuse, and Group says so
    // by returning false.
    Select({1, 3});
    DT_SelectionUtil::TransformSelection(Context(), Selection(), move, true, UT_String("Locked"));
    DT_SelectionUtil::SendToFront(Context(), Selection());
    DT_SelectionUtil::MergeSelectionIntoNLayer(Context(), Selection());
    EXPECT_FALSE(DT_SelectionUtil::Group(Context(), Selection()));
    EXPECT_EQ(Layers(), before);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(DTSelectionOperations, RotatingAboutTheSelectionKeepsItsCentre)
{
    Select({2, 4});
    const GR_Point2d centre = Selection().GetPaintedZoneSelection().GetBoundingBox().GetCenter();
    // The rotation alone turns about the origin and would carry the centre off with it; the built
    // matrix has to turn about the centre of the selection's box.
    const GR_Matrix2x3 m
        = DT_SelectionUtil::BuildSelectionTransformationMatrix(Selection(), GR_Matrix2x3::CreateRotate(M_PI / 2));
    const GR_Point2d moved = m.Transform(centre);
    EXPECT_NEAR(moved.m_x, centre.m_x, 1e-9);
    EXPECT_NEAR(moved.m_y, centre.m_y, 1e-9);
    // A matrix that sent every point to the centre would pass the checks above, so a corner has to
    // stay away from it.
    const GR_Point2d corner = m.Transform(Selection().GetPaintedZoneSelection().GetBoundingBox().m_min);
    EXPECT_GT(std::hypot(corner.m_x - centre.m_x, corner.m_y - centre.m_y), 1.0);
}

TEST_F(DTSelectionOperations, GroupAndUngroup)
{
    // Layer 2 partly selected: its other line stays behind.
    GR_Layer* two = Layer(2);
    GR_StrokeData second = dttest::LineData(dttest::Line(20, 10));
    two->Insert(second);
    Selection().GetPaintedZoneSelection().AddStrokesToSelection(
        Context().GetCurrentDrawingAccess(), {two->GetStrokes().front()});
    Selection().GetPaintedZoneSelection().AddToSelection(*Layer(4));
    EXPECT_TRUE(DT_SelectionUtil::Group(Context(), Selection()));
    // The selected line of layer 2 leaves for a layer of its own inside the group, and the rest
    // stays at the old place. The group sits where layer 4, the front-most selected, was.
    EXPECT_EQ(Layers(), "1:1,2:1,3:1,(2:1,4:1),5:1");
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Group"));
    // The selection is the group.
    EXPECT_EQ(Selection().GetPaintedZoneSelection().GetLayers().size(), 2u);
    EXPECT_TRUE(Selection().GetPaintedZoneSelection().DetermineIfHasGroups());

    // A group of that group and layer 5, then one ungroup: the inner group
    // stays a group.
    Selection().GetPaintedZoneSelection().AddToSelection(*Layer(5));
    // The selection already holds the whole first group, so adding layer 5 puts that group inside
    // the new one instead of loosening its layers.
    EXPECT_TRUE(DT_SelectionUtil::Group(Context(), Selection()));
    EXPECT_EQ(Layers(), "1:1,2:1,3:1,((2:1,4:1),5:1)");
    // Drops the two group steps, so that the one-step undo check below concerns the ungroup alone.
    Undo().ClearAll();
    EXPECT_TRUE(DT_SelectionUtil::Ungroup(Context(), Selection()));
    EXPECT_EQ(Layers(), "1:1,2:1,3:1,(2:1,4:1),5:1");
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Ungroup"));
    EXPECT_EQ(Selection().GetPaintedZoneSelection().GetLayers().size(), 3u);
    ExpectOneStepUndo("1:1,2:1,3:1,((2:1,4:1),5:1)");

    // One object is no group; a selection without groups ungroups nothing.
    Undo().ClearAll();
    Select({1});
    EXPECT_FALSE(DT_SelectionUtil::Group(Context(), Selection()));
    EXPECT_FALSE(DT_SelectionUtil::Ungroup(Context(), Selection()));
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(DTSelectionOperations, MergeTargets)
{
    // Into one: just above the front-most selected layer, selected.
    Select({1, 3});
    DT_SelectionUtil::MergeSelectionIntoOneLayer(Context(), Selection());
    // The merged layer takes the place of 3. It reads 1:2 because the stroke from layer 1 comes
    // first in it, and Tree names a layer by its first stroke.
    EXPECT_EQ(Layers(), "2:1,1:2,4:1,5:1");
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Merge into One Layer"));
    ASSERT_EQ(Selection().GetPaintedZoneSelection().GetLayers().size(), 1u);
    EXPECT_EQ(Selection().GetPaintedZoneSelection().GetLayers().begin()->first, Layer(1));
    ExpectOneStepUndo(kFive);

    // Into as few as possible: on top of every layer.
    Select({1, 3});
    DT_SelectionUtil::MergeSelectionIntoNLayer(Context(), Selection());
    // The same two layers, but the result goes above 4 and 5 as well, not just above 3.
    EXPECT_EQ(Layers(), "2:1,4:1,5:1,1:2");
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Merge Layers"));
    EXPECT_EQ(Selection().GetPaintedZoneSelection().GetLayers().size(), 1u);
    ExpectOneStepUndo(kFive);
}

TEST_F(DTSelectionOperations, TheManagerCommandsFollowTheSelection)
{
    m_manager->SelectTool(Tool(18));
    GUT_CmdUI state;
    m_manager->OnUpdateFlipHorizontal(&state);
    EXPECT_FALSE(state.IsEnabled());

    Select({2, 4});
    const GR_Box2d before = Selection().GetPaintedZoneSelection().GetBoundingBox();
    m_manager->OnUpdateFlipHorizontal(&state);
    EXPECT_TRUE(state.IsEnabled());
    m_manager->OnUpdateGroupSelection(&state);
    EXPECT_TRUE(state.IsEnabled());
    m_manager->OnUpdateUnGroupSelection(&state);
    EXPECT_FALSE(state.IsEnabled());

    // A flip about the centre: the same box, one step.
    m_manager->OnFlipHorizontal();
    // The mirror line runs through the middle of the box, so both x limits stay while the two
    // layers swap sides.
    const GR_Box2d after = Selection().GetPaintedZoneSelection().GetBoundingBox();
    EXPECT_NEAR(after.m_min.m_x, before.m_min.m_x, 1e-9);
    EXPECT_NEAR(after.m_max.m_x, before.m_max.m_x, 1e-9);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Flip Horizontal"));

    // The flipped layers are still selected. Mirroring puts layer 2 where 4 was, and Tree goes by
    // position, so the group reads 4, 2 although the order of the layers is the same.
    m_manager->OnGroupSelection();
    // The flip swapped the lines' names.
    EXPECT_EQ(Layers(), "1:1,3:1,(4:1,2:1),5:1");
    m_manager->OnUpdateUnGroupSelection(&state);
    EXPECT_TRUE(state.IsEnabled());
}

} // namespace

namespace {

TEST_F(DTSelectionOperations, TheSceneModelsLinkCopiesMovesAndGroupsLayers)
{
    DT_InstallToolsLinks();
    AS_DrawingToolsLink* link = AS_DrawingToolsLink::Get();
    ASSERT_NE(link, nullptr);
    AS_DrawingToolsLink::StrokesByLayer strokes;
    // Positions count from 0, so these are layers 2 and 4.
    link->GetOriginalStrokes(Drawing(), {{0, 1}, {0, 3}}, strokes);
    ASSERT_EQ(strokes.size(), 2u);
    AS_DrawingToolsLink::ColorMap colours;
    for (auto& [position, data] : strokes) {
        ASSERT_EQ(data.size(), 1u);
        // Taken by value before the offset, which changes the stroke in place.
        const GR_Point2d start = data.front()->m_path.GetPoint(0);
        link->ApplyOffsetToObjects({100.0, 0.0}, data, colours);
        EXPECT_EQ(data.front()->m_path.GetPoint(0).m_x, start.m_x + 100.0);
    }
    AS_DeleteStrokes(strokes);

    GR_DrawingAccess& access = Context().GetCurrentDrawingAccess();
    link->Group(access, {{0, 1}, {0, 3}}, nullptr);
    // Still 2 and 4, not 12 and 14: the offset went to the copies, and the drawing's own strokes
    // did not move.
    EXPECT_EQ(Layers(), "1:1,3:1,(2:1,4:1),5:1");
}

} // namespace

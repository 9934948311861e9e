/*
 * Carries out edits on a whole selection: transforming, merging, grouping, ungrouping and
 * restacking it. Each edit works from a copy of the selection, inside an undo bracket, and only on
 * a vector drawing that is not locked. A selection may hold just parts of a layer, so those parts
 * are copied into new layers and then deleted from the old ones, while groups are moved as nodes.
 * Text layers stand in a second tree and get their own undo commands. Positions are indices that
 * shift when nodes are inserted, which is why grouping, ungrouping, transforming and restacking go
 * from the highest position down. Afterwards the selection is refilled, backed up and redrawn.
 */
#include "DT_SelectionUtil.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "DT_ChangeScopes.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_SwapTextLayerCommand.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Merge.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using StrokeDataMap = DT_SelectionManipulator::StrokeDataMap;

UT_String DTString(const char* id)
{
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// The drawing the operations may change: a vector drawing that is not
// locked; null otherwise.
GR_VectorDrawingObj* EditableDrawing(DT_VectorToolContext& context)
{
    // The lock is tested first; the cast then gives null for a drawing of another kind as well as
    // for no drawing, so callers need only one null check.
    if (context.IsLocked())
        return nullptr;
    return dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
}

// The tool manager's view is preferred; the context's own canvas is the fallback when there is no
// view, and with neither nothing happens.
void Invalidate(DT_ToolContext& context)
{
    if (CCanvasViewInterface* view = context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    else if (context.m_canvas)
        context.m_canvas->Invalidate();
}

// Copies that are freed whatever happens.
struct OwnedStrokes
{
    StrokeDataMap m_map;
    // Has to be spelled out, because declaring the copy constructor, even as deleted, suppresses
    // the implicit default one.
    OwnedStrokes() = default;
    // Copying is barred because two maps holding the same strokes would each delete them on
    // destruction.
    OwnedStrokes(const OwnedStrokes&) = delete;
    OwnedStrokes& operator=(const OwnedStrokes&) = delete;
    ~OwnedStrokes() { DT_SelectionManipulator::ClearContainer(m_map); }
};

// A top-level position has two parts, the root's 0 and the index among its children. The same form
// serves the layer tree and the text tree, so the access method called decides which tree is
// meant.
UT_NodePosition TopLevel(uint32_t index)
{
    return UT_NodePosition {0, index};
}

uint32_t CountChildren(const UT_Node* root)
{
    return root ? root->CountImmediateChildren() : 0;
}

// The node is asked for its root, so it must still exist; a node that was taken out of the tree
// but not destroyed gives false.
bool IsInTree(const UT_Node* root, const UT_Node* node)
{
    return root && node && node->GetRootnode() == root;
}

// The layers of a drawing's tree made during a change, as nodes now in it.
std::vector<const UT_Node*> NewNodes(
    const GR_DrawingAccess::GR_ChangeListener& listener, const GR_VectorDrawingObj& drawing)
{
    // The set hands the positions over in ascending order, and they are turned into nodes at once
    // because any later change of the tree could shift them. Call this after the batch has ended.
    std::set<UT_NodePosition> positions;
    listener.GetAllNewLayerPosition(positions);
    std::vector<const UT_Node*> nodes;
    for (const UT_NodePosition& position : positions)
        if (const UT_Node* node = drawing.GetNodeAt(position))
            nodes.push_back(node);
    return nodes;
}

// Text changes are recorded one command at a time. The kind goes with what undoing needs: kRemove
// for a node just created, kInsert for one about to be erased, kMove for one already moved. Only a
// move uses `second`, its position after the move.
void RecordText(DT_VectorToolContext& context, GR_TextNode& node, const GR_VectorDrawingObj& drawing,
    DT_SwapTextLayerCommand::Type kind, const UT_NodePosition& position, const UT_NodePosition& second,
    const char* label)
{
    auto command = std::make_unique<DT_SwapTextLayerCommand>(node, position, drawing, kind, nullptr, second);
    // Without an undo manager the command is simply freed at the end of the function, and the
    // change itself still stands.
    if (context.m_undoRedo)
        context.m_undoRedo->AddUndo(std::move(command), UT_String(label));
}

// The selected primary objects of one tree, by top-level index.
struct Primaries
{
    std::vector<std::pair<uint32_t, UT_Node*>> m_layers;
    std::vector<std::pair<uint32_t, UT_Node*>> m_texts;
};

// Sorts the selected nodes into the two trees by comparing their parent with each root. Nodes
// deeper inside a group, or belonging to another drawing, match neither test and are left out.
Primaries CollectPrimaries(const DT_DrawingSelection& selection, const GR_VectorDrawingObj& drawing)
{
    std::set<const UT_Node*> nodes;
    selection.GetSelectedPrimaryNodes(nodes);
    Primaries primaries;
    for (const UT_Node* node : nodes) {
        // The selection hands out const nodes, but the order operations need to move them and to
        // pass them on as results.
        auto* mutableNode = const_cast<UT_Node*>(node);
        if (IsInTree(drawing.GetRootnode(), node) && node->GetParent() == drawing.GetRootnode())
            primaries.m_layers.emplace_back(node->GetIndex(), mutableNode);
        else if (IsInTree(drawing.GetTextRootnode(), node) && node->GetParent() == drawing.GetTextRootnode())
            primaries.m_texts.emplace_back(node->GetIndex(), mutableNode);
    }
    // Highest first.
    auto higherFirst = [](const auto& a, const auto& b) { return a.first > b.first; };
    // The nodes came from a set ordered by address, which says nothing about stacking, so the sort
    // is what establishes the order the callers depend on.
    std::sort(primaries.m_layers.begin(), primaries.m_layers.end(), higherFirst);
    std::sort(primaries.m_texts.begin(), primaries.m_texts.end(), higherFirst);
    return primaries;
}

// The stacking steps of one order operation.
struct OrderPlan
{
    // The extraction target of a layer or text at the index; groups are
    // moved to the layer target.
    std::function<uint32_t(uint32_t index, bool text)> m_target;
    // Called after a group was moved.
    std::function<void()> m_afterGroupMove;
    // Groups move (front and back) or stay (one step).
    bool m_moveGroups = true;
    // 0: no second pass; +1 one place up; -1 one place down.
    int m_step = 0;
};

// Moves each run of consecutive indices one place past its neighbour.
// `move(destination, source)` moves one node in the tree (destination as
// before the move).
void StepRuns(std::vector<uint32_t> indices, uint32_t count, int step,
    const std::function<void(uint32_t destination, uint32_t source)>& move)
{
    // Sorting and removing duplicates come first, since a run is only recognised when each index
    // follows directly on the one before: {4, 1, 2, 2} becomes the runs 1-2 and 4-4.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (uint32_t index : indices) {
        if (!runs.empty() && runs.back().second + 1 == index)
            runs.back().second = index;
        else
            runs.emplace_back(index, index);
    }
    // Instead of moving the run, its one neighbour is moved to the other side. For the run 1-2
    // going up, node 3 moves to 1 and the run lands on 2-3. A run already at the top has no
    // neighbour and stays. Runs are at least one index apart, so a move never shifts the members
    // of another run.
    if (step > 0) {
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            if (it->second + 1 < count)
                move(it->first, it->second + 1);
    } else {
        // Going down, the neighbour below moves behind the run. As the destination counts from
        // before the move, it is last + 1: for the run 1-2, node 0 goes to 3, ends up at 2, and
        // the run lands on 0-1.
        for (const auto& [first, last] : runs)
            if (first > 0)
                move(last + 1, first - 1);
    }
}

// Shared body of the four stacking operations. The first pass copies the selected parts of each
// layer and text to the plan's target and moves groups if the plan asks for it; then the originals
// lose those parts. A plan with a step adds a second pass that shifts the results past their
// neighbours. An empty selection or a drawing that may not be changed leaves everything as it was,
// including the undo history.
void Order(DT_VectorToolContext& context, DT_Selection& selection, const char* labelId, OrderPlan plan)
{
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return;
    const DT_DrawingSelection copy = selection.GetPaintedZoneSelection();
    if (copy.IsEmpty())
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    const UT_String label = DTString(labelId);
    std::vector<UT_Node*> results;
    std::vector<const GR_TextLayer*> extractedTexts;
    {
        DT_UndoMarkScope mark(context.m_undoRedo, label);
        DT_UndoBracketScope bracket(context, label);
        // The indices are read once, before anything moves, so they describe the tree as it was at
        // the start of the first pass.
        Primaries primaries = CollectPrimaries(copy, *drawing);
        std::vector<const GR_Layer*> extractedLayers;

        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (const auto& [index, node] : primaries.m_layers) {
            if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node)) {
                if (!layerNode->m_layer)
                    continue;
                // The layer is copied rather than moved because only its selected parts change
                // their place; unselected parts stay in the source layer. A source is noted for
                // deletion only if its copy could be made, so a failed creation loses nothing.
                if (GR_LayerNode* created = DT_SelectionManipulator::CreateLayerNodeAt(
                        TopLevel(plan.m_target(index, false)), *layerNode->m_layer, copy, access)) {
                    results.push_back(created);
                    extractedLayers.push_back(layerNode->m_layer);
                }
            } else if (plan.m_moveGroups) {
                // The plan is told only of moves that succeeded, because its target has to follow
                // the real state of the tree.
                if (access.MoveNode(TopLevel(plan.m_target(index, false)), TopLevel(index)) && plan.m_afterGroupMove)
                    plan.m_afterGroupMove();
                results.push_back(node);
            } else {
                // A group that stays put still counts as a result, so that the second pass can
                // shift it and it is selected again at the end.
                results.push_back(node);
            }
        }
        for (const auto& [index, node] : primaries.m_texts) {
            auto* textNode = dynamic_cast<GR_TextNode*>(node);
            if (!textNode || !textNode->m_textLayer)
                continue;
            const UT_NodePosition target = TopLevel(plan.m_target(index, true));
            if (GR_TextNode* created
                = DT_SelectionManipulator::CreateTextLayerNodeAt(target, *textNode->m_textLayer, copy, access)) {
                RecordText(context, *created, *drawing, DT_SwapTextLayerCommand::kRemove, target, UT_NodePosition(),
                    "Delete Text");
                results.push_back(created);
                extractedTexts.push_back(textNode->m_textLayer);
            }
        }
        // The originals are cut only after all copies were taken, and within the same batch as the
        // creation of the new layers.
        for (const GR_Layer* layer : extractedLayers)
            DT_SelectionManipulator::DeleteSelection(access, copy, *layer);
        access.EndOperations(true);
        for (const GR_TextLayer* text : extractedTexts) {
            // The node is looked up again through its text layer, since the copies inserted above
            // may have shifted its index.
            GR_TextNode* node = text->GetTextNode();
            if (!node)
                continue;
            // Recorded before the erase, while the node and its position can still be read.
            RecordText(context, *node, *drawing, DT_SwapTextLayerCommand::kInsert, UT_NodePosition(node),
                UT_NodePosition(), "Delete Text");
            DT_SelectionManipulator::DeleteSelection(access, copy, *text);
        }

        if (plan.m_step != 0) {
            // The objects now stand where the first pass put them; each run
            // of them moves past its neighbour.
            std::vector<uint32_t> layerIndices;
            std::vector<uint32_t> textIndices;
            for (const UT_Node* node : results) {
                if (IsInTree(drawing->GetRootnode(), node))
                    layerIndices.push_back(node->GetIndex());
                else if (IsInTree(drawing->GetTextRootnode(), node))
                    textIndices.push_back(node->GetIndex());
            }
            access.BeginOperations(GR_DrawingAccess::kTopological);
            // The child count is taken anew, as the first pass may have changed the number of
            // top-level nodes and the count decides whether a run is already at the top.
            StepRuns(layerIndices, CountChildren(drawing->GetRootnode()), plan.m_step,
                [&](uint32_t destination, uint32_t source) {
                    access.MoveNode(TopLevel(destination), TopLevel(source));
                });
            access.EndOperations(true);
            StepRuns(textIndices, CountChildren(drawing->GetTextRootnode()), plan.m_step,
                [&](uint32_t destination, uint32_t source) {
                    UT_NodePosition moved;
                    // The access reports where the text node ended up; that position is used both
                    // to find the node again and as the second position of the undo command. A
                    // failed move records nothing.
                    if (!access.MoveTextNode(TopLevel(destination), TopLevel(source), moved))
                        return;
                    if (auto* node = dynamic_cast<GR_TextNode*>(drawing->GetTextNodeAt(moved)))
                        RecordText(context, *node, *drawing, DT_SwapTextLayerCommand::kMove, TopLevel(source), moved,
                            "Move Text Layer");
                });
        }
    }
    // The passed selection need not be the one the context holds, so both are cleared. Only
    // results still in one of the two trees are selected again, and the backup comes last so that
    // it sees the refilled selection.
    selection.Clear();
    context.GetSelection().Clear();
    for (const UT_Node* node : results)
        if (IsInTree(drawing->GetRootnode(), node) || IsInTree(drawing->GetTextRootnode(), node))
            selection.GetPaintedZoneSelection().AddToSelection(*node);
    selection.Backup(context);
    Invalidate(context);
}

} // namespace

// Makes the matrix act about the centre of the selection's bounding box: move the centre to the
// origin, apply `m`, move back. With the centre at (10, 5) and a scale by 2, the point (12, 5)
// goes to (2, 0), (4, 0) and then (14, 5), while the centre stays. This relies on *= appending a
// step that acts after those already in the result.
GR_Matrix2x3 DT_SelectionUtil::BuildSelectionTransformationMatrix(DT_Selection& selection, const GR_Matrix2x3& m)
{
    const GR_Point2d centre = selection.GetPaintedZoneSelection().GetBoundingBox().GetCenter();
    GR_Matrix2x3 result = GR_Matrix2x3::CreateTranslate(GR_Vector2d {-centre.m_x, -centre.m_y});
    result *= m;
    result *= GR_Matrix2x3::CreateTranslate(GR_Vector2d {centre.m_x, centre.m_y});
    return result;
}

// Strokes and texts take different ways. Stroke copies go into new layers above their sources, and
// the originals are deleted only when `move` is set, so without it the result is a transformed
// duplicate. Text layers are changed in place whatever `move` says. An unusable matrix returns
// before anything is copied or recorded.
void DT_SelectionUtil::TransformSelection(DT_VectorToolContext& context, DT_Selection& selection,
    const GR_Matrix2x3& matrix, bool move, const UT_String& label)
{
    if (!DT_IsUsableTransformation(matrix))
        return;
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return;
    const DT_DrawingSelection copy = selection.GetPaintedZoneSelection();
    if (copy.IsEmpty())
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);

    DT_SelectionManipulator manipulator;
    OwnedStrokes strokes;
    manipulator.GetTransformedStrokes(copy, strokes.m_map, matrix);

    std::vector<GR_TextLayer*> changed;
    if (copy.HasText()) {
        DT_UndoBracketScope bracket(context, label);
        manipulator.TransformTextLayers(copy, matrix, context, changed);
    }

    if (!strokes.m_map.empty()) {
        GR_DrawingAccess::GR_ChangeListener listener;
        {
            DT_UndoBracketScope bracket(context, label);
            DT_ListenerScope scope(access, listener);
            access.BeginOperations(GR_DrawingAccess::kTopological);
            // From the highest layer down, so that the positions below stay.
            for (auto it = strokes.m_map.rbegin(); it != strokes.m_map.rend(); ++it) {
                GR_Layer* source = drawing->GetLayerAt(it->first);
                if (!source)
                    continue;
                // The new layer takes its source's type and goes directly above it, so the
                // transformed parts keep their place in the stacking. For sources at 1 and 3, the
                // layer made above 3 leaves position 1 valid for the next round.
                if (GR_Layer* created = access.CreateLayerAbove(source->GetLayerType(), source->GetLayerNode()))
                    access.Insert(it->second.m_strokes, created);
            }
            if (move)
                DT_SelectionManipulator::DeleteSelection(access, copy);
            access.EndOperations(true);
            selection.Clear();
        }
        std::vector<GR_Layer*> layers;
        listener.GetAllNewLayers(*drawing, layers);
        for (const GR_Layer* layer : layers)
            if (layer)
                selection.GetPaintedZoneSelection().AddToSelection(*layer);
        // When texts changed too, the backup is left to the text branch below, so a mixed
        // selection is backed up once and complete.
        if (changed.empty()) {
            selection.Backup(context);
            Invalidate(context);
        }
    }

    if (!changed.empty()) {
        // With strokes present the selection was already cleared and now holds the new layers;
        // clearing again would drop them.
        if (strokes.m_map.empty())
            selection.Clear();
        for (const GR_TextLayer* text : changed)
            selection.GetPaintedZoneSelection().AddToSelection(*text);
        selection.Backup(context);
        Invalidate(context);
        drawing->UpdateModificationFlags();
    }
}

void DT_SelectionUtil::MergeSelectionIntoOneLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return;
    const DT_DrawingSelection copy = selection.GetPaintedZoneSelection();
    std::set<UT_NodePosition> primaries;
    Sg_GetAllPrimaryPositions(primaries, copy);
    if (primaries.empty())
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    // The set is ordered, so its last entry is the front-most selected object. With objects at 1
    // and 4 the new layer goes to 5, above both, and the positions of the sources below do not
    // shift.
    const UT_NodePosition target = TopLevel(primaries.rbegin()->operator[](1) + 1);

    GR_DrawingAccess::GR_ChangeListener listener;
    {
        DT_UndoBracketScope bracket(context, DTString("IDS_DT_MERGE_X_1"));
        DT_ListenerScope scope(access, listener);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        DT_SelectionManipulator manipulator;
        OwnedStrokes strokes;
        manipulator.GetOriginalStrokes(copy, strokes.m_map);
        // The distinct source layers are gathered before the new one is created, as the access
        // derives the type of the merged layer from them.
        GR_DrawingAccess::LayerSet sources;
        for (const auto& [position, container] : strokes.m_map)
            if (GR_Layer* source = drawing->GetLayerAt(position))
                sources.insert(source);
        // Every copy goes into one layer just above the front-most object,
        // in the order of the layers it came from.
        if (GR_LayerNode* merged = access.CreateLayerNodeAt(access.GetLayerType(sources), target);
            merged && merged->m_layer) {
            for (auto& [position, container] : strokes.m_map)
                access.Insert(container.m_strokes, merged->m_layer);
        }
        DT_SelectionManipulator::DeleteSelection(access, copy);
        access.EndOperations(true);
    }
    selection.Clear();
    for (const UT_Node* node : NewNodes(listener, *drawing))
        selection.GetPaintedZoneSelection().AddToSelection(*node);
    selection.Backup(context);
    Invalidate(context);
}

void DT_SelectionUtil::MergeSelectionIntoNLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return;
    const DT_DrawingSelection copy = selection.GetPaintedZoneSelection();
    if (copy.GetLayers().empty())
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);

    // The copies, layer by layer, in a drawing of their own, merged there
    // into as few layers as their stacking allows.
    GR_VectorDrawingObj merged;
    {
        GR_DrawingAccess mergedAccess(context.GetGrOps());
        mergedAccess.SetCurrentDrawing(&merged);
        DT_SelectionManipulator manipulator;
        OwnedStrokes strokes;
        manipulator.GetOriginalStrokes(copy, strokes.m_map);
        mergedAccess.BeginOperations(GR_DrawingAccess::kTopological);
        for (auto& [position, container] : strokes.m_map) {
            const GR_Layer* source = drawing->GetLayerAt(position);
            // A position that no longer leads to a layer falls back to the type with value 0, so
            // its copies are still carried over.
            const GR_Layer::LayerType type = source ? source->GetLayerType() : GR_Layer::LayerType(0);
            if (GR_Layer* layer = mergedAccess.CreateLayerAbove(type, nullptr))
                mergedAccess.Insert(container.m_strokes, layer);
        }
        mergedAccess.EndOperations(true);
        GR_Merge(mergedAccess).Merge(nullptr);
        // The access is detached from the local drawing once the merge is done; from here on the
        // drawing is only a source for the paste.
        mergedAccess.SetCurrentDrawing(nullptr);
    }

    GR_DrawingAccess::GR_ChangeListener listener;
    {
        DT_UndoBracketScope bracket(context, DTString("IDS_DT_MERGE_X_N"));
        DT_ListenerScope scope(access, listener);
        access.Paste(&merged);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        DT_SelectionManipulator::DeleteSelection(access, copy);
        access.EndOperations(true);
    }
    selection.Clear();
    for (const UT_Node* node : NewNodes(listener, *drawing))
        selection.GetPaintedZoneSelection().AddToSelection(*node);
    selection.Backup(context);
    Invalidate(context);
}

// Creates the group just above the front-most object and fills it from the top down, always at
// child 0, so each object pushes the earlier ones up and the order is kept. With objects at 1 and
// 3 the group starts at 4; 3 goes in first and 1 then slips beneath it. Needs a current drawing
// and at least two primary objects, and gives true if at least one was placed.
bool DT_SelectionUtil::Group(GR_DrawingAccess& access, DT_DrawingSelection& selection, UT_Node*)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || selection.CountPrimaryObjects() < 2)
        return false;
    std::set<UT_NodePosition> primaries;
    Sg_GetAllPrimaryPositions(primaries, selection);
    if (primaries.empty())
        return false;

    access.BeginOperations(GR_DrawingAccess::kTopological);
    UT_Node* group = access.CreateGroupNodeAt(TopLevel(primaries.rbegin()->operator[](1) + 1));
    if (!group) {
        // The batch is already open here, so it has to be closed before leaving.
        access.EndOperations(true);
        return false;
    }
    std::vector<const GR_Layer*> extracted;
    unsigned placed = 0;
    for (auto it = primaries.rbegin(); it != primaries.rend(); ++it) {
        // Recomputed for each object: moving a whole node out from below the group lowers the
        // group's own index by one.
        UT_NodePosition target(group);
        target.Append(0);
        UT_Node* node = drawing->GetNodeAt(*it);
        if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node)) {
            if (!layerNode->m_layer)
                continue;
            if (DT_SelectionManipulator::CreateLayerNodeAt(target, *layerNode->m_layer, selection, access)) {
                extracted.push_back(layerNode->m_layer);
                ++placed;
            }
        } else if (node && access.MoveNode(target, *it)) {
            ++placed;
        }
    }
    for (const GR_Layer* layer : extracted)
        DT_SelectionManipulator::DeleteSelection(access, selection, *layer);
    access.EndOperations(true);
    return placed > 0;
}

bool DT_SelectionUtil::Group(DT_VectorToolContext& context, DT_Selection& selection)
{
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return false;
    DT_DrawingSelection copy = selection.GetPaintedZoneSelection();
    if (copy.CountPrimaryObjects() < 2)
        return false;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    // The listener gathers the new nodes while its scope lasts; they are read after the bracket
    // has closed, when their positions are final.
    GR_DrawingAccess::GR_ChangeListener listener;
    bool grouped = false;
    {
        DT_UndoBracketScope bracket(context, DTString("IDS_DT_GROUP_SELECTION"));
        DT_ListenerScope scope(access, listener);
        grouped = Group(access, copy, nullptr);
    }
    selection.Clear();
    // The new group is the one new node at the top level.
    for (const UT_Node* node : NewNodes(listener, *drawing))
        if (node->GetParent() == drawing->GetRootnode())
            selection.GetPaintedZoneSelection().AddToSelection(*node);
    selection.Backup(context);
    Invalidate(context);
    return grouped;
}

// Dissolves the selected top-level groups by one level: a group inside a group comes out whole.
// Plain layers in the selection are left alone and only selected again. The result is true if at
// least one group was removed.
bool DT_SelectionUtil::Ungroup(DT_VectorToolContext& context, DT_Selection& selection)
{
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return false;
    const DT_DrawingSelection copy = selection.GetPaintedZoneSelection();
    if (!copy.DetermineIfHasGroups())
        return false;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    std::set<UT_NodePosition> primaries;
    Sg_GetAllPrimaryPositions(primaries, copy);

    std::vector<const UT_Node*> noted;
    bool dissolved = false;
    {
        DT_UndoBracketScope bracket(context, DTString("IDS_DT_UNGROUP_SELECTION"));
        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (auto it = primaries.rbegin(); it != primaries.rend(); ++it) {
            UT_Node* node = drawing->GetNodeAt(*it);
            if (!node)
                continue;
            if (dynamic_cast<GR_LayerNode*>(node)) {
                noted.push_back(node);
                continue;
            }
            // The children are listed before any is moved, because a move changes the sibling
            // links this loop follows.
            std::vector<UT_Node*> children;
            for (UT_Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
                children.push_back(child);
            const uint32_t k = (*it)[1];
            // Last child first, each just above the group: they keep their
            // order.
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                // For a group at 2 with children a and b, b goes to 3, then a goes to 3 and pushes
                // b to 4. The group's own position does not change, as everything is inserted
                // above it.
                if (access.MoveNode(TopLevel(k + 1), UT_NodePosition(*child)))
                    noted.push_back(*child);
            }
            // The batch is closed before the emptied group is looked at and erased, then opened
            // again for the next object. A group that still has a child, because a move failed, is
            // kept.
            access.EndOperations(true);
            if (node->GetFirstChild() == nullptr) {
                access.EraseNodeAt(*it);
                dissolved = true;
            }
            access.BeginOperations(GR_DrawingAccess::kTopological);
        }
        access.EndOperations(true);
    }
    selection.Clear();
    for (const UT_Node* node : noted)
        if (IsInTree(drawing->GetRootnode(), node))
            selection.GetPaintedZoneSelection().AddToSelection(*node);
    selection.Backup(context);
    Invalidate(context);
    return dissolved;
}

void DT_SelectionUtil::SendToFront(DT_VectorToolContext& context, DT_Selection& selection)
{
    GR_VectorDrawingObj* drawing = EditableDrawing(context);
    if (!drawing)
        return;
    // The counter is shared, because both functions below must see the same value and the plan is
    // passed on by value.
    auto layers = std::make_shared<uint32_t>(CountChildren(drawing->GetRootnode()));
    const uint32_t texts = CountChildren(drawing->GetTextRootnode());
    OrderPlan plan;
    // Inserting at the old end, highest object first, puts each next one beneath those before it,
    // so their order is kept. Moving a group to the end also takes it out from below, hence the
    // decrement: with 5 nodes, moving the group at 3 leaves it at 4, and the next copy must go to
    // 4 to end up beneath it.
    plan.m_target = [layers, texts](uint32_t, bool text) { return text ? texts : *layers; };
    plan.m_afterGroupMove = [layers]() {
        if (*layers > 0)
            --*layers;
    };
    Order(context, selection, "IDS_DT_BRING_TO_FRONT", plan);
}

void DT_SelectionUtil::SendToBack(DT_VectorToolContext& context, DT_Selection& selection)
{
    OrderPlan plan;
    plan.m_target = [](uint32_t, bool) { return 0u; };
    Order(context, selection, "IDS_DT_SEND_TO_BACK", plan);
}

void DT_SelectionUtil::UpOneLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    OrderPlan plan;
    // The copy goes directly above its source in the first pass; the step then lifts it past the
    // next object. Groups skip the first pass and are only stepped.
    plan.m_target = [](uint32_t index, bool) { return index + 1; };
    plan.m_moveGroups = false;
    plan.m_step = 1;
    Order(context, selection, "IDS_DT_BRING_FORWARD", plan);
}

void DT_SelectionUtil::DownOneLayer(DT_VectorToolContext& context, DT_Selection& selection)
{
    OrderPlan plan;
    // Inserting at the source's own index puts the copy directly beneath it, from where the step
    // takes it one place further down.
    plan.m_target = [](uint32_t index, bool) { return index; };
    plan.m_moveGroups = false;
    plan.m_step = -1;
    Order(context, selection, "IDS_DT_SEND_BACKWARD", plan);
}

// Reduces each selected layer to the top-level object that contains it: layers at {0, 3, 1} and
// {0, 3, 2} both give {0, 3}, which the set keeps once. Text layers are not looked at, so a
// selection of texts alone gives an empty set, and layers without a node are skipped.
void Sg_GetAllPrimaryPositions(std::set<UT_NodePosition>& positions, const DT_DrawingSelection& selection)
{
    positions.clear();
    for (const auto& [layer, entry] : selection.GetLayers()) {
        if (!layer || !layer->GetLayerNode())
            continue;
        const UT_NodePosition position(layer->GetLayerNode());
        if (position.size() >= 2)
            positions.insert(UT_NodePosition {position[0], position[1]});
    }
}

/*
 * Implements the link interfaces through which code outside the drawing tools reaches them:
 * current-manager state, selection queries, paste placement, undo recording, and stroke and
 * grouping operations. Most calls translate between node positions, which the interfaces use, and
 * the selection objects the tools work on. The links hold no state of their own here; data passes
 * through arguments, and one install call registers both.
 */
#include "DT_ToolsLinks.h"

#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_SelectToolClipboard.h"
#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_SelectionUtil.h"
#include "DT_Util.h"
#include "DT_VectorDrawingCommand.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "KVOAppCommandInterface.h"

#include <set>

bool DT_CommandToolsLink::IsCurrentToolManager(const DT_ToolManager& manager) const
{
    return manager.IsCurrentToolManager();
}

void DT_CommandToolsLink::SetCurrentToolManager(DT_ToolManager& manager, bool current)
{
    manager.SetCurrentToolManager(current);
}

void DT_CommandToolsLink::GetPaintedZoneSelection(
    const DT_Selection& selection, std::vector<UT_NodePosition>& layers, unsigned& count, GR_Box2d& box) const
{
    const DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    // The set puts the positions in order and drops duplicates. Layers without a node are left out
    // of the list, but the count and the box still come from the whole selection, so the count
    // need not match the list's length.
    std::set<UT_NodePosition> positions;
    for (const auto& [layer, entry] : zones.GetLayers())
        if (layer->GetLayerNode())
            positions.insert(UT_NodePosition(layer->GetLayerNode()));
    layers.assign(positions.begin(), positions.end());
    count = zones.CountPrimaryObjects();
    box = zones.GetBoundingBox();
}

bool DT_CommandToolsLink::CalculateFinalPastePos(CGraphicOps* ops, const GR_Point2d& centre, const UT_Rect& view,
    const GR_Vector2d& last, const GR_Vector2d& beforeLast, GR_Vector2d& offset) const
{
    // The last offset is the cascade's base, the one before it the step
    // taken from there.
    if (!ops) {
        // Without a graphic context the last offset is still handed out, but the result is false.
        offset = last;
        return false;
    }
    DT_SelectToolClipboard::PasteOffsets offsets {last, beforeLast};
    return DT_SelectToolClipboard::CalculateFinalPastePos(*ops, centre, view, offsets, offset);
}

void DT_CommandToolsLink::ResetDrawingToolAndRefreshEditors()
{
    KVOAppCommandInterface* application = KVOAppCommandInterface::_instance;
    if (!application)
        return;
    // The cast gives null when another kind of manager is current; the editors are then refreshed
    // without a tool reset.
    if (auto* manager = dynamic_cast<DT_DrawingToolManager*>(application->GetCurrentToolManager()))
        manager->ResetCurrentTool();
    application->RefreshAllEditors(nullptr);
}

class DT_UndoRecorder::Impl : public DT_Util::UndoListener
{
public:
    using DT_Util::UndoListener::UndoListener;
};

DT_UndoRecorder::DT_UndoRecorder(DB_MemFile* before, const AS_DopeSheetId& scene, bool restoreToolSelection)
{
    // The recorder keeps its own copy of the state before: the caller's
    // stream stays the caller's.
    DB_MemFile* copy = nullptr;
    if (before) {
        copy = new DB_MemFile;
        copy->Write(before->GetBuffer(), before->GetLength());
    }
    // Without a state before, the listener gets a null pointer. A copy is handed over as a raw
    // pointer and is not deleted here.
    m_impl = std::make_unique<Impl>(copy, scene, restoreToolSelection);
}

// Defined here, where Impl is complete, as its unique_ptr requires.
DT_UndoRecorder::~DT_UndoRecorder() = default;

void DT_UndoRecorder::Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    m_impl->Notify(drawing, node, event);
}

// Wraps the listener's raw pointer, so the caller owns the command.
std::unique_ptr<UT_Command> DT_UndoRecorder::Retrieve()
{
    return std::unique_ptr<UT_Command>(m_impl->Retrieve());
}

void DT_DrawingToolsLink::GetOriginalStrokes(
    const GR_VectorDrawingObj& drawing, const std::vector<UT_NodePosition>& layers, StrokesByLayer& strokes)
{
    DT_DrawingSelection selection;
    // An empty list means every layer of the drawing, not none. Positions that lead to no layer
    // are skipped.
    if (layers.empty()) {
        for (unsigned i = 0; i < drawing.GetLayerCount(); ++i)
            if (const GR_Layer* layer = drawing.GetLayerAt(i))
                selection.AddToSelection(*layer);
    } else {
        for (const UT_NodePosition& position : layers)
            if (const GR_Layer* layer = drawing.GetLayerAt(position))
                selection.AddToSelection(*layer);
    }
    DT_SelectionManipulator manipulator;
    DT_SelectionManipulator::StrokeDataMap copies;
    manipulator.GetOriginalStrokes(selection, copies);
    for (auto& [position, container] : copies) {
        // Appends to what the caller already has: 2 strokes at this position and 3 new ones give
        // 5. The entry is created even if the container is empty.
        std::vector<GR_StrokeData*>& data = strokes[position];
        data.insert(data.end(), container.m_strokes.begin(), container.m_strokes.end());
        // Clear only after the pointers are passed on; from here the caller's map holds them, and
        // the local container no longer refers to them.
        container.m_strokes.clear();
    }
}

void DT_DrawingToolsLink::ApplyOffsetToObjects(
    const GR_Vector2d& offset, std::vector<GR_StrokeData*>& strokes, ColorMap& colors)
{
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(offset);
    const auto moved = [&](UT_SharedPtr<GR_Color>& colour) {
        if (!colour)
            return;
        // The map is keyed by the original colour, so a colour shared by several strokes is moved
        // once and stays shared. If two strokes use one colour, the first adds the moved version
        // and the second finds it. The caller's map extends this over several calls.
        auto found = colors.find(colour.Get());
        if (found == colors.end())
            found = colors.emplace(colour.Get(), GR_Color::CopyMovedVersion(colour.Get(), move)).first;
        colour = found->second;
    };
    for (GR_StrokeData* data : strokes) {
        if (!data)
            continue;
        // The path is changed in place, so a stroke listed twice would move twice, whereas colours
        // are replaced by their moved versions.
        data->m_path *= move;
        moved(data->m_color0);
        moved(data->m_color1);
    }
}

std::unique_ptr<AS_DrawingToolsLink::UndoRecorder> DT_DrawingToolsLink::CreateUndoListener(
    DB_MemFile* before, const AS_DopeSheetId& scene, bool flag)
{
    return std::make_unique<DT_UndoRecorder>(before, scene, flag);
}

void DT_DrawingToolsLink::Group(GR_DrawingAccess& access, const std::vector<UT_NodePosition>& layers, UT_Node* parent)
{
    const GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    // All positions are resolved to nodes before grouping, because changing the tree can shift the
    // positions.
    DT_DrawingSelection selection;
    for (const UT_NodePosition& position : layers)
        if (const UT_Node* node = drawing->GetNodeAt(position))
            selection.AddToSelection(*node);
    DT_SelectionUtil::Group(access, selection, parent);
}

// The links are installed by address, so they are static and outlive this call; calling again
// installs the same two objects.
void DT_InstallToolsLinks()
{
    static DT_CommandToolsLink s_commands;
    DC_ToolsLink::Install(&s_commands);
    static DT_DrawingToolsLink s_drawings;
    AS_DrawingToolsLink::Install(&s_drawings);
}

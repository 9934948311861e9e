#include "DT_ToolsLinks.h"

#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_Util.h"
#include "DT_VectorDrawingCommand.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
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
    std::set<UT_NodePosition> positions;
    for (const auto& [layer, entry] : zones.GetLayers())
        if (layer->GetLayerNode())
            positions.insert(UT_NodePosition(layer->GetLayerNode()));
    layers.assign(positions.begin(), positions.end());
    count = zones.CountPrimaryObjects();
    box = zones.GetBoundingBox();
}

bool DT_CommandToolsLink::CalculateFinalPastePos(CGraphicOps*, const GR_Point2d&, const UT_Rect&,
    const GR_Vector2d& last, const GR_Vector2d&, GR_Vector2d& offset) const
{
    // TODO(DrawToolLib): the select tool's cascading paste position; until
    // then a paste lands where the last one did.
    offset = last;
    return false;
}

void DT_CommandToolsLink::ResetDrawingToolAndRefreshEditors()
{
    KVOAppCommandInterface* application = KVOAppCommandInterface::_instance;
    if (!application)
        return;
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
    m_impl = std::make_unique<Impl>(copy, scene, restoreToolSelection);
}

DT_UndoRecorder::~DT_UndoRecorder() = default;

void DT_UndoRecorder::Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    m_impl->Notify(drawing, node, event);
}

std::unique_ptr<UT_Command> DT_UndoRecorder::Retrieve()
{
    return std::unique_ptr<UT_Command>(m_impl->Retrieve());
}

void DT_InstallToolsLinks()
{
    static DT_CommandToolsLink s_commands;
    DC_ToolsLink::Install(&s_commands);
}

/*
 * Turns the current selection into a sequence of targets for the interactive transform commands,
 * and supplies empty defaults for the pivot hooks, which a command overrides only if it needs
 * them.
 */
#include "DC_InteractiveTransformCommand.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "CGraphicOps.h"
#include "DC_InteractiveCommand.h"

void DC_InteractiveTransformCommand::FinalizePivotMove(SP_ToolContext&) { }

void DC_InteractiveTransformCommand::MovePivot(const VS_Vector&) { }

void DC_InteractiveTransformCommand::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    // The last argument is true for any render purpose other than display.
    DC_InteractiveCommand::AddDefaultColor(builder, ops, ops.GetRenderPurpose() != CGraphicOps::kDisplay);
}

void DC_InteractiveTransformCommand::ForEachTarget(
    bool parentPegs, bool cameras, const std::function<void(const Target&)>& visit)
{
    AS_CellIterator walk(AS_GlobalCellIteratorObservable());
    AS_SPCompositionOrder* order = walk.GetCompositionOrder();
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        if (!level)
            continue;
        Target target;
        // The order of the tests matters: a level with its own peg part never passes the move on
        // to its parent, and a camera is considered only when no parent peg was taken.
        if (AS_PegLevelBase* peg = level->AsPegLevel()) {
            target.m_level = level;
            target.m_peg = peg;
        } else if (AS_DopeSheetLevelObj* parent = parentPegs && order ? order->GetParent(level) : nullptr;
                   parent && parent->AsPegLevel()) {
            target.m_level = parent;
            target.m_peg = parent->AsPegLevel();
        } else if (auto* camera = cameras ? dynamic_cast<AS_CameraLevelObj*>(level) : nullptr) {
            target.m_level = level;
            target.m_camera = camera;
        } else {
            // A skipped level makes no visit, so it uses up no position in the target order.
            continue;
        }
        visit(target);
    }
}

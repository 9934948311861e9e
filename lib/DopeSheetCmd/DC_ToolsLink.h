#pragma once

#include "UT_Node.h"

#include <vector>

class CGraphicOps;
class DT_Selection;
class DT_ToolManager;
class UT_Rect;
struct GR_Box2d;
struct GR_Point2d;
struct GR_Vector2d;

// What the exposure-sheet commands use of the drawing and selection tools
// and of the editors, which live above them. The tools install their
// implementation once at start-up; without it no tool manager is made
// current, no selection is read and no paste position is stepped.
class DC_ToolsLink
{
public:
    virtual ~DC_ToolsLink() = default;
    // DT_ToolManager::IsCurrentToolManager and SetCurrentToolManager.
    virtual bool IsCurrentToolManager(const DT_ToolManager& manager) const = 0;
    virtual void SetCurrentToolManager(DT_ToolManager& manager, bool current) = 0;
    // DT_Selection::GetPaintedZoneSelection: the layers holding the selected
    // strokes (in position order), how many primary objects are selected and
    // their bounding box.
    virtual void GetPaintedZoneSelection(
        const DT_Selection& selection, std::vector<UT_NodePosition>& layers, unsigned& count, GR_Box2d& box) const = 0;
    // DT_SelectToolClipboard::CalculateFinalPastePos: the next paste offset
    // after the last two so that the shifted centre stays in the view; true
    // when it had to fall back to the offset that centres the content.
    virtual bool CalculateFinalPastePos(CGraphicOps* ops, const GR_Point2d& centre, const UT_Rect& view,
        const GR_Vector2d& last, const GR_Vector2d& beforeLast, GR_Vector2d& offset) const = 0;
    // When the application's current tool manager is the drawing tools',
    // resets its current tool (DT_DrawingToolManager::ResetCurrentTool);
    // then redraws every editor (KVOAppCommandInterface).
    virtual void ResetDrawingToolAndRefreshEditors() = 0;

    // Null uninstalls.
    static void Install(DC_ToolsLink* link);
    static DC_ToolsLink* Get();
};

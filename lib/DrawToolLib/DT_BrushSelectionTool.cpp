/*
 * Reuses the brush's recording and live ink for gestures that leave no ink behind. For the eraser,
 * button up traces the stroke into outlines and hands them to the drawing access within one undo
 * step; the plain brush selection stops after the base class has ended the stroke. ActivateTool
 * and ResetTool switch the global pen style manager to the eraser style and back, so they belong
 * together.
 */
#include "DT_BrushSelectionTool.h"

#include "AS_CellIteratorObservable.h"
#include "CDopeSheetObj.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_DrawingAccess.h"
#include "GR_PenStyleManager.h"
#include "GR_StrokeData.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"

namespace {

// The built-in colour the eraser's outlines carry.
const CM_ColorId_t kEraserColor(1);

// The colour the drawing view shows behind the drawing.
VS_RGBA DrawingViewBackground()
{
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    // The preference colour wins when its flag is set, and it also serves when there is no scene
    // to ask.
    if (preferences.m_useSceneBGColor)
        return VS_RGBA((unsigned long)preferences.m_drawingViewBGColor);
    if (const CDopeSheetObj* scene = AS_GlobalCellIteratorObservable().GetDopeSheet())
        return scene->GetBackgroundColor();
    return VS_RGBA((unsigned long)preferences.m_drawingViewBGColor);
}

} // namespace

DT_BrushSelectionTool::DT_BrushSelectionTool(BrushType type, DT_ToolContext& context)
    : DT_BrushTool(context)
    , m_type(type)
{ }

void DT_BrushSelectionTool::ActivateTool()
{
    if (m_type == kEraser)
        GR_GlobalPenStyleManager.switchToEraserStyle();
}

void DT_BrushSelectionTool::ResetTool()
{
    DT_BrushTool::ResetTool();
    if (m_type == kEraser)
        GR_GlobalPenStyleManager.switchToBrushStyle();
}

void DT_BrushSelectionTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    // Taken anew for each stroke, so a changed background is picked up.
    if (m_type == kEraser)
        SetColor(DrawingViewBackground());
    DT_BrushTool::OnLButtonDown(flags, point, pressure);
}

void DT_BrushSelectionTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    DT_BrushTool::OnLButtonUp(flags, point);
    if (m_type != kEraser || !m_context.GetDrawingObj())
        return;
    // Vectorize paints with the pen style's colour, so this has to be set before it runs.
    m_penStyle.m_colorId = kEraserColor;
    std::vector<GR_StrokeData*> strokes;
    struct Owned
    {
        std::vector<GR_StrokeData*>& list;
        ~Owned() { DT_DeleteStrokes(list); }
    } owned {strokes};
    // With a smoothing of 0, Vectorize skips the line fit and the pressure smoothing too, whatever
    // the last argument says, so the erased area stays close to the recorded samples.
    if (!Vectorize(strokes, 0.0, true) || strokes.empty()) {
        InvalidateCanvas();
        return;
    }
    // Done before BeginUndo, so what the flush changes stays outside the eraser's bracket.
    FlushSelection();
    DT_UndoRedo* bracket = SafeUndoRedo(m_context);
    bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_ERASER_TOOL"), "DT_Strings"));
    struct Close
    {
        DT_UndoRedo* bracket;
        // Declared after `owned` and so destroyed before it: the bracket ends while the outlines
        // still exist, even when Erase throws.
        ~Close() { bracket->EndUndo(); }
    } close {bracket};
    GetDrawingAccess().Erase(strokes);
    InvalidateCanvas();
}

RM_CursorManagerInterface::Cursor DT_BrushSelectionTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(m_type == kEraser ? 46 : 47);
}

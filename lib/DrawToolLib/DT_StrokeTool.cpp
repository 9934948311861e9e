/*
 * Turns one press, drag and release into a fitted bezier line that either becomes a stroke layer
 * or cuts the drawing. The press creates the recorder, moves feed it and show the lasso in the
 * overlay, and the release fits the path, edits the drawing inside an undo bracket and drops the
 * recorder. The recorder is the only state carried between the events, so moves and releases
 * without a press do nothing.
 */
#include "DT_StrokeTool.h"

#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "DT_BrushTool.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "UT_AnnoyingMessage.h"
#include "UT_LoadString.h"

#include <vector>

DT_StrokeTool::DT_StrokeTool(StrokeToolType type, DT_ToolContext& context)
    : CDrawTool(context)
    , m_type(type)
{ }

DT_StrokeTool::~DT_StrokeTool() = default;

void DT_StrokeTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_recorder = std::make_unique<DT_LassoRecorder>();
    m_recorder->OnLButtonDown(point);
}

void DT_StrokeTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_recorder)
        return;
    m_recorder->OnMouseMove(points, count);
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    CGraphicOps* ops = GetCurrentGrOps();
    DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
    if (overlay && ops)
        m_recorder->Draw(*ops, *overlay);
}

void DT_StrokeTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!m_recorder || !ops)
        return;
    std::vector<GR_StrokeData*> strokes;
    // Runs DT_DeleteStrokes when the function ends, also by an exception. The Close guards below
    // sit in inner blocks, so the undo bracket is closed before the strokes are deleted.
    struct Owned
    {
        std::vector<GR_StrokeData*>& list;
        ~Owned() { DT_DeleteStrokes(list); }
    } owned {strokes};
    auto* line = new GR_StrokeData;
    strokes.push_back(line);
    m_recorder->GetFittedPath(*ops, 2.0, line->m_path);
    // A click without a drag can give a path too short to be a line; then the selection and the
    // drawing stay untouched.
    if (line->m_path.GetNumPoints() > 1) {
        DT_DrawingToolManager& manager = m_context.GetToolManager();
        if (!manager.GetSelection().IsEmpty())
            manager.FlushSelection();
        line->m_lineStyle
            = GR_LineStyle(m_type == kStroke ? GR_LineStyle::kType2 : GR_LineStyle::kType1, CM_ColorId_t(0), 1.0f);
        if (m_type == kStroke) {
            bool existed = false;
            m_context.LoadDrawingObj(&existed);
            DT_UndoRedo* bracket = nullptr;
            // The bracket is opened only when LoadDrawingObj reports that the drawing was there
            // already; otherwise the pointer stays null and Close does nothing.
            if (existed) {
                bracket = SafeUndoRedo(m_context);
                bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_STROKE_TOOL"), "DT_Strings"));
            }
            struct Close
            {
                DT_UndoRedo* bracket;
                ~Close()
                {
                    if (bracket)
                        bracket->EndUndo();
                }
            } close {bracket};
            if (m_context.GetDrawingObj())
                GetDrawingAccess().CreateLayerAbove(strokes, GR_Layer::kStrokeTool, nullptr);
            if (!manager.GetShowStroke())
                UT_AnnoyingInfoMessage("IDS_DT_ADDED_STROKE_NOT_VISIBLE_WITHOUT_SHOW_STROKE\0DT_Strings");
        } else if (m_context.GetDrawingObj()) {
            // Unlike the stroke tool, the cutter does not call LoadDrawingObj: without a drawing
            // there is nothing to cut.
            DT_UndoRedo* bracket = SafeUndoRedo(m_context);
            bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_CUTTER_TOOL"), "DT_Strings"));
            struct Close
            {
                DT_UndoRedo* bracket;
                ~Close() { bracket->EndUndo(); }
            } close {bracket};
            GetDrawingAccess().Erase(strokes);
        }
    }
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    ResetTool();
}

// Without a recorder, moves and releases are ignored until the next press.
void DT_StrokeTool::ResetTool()
{
    m_recorder.reset();
}

// Nothing to draw here, as OnMouseMove puts the lasso into the overlay itself.
void DT_StrokeTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_StrokeTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(m_type == kCutter ? 17 : 18);
}

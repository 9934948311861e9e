/*
 * Gathers the drag in model coordinates, draws it as it grows, and on release fits a smoothed line
 * to it and puts that on a new pen layer. A press starts m_path and takes the line style from the
 * pen; moves and the release do nothing useful unless that press stored a point. ResetTool returns
 * both fields to idle and also ends each release.
 */
#include "DT_PenTool.h"

#include "CCanvas.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "DT_FreehandRecorder.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerRenderer.h"
#include "GR_StrokeData.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "VS_Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Compared with the preferences' renderer type to choose between redrawing everything and adding
// the newest piece during a drag.
constexpr int32_t kOpenGLRenderer = 14;

const GR_LineStyle kIdleStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);

} // namespace

DT_PenTool::DT_PenTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_PenTool::~DT_PenTool()
{
    DT_PenTool::ResetTool();
}

void DT_PenTool::ResetTool()
{
    m_path.Clear();
    m_lineStyle = kIdleStyle;
}

void DT_PenTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_path.Clear();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    GR_Point2d model;
    ops->DeviceToModel(point, model);
    // A point that is not finite leaves the path empty, which makes the following moves return
    // early and the release just reset.
    if (std::isfinite(model.m_x) && std::isfinite(model.m_y))
        m_path.Append(model, true);
    m_lineStyle = m_penStyle.GetLineStyle();
}

void DT_PenTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_path.IsEmpty() || !ops || !points)
        return;
    // Starts from the last stored point so that the new piece joins what is already on screen.
    GR_BezierPath2d step;
    step.Append(m_path.GetPoint(m_path.GetNumPoints() - 1), true);
    for (unsigned i = 0; i < count; ++i) {
        GR_Point2d model;
        ops->DeviceToModel(points[i], model);
        // Compared at float precision, so points that differ only beyond it count as repeats:
        // 1000000.01 rounds to 1000000.0 and is skipped after that point. Once the path holds
        // MaxPoints, further points are dropped and the line keeps what it has.
        const GR_Point2d stored(float(model.m_x), float(model.m_y));
        if (!std::isfinite(model.m_x) || !std::isfinite(model.m_y)
            || stored == m_path.GetPoint(m_path.GetNumPoints() - 1)
            || m_path.GetNumPoints() >= GR_BezierPath2d::MaxPoints)
            continue;
        m_path.Append(model, true);
        step.Append(model, true);
    }
    VS_Canvas* canvas = ops->GetVisualBuilder();
    if (step.GetNumPointsOnCurve() < 2 || !canvas)
        return;
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    // With this setting and renderer the canvas objects and the whole line are drawn again on each
    // move; otherwise only the new piece is added.
    const bool redrawAll = preferences.m_openGLFSAA && preferences.RendererType() == kOpenGLRenderer;
    canvas->SaveGraphicState();
    if (canvas->BeginDraw(true, false, false)) {
        GR_LayerRenderer renderer;
        if (redrawAll && m_context.m_canvas) {
            m_context.m_canvas->DrawAllCanvasObj(*ops, 0);
            renderer.DrawBezierPath(*ops, m_path, m_lineStyle, 1.0f);
        } else {
            renderer.DrawBezierPath(*ops, step, m_lineStyle, 1.0f);
        }
        canvas->EndDraw(true);
    }
    canvas->RestoreGraphicState();
}

void DT_PenTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    CGraphicOps* ops = GetCurrentGrOps();
    // A click without movement leaves fewer than two points and makes no line.
    if (m_path.GetNumPoints() < 2 || !ops) {
        ResetTool();
        return;
    }
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    const bool flushed = !manager.GetSelection().IsEmpty();
    if (flushed)
        manager.FlushSelection();
    std::vector<GR_StrokeData*> strokes;
    // Deletes whatever strokes are still in the list on every way out, including an exception from
    // the fit or the layer creation.
    struct Owned
    {
        std::vector<GR_StrokeData*>& list;
        ~Owned()
        {
            for (GR_StrokeData* stroke : list)
                delete stroke;
        }
    } owned {strokes};
    auto* line = new GR_StrokeData;
    strokes.push_back(line);
    line->m_lineStyle = m_lineStyle;
    const double scale = ops->GetDiscretizationScale();
    // The smoothing is divided by the zoom-dependent scale and kept at 1 or more: smoothing 50 at
    // scale 20 gives 2.5, smoothing 10 gives 0.5 and so 1. A scale of zero or less also gives 1.
    const double tolerance = scale > 0.0 ? std::max(double(m_penStyle.m_smooth) / scale, 1.0) : 1.0;
    DT_FreehandRecorder::FitWithFreehandSettings(m_path, line->m_path, tolerance);
    // The fitted stroke now has its own path and style, so the raw path can go before the layer is
    // drawn; Draw would otherwise still show it.
    ResetTool();
    bool existed = false;
    m_context.LoadDrawingObj(&existed);
    DT_UndoRedo* bracket = nullptr;
    if (existed) {
        bracket = SafeUndoRedo(m_context);
        bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_PENCIL_TOOL"), "DT_Strings"));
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
    GR_Layer* layer = nullptr;
    if (m_context.GetDrawingObj())
        layer = GetDrawingAccess().CreateLayerAbove(strokes, GR_Layer::kPen, nullptr);
    if (layer)
        UpdateAndDrawLayerObject(layer);
    // Ended here, ahead of the repaint, and cleared so that Close does not end it a second time;
    // Close is left to cover exceptions.
    if (bracket) {
        bracket->EndUndo();
        close.bracket = nullptr;
    }
    ResetTool();
    // The new layer is already drawn by itself; only a flushed selection calls for the whole
    // canvas.
    if (flushed && m_context.m_canvas)
        m_context.m_canvas->Draw(*ops);
}

void DT_PenTool::Draw(CGraphicOps& ops)
{
    if (m_path.IsEmpty())
        return;
    GR_LayerRenderer().DrawBezierPath(ops, m_path, m_lineStyle, 1.0f);
}

RM_CursorManagerInterface::Cursor DT_PenTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(18);
}

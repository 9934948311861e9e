/*
 * Draws the current cell's drawing into a canvas view and turns the view model's zoom, offset and
 * rotation into the whole-number sizes and positions of a scrolled canvas. The adapter lets the
 * drawing tools draw first and falls back to the cell's level. A colour change goes to the adapter
 * and the tools before the base view handles it. The two position methods are inverses and must
 * change together.
 */
#include "QYR_BaseDrawingView.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetNotifProxy.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "GR_ColorTransformAutoSetter.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GUT_CmdUI.h"
#include "KVOEditorEnvironment.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "VL_View.h"
#include "VS_CanvasObjManager.h"

#include <cmath>
#include <numbers>

QYR_BaseDrawingView::GlobalCellIteratorCanvasAdapter::GlobalCellIteratorCanvasAdapter(DT_DrawingToolManager* tools)
    : m_id(VS_CanvasObjManager::Instance().GetUniqueId())
    , m_tools(tools)
{ }

void QYR_BaseDrawingView::GlobalCellIteratorCanvasAdapter::Draw(CGraphicOps& ops)
{
    GR_GraphicOpsWashColorTransform wash(kWash);
    // Declared after the wash, so it is destroyed before the transform it points to, on the early
    // return as well.
    GR_ColorTransformAutoSetter guard(ops);
    if (m_tools && (m_tools->GetShowStroke() || m_tools->OverrideWashOnCurrentDrawing()))
        guard.Set(&wash);
    const AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
    if (CDopeSheetObj* scene = cells.GetDopeSheet())
        ops.AttachPalettes(scene->GetPalList(), scene->GetId());
    if (m_tools && m_tools->DrawCurrentDrawing(ops))
        return;
    if (AS_DopeSheetLevelObj* level = cells.GetCurrentLevelPtr())
        level->Draw(ops, cells.GetCurrentFrame());
}

QYR_BaseDrawingView::QYR_BaseDrawingView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name)
    : CCanvasView(set, sceneBackgroundAllowed, name)
{ }

QYR_BaseDrawingView::~QYR_BaseDrawingView()
{
    if (m_ownsCellAdapter)
        delete m_cellAdapter;
}

// The tool manager is read once, here: an adapter made before the environment is set has none and
// draws the level unwashed. An earlier adapter is deleted only if the view owns it.
QYR_BaseDrawingView::GlobalCellIteratorCanvasAdapter* QYR_BaseDrawingView::CreateCellIteratorCanvasAdapter()
{
    if (m_ownsCellAdapter)
        delete m_cellAdapter;
    m_cellAdapter = new GlobalCellIteratorCanvasAdapter(DrawingTools());
    return m_cellAdapter;
}

void QYR_BaseDrawingView::OnUpdateColorEditor(const CM_ColorUpdateData& data)
{
    if (m_cellAdapter)
        m_cellAdapter->ResetDrawingKey();
    if (DT_DrawingToolManager* tools = DrawingTools())
        tools->OnColorChange(data.m_colorId);
    CCanvasView::OnUpdateColorEditor(data);
}

DT_DrawingToolManager* QYR_BaseDrawingView::DrawingTools() const
{
    const KVOEditorEnvironment* environment = GetEnvironment();
    return environment ? dynamic_cast<DT_DrawingToolManager*>(environment->GetDrawingToolManager()) : nullptr;
}

namespace {

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

int QYR_BaseDrawingView::UnitIncrement(double zoomFactor)
{
    // Written as a negation so that NaN takes this branch too, besides zero and negative zooms.
    if (!(zoomFactor > 0.0))
        return 1;
    // Zoom 4 gives 50 and zoom 80 gives 2.5, cut to 2; above zoom 100 the step stays at 1 and
    // never reaches 0.
    const double increment = 200.0 / zoomFactor;
    return increment < 2.0 ? 1 : int(increment);
}

void QYR_BaseDrawingView::CanvasDimensionFor(double span, int& width, int& height)
{
    width = height = 0;
    VL_View* view = GetViewParameters();
    CGraphicOps* ops = GetGrOps();
    if (!view || !ops)
        return;
    const UT_Rect& window = ops->GetWindowCoord();
    const float a = float(window.right - window.left);
    const float b = float(window.bottom - window.top);
    const float s = float(span / view->GetCurrentZoomFactor());
    if (a <= 0.0f || b <= 0.0f || !std::isfinite(s))
        return;
    // The longer side takes the span and the other keeps the window's proportions: a 400 by 300
    // window with span 2000 at zoom 2 gives 1000 by 750.
    if (a > b) {
        width = int(s);
        height = int(s * b / a);
    } else {
        height = int(s);
        width = int(s * a / b);
    }
}

void QYR_BaseDrawingView::CanvasPositionFor(double scale, int& x, int& y)
{
    x = y = 0;
    VL_View* view = GetViewParameters();
    if (!view)
        return;
    const GR_Point2d& offset = view->GetViewOffset();
    // Scale, turn, then flip x only: offset (2, 3) at scale 100 without rotation gives x = -200
    // and y = 300.
    const GR_Vector2d turned
        = GR_Vector2d(offset.m_x * scale, offset.m_y * scale).GetRotatedVector(Radians(view->GetRotation()));
    x = int(-turned.m_x);
    y = int(turned.m_y);
}

bool QYR_BaseDrawingView::StoreCanvasPosition(double scale, int x, int y)
{
    VL_View* view = GetViewParameters();
    if (!view || scale == 0.0)
        return false;
    // Undoes those steps backwards: -200 and 300 become (200, 300), are turned back and divided by
    // 100 to (2, 3). Positions are whole numbers, so a round trip can lose a fraction of a unit.
    const GR_Vector2d turned = GR_Vector2d(-double(x), double(y)).GetRotatedVector(-Radians(view->GetRotation()));
    view->SetViewOffset(turned.m_x / scale, turned.m_y / scale);
    return true;
}

void QYR_BaseDrawingView::ToggleSceneBackground(bool& hidden)
{
    hidden = !hidden;
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().NotifyPreferences(nullptr);
    else
        UpdateCanvasBackgroundColor();
}

void QYR_BaseDrawingView::UpdateSceneBackgroundCommand(GUT_CmdUI* state, bool hidden)
{
    if (!state)
        return;
    // The text names what the command will do next, the check mark what is true now.
    state->SetCheck(!hidden, true);
    const UT_String format = UT_LoadString(UT_String(hidden ? "IDS_COMMON_SHOWHIDE_SHOW" : "IDS_COMMON_SHOWHIDE_HIDE"));
    state->SetText(UT_FormatMessage(format, UT_LoadString(UT_String("IDS_VIEWOPTIONS_BGCOLOR_SHOWHIDE"))));
}

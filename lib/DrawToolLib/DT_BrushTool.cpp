/*
 * Records a pressure stroke, inks it live and turns the finished stroke into vector outlines.
 * Button down starts a recorder, moves add samples and draw them, and button up ends the live
 * phase. Vectorize then draws the recorded stroke into a separate canvas, traces its bitmap and
 * maps the outlines back to drawing coordinates. The base class only offers these steps;
 * CFreehandTool runs them on button up and adds the result as a layer inside an undo mark. The
 * recorder has to outlive button up for that, and stays until the next stroke or ResetTool.
 */
#include "DT_BrushTool.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CColorList.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_BezierPath2dOperator.h"
#include "GR_Bitmap2Vector.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_RendererAdaptor.h"
#include "GR_StrokeData.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"
#include "VS_VectorizationCanvas.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The stroke's box is scaled to fit kCanvasSize and its pixels are traced with a map of
// kTraceSize, so the two have to change together.
constexpr unsigned kTraceSize = 2048;
constexpr double kCanvasSize = 2048.0;
// The renderer type of the OpenGL back end.
constexpr int32_t kOpenGLRenderer = 14;

bool RedrawAllMode()
{
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    // In this mode each move redraws all canvas objects and the whole stroke instead of adding the
    // newest segment.
    return preferences.m_openGLFSAA && preferences.RendererType() == kOpenGLRenderer;
}

// The scale of one axis of the canvas mapping and its reverse factor.
void AxisScale(double extent, float& scale, float& reverse)
{
    if (extent <= kCanvasSize) {
        // Small extents are enlarged by a whole factor of at most 3: 1500 gives 1, 900 gives 2,
        // and 100 would give 20 but is held at 3. An extent of 0 divides to infinity and also ends
        // at 3.
        const float k = float(std::floor(kCanvasSize / extent));
        scale = k > 3.0f ? 3.0f : k;
        reverse = 1.0f / scale;
        return;
    }
    // The smallest whole factor that brings the extent within the canvas.
    const float factor = float(std::ceil(extent / kCanvasSize));
    // An extent of 5000 gives ceil(2.44) = 3, so it shrinks to about 1667 pixels.
    scale = 1.0f / factor;
    reverse = factor;
}

// Cancels an undo mark left open by a failure, and ends the bracket.
struct MarkGuard
{
    UT_UndoRedoManager* undo = nullptr;
    DT_UndoRedo* bracket = nullptr;
    ~MarkGuard()
    {
        // The bracket was begun inside the mark, so it ends first. After a normal finish the
        // bracket is null and the mark no longer open, and nothing happens here.
        if (bracket)
            bracket->EndUndo();
        if (undo && undo->IsUndoMarkOpen())
            undo->CancelUndoMark();
    }
};

} // namespace

void DT_DeleteStrokes(std::vector<GR_StrokeData*>& strokes)
{
    for (GR_StrokeData* stroke : strokes)
        delete stroke;
    // Emptying the list keeps a second call from deleting the strokes again. Null entries do no
    // harm, since deleting null does nothing.
    strokes.clear();
}

DT_BrushTool::DT_BrushTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_BrushTool::~DT_BrushTool() = default;

void DT_BrushTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    m_recorder = std::make_unique<DT_FreehandRecorder>();
    m_downFlags = flags;
    m_downPoint = point;
    m_downPressure = pressure;
    m_dotPending = true;
    m_stroking = true;
    CGraphicOps* ops = GetCurrentGrOps();
    // Without graphics ops the pixel counts as 0 and the widths come from the pen alone. NaN is
    // tested for below because converting it to unsigned is undefined.
    const double pixel = ops ? ops->DeviceToModel(1.0) : 0.0;
    // Truncated to whole drawing units, within what the widths can hold.
    const unsigned px = std::isnan(pixel) ? 0u : unsigned(std::clamp(pixel, 0.0, double(INT_MAX)));
    // Both widths are raised to about one device pixel, so a thin pen does not vanish when zoomed
    // out. With a pixel of 12.7 units px is 12, and a pen of 4 to 40 becomes 12 to 40. The cap at
    // INT_MAX keeps the casts to int in range.
    const unsigned maximum = std::min(std::max(px, m_penStyle.m_maxSize), unsigned(INT_MAX));
    const unsigned minimum = std::min(std::max(px, m_penStyle.GetEffectiveMinSize()), unsigned(INT_MAX));
    m_recorder->SetLineWidth(int(minimum), int(maximum));
    // The stroke starts where the pen went down, with the pressure it went
    // down with: the first drag batch may arrive many pixels further on, and
    // everything before it would otherwise be lost.
    if (ops)
        m_recorder->AddPoint(*ops, point, pressure);
}

void DT_BrushTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float* pressures, unsigned count)
{
    CGraphicOps* ops = GetCurrentGrOps();
    VS_Canvas* canvas = ops ? ops->GetVisualBuilder() : nullptr;
    if (!m_recorder || !ops || !points)
        return;
    m_dotPending = false;
    const auto pressureAt = [&](unsigned i) { return pressures ? pressures[i] : 1.0f; };
    const bool redrawAll = RedrawAllMode();
    if (canvas) {
        // Both the fallback branch and the normal end below restore this state; a new way out has
        // to do so too.
        canvas->SaveGraphicState();
        canvas->SetTransparency(false);
    }
    if (!canvas || !canvas->BeginDraw(true, redrawAll, false)) {
        // A canvas that draws only in its paint event (QPainter) cannot ink
        // now: the samples are kept all the same, and the next paint shows
        // them through Draw().
        if (canvas)
            canvas->RestoreGraphicState();
        for (unsigned i = 0; i < count; ++i)
            m_recorder->AddPoint(*ops, points[i], pressureAt(i));
        InvalidateCanvas();
        return;
    }
    // The canvas objects are drawn first, with transparency on, and the complete stroke goes on
    // top of them.
    if (redrawAll) {
        canvas->SetTransparency(true);
        if (m_context.m_canvas)
            m_context.m_canvas->DrawAllCanvasObj(*ops, 0);
        canvas->SetTransparency(false);
        for (unsigned i = 0; i < count; ++i)
            m_recorder->AddPoint(*ops, points[i], pressureAt(i));
        DrawAllSegments(*ops);
    } else {
        // DrawLastSegment inks only the newest segment, so adding and drawing alternate; adding
        // the whole batch first would leave gaps in the live ink.
        for (unsigned i = 0; i < count; ++i) {
            m_recorder->AddPoint(*ops, points[i], pressureAt(i));
            DrawLastSegment(*ops);
        }
    }
    canvas->EndDraw(true);
    canvas->RestoreGraphicState();
}

void DT_BrushTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    // A click without a move was recorded but not inked. Replaying the down point with its own
    // flags and pressure sends it through the same drawing as a drag.
    if (m_dotPending) {
        const float pressure = m_downPressure;
        OnMouseMove(m_downFlags, &m_downPoint, &pressure, 1);
    }
    m_dotPending = false;
    // From here on Draw shows no live ink. The recorder is kept, as subclasses vectorize it after
    // this call.
    m_stroking = false;
    InvalidateCanvas();
}

void DT_BrushTool::ResetTool()
{
    m_recorder.reset();
    // Vectorize makes the map again when it next needs one.
    m_traceMap.reset();
    m_dotPending = false;
    m_stroking = false;
}

void DT_BrushTool::Draw(CGraphicOps& ops)
{
    // The stroke under way shows at every paint: a repaint in the middle of
    // it would wipe what the moves inked, and a QPainter canvas inks only
    // here.
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!m_stroking || !canvas)
        return;
    canvas->SaveGraphicState();
    canvas->SetTransparency(false);
    DrawAllSegments(ops);
    canvas->RestoreGraphicState();
}

void DT_BrushTool::DrawLastSegment(CGraphicOps& ops)
{
    if (!m_recorder || !ops.GetVisualBuilder())
        return;
    ops.GetVisualBuilder()->AddColor(m_colour);
    m_recorder->DrawLastSegment(ops);
}

void DT_BrushTool::DrawAllSegments(CGraphicOps& ops)
{
    if (!m_recorder || !ops.GetVisualBuilder())
        return;
    ops.GetVisualBuilder()->AddColor(m_colour);
    m_recorder->Draw(ops);
}

void DT_BrushTool::InvalidateCanvas() const
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    else if (m_context.m_canvas)
        m_context.m_canvas->Invalidate();
}

// The result tells the caller whether there was a selection to put down, and so whether the canvas
// needs a full redraw.
bool DT_BrushTool::FlushSelection() const
{
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    if (manager.GetSelection().IsEmpty())
        return false;
    manager.FlushSelection();
    return true;
}

// Takes the stroke's device box and replaces it with the area it covers on the canvas, starting at
// 0, 0. Each axis has its own factor: a box from (100, 50) to (700, 5050) is enlarged 3 times in x
// and reduced 3 times in y, giving 1800 by 1666. The stroke may be distorted on the canvas;
// fromCanvas undoes that.
void DT_BrushTool::CalculateTransformationMatrix(UT_Rect& box, VS_Matrix& toCanvas, VS_Matrix& fromCanvas)
{
    const double ex = double(box.right) - double(box.left);
    const double ey = double(box.bottom) - double(box.top);
    float sx = 1.0f;
    float sy = 1.0f;
    float rx = 1.0f;
    float ry = 1.0f;
    AxisScale(ex, sx, rx);
    AxisScale(ey, sy, ry);
    toCanvas.TranslateMatrix(-float(box.left), -float(box.top), 0.0f);
    toCanvas.Scale(sx, sy, 1.0f);
    fromCanvas.ScaleMatrix(rx, ry, 1.0f);
    fromCanvas.Translate(float(box.left), float(box.top), 0.0f);
    box = UT_Rect(0, 0, int(ex * double(sx)), int(ey * double(sy)));
}

CGraphicOps DT_BrushTool::GetAppropriatelyScaledGraphicOps(
    VS_Canvas& canvas, const CGraphicOps& ops, const VS_Matrix& toCanvas)
{
    CGraphicOps scaled(ops);
    scaled.SetVisualCanvas(&canvas);
    // The extra mapping goes into the canvas's projection and not into the copy's matrices. The
    // copy thus still converts between the view's device and drawing coordinates, which
    // ProcessVectorizedStrokes relies on.
    canvas.SetProjectionMatrix(scaled.GetMatrix() * toCanvas);
    return scaled;
}

void DT_BrushTool::ProcessVectorizedStrokes(std::vector<GR_StrokeData*>& out, std::vector<GR_StrokeData*>& traced,
    const VS_Matrix& fromCanvas, const CGraphicOps& ops, double tolerance)
{
    CGraphicOps mapping(ops);
    // A smoothing of 0 gives 0.7, 2 stays 2 and 10 gives 4. NaN would pass through clamp
    // unchanged, so it is tested first.
    const double fitTolerance = std::isnan(tolerance) ? 0.7 : std::clamp(tolerance, 0.7, 4.0);
    for (size_t i = 0; i < traced.size(); ++i) {
        GR_StrokeData* stroke = traced[i];
        GR_BezierPath2d& path = stroke->m_path;
        GR_BezierPath2dOperator::Smooth(path, 1);
        // The fit writes into `path`, so it reads from a copy, and the closer second fit can start
        // from the same outline.
        const GR_BezierPath2d smoothed = path;
        DT_FreehandRecorder::FitWithFreehandSettings(smoothed, path, fitTolerance);
        // A high smoothing can fit a small outline (a dot) with two curves,
        // a lens the drawing does not keep: the ink would be lost. Such an
        // outline is fitted again as closely as the fit allows.
        if (path.GetNumPointsOnCurve() < 4 && smoothed.GetNumPointsOnCurve() >= 4 && fitTolerance > 0.7)
            DT_FreehandRecorder::FitWithFreehandSettings(smoothed, path, 0.7);
        // Points off the curve are mapped along with those on it, so the curve keeps its shape.
        // For the box (100, 50) to (700, 5050), canvas point (900, 300) goes to device point (400,
        // 950) and from there to drawing coordinates.
        for (unsigned k = 0; k < path.GetNumPoints(); ++k) {
            const GR_Point2d p = path.GetPoint(k);
            const VS_Vector device = fromCanvas.TransformVector(VS_Vector(float(p.m_x), float(p.m_y), 0.0f));
            GR_Point2d model;
            mapping.DeviceToModel(GR_Point2d(device.m_x, device.m_y), model);
            path.SetPoint(k, model);
        }
        // Ownership passes here. The old entry is cleared only after push_back succeeded, so if
        // that throws, the caller's list still frees the stroke, and it is not freed twice.
        out.push_back(stroke);
        traced[i] = nullptr;
    }
    traced.clear();
}

bool DT_BrushTool::Vectorize(std::vector<GR_StrokeData*>& strokes, double smoothing, bool smoothPressure)
{
    // Fails when the context is not one for vector tools. A result of true can still come with no
    // strokes, so callers test the list as well.
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    CGraphicOps* ops = GetCurrentGrOps();
    VS_VectorizationCanvas* canvas = vector ? vector->GetVectCanvas() : nullptr;
    if (!canvas || !m_recorder || !ops)
        return false;
    if (smoothing > 0.0)
        m_recorder->FitBezierPath(*ops, smoothing);
    // The second argument is cut to a whole number and held at 2: a smoothing of 1.5 gives 1, 5
    // gives 2.
    if (smoothPressure && smoothing > 0.0)
        m_recorder->SmoothPressureMap(1, int(std::min(smoothing, 2.0)));
    // Measured after the fit and the pressure smoothing, as both can change the area the ink
    // covers.
    UT_Rect box = m_recorder->GetDeviceBBox(*ops);
    VS_Matrix toCanvas;
    VS_Matrix fromCanvas;
    CalculateTransformationMatrix(box, toCanvas, fromCanvas);

    // Serves as the colour transform while drawing and again in the trace, so both work from the
    // same list. It is declared before `scaled`, which points to it, and so outlives it.
    CColorList colours;
    CGraphicOps scaled = GetAppropriatelyScaledGraphicOps(*canvas, *ops, toCanvas);
    // The renderer adaptor is shared by the copies: give it back its canvas.
    struct Reattach
    {
        CGraphicOps* ops;
        ~Reattach() { ops->GetRendererAdaptor()->Attach(ops->GetVisualBuilder()); }
    } reattach {ops};
    scaled.SetColorTransform(&colours);
    canvas->SetBackground(VS_RGBA(0, 0, 0, 0));
    canvas->AddColor(scaled.ApplyColor(m_penStyle.m_colorId));
    if (canvas->BeginDraw(false, true, false)) {
        m_recorder->Draw(scaled);
        canvas->EndDraw(false);
    }
    BM_PixelMap<BM_Pixel1>* bitmap = canvas->GetBitmap();
    if (!bitmap)
        return false;
    // Made at first use and kept for later strokes, which saves allocating a map of this size each
    // time.
    if (!m_traceMap)
        m_traceMap = std::make_unique<BM_PixelMap<BM_Pixel2>>(kTraceSize, kTraceSize);
    std::vector<GR_StrokeData*> traced;
    struct Owned
    {
        std::vector<GR_StrokeData*>& list;
        ~Owned() { DT_DeleteStrokes(list); }
    } owned {traced};
    // `box` is by now the area on the canvas, not the device box of the stroke.
    GR_Bitmap2Vector<BM_Pixel1>(*bitmap, *m_traceMap, box).Vectorize(traced, colours);
    // The pen's smoothing sets how closely the outline is fitted, even when the caller passed 0
    // for the line itself.
    ProcessVectorizedStrokes(strokes, traced, fromCanvas, scaled, double(m_penStyle.m_smooth));
    return true;
}

void CFreehandTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    // Resolved once per stroke, before the base class begins it; the live ink is drawn in this
    // colour.
    if (CGraphicOps* ops = GetCurrentGrOps())
        SetColor(ops->ApplyColor(m_penStyle.m_colorId));
    DT_BrushTool::OnLButtonDown(flags, point, pressure);
}

void CFreehandTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    DT_BrushTool::OnLButtonUp(flags, point);
    std::vector<GR_StrokeData*> strokes;
    struct Owned
    {
        std::vector<GR_StrokeData*>& list;
        // Frees whatever strokes are still in the list on each way out, also when something below
        // throws.
        ~Owned() { DT_DeleteStrokes(list); }
    } owned {strokes};
    CGraphicOps* ops = GetCurrentGrOps();
    // Nothing to add: the redraw takes the live ink off the canvas.
    if (!Vectorize(strokes, double(m_penStyle.m_smooth), true) || strokes.empty()) {
        if (ops && m_context.m_canvas)
            m_context.m_canvas->Draw(*ops);
        return;
    }
    // Comes before the undo mark opens, so putting the selection down is not part of this stroke's
    // mark.
    const bool flushed = FlushSelection();
    MarkGuard guard;
    guard.undo = m_context.m_undoRedo;
    if (guard.undo)
        guard.undo->OpenUndoMark();
    bool existed = false;
    m_context.LoadDrawingObj(&existed);
    // Only a drawing that was already there gets a bracket of its own. For a new one the mark
    // alone covers both the creation and the first stroke, under the label for creating a drawing.
    if (existed) {
        guard.bracket = SafeUndoRedo(m_context);
        guard.bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_BRUSH_TOOL"), "DT_Strings"));
    }
    GR_Layer* layer = nullptr;
    if (m_context.GetDrawingObj())
        layer = GetDrawingAccess().CreateLayerAbove(strokes, GR_Layer::kBrush, nullptr);
    if (layer)
        UpdateAndDrawLayerObject(layer);
    if (guard.bracket) {
        guard.bracket->EndUndo();
        // Cleared so that the guard does not end the bracket a second time.
        guard.bracket = nullptr;
    }
    // Without an undo manager there is no mark to revert, so a drawing made just now is unloaded
    // directly, while one that existed stays loaded.
    if (!layer) {
        // What the mark collected (a drawing made for the stroke, the level
        // stretched to reach the cell) is taken back with it.
        if (guard.undo)
            guard.undo->RevertUndoMark();
        else if (!existed)
            m_context.GetToolManager().UnloadDrawingObj(false);
        if (ops && m_context.m_canvas)
            m_context.m_canvas->Draw(*ops);
        return;
    }
    if (guard.undo)
        guard.undo->CloseUndoMark(
            UT_LoadString(UT_String(existed ? u"IDS_DT_BRUSH_TOOL" : u"IDS_DT_CREATE_DRAWING"), "DT_Strings"));
    // Showing the new layer does not cover what the flushed selection changed, so the whole canvas
    // is drawn again.
    if (flushed && ops && m_context.m_canvas)
        m_context.m_canvas->Draw(*ops);
}

RM_CursorManagerInterface::Cursor CFreehandTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(15);
}

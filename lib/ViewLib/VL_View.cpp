/*
 * Keeps the pan and zoom state that the concrete views share and hands their matrices to the
 * graphics context. Zoom changes only move a step and mark the factor stale; CalcZoomFactor later
 * clamps the step and works out the factor. Two view points can be swapped, with one current at a
 * time.
 */
#include "VL_View.h"

#include "CGraphicOps.h"
#include "UT_Point.h"
#include "UT_Rect.h"

#include <cmath>
#include <limits>

namespace {

// The inverse of the 0.75 used for zooming out, so a step in and a step out cancel.
constexpr double kStep = 4.0 / 3.0;

} // namespace

VL_View::~VL_View() = default;

void VL_View::ZoomIn()
{
    // May pass the limit for now; CalcZoomFactor brings it back into range.
    ++m_current.m_zoomStep;
    m_zoomDirty = true;
}

void VL_View::ZoomOut()
{
    --m_current.m_zoomStep;
    m_zoomDirty = true;
}

void VL_View::ResetZoom()
{
    m_current.m_zoomStep = 0;
    m_zoomDirty = true;
}

void VL_View::SwitchViews()
{
    std::swap(m_current, m_other);
    // Each view point has its own base zoom and limits, so the stored factor does not fit the
    // other one.
    m_zoomDirty = true;
}

void VL_View::CalcZoomFactor() const
{
    if (!m_zoomDirty)
        return;
    ViewPoint& v = m_current;
    // Writes the clamped step back, so extra clicks past the limit need no undoing later.
    if (v.m_zoomStep < v.m_minZoomStep)
        v.m_zoomStep = v.m_minZoomStep;
    else if (v.m_zoomStep > v.m_maxZoomStep)
        v.m_zoomStep = v.m_maxZoomStep;
    double factor = v.m_baseZoom;
    // Just one of the two loops runs: with a base of 1.0, step 2 gives about 1.78 and step -1
    // gives 0.75.
    for (int32_t i = 0; i < v.m_zoomStep; ++i)
        factor *= kStep;
    for (int32_t i = 0; i > v.m_zoomStep; --i)
        factor *= 0.75;
    m_zoomFactor = factor;
    m_zoomDirty = false;
}

double VL_View::GetCurrentZoomFactor() const
{
    CalcZoomFactor();
    return m_zoomFactor;
}

void VL_View::MoveViewPosition(double dx, double dy)
{
    CalcZoomFactor();
    m_current.m_offset.m_x += dx;
    m_current.m_offset.m_y += dy;
}

void VL_View::ZoomByFactor(double f)
{
    // Zero, a negative or a missing factor would never reach a step (and 0
    // never ends the loop below): it changes nothing. The loops never take
    // more steps than the range holds, since the clamp undoes any more.
    if (!(f > 0.0) || !std::isfinite(f))
        return;
    const int64_t range = int64_t(m_current.m_maxZoomStep) - int64_t(m_current.m_minZoomStep) + 1;
    int32_t& step = m_current.m_zoomStep;
    if (f > 1.0) {
        // Counts whole steps and drops the rest: 2.0 becomes 1.5, then 1.125, which makes two
        // steps. A factor of exactly 4/3 or less makes none.
        for (int64_t n = 0; f > kStep && n < range; ++n) {
            ++step;
            f /= kStep;
        }
    } else if (f < 1.0) {
        double g = 1.0 / f;
        for (int64_t n = 0; g > kStep && n < range; ++n) {
            --step;
            g /= kStep;
        }
    } else {
        // A factor of exactly 1 returns to step 0 rather than keeping the present step.
        step = 0;
    }
    m_zoomDirty = true;
    CalcZoomFactor();
}

void VL_View::ZoomToRect(CGraphicOps* context, const UT_Rect& rect)
{
    if (!context)
        return;
    const UT_Point middle = rect.CenterPoint();
    const GR_Point2d centre(middle.x, middle.y);
    GR_Point2d unzoomed;
    if (context->DeviceToUnzoomedNormalizedDevice(centre, unzoomed))
        SetViewOffset(-unzoomed.m_x, -unzoomed.m_y);
    const UT_Rect& window = context->GetWindowCoord();
    // The smaller ratio wins so that the whole rectangle fits: 4 across and 2 down gives 2. If
    // both sides are empty, f stays infinite and ZoomByFactor ignores it, leaving only the pan.
    const float fx = float(window.right - window.left) / float(rect.right - rect.left);
    const float fy = float(window.bottom - window.top) / float(rect.bottom - rect.top);
    // An empty side gives no ratio on its axis: the other axis decides.
    float f = std::numeric_limits<float>::infinity();
    if (fx < f)
        f = fx;
    if (fy < f)
        f = fy;
    ZoomByFactor(f);
}

void VL_View::ZoomWithFixedPoint(CGraphicOps* context, const UT_Point& point, bool zoomIn, int frame)
{
    if (!context)
        return;
    const GR_Point2d device(point.x, point.y);
    GR_Point2d before, after;
    context->DeviceToUnzoomedNormalizedDevice(device, before);
    if (zoomIn)
        ZoomIn();
    else
        ZoomOut();
    // The context must have the new matrices before the same device point is measured again; the
    // difference is how far the point drifted, and the move takes it back.
    SetupGraphicOps(*context, frame);
    context->DeviceToUnzoomedNormalizedDevice(device, after);
    MoveViewPosition(after.m_x - before.m_x, after.m_y - before.m_y);
}

void VL_View::ZoomInWithFixedPoint(CGraphicOps* context, const UT_Point& point, int frame)
{
    ZoomWithFixedPoint(context, point, true, frame);
}

void VL_View::ZoomOutWithFixedPoint(CGraphicOps* context, const UT_Point& point, int frame)
{
    ZoomWithFixedPoint(context, point, false, frame);
}

void VL_View::SetupGraphicOps(CGraphicOps& context, int frame)
{
    // Comes first because the grabber matrices use the stored factor as it is.
    CalcZoomFactor();
    context.SetView(this, GetViewType(), GetGrabberMatrix());
    context.SetProjectionMatrix(GetProjectionMatrix(frame));
    context.SetViewMatrix(GetViewMatrix(frame));
}

VS_Matrix VL_View::FramedGrabberMatrix() const
{
    const float z = float(m_zoomFactor);
    VS_Matrix m;
    m.TranslateMatrix(float(m_current.m_offset.m_x), float(m_current.m_offset.m_y), 0.0f);
    m.Scale(z, z, 1.0f);
    m.RotateZ(-float(std::fmod(m_current.m_rotation, 360.0) * M_PI / 180.0));
    m.Scale(1.0f, float(m_aspectRatio), 1.0f);
    // A view wider than the target is shrunk evenly: an aspect of 2.0 against a target of 1.5
    // scales by 0.75.
    if (m_aspectRatio > m_targetAspectRatio) {
        const float t = float(m_targetAspectRatio / m_aspectRatio);
        m.Scale(t, t, 1.0f);
    }
    return m;
}

VS_Matrix VL_View::PlainGrabberMatrix() const
{
    const float z = float(m_zoomFactor);
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Translate(float(m_current.m_offset.m_x), float(m_current.m_offset.m_y), 0.0f);
    m.Scale(z, z, 1.0f);
    return m;
}

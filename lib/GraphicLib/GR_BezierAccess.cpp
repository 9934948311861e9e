/*
 * Walks and orders the segment ends of strokes. Geometry queries go through the stroke's path
 * using the stored segment index, with the stroke end choosing the side of the segment. A walk
 * alternates GetOtherExtremity, which crosses a segment, with GetRightTurn, which crosses a joint.
 * Those queries need a non-null stroke; the ordering functions accept null.
 */
#include "GR_BezierAccess.h"

#include "GR_Bezier2d.h"
#include "GR_Layer.h"
#include "GR_VectorStroke.h"

namespace {

uint64_t LayerSequence(const GR_VectorStroke* stroke)
{
    // A null stroke or one without a layer counts as sequence 0, so it ties with any layer
    // numbered 0.
    return stroke && stroke->GetLayer() ? stroke->GetLayer()->GetSequence() : 0;
}

uint64_t StrokeSequence(const GR_VectorStroke* stroke)
{
    return stroke ? stroke->GetSequence() : 0;
}

// -1, 0 or 1 comparing layer, stroke and segment.
int CompareBezier(const GR_BezierAccess& a, const GR_BezierAccess& b)
{
    // Compares rather than subtracts, since an unsigned 64-bit difference would wrap and lose its
    // sign.
    const auto cmp = [](uint64_t x, uint64_t y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (int c = cmp(LayerSequence(a.GetStrokePointer()), LayerSequence(b.GetStrokePointer())))
        return c;
    if (int c = cmp(StrokeSequence(a.GetStrokePointer()), StrokeSequence(b.GetStrokePointer())))
        return c;
    return cmp(a.GetBezierIndex(), b.GetBezierIndex());
}

} // namespace

GR_BezierAccess::GR_BezierAccess(const GR_StrokeAccess& access)
    : m_strokeAccess(access)
{
    // With 4 on-curve points a tail starts at segment 2. An empty path keeps index 0, as 0 - 1
    // would wrap.
    if (access.GetExtremity() == GR_StrokeAccess::Tail && GetNumBezier() > 0)
        m_bezierIndex = GetNumBezier() - 1;
}

GR_Layer* GR_BezierAccess::GetLayer() const
{
    return GetStrokePointer()->GetLayer();
}

uint32_t GR_BezierAccess::GetNumBezier() const
{
    const unsigned onCurve = GetStrokePointer()->GetPath().GetNumPointsOnCurve();
    return onCurve == 0 ? 0 : onCurve - 1;
}

unsigned GR_BezierAccess::GetDegree() const
{
    return GetStrokePointer()->GetPath().GetDegree(m_bezierIndex);
}

void GR_BezierAccess::GetBezier(GR_Bezier2d& out) const
{
    GetStrokePointer()->GetPath().GetBezier(static_cast<int>(m_bezierIndex), out);
}

GR_Point2d GR_BezierAccess::GetJointPosition() const
{
    const GR_BezierPath2d& path = GetStrokePointer()->GetPath();
    const int k = static_cast<int>(m_bezierIndex);
    return GetStrokeExtremity() == GR_StrokeAccess::Tail ? path.GetToPoint(k) : path.GetFromPoint(k);
}

GR_Point2d GR_BezierAccess::GetControlPoint() const
{
    const GR_BezierPath2d& path = GetStrokePointer()->GetPath();
    const unsigned degree = GetDegree();
    if (degree <= 1)
        return GetJointPosition();
    const unsigned first = path.GetOnCurveIndex(m_bezierIndex);
    // For a cubic starting at point 3, the head's handle is 4 and the tail's is 5; a quadratic
    // gives its single handle for both.
    const unsigned index = GetStrokeExtremity() == GR_StrokeAccess::Head ? first + 1 : first + degree - 1;
    return path.GetPoint(index);
}

bool GR_BezierAccess::IsStrokeExtremity() const
{
    if (GetStrokeExtremity() == GR_StrokeAccess::Head)
        return m_bezierIndex == 0;
    // Adding 1 to the index instead of subtracting from the count keeps this true when there are
    // no segments.
    return m_bezierIndex + 1 >= GetNumBezier();
}

GR_BezierAccess GR_BezierAccess::GetRightTurn() const
{
    // At the stroke's own end the turn may lead to another stroke, so the constructor picks the
    // segment afresh.
    if (IsStrokeExtremity())
        return GR_BezierAccess(m_strokeAccess.GetRightTurn());
    // The tail of segment 1 leads to the head of segment 2, and that head leads back.
    if (GetStrokeExtremity() == GR_StrokeAccess::Tail)
        return {m_strokeAccess.GetOtherExtremity(), m_bezierIndex + 1};
    return {m_strokeAccess.GetOtherExtremity(), m_bezierIndex - 1};
}

GR_BezierAccess GR_BezierAccess::GetOtherExtremity() const
{
    return {m_strokeAccess.GetOtherExtremity(), m_bezierIndex};
}

bool GR_BezierAccess::IsSameBezier(const GR_BezierAccess& other) const
{
    return GetStrokePointer() == other.GetStrokePointer() && m_bezierIndex == other.m_bezierIndex;
}

bool GR_BezierAccess::HaveSameStroke(const GR_BezierAccess& other) const
{
    return GetStrokePointer() == other.GetStrokePointer() && GetLayer() == other.GetLayer();
}

bool GR_BezierAccess::operator<(const GR_BezierAccess& other) const
{
    if (int c = CompareBezier(*this, other))
        return c < 0;
    return GetStrokeExtremity() == GR_StrokeAccess::Head && other.GetStrokeExtremity() == GR_StrokeAccess::Tail;
}

bool GR_BezierAccess::BezierLess::operator()(const GR_BezierAccess& a, const GR_BezierAccess& b) const
{
    // Both ends of a segment are equivalent here, so a set ordered this way keeps one entry per
    // segment.
    return CompareBezier(a, b) < 0;
}

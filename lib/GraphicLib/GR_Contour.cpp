/*
 * Walks the boundary of one face of a layer's stroke graph to gather its boxes, lay a probe line
 * through it, test points and paths against it, and read or set its colour. The walks go through
 * ForEachArrival, which takes the stroke ends from a recorded list or follows the ring links. A
 * stroke with the face on both sides is met twice in one walk, which matters wherever something is
 * counted. Child components are held by plain pointer and not deleted here.
 */
#include "GR_Contour.h"

#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_VectorStroke.h"

#include <algorithm>

namespace {

constexpr double kGridStep = 1.0 / 1024.0;
// Added to a snapped coordinate, half a step puts a probe line between grid lines, where no
// snapped point can lie on it.
constexpr double kHalfStep = 1.0 / 2048.0;

// GR_Box2d::Add of a closed box, in line: the comparisons of its sides, the
// first box taken whole. A stroke's kept boxes are all closed, so the
// union's sides stay closed too.
void AddClosedBox(GR_Box2d& box, const GR_Box2d& b)
{
    if (b.m_empty)
        return;
    if (box.m_empty) {
        box = b;
        return;
    }
    box.m_min.m_x = b.m_min.m_x <= box.m_min.m_x ? b.m_min.m_x : box.m_min.m_x;
    box.m_min.m_y = b.m_min.m_y <= box.m_min.m_y ? b.m_min.m_y : box.m_min.m_y;
    box.m_max.m_x = b.m_max.m_x >= box.m_max.m_x ? b.m_max.m_x : box.m_max.m_x;
    box.m_max.m_y = b.m_max.m_y >= box.m_max.m_y ? b.m_max.m_y : box.m_max.m_y;
}

} // namespace

GR_Contour::GR_Contour(GR_StrokeAccess first)
    : m_firstAccess(first)
{
    ForEachArrival([this](const GR_StrokeAccess& e) {
        const GR_VectorStroke* stroke = e.GetStroke();
        m_box.Add(stroke->GetBox());
        m_innerBox.Add(stroke->GetInnerBox());
        return true;
    });
}

GR_Contour::GR_Contour(const GR_StrokeAccess* arrivals, uint32_t count)
    : m_firstAccess(arrivals[0])
    , m_arrivals(arrivals)
    , m_arrivalCount(count)
{
    ForEachArrival([this](const GR_StrokeAccess& e) {
        const GR_VectorStroke* stroke = e.GetStroke();
        AddClosedBox(m_box, stroke->GetBox());
        AddClosedBox(m_innerBox, stroke->GetInnerBox());
        return true;
    });
}

GR_Contour::~GR_Contour() = default;

// Drops the pointer only; the component keeps its own parent pointer, which the caller has to
// update.
void GR_Contour::RemoveChild(GR_Component* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

// Speaks for the whole face only while its sides agree, as after SetContourColor; otherwise it is
// just the first side's colour.
UT_SharedPtr<GR_Color> GR_Contour::GetInsideColor() const
{
    return m_firstAccess.GetInsideColor();
}

bool GR_Contour::IsOutlineContour() const
{
    return m_component && m_component->GetOutlineContour() == this;
}

bool GR_Contour::GetLineThrough(GR_Segment2d& line, bool& vertical) const
{
    const GR_Box2d& inner = m_innerBox;
    if (inner.IsEmpty() || (inner.GetWidth() == 0.0 && inner.GetHeight() == 0.0))
        return false;
    GR_Point2d a;
    GR_Point2d b;
    // The line cuts across the longer side at the middle of the on-curve box and reaches a unit
    // past the full box at both ends. With both boxes from (0, 0) to (10, 4) it is vertical, at x
    // = 5 - 1/2048, from y = -1 to y = 5.
    if (inner.GetWidth() > inner.GetHeight()) {
        vertical = true;
        const double cx = (inner.m_min.m_x + inner.m_max.m_x) / 2.0;
        a = GR_Point2d(cx, m_box.m_min.m_y - 1.0).Round(kGridStep) + GR_Vector2d(-kHalfStep, 0.0);
        b = GR_Point2d(cx, m_box.m_max.m_y + 1.0).Round(kGridStep) + GR_Vector2d(-kHalfStep, 0.0);
    } else {
        vertical = false;
        const double cy = (inner.m_min.m_y + inner.m_max.m_y) / 2.0;
        a = GR_Point2d(m_box.m_min.m_x - 1.0, cy).Round(kGridStep) + GR_Vector2d(0.0, -kHalfStep);
        b = GR_Point2d(m_box.m_max.m_x + 1.0, cy).Round(kGridStep) + GR_Vector2d(0.0, -kHalfStep);
    }
    line = GR_Segment2d(a, b);
    return true;
}

int GR_Contour::GetIntersections(const GR_Segment2d& segment, std::vector<GR_Segment2d::Intersection>& out) const
{
    // A stroke with the face on both sides adds its crossings twice.
    int count = 0;
    ForEachArrival([&](const GR_StrokeAccess& e) {
        count += e.GetStroke()->GetPath().GetIntersections(segment, out);
        return true;
    });
    return count;
}

void GR_Contour::GetContourStrokes(std::set<GR_VectorStroke*>& out) const
{
    ForEachArrival([&out](const GR_StrokeAccess& e) {
        out.insert(e.GetStroke());
        return true;
    });
}

void GR_Contour::GetContourAndChildrenStrokes(std::set<GR_VectorStroke*>& out) const
{
    GetContourStrokes(out);
    for (const GR_Component* child : m_children)
        if (const GR_Contour* outline = child->GetOutlineContour())
            outline->GetContourStrokes(out);
}

bool GR_Contour::IsContaining(const GR_Point2d& point, GR_Constants::FillType fillType, double* nearestX) const
{
    if (!m_box.IsContaining(point))
        return false;
    // One more than the box's width takes the ray past the right side from any point in the box.
    const GR_Segment2d ray(point, GR_Vector2d(m_box.GetWidth() + 1.0, 0.0));
    const GR_Box2d rayBox = ray.GetBox();
    double nearest = 1.0;
    int sum = 0;
    bool onRayEnd = false;
    ForEachArrival([&](const GR_StrokeAccess& e) {
        // A stroke's kept box is that of its path's points, which holds
        // every curve of it: a box wholly beside the ray leaves no segment
        // the path's own count would look at, so neither a crossing nor an
        // end on the ray. A placement asks this of a large face for every
        // component inside it; most strokes stop here.
        const GR_Box2d box = e.GetStroke()->GetBox();
        if (!box.IsEmpty()
            && (box.m_max.m_y < rayBox.m_min.m_y || box.m_min.m_y > rayBox.m_max.m_y
                || box.m_max.m_x < rayBox.m_min.m_x || box.m_min.m_x > rayBox.m_max.m_x))
            return true;
        bool atEnd = false;
        const int count = e.GetStroke()->GetPath().CountDirectedIntersections(ray, atEnd, nearest);
        // Arriving at the tail means walking along the path, at the head against it, so the sign
        // turns. A stroke with the face on both sides adds and subtracts the same count and
        // cancels out.
        sum += e.GetExtremity() == GR_StrokeAccess::Tail ? count : -count;
        onRayEnd = atEnd;
        return !atEnd;
    });
    if (onRayEnd)
        return false;
    // Written even when the point turns out to be outside; the early returns above leave it
    // untouched.
    if (nearestX)
        *nearestX = ray.Interpolate(nearest).m_x;
    // Either rule needs a multiple of 4. A sum of 4 is inside by both, 8 by NonZero alone, 6 by
    // neither. The remainder keeps the sum's sign, hence the separate test for -4.
    if (fillType == GR_Constants::EvenOdd)
        return sum % 8 == 4 || sum % 8 == -4;
    return sum != 0 && sum % 4 == 0;
}

bool GR_Contour::IsContaining(const GR_BezierPath2d& path, GR_Constants::FillType fillType) const
{
    if (path.GetNumPointsOnCurve() == 0)
        return false;
    if (!m_box.IsContaining(path.GetInnerBox()))
        return false;
    if (!IsContaining(path.GetFromPoint(), fillType, nullptr))
        return false;
    // With its start inside, the path can leave the face only by crossing a stroke, so no other
    // point of it is tested.
    bool crossed = false;
    ForEachArrival([&](const GR_StrokeAccess& e) {
        crossed = e.GetStroke()->GetPath().IsIntersecting(path, true);
        return !crossed;
    });
    return !crossed;
}

bool GR_Contour::IsOutside(const GR_BezierPath2d& path, GR_Constants::FillType fillType) const
{
    if (path.GetNumPoints() == 0)
        return false;
    if (!path.GetBox().IsIntersecting(m_box))
        return true;
    bool outside = true;
    ForEachArrival([&](const GR_StrokeAccess& e) {
        outside = e.GetStroke()->GetPath().IsOutside(path, fillType);
        return outside;
    });
    return outside;
}

// Leaves the far sides alone, except that a stroke with the face on both sides gets the colour on
// both.
void GR_Contour::SetContourColor(UT_SharedPtr<GR_Color>& colour)
{
    ForEachArrival([&colour](const GR_StrokeAccess& e) {
        e.SetInsideColor(colour);
        return true;
    });
}

void GR_Contour::SetContourAndChildrenColor(UT_SharedPtr<GR_Color>& colour)
{
    SetContourColor(colour);
    // A child's outline has its inside colour on the side facing this face; left out, the edges of
    // the holes would keep their old colour.
    for (GR_Component* child : m_children)
        if (GR_Contour* outline = child->GetOutlineContour())
            outline->SetContourColor(colour);
}

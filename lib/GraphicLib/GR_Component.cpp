#include "GR_Component.h"

#include "GR_BezierPath2d.h"
#include "GR_Contour.h"
#include "GR_VectorStroke.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr double kHalfStep = 1.0 / 2048.0;

// The strokes already searched: a short list read through, a set past it
// (a line across a large component meets many strokes).
class SearchedStrokes
{
public:
    explicit SearchedStrokes(std::vector<const GR_VectorStroke*>& scratch)
        : m_few(scratch)
    {
        m_few.clear();
    }

    // Adds the stroke; whether it was not there yet.
    bool Add(const GR_VectorStroke* stroke)
    {
        if (m_many.empty()) {
            if (std::find(m_few.begin(), m_few.end(), stroke) != m_few.end())
                return false;
            if (m_few.size() < kFew) {
                m_few.push_back(stroke);
                return true;
            }
            m_many.insert(m_few.begin(), m_few.end());
        }
        return m_many.insert(stroke).second;
    }

private:
    static constexpr size_t kFew = 32;
    std::vector<const GR_VectorStroke*>& m_few;
    std::set<const GR_VectorStroke*> m_many;
};

} // namespace

void GR_Component::InsertContour(GR_Contour* contour)
{
    if (contour != m_outlineContour) {
        // Most components are one closed stroke's two sides.
        if (m_innerContours.capacity() == 0)
            m_innerContours.reserve(2);
        m_innerContours.push_back(contour);
    }
    m_box.Add(contour->GetBox());
    m_innerBox.Add(contour->GetInnerBox());
}

bool GR_Component::GetLineThrough(GR_Segment2d& line, bool& vertical) const
{
    if (m_innerBox.IsEmpty())
        return false;
    const GR_Point2d& lo = m_box.m_min;
    const GR_Point2d& hi = m_box.m_max;
    const GR_Point2d& ilo = m_innerBox.m_min;
    const bool innerIsPoint = m_innerBox.GetWidth() == 0.0 && m_innerBox.GetHeight() == 0.0;
    if (innerIsPoint && m_box.GetWidth() == 0.0 && m_box.GetHeight() == 0.0)
        return false;
    const bool useVertical
        = innerIsPoint ? m_box.GetWidth() > m_box.GetHeight() : m_innerBox.GetWidth() > m_innerBox.GetHeight();
    if (useVertical) {
        vertical = true;
        double x = ilo.m_x + kHalfStep;
        if (innerIsPoint)
            x = ilo.m_x - lo.m_x > hi.m_x - ilo.m_x ? ilo.m_x - kHalfStep : ilo.m_x + kHalfStep;
        line = GR_Segment2d(GR_Point2d(x, lo.m_y - 1.0), GR_Point2d(x, hi.m_y + 1.0));
    } else {
        vertical = false;
        double y = ilo.m_y + kHalfStep;
        if (innerIsPoint)
            y = ilo.m_y - lo.m_y > hi.m_y - ilo.m_y ? ilo.m_y - kHalfStep : ilo.m_y + kHalfStep;
        line = GR_Segment2d(GR_Point2d(lo.m_x - 1.0, y), GR_Point2d(hi.m_x + 1.0, y));
    }
    return true;
}

void GR_Component::FindOutlineContour()
{
    if (m_innerContours.empty())
        return;
    if (m_innerContours.size() == 1) {
        m_outlineContour = m_innerContours.front();
        m_innerContours.clear();
        return;
    }
    GR_Segment2d line;
    bool vertical = false;
    if (!GetLineThrough(line, vertical))
        return;
    const auto coordinate = [vertical](const GR_Point2d& p) { return vertical ? p.m_y : p.m_x; };
    const GR_Box2d lineBox = line.GetBox();
    const GR_Vector2d along = line.m_to - line.m_from;
    GR_Point2d best = m_box.m_max + GR_Vector2d(1.0, 1.0);
    GR_StrokeAccess bestAccess;
    GR_Contour* chosen = nullptr;
    // Scratch kept by the thread: a layer's rebuild places thousands of
    // components, most of them a closed stroke's two sides.
    thread_local std::vector<const GR_VectorStroke*> seenScratch;
    thread_local std::vector<GR_Segment2d::Intersection> crossings;
    SearchedStrokes seen(seenScratch);
    const GR_StrokeAccess::StrokeAccessLessColinearAngle colinear;
    for (GR_Contour* contour : m_innerContours) {
        // A contour's box holds its strokes' boxes: when it misses the line,
        // or lies wholly beyond the best crossing, so does every stroke of it,
        // and only the arrivals are compared, without reading the strokes.
        const GR_Box2d& contourBox = contour->GetBox();
        if (!contourBox.IsIntersecting(lineBox) || coordinate(best) < coordinate(contourBox.m_min)) {
            contour->ForEachArrival([&](const GR_StrokeAccess& e) {
                if (e == bestAccess)
                    chosen = contour;
                return true;
            });
            continue;
        }
        contour->ForEachArrival([&](const GR_StrokeAccess& e) {
            GR_VectorStroke* s = e.GetStroke();
            const GR_Box2d strokeBox = s->GetBox();
            // Best only moves back, so a stroke the boxes rule out now stays
            // out; the set need only hold those searched.
            if (strokeBox.IsIntersecting(lineBox) && !(coordinate(best) < coordinate(strokeBox.m_min))
                && seen.Add(s)) {
                crossings.clear();
                s->GetPath().GetIntersections(line, crossings);
                for (const GR_Segment2d::Intersection& x : crossings) {
                    if (!(coordinate(x.m_second.m_point) < coordinate(best)))
                        continue;
                    best = x.m_second.m_point;
                    const GR_Vector2d d = x.m_first.m_backward.IsZero() ? x.m_first.m_forward : -x.m_first.m_backward;
                    GR_StrokeAccess a(
                        s, along.m_x * d.m_y - along.m_y * d.m_x < 0.0 ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head);
                    while (colinear(a, a.GetRightTurn()))
                        a = a.GetRightTurn();
                    bestAccess = a;
                }
            }
            if (e == bestAccess)
                chosen = contour;
            return true;
        });
    }
    if (!chosen)
        chosen = m_innerContours.front();
    m_outlineContour = chosen;
    m_innerContours.erase(std::find(m_innerContours.begin(), m_innerContours.end(), chosen));
}

bool GR_Component::GetPointOnComponent(GR_Point2d& point) const
{
    const GR_Contour* contour = m_outlineContour;
    if (!contour && !m_innerContours.empty())
        contour = m_innerContours.front();
    if (!contour)
        return false;
    point = contour->GetFirstAccess().GetStroke()->Head();
    return true;
}

void GR_Component::GetComponentStrokes(std::set<GR_VectorStroke*>& out) const
{
    if (m_outlineContour)
        m_outlineContour->GetContourStrokes(out);
    for (const GR_Contour* contour : m_innerContours)
        contour->GetContourStrokes(out);
}

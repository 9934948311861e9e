#pragma once

#include "GR_Box2d.h"
#include "GR_Constants.h"
#include "GR_Segment2d.h"
#include "GR_StrokeAccess.h"
#include "GR_VectorStroke.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <set>
#include <vector>

class GR_BezierPath2d;
class GR_Color;
class GR_Component;
class GR_VectorStroke;

// The closed walk around one face of a layer's stroke graph: from each
// arrival extremity, the right turn and then along that stroke to its other
// end. The walk keeps the face on its right; what gets filled is the face,
// in the colour its strokes carry on the side facing it.
class GR_Contour
{
public:
    explicit GR_Contour(GR_StrokeAccess first);
    // The contour whose walk from arrivals[0] meets exactly `count`
    // arrival extremities, listed in walk order; the list must stay alive
    // and the layer's rings unchanged as long as the contour. Walks then
    // read the list instead of following the ring links stroke by stroke.
    GR_Contour(const GR_StrokeAccess* arrivals, uint32_t count);
    GR_Contour(const GR_Contour&) = delete;
    GR_Contour& operator=(const GR_Contour&) = delete;
    ~GR_Contour();

    // The arrival extremity after `e` on its contour.
    static GR_StrokeAccess Next(const GR_StrokeAccess& e) { return e.GetRightTurn().GetOtherExtremity(); }
    // Calls f(e) for every arrival extremity from the first; f may return
    // false to stop the walk.
    template <class F> void ForEachArrival(F&& f) const
    {
        if (m_arrivals) {
            for (uint32_t i = 0; i < m_arrivalCount; ++i)
                if (!f(m_arrivals[i]))
                    return;
            return;
        }
        GR_StrokeAccess e = m_firstAccess;
        do {
            if (!f(e))
                return;
            e = Next(e);
        } while (e != m_firstAccess);
    }

    const GR_StrokeAccess& GetFirstAccess() const { return m_firstAccess; }
    const GR_Box2d& GetBox() const { return m_box; }
    const GR_Box2d& GetInnerBox() const { return m_innerBox; }
    GR_Component* GetComponent() const { return m_component; }
    void SetComponent(GR_Component* component) { m_component = component; }
    const std::vector<GR_Component*>& GetChildren() const { return m_children; }
    void AddChild(GR_Component* child) { m_children.push_back(child); }
    void RemoveChild(GR_Component* child);

    UT_SharedPtr<GR_Color> GetInsideColor() const;
    bool IsOutlineContour() const;

    bool GetLineThrough(GR_Segment2d& line, bool& vertical) const;
    int GetIntersections(const GR_Segment2d& segment, std::vector<GR_Segment2d::Intersection>& out) const;
    void GetContourStrokes(std::set<GR_VectorStroke*>& out) const;
    void GetContourAndChildrenStrokes(std::set<GR_VectorStroke*>& out) const;

    // `nearestX` receives the x of the boundary crossing nearest to the
    // right of the point. A point on the contour's own strokes is outside.
    bool IsContaining(const GR_Point2d& point, GR_Constants::FillType fillType, double* nearestX) const;
    bool IsContaining(const GR_BezierPath2d& path, GR_Constants::FillType fillType) const;
    bool IsOutside(const GR_BezierPath2d& path, GR_Constants::FillType fillType) const;

    void SetContourColor(UT_SharedPtr<GR_Color>& colour);
    void SetContourAndChildrenColor(UT_SharedPtr<GR_Color>& colour);

private:
    GR_Box2d m_box;
    GR_StrokeAccess m_firstAccess;
    // The on-curve points' box, gathered with the box: the outline choice
    // and the placement ask for it often.
    GR_Box2d m_innerBox;
    GR_Component* m_component = nullptr;
    std::vector<GR_Component*> m_children;
    // The walk, when the layer recorded it while tracing.
    const GR_StrokeAccess* m_arrivals = nullptr;
    uint32_t m_arrivalCount = 0;
};

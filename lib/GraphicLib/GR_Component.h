#pragma once

#include "GR_Box2d.h"
#include "GR_Segment2d.h"

#include <set>
#include <vector>

class GR_Contour;
class GR_VectorStroke;

// One connected group of a layer's strokes with all its contours; the
// outline contour is its outer boundary.
class GR_Component
{
public:
    GR_Component() = default;
    GR_Component(const GR_Component&) = delete;
    GR_Component& operator=(const GR_Component&) = delete;
    ~GR_Component() = default;

    void InsertContour(GR_Contour* contour);
    // Chooses the contour that has the component's outside on its right:
    // the one through the crossing of a line through the component nearest
    // to the line's start.
    void FindOutlineContour();
    bool GetLineThrough(GR_Segment2d& line, bool& vertical) const;
    bool GetPointOnComponent(GR_Point2d& point) const;
    void GetComponentStrokes(std::set<GR_VectorStroke*>& out) const;

    GR_Contour* GetOutlineContour() const { return m_outlineContour; }
    const std::vector<GR_Contour*>& GetInnerContours() const { return m_innerContours; }
    GR_Contour* GetParentContour() const { return m_parentContour; }
    void SetParentContour(GR_Contour* contour) { m_parentContour = contour; }
    const GR_Box2d& GetBox() const { return m_box; }
    const GR_Box2d& GetInnerBox() const { return m_innerBox; }

private:
    std::vector<GR_Contour*> m_innerContours;
    GR_Contour* m_outlineContour = nullptr;
    GR_Contour* m_parentContour = nullptr;
    GR_Box2d m_box;
    GR_Box2d m_innerBox;
};

#pragma once

#include "GR_StrokeAccess.h"

#include <cstdint>

class GR_Bezier2d;
class GR_Layer;

// One end of one bezier segment of a stroke. Inside a stroke, on-curve
// points act as joints of degree 2, so tools walk them the same way as the
// joints between strokes.
class GR_BezierAccess
{
public:
    // The stroke end itself: segment 0 for a head, the last for a tail.
    explicit GR_BezierAccess(const GR_StrokeAccess& access);
    GR_BezierAccess(const GR_StrokeAccess& access, uint32_t bezierIndex)
        : m_strokeAccess(access)
        , m_bezierIndex(bezierIndex)
    { }
    GR_BezierAccess(const GR_BezierAccess&) = default;
    GR_BezierAccess& operator=(const GR_BezierAccess&) = default;
    virtual ~GR_BezierAccess() = default;

    GR_StrokeAccess::StrokeExtremity GetStrokeExtremity() const { return m_strokeAccess.GetExtremity(); }
    uint32_t GetBezierIndex() const { return m_bezierIndex; }
    GR_VectorStroke* GetStrokePointer() const { return m_strokeAccess.GetStroke(); }
    const GR_StrokeAccess& GetStrokeAccess() const { return m_strokeAccess; }
    GR_Layer* GetLayer() const;
    // On-curve points minus 1; 0 for a path without points.
    uint32_t GetNumBezier() const;
    unsigned GetDegree() const;
    void GetBezier(GR_Bezier2d& out) const;
    GR_Point2d GetJointPosition() const;
    // The handle next to this end; a straight segment's end is its own.
    GR_Point2d GetControlPoint() const;
    bool IsStrokeExtremity() const;
    GR_BezierAccess GetRightTurn() const;
    GR_BezierAccess GetOtherExtremity() const;
    bool IsSameBezier(const GR_BezierAccess& other) const;
    bool HaveSameStroke(const GR_BezierAccess& other) const;

    // By layer, stroke (creation order), segment, then head before tail.
    bool operator<(const GR_BezierAccess& other) const;
    bool operator!=(const GR_BezierAccess& other) const
    {
        return m_bezierIndex != other.m_bezierIndex || m_strokeAccess != other.m_strokeAccess;
    }
    bool operator==(const GR_BezierAccess& other) const { return !(*this != other); }

    // By layer, stroke and segment; the ends are not compared.
    struct BezierLess
    {
        bool operator()(const GR_BezierAccess& a, const GR_BezierAccess& b) const;
    };

private:
    GR_StrokeAccess m_strokeAccess;
    uint32_t m_bezierIndex = 0;
};

#pragma once

#include "GR_Point2d.h"
#include "UT_SharedPtr.h"

#include <cstdint>

class GR_Color;
class GR_VectorStroke;

// One extremity of one stroke: a vertex end of the layer's stroke graph.
// Extremities that lie at one point form a ring through their right-turn
// links, ordered counter-clockwise by the angle of their tangents.
class GR_StrokeAccess
{
public:
    enum StrokeExtremity : int32_t
    {
        Head = 0,
        Tail = 1,
    };

    GR_StrokeAccess() = default;
    GR_StrokeAccess(GR_VectorStroke* stroke, StrokeExtremity extremity)
        : m_stroke(stroke)
        , m_extremity(extremity)
    { }

    friend bool operator==(const GR_StrokeAccess&, const GR_StrokeAccess&) = default;

    bool IsEmpty() const { return m_stroke == nullptr; }
    GR_VectorStroke* GetStroke() const { return m_stroke; }
    StrokeExtremity GetExtremity() const { return m_extremity; }
    // The same stroke's other end.
    GR_StrokeAccess GetOtherExtremity() const { return {m_stroke, m_extremity == Head ? Tail : Head}; }

    GR_StrokeAccess GetRightTurn() const;
    void SetRightTurn(const GR_StrokeAccess& next) const;
    // The extremity whose right turn is this one; walks the ring.
    GR_StrokeAccess GetLeftTurn() const;
    // The size of the ring (1 for a ring of one).
    unsigned GetJointDegree() const;
    GR_Point2d GetJointPosition() const;
    // The cached tangent, pointing from the joint into the stroke.
    GR_Vector2d GetTangent() const;

    // The side facing the contour that arrives at this extremity: side 1
    // for a tail, side 0 for a head.
    const UT_SharedPtr<GR_Color>& GetInsideColor() const;
    const UT_SharedPtr<GR_Color>& GetOutsideColor() const;
    void SetInsideColor(const UT_SharedPtr<GR_Color>& colour) const;
    void SetOutsideColor(const UT_SharedPtr<GR_Color>& colour) const;

    bool IsMarked() const;
    void Mark() const;
    void Unmark() const;

    // The ring order: by tangent angle counter-clockwise from the positive x
    // axis (the negative x direction last); ties of exactly aligned tangents
    // by the colinear rule.
    struct StrokeAccessLessAngle
    {
        bool operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const;
    };
    // Aligned tangents only: two heads by stroke creation order, two tails
    // in the reverse order, a head before a tail. False when not aligned.
    struct StrokeAccessLessColinearAngle
    {
        bool operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const;
    };
    // By stroke creation order, then head before tail.
    struct StrokeAccessLess
    {
        bool operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const;
    };

    GR_VectorStroke* m_stroke = nullptr;
    StrokeExtremity m_extremity = Head;
};

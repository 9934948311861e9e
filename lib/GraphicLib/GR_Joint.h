#pragma once

#include "GR_StrokeAccess.h"

// The stroke extremities of a layer that lie at exactly one point. The ring
// itself lives in the strokes' right-turn links; the joint keeps the
// smallest extremity in ring order, where walks start.
class GR_Joint
{
public:
    GR_Joint() = default;
    // Not yet linked: a set key, or a joint about to take this extremity.
    GR_Joint(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity)
        : m_firstAccess(stroke, extremity)
    { }

    // Links the extremity into the ring at its place in ring order; ties go
    // after the extremities they tie with. True when it lies beside an
    // extremity whose tangent is exactly its own.
    bool InsertStroke(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity);
    // True when the two extremities it leaves side by side have exactly one
    // tangent.
    bool RemoveStroke(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity);
    unsigned GetJointDegree() const { return m_firstAccess.IsEmpty() ? 0 : m_firstAccess.GetJointDegree(); }

    const GR_StrokeAccess& GetFirstAccess() const { return m_firstAccess; }
    bool IsEmpty() const { return m_firstAccess.IsEmpty(); }

private:
    GR_StrokeAccess m_firstAccess;
};

/*
 * Keeps the circular list of stroke extremities at one point sorted while they come and go. Both
 * operations relink only the neighbours, move the first access when the smallest extremity
 * changes, and report neighbours with equal tangents.
 */
#include "GR_Joint.h"

#include "GR_VectorStroke.h"

bool GR_Joint::InsertStroke(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity)
{
    const GR_StrokeAccess a(stroke, extremity);
    // A new joint may already name this extremity without a link; linking it to itself makes a
    // ring of one.
    if (m_firstAccess.IsEmpty() || m_firstAccess == a) {
        m_firstAccess = a;
        a.SetRightTurn(a);
        return false;
    }
    const GR_StrokeAccess::StrokeAccessLessAngle less;
    // The extremity before the place found; only a place before the first
    // needs the walk round the ring to the one before it.
    GR_StrokeAccess left;
    GR_StrokeAccess cur = m_firstAccess;
    while (!less(a, cur)) {
        left = cur;
        cur = cur.GetStroke()->GetRightTurnLink(cur.GetExtremity());
        if (cur == m_firstAccess)
            break;
    }
    if (left.IsEmpty())
        left = m_firstAccess.GetLeftTurn();
    left.SetRightTurn(a);
    a.SetRightTurn(cur);
    // The walk also ends at the first access after a full round; then the newcomer is last and the
    // first stays.
    if (cur == m_firstAccess && less(a, cur))
        m_firstAccess = a;
    const GR_Vector2d tangent = a.GetTangent();
    return tangent == left.GetTangent() || tangent == cur.GetTangent();
}

bool GR_Joint::RemoveStroke(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity)
{
    const GR_StrokeAccess a(stroke, extremity);
    const GR_StrokeAccess right = a.GetRightTurn();
    // An empty link means the extremity is in no ring.
    if (right.IsEmpty())
        return false;
    bool sameTangents = false;
    if (right == a) {
        m_firstAccess = GR_StrokeAccess();
    } else {
        const GR_StrokeAccess left = a.GetLeftTurn();
        left.SetRightTurn(right);
        if (a == m_firstAccess)
            m_firstAccess = GR_StrokeAccess::StrokeAccessLessAngle()(left, right) ? left : right;
        // With one extremity left, both neighbours are the same and there is no pair to compare.
        sameTangents = left != right && left.GetTangent() == right.GetTangent();
    }
    a.SetRightTurn(GR_StrokeAccess());
    return sameTangents;
}

/*
 * Walks and edits the rings that strokes form where their ends meet, and orders the ends within
 * them. An access holds just a stroke pointer and an end, so links, marks and colours live in the
 * stroke: the const setters change it, and other accesses to the same end see the change.
 * GetLeftTurn and GetJointDegree both follow the right-turn links. The methods here use the stroke
 * pointer unchecked, so an empty access must not reach them.
 */
#include "GR_StrokeAccess.h"

#include "GR_VectorStroke.h"

namespace {

uint16_t MarkBit(GR_StrokeAccess::StrokeExtremity e)
{
    return e == GR_StrokeAccess::Head ? GR_VectorStroke::kHeadMark : GR_VectorStroke::kTailMark;
}

} // namespace

GR_StrokeAccess GR_StrokeAccess::GetRightTurn() const
{
    return m_stroke->RightTurn(m_extremity);
}

void GR_StrokeAccess::SetRightTurn(const GR_StrokeAccess& next) const
{
    m_stroke->RightTurn(m_extremity) = next;
}

GR_StrokeAccess GR_StrokeAccess::GetLeftTurn() const
{
    // Links run one way, so the predecessor is found by going round: in a ring A, B, C the walk
    // from A stops at C, whose right turn is A. A ring of one returns itself. The links must lead
    // back to the start or to an empty access, or the loop does not end.
    GR_StrokeAccess cur = *this;
    for (;;) {
        const GR_StrokeAccess next = cur.GetRightTurn();
        // An extremity outside any ring has no left turn.
        if (next == *this || next.IsEmpty())
            return next.IsEmpty() ? GR_StrokeAccess() : cur;
        cur = next;
    }
}

unsigned GR_StrokeAccess::GetJointDegree() const
{
    // An end outside any ring also counts as 1, because its first link is already empty.
    unsigned degree = 1;
    for (GR_StrokeAccess cur = GetRightTurn(); !cur.IsEmpty() && cur != *this; cur = cur.GetRightTurn())
        ++degree;
    return degree;
}

GR_Point2d GR_StrokeAccess::GetJointPosition() const
{
    return m_extremity == Tail ? m_stroke->Tail() : m_stroke->Head();
}

GR_Vector2d GR_StrokeAccess::GetTangent() const
{
    return m_stroke->GetTangent(m_extremity);
}

const UT_SharedPtr<GR_Color>& GR_StrokeAccess::GetInsideColor() const
{
    return m_stroke->GetColor(m_extremity == Tail ? GR_VectorStroke::Side1 : GR_VectorStroke::Side0);
}

const UT_SharedPtr<GR_Color>& GR_StrokeAccess::GetOutsideColor() const
{
    return m_stroke->GetColor(m_extremity == Tail ? GR_VectorStroke::Side0 : GR_VectorStroke::Side1);
}

void GR_StrokeAccess::SetInsideColor(const UT_SharedPtr<GR_Color>& colour) const
{
    m_stroke->SetColor(colour, m_extremity == Tail ? GR_VectorStroke::Side1 : GR_VectorStroke::Side0);
}

void GR_StrokeAccess::SetOutsideColor(const UT_SharedPtr<GR_Color>& colour) const
{
    m_stroke->SetColor(colour, m_extremity == Tail ? GR_VectorStroke::Side0 : GR_VectorStroke::Side1);
}

bool GR_StrokeAccess::IsMarked() const
{
    return (m_stroke->m_flags & MarkBit(m_extremity)) != 0;
}

void GR_StrokeAccess::Mark() const
{
    m_stroke->m_flags |= MarkBit(m_extremity);
}

void GR_StrokeAccess::Unmark() const
{
    m_stroke->m_flags &= static_cast<uint16_t>(~MarkBit(m_extremity));
}

bool GR_StrokeAccess::StrokeAccessLessAngle::operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const
{
    const GR_Vector2d ta = a.GetTangent();
    const GR_Vector2d tb = b.GetTangent();
    if (!ta.IsAligned(tb))
        return GR_Vector2d::VectorLessSignedAngle()(ta, tb);
    return StrokeAccessLessColinearAngle()(a, b);
}

bool GR_StrokeAccess::StrokeAccessLessColinearAngle::operator()(
    const GR_StrokeAccess& a, const GR_StrokeAccess& b) const
{
    if (!a.GetTangent().IsAligned(b.GetTangent()))
        return false;
    if (a.m_extremity != b.m_extremity)
        return a.m_extremity == Head;
    const uint64_t sa = a.m_stroke->GetSequence();
    const uint64_t sb = b.m_stroke->GetSequence();
    // With strokes 3 and 5 aligned at both ends, the order is head 3, head 5, tail 5, tail 3.
    return a.m_extremity == Head ? sa < sb : sb < sa;
}

bool GR_StrokeAccess::StrokeAccessLess::operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const
{
    const uint64_t sa = a.m_stroke->GetSequence();
    const uint64_t sb = b.m_stroke->GetSequence();
    if (sa != sb)
        return sa < sb;
    return a.m_extremity == Head && b.m_extremity == Tail;
}

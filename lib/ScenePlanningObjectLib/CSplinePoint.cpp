/*
 * Copies, shifts, stores and places a key together with its two handles, so that the handles keep
 * up with the key. Load must read the right handle before the left because Store writes them in
 * that order.
 */
#include "CSplinePoint.h"

#include "SP_AnimationRevision.h"

CSplinePoint& CSplinePoint::operator=(const CSplinePoint& other)
{
    SP_AnimationRevision::Raise();
    if (this != &other) {
        CFunctionPoint::operator=(other);
        m_right = other.m_right;
        m_left = other.m_left;
    }
    return *this;
}

void CSplinePoint::Offset(double frameDelta, double valueDelta, double valueScale)
{
    SP_AnimationRevision::Raise();
    CFunctionPoint::Offset(frameDelta, valueDelta, valueScale);
    for (CUIControlPoint* h : {&m_left, &m_right}) {
        h->SetEW(h->GetEW() + frameDelta);
        if (valueScale != 1.0)
            h->SetNS(h->GetNS() * valueScale);
        else
            h->SetNS(h->GetNS() + valueDelta);
    }
}

void CSplinePoint::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    CFunctionPoint::Load(store);
    m_right.Load(store);
    m_left.Load(store);
}

void CSplinePoint::Store(CPersistentStore& store) const
{
    CFunctionPoint::Store(store);
    m_right.Store(store);
    m_left.Store(store);
}

void CSplinePoint::SetKeyPointValue(double frame, double value, const C2DPoint& tangent)
{
    SP_AnimationRevision::Raise();
    SetPoint(frame, value);
    double tx = tangent.GetEW();
    double ty = tangent.GetNS();
    if (tx < 0.0) {
        tx = -tx;
        ty = -ty;
    }
    // A tangent pointing back in time was flipped above, so the right handle stays on the right.
    // One spanning more than 0.03 frames is then scaled to one frame at the same slope: (4, 2)
    // becomes (1, 0.5).
    if (tx > 0.03) {
        ty = ty / tx;
        tx = 1.0;
    }
    m_left.SetPoint(frame - tx, value - ty);
    m_right.SetPoint(frame + tx, value + ty);
}

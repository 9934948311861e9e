/*
 * Reports which kind of curve a function box holds and swaps it for the other kind. The swap
 * builds the new curve from the old one and only then hands it to the box, which takes ownership.
 */
#include "CScaleFunctionAdapter.h"

#include "CFunctionBox.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "SP_AnimationRevision.h"

#include <memory>

CScaleFunctionAdapter::CScaleFunctionAdapter(CFunctionBox* box, CFunctionBox* velocity)
    : CFunctionAdapter(box)
    , m_velocity(velocity)
{ }

enSPCurveType CScaleFunctionAdapter::GetCurveType() const
{
    const CFunctionBase* curve = Curve();
    if (dynamic_cast<const CSpline*>(curve))
        return eSPCurveSpline;
    if (dynamic_cast<const CVelocityBased*>(curve))
        return eSPCurveVelocityBased;
    // No curve, or one of another kind, gives none.
    return eSPCurveNone;
}

void CScaleFunctionAdapter::ChangeCurveType(enSPCurveType type)
{
    SP_AnimationRevision::Raise();
    CFunctionBox* box = GetFunctionBox();
    if (!box || !box->GetFunction())
        return;
    // A reference into the box's own curve: each branch must finish converting before SetFunction,
    // after which it dangles.
    const CFunctionBase& old = *box->GetFunction();
    // The box deletes the old curve when it takes the new one.
    if (type == eSPCurveSpline) {
        auto curve = std::make_unique<CSpline>();
        curve->Convert(old);
        box->SetFunction(curve.release());
    } else if (type == eSPCurveVelocityBased) {
        auto curve = std::make_unique<CVelocityBased>();
        curve->SetReferenceFunction(m_velocity);
        curve->Convert(old);
        box->SetFunction(curve.release());
    }
}

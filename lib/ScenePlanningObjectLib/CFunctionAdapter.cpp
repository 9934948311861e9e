/*
 * Forwards curve operations to the function that the box holds at the time of the call. Curve asks
 * the box afresh each time, so the adapter keeps no pointer that could go stale when the function
 * is replaced. Without a box or function, edits do nothing and queries give a fallback such as
 * null, 0 or the default value. Editing methods raise the animation revision before they look for
 * a curve, so it rises even when nothing is there to edit. Moves also keep values within the
 * adapter's clip range, which the field of view adapter narrows.
 */
#include "CFunctionAdapter.h"

#include "CCurveFingerprint.h"
#include "CDiscretizedCurve.h"
#include "CFunctionBox.h"
#include "SP_AnimationRevision.h"

#include <algorithm>
#include <utility>

CFunctionAdapter::CFunctionAdapter(CFunctionBox* box)
    : m_box(box)
{ }

CFunctionBase* CFunctionAdapter::Curve() const
{
    return m_box ? m_box->GetFunction() : nullptr;
}

int32_t CFunctionAdapter::GetDuration() const
{
    return Curve() ? Curve()->GetDuration() : 0;
}

bool CFunctionAdapter::AllowReshape() const
{
    return Curve() && Curve()->AllowReshape();
}

void CFunctionAdapter::Reshape(int16_t kind)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->Reshape(kind);
}

void CFunctionAdapter::ReshapeOneSegment(int16_t number, int16_t kind)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->ReshapeOneSegment(number, kind);
}

void CFunctionAdapter::ReshapeConstant(double value)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->ReshapeConstant(value);
}

void CFunctionAdapter::ReshapeConstantOneSegment(int16_t number, double value)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->ReshapeConstantOneSegment(number, value);
}

CUIControlPoint* CFunctionAdapter::GetControlPoint(int16_t id)
{
    // Raised although this only looks up a handle: the caller may write through the returned
    // pointer, and that write would raise nothing by itself here.
    SP_AnimationRevision::Raise();
    return Curve() ? Curve()->GetControlPoint(id) : nullptr;
}

CFunctionPoint* CFunctionAdapter::GetKeyPoint(int16_t number) const
{
    return Curve() ? Curve()->GetKeyPoint(number) : nullptr;
}

int16_t CFunctionAdapter::GetControlPointID(double frame, double value)
{
    return Curve() ? Curve()->GetControlPointID(frame, value) : 0;
}

void CFunctionAdapter::AddPoint(bool linear, bool constant, double frame, double value, bool keepShape)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->AddPoint(linear, constant, frame, value, keepShape);
}

void CFunctionAdapter::RemovePoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->RemovePoint(number);
}

CFunctionPoint* CFunctionAdapter::GetFunctionPoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    return Curve() ? Curve()->GetFunctionPoint(number) : nullptr;
}

CFunctionBase* CFunctionAdapter::Duplicate(bool copyKeys) const
{
    // Duplicates the curve in the box, not the adapter, so the box and clip range do not go with
    // the result.
    return Curve() ? Curve()->Duplicate(copyKeys) : nullptr;
}

void CFunctionAdapter::MakeCopy(const CFunctionBase* source, bool copyKeys)
{
    SP_AnimationRevision::Raise();
    if (Curve())
        Curve()->MakeCopy(source, copyKeys);
}

double CFunctionAdapter::ValueAt(double frame) const
{
    return Curve() ? Curve()->ValueAt(frame) : m_defaultValue;
}

void CFunctionAdapter::Fingerprint(CCurveFingerprint& print) const
{
    // The default value belongs to the description because ValueAt falls back on it. The cast
    // selects the bit-for-bit overload for doubles.
    print.Add(static_cast<double>(m_defaultValue));
    const CFunctionBase* curve = Curve();
    // Tells an empty box from a filled one, so that inserting or removing a curve counts as a
    // change.
    print.Add(uint64_t {curve != nullptr});
    // Leave must follow only a successful Enter, or the depth count would drift. A loop of boxes
    // ends here: past the nesting limit Enter marks the description as never matching and the
    // recursion stops.
    if (curve && print.Enter()) {
        curve->Fingerprint(print);
        print.Leave();
    }
}

void CFunctionAdapter::DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const
{
    if (Curve())
        Curve()->DiscretizeCurve(samples, samplesPerSegment);
    else
        samples.ClearAll();
}

void CFunctionAdapter::AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const
{
    if (Curve())
        Curve()->AddNewCurvePoint(samples, frame, value, constant);
}

double CFunctionAdapter::CurveValue(int i, int j, double frame) const
{
    return Curve() ? Curve()->CurveValue(i, j, frame) : 0.0;
}

CFunctionPoint* CFunctionAdapter::GetSegmentKeyPoint(double frame) const
{
    return Curve() ? Curve()->GetSegmentKeyPoint(frame) : nullptr;
}

int16_t CFunctionAdapter::GetKeyPointNumber(double frame) const
{
    return Curve() ? Curve()->GetKeyPointNumber(frame) : -1;
}

const CFunctionBase::PointList& CFunctionAdapter::GetPointList() const
{
    // Curve returns a writable pointer, so as_const is needed to pick the read-only overload; in
    // this class the writable one raises the animation revision, which a mere read should not do.
    // The adapter's own list gives the reference something to bind to when there is no curve.
    return Curve() ? std::as_const(*Curve()).GetPointList() : m_points;
}

CFunctionBase::PointList& CFunctionAdapter::GetPointList()
{
    SP_AnimationRevision::Raise();
    return Curve() ? Curve()->GetPointList() : m_points;
}

int16_t CFunctionAdapter::DuplicatePoint(int fromFrame, int toFrame, bool keyFromFrame)
{
    SP_AnimationRevision::Raise();
    return Curve() ? Curve()->DuplicatePoint(fromFrame, toFrame, keyFromFrame) : -1;
}

bool CFunctionAdapter::ChangeDuration(int16_t duration)
{
    SP_AnimationRevision::Raise();
    return Curve() && Curve()->ChangeDuration(duration, false, false, false);
}

void CFunctionAdapter::SetClippingValues()
{
    SP_AnimationRevision::Raise();
    SetClipRange(-10000.0, 10000.0);
}

void CFunctionAdapter::SetConstantKeyFrame(int16_t number, bool on)
{
    SP_AnimationRevision::Raise();
    if (CFunctionPoint* key = GetKeyPoint(number))
        key->SetConstantKeyFrame(on);
}

void CFunctionAdapter::MovePoint(int16_t number, double& value, double& frame)
{
    SP_AnimationRevision::Raise();
    if (!Curve())
        return;
    // The order matters: the value is validated before the curve sees it, and the key is clipped
    // afterwards together with its handles. In the field of view adapter a move to 200 reaches the
    // curve as 150. The value is the caller's variable, so the caller sees the adjustment too.
    ValidateKeyPointMove(number, value);
    Curve()->MovePoint(number, value, frame);
    ClipKeyPoint(number);
}

C2DPoint CFunctionAdapter::MoveControlPoint(int16_t id, enPointMode mode, double frame, double value)
{
    SP_AnimationRevision::Raise();
    if (!Curve())
        return {-1.0, -1.0};
    const C2DPoint moved = Curve()->MoveControlPoint(id, mode, frame, value);
    // Integer division finds the key that owns the handle: ids 6 and 7 both lead to key 3.
    ClipKeyPoint(static_cast<int16_t>(id / 2));
    // Clipping may have shifted the handle after the curve reported its position, so it is read
    // again; the reported position serves only when no handle is found.
    const CUIControlPoint* handle = Curve()->GetControlPoint(id);
    return handle ? handle->GetPoint() : moved;
}

void CFunctionAdapter::ClipKeyPoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    CFunctionPoint* key = GetKeyPoint(number);
    if (!key)
        return;
    // std::clamp requires that the minimum not exceed the maximum. Only values are limited, frames
    // stay: with a range of 10 to 150, a key at 160 becomes 150 and a handle at 5 becomes 10.
    key->SetValue(std::clamp(key->GetValue(), m_clipMin, m_clipMax));
    for (CUIControlPoint* h : {key->GetLeftControlPoint(), key->GetRightControlPoint()})
        if (h)
            h->SetNS(std::clamp(h->GetNS(), m_clipMin, m_clipMax));
}

CFOVFunctionAdapter::CFOVFunctionAdapter(CFunctionBox* box)
    : CFunctionAdapter(box)
{
    // The base constructor cannot reach this override, so the narrower range is set here. Virtual
    // calls do not go below the class under construction, and the qualified name makes that plain.
    CFOVFunctionAdapter::SetClippingValues();
}

void CFOVFunctionAdapter::SetClippingValues()
{
    SP_AnimationRevision::Raise();
    SetClipRange(10.0, 150.0);
}

void CFOVFunctionAdapter::ValidateKeyPointMove(int16_t, double& value)
{
    SP_AnimationRevision::Raise();
    value = std::clamp(value, GetClipMin(), GetClipMax());
}

C2DPoint CFOVFunctionAdapter::MoveControlPoint(int16_t id, enPointMode mode, double frame, double value)
{
    SP_AnimationRevision::Raise();
    if (!Curve())
        return {-1.0, -1.0};
    // Unlike the base version, this limits the requested value before the move and returns the
    // curve's answer as it is, with no clipping of the key afterwards.
    return Curve()->MoveControlPoint(id, mode, frame, std::clamp(value, 10.0, 150.0));
}

/*
 * Limits edits of a curve so that it climbs through the clip range, 0 to 100, without turning
 * back. Key values are held between those of the neighbouring keys, and handle values between the
 * two keys of their segment. The edits themselves go to the curve; here values are corrected
 * around them, and again after a handle move, since the curve may have moved a second handle.
 */
#include "CVelocityFunctionAdapter.h"

#include "SP_AnimationRevision.h"

#include <algorithm>
#include <cmath>

namespace {

CUIControlPoint* LeftOf(CFunctionPoint* key)
{
    return key ? key->GetLeftControlPoint() : nullptr;
}

CUIControlPoint* RightOf(CFunctionPoint* key)
{
    return key ? key->GetRightControlPoint() : nullptr;
}

} // namespace

CVelocityFunctionAdapter::CVelocityFunctionAdapter(CFunctionBox* box)
    : CFunctionAdapter(box)
{
    CVelocityFunctionAdapter::SetClippingValues();
}

void CVelocityFunctionAdapter::SetClippingValues()
{
    SP_AnimationRevision::Raise();
    SetClipRange(0.0, 100.0);
}

// Corrects the value a key is about to take and makes room for it in the handles around; the key
// itself isn't moved here. The end keys are pinned to the ends of the clip range.
void CVelocityFunctionAdapter::ValidateKeyPointMove(int16_t number, double& value)
{
    SP_AnimationRevision::Raise();
    CFunctionPoint* key = GetKeyPoint(number);
    if (!key)
        return;
    const int count = static_cast<int>(GetPointList().size());
    if (number == 0) {
        value = GetClipMin();
        return;
    }
    if (number == count - 1) {
        value = GetClipMax();
        return;
    }
    value = std::max(value, GetClipMin() + 0.01);
    value = std::min(value, GetClipMax() - 0.01);
    CFunctionPoint* next = GetKeyPoint(static_cast<int16_t>(number + 1));
    CFunctionPoint* previous = GetKeyPoint(static_cast<int16_t>(number - 1));
    if (next) {
        // A value beyond the neighbour stops level with it, and the neighbour's facing handle is
        // pushed along so that it doesn't lie past the key.
        value = std::min(value, next->GetValue());
        if (CUIControlPoint* h = LeftOf(next); h && value > h->GetNS())
            h->SetNS(value);
    }
    if (previous) {
        value = std::max(value, previous->GetValue());
        if (CUIControlPoint* h = RightOf(previous); h && h->GetNS() > value)
            h->SetNS(value);
    }
    // The key's own handles are tested where they would be after shifting with the key, and set so
    // that the shift lands them on the limit. With the previous key at 20, a move from 40 to 25
    // would take a left handle from 30 to 15; it is set to 35, which the shift brings to 20.
    const double current = key->GetValue();
    if (CUIControlPoint* h = LeftOf(key); h && previous && h->GetNS() + (value - current) < previous->GetValue())
        h->SetNS(previous->GetValue() - value + current);
    if (CUIControlPoint* h = RightOf(key); h && next && h->GetNS() + (value - current) > next->GetValue())
        h->SetNS(next->GetValue() - value + current);
}

void CVelocityFunctionAdapter::AddPoint(bool linear, bool, double frame, double value, bool)
{
    SP_AnimationRevision::Raise();
    if (!Curve() || !std::isfinite(frame))
        return;
    Curve()->AddPoint(linear, false, frame, value, true);
    // The key is looked up again by whole frame, so 12.4 matches a key at 12.
    const auto rounded = [](double f) { return std::trunc(f + 0.5); };
    const PointList& keys = GetPointList();
    const int count = static_cast<int>(keys.size());
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
        if (rounded(keys[static_cast<size_t>(i)]->GetFrame()) == rounded(frame))
            index = i;
    }
    if (index < 0)
        return;
    CFunctionPoint* key = keys[static_cast<size_t>(index)].get();
    if (index > 0) {
        CFunctionPoint* previous = keys[static_cast<size_t>(index - 1)].get();
        if (CUIControlPoint* h = LeftOf(key))
            h->SetNS(std::min(std::max(h->GetNS(), previous->GetValue()), value));
        if (CUIControlPoint* h = RightOf(previous); h && h->GetNS() > value)
            h->SetNS(value);
    }
    if (index < count - 1) {
        CFunctionPoint* next = keys[static_cast<size_t>(index + 1)].get();
        if (CUIControlPoint* h = RightOf(key))
            h->SetNS(std::min(std::max(h->GetNS(), value), next->GetValue()));
        if (CUIControlPoint* h = LeftOf(next); h && h->GetNS() < value)
            h->SetNS(value);
    }
}

C2DPoint CVelocityFunctionAdapter::MoveControlPoint(int16_t id, enPointMode mode, double frame, double value)
{
    SP_AnimationRevision::Raise();
    if (!Curve())
        return {-1.0, -1.0};
    const PointList& keys = GetPointList();
    const int count = static_cast<int>(keys.size());
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
        const CFunctionPoint* k = keys[static_cast<size_t>(i)].get();
        if ((k->GetLeftControlPoint() && k->GetLeftControlPointID() == id)
            || (k->GetRightControlPoint() && k->GetRightControlPointID() == id))
            index = i;
    }
    if (index < 0)
        return {-1.0, -1.0};
    CFunctionPoint* key = keys[static_cast<size_t>(index)].get();
    // Even ids are left handles, held between the previous key's value and this key's; odd ones
    // are right handles, held between this key's and the next one's.
    if (id % 2 == 0) {
        if (index > 0)
            value = std::max(value, keys[static_cast<size_t>(index - 1)]->GetValue());
        value = std::min(value, key->GetValue());
    } else {
        if (index + 1 < count)
            value = std::min(value, keys[static_cast<size_t>(index + 1)]->GetValue());
        value = std::max(value, key->GetValue());
    }
    const C2DPoint result = Curve()->MoveControlPoint(id, mode, frame, value);
    // G1 and C1 also move the opposite handle, which the limits above didn't cover. Passing the
    // key's present value asks for no shift, so this call is made for its handle corrections; the
    // result already holds the curve's answer.
    double keyValue = key->GetValue();
    ValidateKeyPointMove(key->GetPointNumber(), keyValue);
    return result;
}

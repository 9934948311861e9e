/*
 * Evaluates and edits a curve whose progress between two keys follows a reference curve instead of
 * time. CurveValue and DiscretizeCurve read the reference at the segment's ends and at the wanted
 * frame, and apply the share of its change covered so far to the change in key value. A flat or
 * absent reference leaves a straight line. AddPoint inserts by frame and keeps the point numbers
 * in step with that order. The reference is borrowed through m_reference, and copies share it.
 */
#include "CVelocityBased.h"

#include "CCurveFingerprint.h"
#include "CDiscretizedCurve.h"
#include "CFunctionBox.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "SP_AnimationRevision.h"

#include <cmath>

template <> const uint16_t CPersistentType<CVelocityBased>::s_id = DB_ClassId::CVelocityBased;
static CPersistentType<CVelocityBased> s_velocityBasedType(DB_ClassName::CVelocityBased);

CVelocityBased::CVelocityBased()
    : CFunctionBase(0.0f)
{ }

bool CVelocityBased::HasReference() const
{
    // A curve referring to itself would recurse without end.
    return m_reference && m_reference->GetFunction() && m_reference->GetFunction() != this;
}

double CVelocityBased::Reference(double frame) const
{
    return HasReference() ? m_reference->GetFunction()->ValueAt(frame) : 0.0;
}

void CVelocityBased::Fingerprint(CCurveFingerprint& print) const
{
    CFunctionBase::Fingerprint(print);
    const bool referred = HasReference();
    // Added even when false, so that having no reference is part of the print too. Leave is called
    // only after Enter has agreed.
    print.Add(uint64_t {referred});
    if (referred && print.Enter()) {
        m_reference->GetFunction()->Fingerprint(print);
        print.Leave();
    }
}

double CVelocityBased::CurveValue(int i, int j, double frame) const
{
    const int n = KeyCount();
    if (n == 0)
        return m_defaultValue;
    // A lone key forms no segment: its value counts when j is above 0, the default value
    // otherwise.
    if (n == 1)
        return j > 0 ? KeyAt(0)->GetValue() : m_defaultValue;
    if (i < 0 || j < 0 || i >= n || j >= n)
        return 0.0;
    const double fi = KeyAt(i)->GetFrame();
    const double fj = KeyAt(j)->GetFrame();
    const double vi = KeyAt(i)->GetValue();
    const double vj = KeyAt(j)->GetValue();
    const double ri = Reference(fi);
    const double dr = Reference(fj) - ri;
    // If the key values run from 0 to 10 while the reference goes from 20 to 40, a frame where it
    // reads 25 gives 0 + 10 * 5 / 20 = 2.5. Without a net change there is nothing to divide by, so
    // time sets the proportion.
    if (dr != 0.0)
        return vi + (vj - vi) * (Reference(frame) - ri) / dr;
    const double s = fj != fi ? (vj - vi) / (fj - fi) : 0.0;
    return vi + (frame - fi) * s;
}

void CVelocityBased::DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const
{
    samples.ClearAll();
    const int n = KeyCount();
    if (n == 0) {
        AddNewCurvePoint(samples, 0.0, m_defaultValue, true);
        return;
    }
    const CFunctionPoint* first = KeyAt(0);
    // Fills the time from frame 0 to a later first key with that key's value, marked constant.
    if (first->GetFrame() > 0.0)
        AddNewCurvePoint(samples, 0.0, first->GetValue(), true);
    AddNewCurvePoint(samples, first->GetFrame(), first->GetValue(), first->IsConstantKeyFrame());
    const double steps = samplesPerSegment;
    for (int k = 0; k + 1 < n; ++k) {
        const CFunctionPoint* a = KeyAt(k);
        const CFunctionPoint* b = KeyAt(k + 1);
        const double dx = b->GetFrame() - a->GetFrame();
        const double dy = b->GetValue() - a->GetValue();
        const double r0 = Reference(a->GetFrame());
        const double dr = Reference(b->GetFrame()) - r0;
        // Starts at 1 because the segment's first key is already in the samples. With 4 steps, a
        // segment from frame 10 to 30 gives 15, 20, 25 and 30.
        for (int s = 1; s <= steps; ++s) {
            const double x = a->GetFrame() + (s / steps) * dx;
            const double y = dr != 0.0 ? a->GetValue() + (Reference(x) - r0) / dr * dy
                                       : a->GetValue() + (s / steps) * dx * dy / dx;
            // Samples inside a segment carry the constant flag of the key that ends it.
            AddNewCurvePoint(samples, x, y, b->IsConstantKeyFrame());
        }
    }
}

void CVelocityBased::AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const
{
    samples.AppendCurvePoint(CCurvePoint(frame, value, false, constant));
}

void CVelocityBased::AddPoint(bool, bool constant, double frame, double value, bool)
{
    SP_AnimationRevision::Raise();
    if (!CanTakeKey(frame) || !std::isfinite(value) || IsKeyPoint(frame))
        return;
    auto key = std::make_unique<CVelocityBasedPoint>();
    key->SetPoint(frame, value);
    key->SetConstantKeyFrame(constant);
    const int index = LowerBound(frame);
    if (index == KeyCount()) {
        key->SetPointNumber(static_cast<int16_t>(KeyCount() == 0 ? 0 : KeyAt(index - 1)->GetPointNumber() + 1));
        m_points.push_back(std::move(key));
        return;
    }
    // The new key takes the number of the key it pushes back, and the later ones go up by one: put
    // before key 1 of 0, 1, 2, it becomes 1 and the old 1 and 2 become 2 and 3.
    key->SetPointNumber(KeyAt(index)->GetPointNumber());
    m_points.insert(m_points.begin() + index, std::move(key));
    for (int i = index + 1; i < KeyCount(); ++i)
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(KeyAt(i)->GetPointNumber() + 1));
}

void CVelocityBased::RemovePoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    RemoveKeyWithNumber(number);
}

CFunctionPoint* CVelocityBased::GetFunctionPoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    return KeyWithNumber(number);
}

void CVelocityBased::MovePoint(int16_t number, double& value, double& frame)
{
    SP_AnimationRevision::Raise();
    MoveKeyValue(number, value, frame);
}

void CVelocityBased::SetConstantKeyFrame(int16_t number, bool on)
{
    SP_AnimationRevision::Raise();
    if (CFunctionPoint* key = GetFunctionPoint(number))
        key->SetConstantKeyFrame(on);
}

void CVelocityBased::ReshapeConstant(double value)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points)
        key->SetValue(value);
}

void CVelocityBased::ReshapeConstantOneSegment(int16_t number, double value)
{
    SP_AnimationRevision::Raise();
    const int index = IndexOfNumber(number);
    if (index < 0)
        return;
    KeyAt(index)->SetValue(value);
    if (index + 1 < KeyCount())
        KeyAt(index + 1)->SetValue(value);
}

bool CVelocityBased::ChangeDuration(int16_t duration)
{
    SP_AnimationRevision::Raise();
    // The reference gets the same duration, but the returned result is this curve's alone.
    if (HasReference())
        m_reference->GetFunction()->ChangeDuration(duration, false, false, false);
    return CFunctionBase::ChangeDuration(duration, false, false, false);
}

CFunctionBase* CVelocityBased::Duplicate(bool copyKeys) const
{
    auto* copy = new CVelocityBased();
    copy->MakeCopy(this, copyKeys);
    return copy;
}

void CVelocityBased::MakeCopy(const CFunctionBase* source, bool copyKeys)
{
    SP_AnimationRevision::Raise();
    if (!CopyConvertedFrom(source, copyKeys))
        return;
    // Both curves then point to the same reference box. With another kind of source, the reference
    // already set here stays.
    if (const auto* velocity = dynamic_cast<const CVelocityBased*>(source))
        m_reference = velocity->m_reference;
}

void CVelocityBased::Convert(const CFunctionBase& source)
{
    SP_AnimationRevision::Raise();
    ConvertKeysFrom(source);
}

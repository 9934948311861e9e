/*
 * Implements a curve that runs straight from key to key. The keys are kept in order of frame,
 * which evaluation and insertion both rely on, while their numbers serve to find, move and remove
 * them. Evaluation works on one segment at a time, and sampling hands over just the keys, since
 * straight lines need no points between.
 */
#include "CInterpolation.h"

#include "CDiscretizedCurve.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "SP_AnimationRevision.h"

#include <algorithm>
#include <cmath>

template <> const uint16_t CPersistentType<CInterpolation>::s_id = DB_ClassId::CInterpolation;
static CPersistentType<CInterpolation> s_interpolationType(DB_ClassName::CInterpolation);

CInterpolation::CInterpolation()
    : CFunctionBase(0.0f)
{ }

// The keys are stored in the order given, so `frame0` has to come before `frame1`.
CInterpolation::CInterpolation(float defaultValue, int16_t frame0, double value0, int16_t frame1, double value1)
    : CFunctionBase(defaultValue)
{
    auto first = std::make_unique<CInterpolationPoint>();
    first->SetPoint(frame0, value0);
    auto second = std::make_unique<CInterpolationPoint>();
    second->SetPoint(frame1, value1);
    second->SetPointNumber(1);
    m_points.push_back(std::move(first));
    m_points.push_back(std::move(second));
}

// Expects neighbouring indexes. Between keys (10, 0) and (20, 50), frame 14 gives 0 + 50 * 4 / 10
// = 20. A frame before the first key gives the default value, and from the last key's index on its
// value holds.
double CInterpolation::CurveValue(int i, int j, double frame) const
{
    if (j != i + 1)
        return 0.0;
    const int n = KeyCount();
    if (n == 0 || i < 0 || KeyAt(0)->GetFrame() > frame)
        return m_defaultValue;
    if (i >= n - 1)
        return KeyAt(n - 1)->GetValue();
    const CFunctionPoint* a = KeyAt(i);
    const CFunctionPoint* b = KeyAt(i + 1);
    if (frame < a->GetFrame() || frame > b->GetFrame())
        return 0.0;
    // These two exits return the key values exactly, and they keep two keys on one frame from
    // causing a division by zero.
    if (frame == a->GetFrame())
        return a->GetValue();
    if (frame == b->GetFrame())
        return b->GetValue();
    return a->GetValue() + (b->GetValue() - a->GetValue()) * (frame - a->GetFrame()) / (b->GetFrame() - a->GetFrame());
}

bool CInterpolation::IsConstantInTime(double& value) const
{
    // Between two such keys the straight segment adds a zero to the value.
    return CFunctionBase::IsConstantInTime(value) || KeysFlat(value, 0x1p40);
}

void CInterpolation::DiscretizeCurve(CDiscretizedCurve& samples, double) const
{
    samples.ClearAll();
    if (m_points.empty()) {
        AddNewCurvePoint(samples, 0.0, m_defaultValue, true);
        return;
    }
    // One more than the keys, for the sample that may be added at frame 0.
    samples.Reserve(KeyCount() + 1);
    if (KeyAt(0)->GetFrame() > 0.0)
        AddNewCurvePoint(samples, 0.0, KeyAt(0)->GetValue(), true);
    for (const auto& key : m_points)
        AddNewCurvePoint(samples, key->GetFrame(), key->GetValue(), key->IsConstantKeyFrame());
}

void CInterpolation::AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const
{
    samples.AppendCurvePoint(CCurvePoint(frame, value, false, constant));
}

// Ignores a value that is not finite and a frame that already has a key. The whole list is
// renumbered after an insertion, and `constant` is set on every key, not just the new one.
void CInterpolation::AddPoint(bool, bool constant, double frame, double value, bool)
{
    SP_AnimationRevision::Raise();
    if (!CanTakeKey(frame) || !std::isfinite(value) || IsKeyPoint(frame))
        return;
    auto key = std::make_unique<CInterpolationPoint>();
    key->SetPoint(frame, value);
    m_points.insert(m_points.begin() + LowerBound(frame), std::move(key));
    for (int i = 0; i < KeyCount(); ++i) {
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(i));
        KeyAt(i)->SetConstantKeyFrame(constant);
    }
}

void CInterpolation::RemovePoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    RemoveKeyWithNumber(number);
}

CFunctionPoint* CInterpolation::GetFunctionPoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    return KeyWithNumber(number);
}

void CInterpolation::MovePoint(int16_t number, double& value, double& frame)
{
    SP_AnimationRevision::Raise();
    MoveKeyValue(number, value, frame);
}

void CInterpolation::SetConstantKeyFrame(int16_t number, bool on)
{
    SP_AnimationRevision::Raise();
    if (CFunctionPoint* key = GetFunctionPoint(number))
        key->SetConstantKeyFrame(on);
}

// The caller owns the curve returned.
CFunctionBase* CInterpolation::Duplicate(bool copyKeys) const
{
    auto* copy = new CInterpolation();
    copy->MakeCopy(this, copyKeys);
    return copy;
}

void CInterpolation::MakeCopy(const CFunctionBase* source, bool copyKeys)
{
    SP_AnimationRevision::Raise();
    CopyConvertedFrom(source, copyKeys);
}

void CInterpolation::Convert(const CFunctionBase& source)
{
    SP_AnimationRevision::Raise();
    ConvertKeysFrom(source);
}

// Makes one key per value on consecutive frames. The old keys are cleared first, so a start frame
// that cannot be stored leaves the curve empty.
void CInterpolation::MakeCopyFromValues(std::vector<double>& values, int firstFrame, int count, bool)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    count = std::min(count, static_cast<int>(std::min<size_t>(values.size(), kMaxKeys)));
    // Keys past the frames a record may carry are not made.
    if (!IsStorableFrame(firstFrame))
        count = 0;
    // Computed in 64 bits, so a start far below zero does not overflow. A start at kMaxFrame
    // leaves room for one key.
    count = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(kMaxFrame) - firstFrame + 1));
    for (int i = 0; i < count; ++i) {
        auto key = std::make_unique<CInterpolationPoint>();
        key->SetPoint(static_cast<double>(firstFrame) + i, values[static_cast<size_t>(i)]);
        key->SetPointNumber(static_cast<int16_t>(i));
        m_points.push_back(std::move(key));
    }
}

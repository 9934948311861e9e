/*
 * Evaluates and edits a motion path that runs directly from key to key. ValueAt works from the
 * keys and not from the samples, which hold one entry per key plus a lead-in at frame 0 where
 * needed. Adding or moving a key takes the samples again at once, while ChangeDuration only marks
 * the path dirty. The keys must be sorted with no two on one frame: the search by frame needs the
 * order, and the interpolation divides by the distance between neighbours.
 */
#include "C3DInterpolation.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "SP_AnimationRevision.h"

#include <cmath>

template <> const uint16_t CPersistentType<C3DInterpolation>::s_id = DB_ClassId::C3DInterpolation;
static CPersistentType<C3DInterpolation> s_interpolation3DType(DB_ClassName::C3DInterpolation);

namespace {

std::unique_ptr<C3DInterpolationPoint> NewKey(int16_t number, double frame, const C3DPoint& position)
{
    auto key = std::make_unique<C3DInterpolationPoint>();
    key->SetPointNumber(number);
    key->m_frame = frame;
    key->m_position = position;
    return key;
}

} // namespace

C3DInterpolation::C3DInterpolation()
    : C3DFunction(false, C3DPoint())
{ }

C3DInterpolation::C3DInterpolation(const C3DPoint& defaultValue)
    : C3DFunction(false, defaultValue)
{ }

C3DInterpolation::C3DInterpolation(const C3DPoint& defaultValue, int16_t frame, const C3DPoint& position)
    : C3DFunction(false, defaultValue)
{
    m_resolution = 1;
    m_points.push_back(NewKey(0, frame, position));
    DiscretizeCurve(true);
}

// The keys are stored in the order given, so `frame0` must lie before `frame1`.
C3DInterpolation::C3DInterpolation(const C3DPoint& defaultValue, int16_t frame0, const C3DPoint& position0,
    int16_t frame1, const C3DPoint& position1, bool depthLocked)
    : C3DFunction(depthLocked, defaultValue)
{
    m_resolution = 1;
    m_points.push_back(NewKey(0, frame0, position0));
    m_points.push_back(NewKey(1, frame1, position1));
    DiscretizeCurve(true);
}

bool C3DInterpolation::IsOKToAddPoint(const C3DPoint&, double frame, int& at) const
{
    // Written as a negation so that a NaN is refused too; `frame < 0.0` would let it through.
    if (!(frame >= 0.0) || frame > kMaxFrame)
        return false;
    at = LowerBound(frame);
    // A frame that already has a key is refused. Otherwise `at` is the index where a new key keeps
    // the list sorted.
    return !(at < KeyCount() && KeyAt(at)->m_frame == frame);
}

bool C3DInterpolation::AddPoint(
    bool constant, const C3DPoint& position, double frame, int16_t& number, bool, bool checkDistance, double tolerance)
{
    SP_AnimationRevision::Raise();
    int at = 0;
    if (KeyCount() >= static_cast<int>(kMaxKeys) || !IsOKToAddPoint(position, frame, at))
        return false;
    // Refuses a key that would hardly change the path, which means close on all three axes. With
    // tolerance 0.01 and the path at (1, 2, 3), (1.005, 2, 3) is refused and (1.05, 2, 3) is
    // added. The comparison is strict, so a tolerance of 0 refuses nothing.
    if (checkDistance) {
        const C3DPoint v = ValueAt(frame);
        if (tolerance > std::fabs(v.GetX() - position.GetX()) && tolerance > std::fabs(v.GetY() - position.GetY())
            && tolerance > std::fabs(v.GetZ() - position.GetZ()))
            return false;
    }
    // The new key takes the number of the key it goes before, and the later ones move up by one.
    // With keys 0, 1, 2 on frames 0, 10, 20, a key on 15 becomes number 2 and the one on 20 number
    // 3.
    const int16_t assigned = at == KeyCount()
        ? static_cast<int16_t>(m_points.empty() ? 0 : m_points.back()->GetPointNumber() + 1)
        : KeyAt(at)->GetPointNumber();
    auto key = NewKey(assigned, frame, position);
    key->m_constant = constant;
    m_points.insert(m_points.begin() + at, std::move(key));
    for (int i = at + 1; i < KeyCount(); ++i)
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(KeyAt(i)->GetPointNumber() + 1));
    number = assigned;
    DiscretizeCurve(true);
    return true;
}

// Changes the position only. `frame` is purely an output: the frame the key stays on, or -1 when
// no key has that number.
void C3DInterpolation::MovePoint(int16_t number, const C3DPoint& position, double& frame)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points) {
        if (key->GetPointNumber() == number) {
            key->m_position = position;
            frame = key->m_frame;
            DiscretizeCurve(true);
            return;
        }
    }
    frame = -1.0;
}

C3DPoint C3DInterpolation::ValueAt(double frame, bool, C3DPoint*, C3DPoint*)
{
    if (m_points.empty())
        return m_defaultValue;
    // The negated test also sends a NaN to the first key, before it can reach the search.
    if (!(frame > m_points.front()->m_frame))
        return m_points.front()->m_position;
    if (frame >= m_points.back()->m_frame)
        return m_points.back()->m_position;
    // The frame now lies strictly between the first and last key, so `at` is at least 1 and `at -
    // 1` is a valid index.
    const int at = LowerBound(frame);
    const C3DFunctionPoint* b = KeyAt(at);
    // On a key's own frame its position is returned exactly, and a hold from the key before ends
    // here.
    if (b->m_frame == frame)
        return b->m_position;
    const C3DFunctionPoint* a = KeyAt(at - 1);
    if (a->m_constant)
        return a->m_position;
    C3DPoint result;
    // With keys on 10 and 20, frame 14 gives (14 - 10) / (20 - 10) = 0.4 of the way.
    result.Interpolate(&a->m_position, &b->m_position, (frame - a->m_frame) / (b->m_frame - a->m_frame));
    return result;
}

bool C3DInterpolation::IsConstantInTime(C3DPoint& value)
{
    if (m_points.size() <= 1) {
        value = m_points.empty() ? m_defaultValue : m_points.front()->m_position;
        return true;
    }
    C3DPoint p;
    // Between two equal but infinite coordinates the arithmetic can yield NaN, so only finite
    // points count as constant. `value` is written only when the answer is true.
    if (!KeysAtOnePoint(p, 0x1p40) || !std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
        return false;
    value = p;
    return true;
}

void C3DInterpolation::AddNewCurvePoint(double x, double y, double z, double parameter, bool constant)
{
    C3DCurvePoint sample;
    sample.position = C3DPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    sample.parameter = parameter;
    sample.constant = constant;
    m_discretized.AppendCurvePoint(sample);
}

// Samples every time, whatever the argument. Keys on 5 and 12 give samples at 0, 5 and 12, the
// first one repeating the position of the key on 5, so that the samples start at frame 0.
void C3DInterpolation::DiscretizeCurve(bool)
{
    m_discretized.ClearAll();
    m_discretized.Prepare(KeyCount() + 1, KeyCount() + 1);
    if (m_points.empty()) {
        AddNewCurvePoint(m_defaultValue.GetX(), m_defaultValue.GetY(), m_defaultValue.GetZ(), 0.0, false);
    } else if (m_points.front()->m_frame > 0.0) {
        const C3DPoint& p = m_points.front()->m_position;
        AddNewCurvePoint(p.GetX(), p.GetY(), p.GetZ(), 0.0, false);
    }
    for (const auto& key : m_points) {
        const C3DPoint& p = key->m_position;
        AddNewCurvePoint(p.GetX(), p.GetY(), p.GetZ(), key->m_frame, key->m_constant);
    }
    const int count = m_discretized.GetSampleCount();
    for (int i = 0; i < count; ++i) {
        const C3DPoint& p = m_discretized.PointAt(i).position;
        // Each frame point names a pair of neighbouring samples. The last has none after it and
        // reuses the pair before: three samples give (0, 1), (1, 2), (1, 2). A single sample pairs
        // with itself, since `count - 2` would be -1.
        if (count == 1)
            m_discretized.AppendFramePoint(p, 0, 0);
        else if (i < count - 1)
            m_discretized.AppendFramePoint(p, i, i + 1);
        else
            m_discretized.AppendFramePoint(p, count - 2, count - 1);
    }
    m_dirty = false;
}

// Scales the inner keys to whole frames, keeps the first and sets the last to `n` - 1. With keys
// on 0, 5, 6, 20 and `n` = 11 the scale is 0.5, giving 0, 3, 3, 10.
void C3DInterpolation::ChangeDuration(int n)
{
    SP_AnimationRevision::Raise();
    if (KeyCount() < 2 || n == GetDuration() || n < 2)
        return;
    const double length = std::trunc(m_points.back()->m_frame);
    if (length <= 0.0)
        return;
    const double scale = (n - 1) / length;
    for (int i = 1; i < KeyCount() - 1; ++i)
        KeyAt(i)->m_frame = std::floor(scale * KeyAt(i)->m_frame + 0.5);
    m_points.back()->m_frame = n - 1;
    // Of keys rounded onto one frame the first stays, so the example ends as 0, 3, 10. Without
    // this ValueAt could divide by zero.
    for (int i = 1; i < KeyCount();) {
        if (KeyAt(i)->m_frame == KeyAt(i - 1)->m_frame)
            m_points.erase(m_points.begin() + i);
        else
            ++i;
    }
    Resequence();
    m_dirty = true;
}

C3DFunction* C3DInterpolation::Duplicate(bool withKeys) const
{
    auto* copy = new C3DInterpolation();
    if (withKeys)
        copy->MakeCopy(this);
    return copy;
}

// A null `other` leaves the path without keys. The keys are cleared before `other` is read, so it
// must not be this path.
void C3DInterpolation::MakeCopy(const C3DFunction* other)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    if (!other)
        return;
    for (const auto& key : other->GetPointList()) {
        auto copy = std::make_unique<C3DInterpolationPoint>();
        // Assigns just the base class fields, so keys of another point class also become
        // C3DInterpolationPoint here, which Clone would not do.
        static_cast<C3DFunctionPoint&>(*copy) = *key;
        m_points.push_back(std::move(copy));
    }
    m_depthLocked = other->IsDepthLocked();
    m_resolution = other->GetFunctionResolution();
    m_discretized.MakeCopy(&other->GetDiscretizedCurve());
    m_defaultValue = other->getDefaultValue();
}

/*
 * Turns the keys of a motion path into a smooth curve and answers where the path is at a given
 * frame. Key edits set m_dirty; the next read that needs samples goes through DiscretizeCurve,
 * which samples the segments and passes ApplyVelocity the sample index of each key. ApplyVelocity
 * then times the samples and lays down a position per whole frame. It also rewrites the frames of
 * keys that are not locked in time, so a read can move keys, and an index found before it must be
 * looked up again. Samples are reused until a key edit or a changed velocity curve.
 */
#include "CCatmullCurve.h"

#include "CDiscretizedCurve.h"
#include "CFunctionBase.h"
#include "CFunctionBox.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"

#include <algorithm>
#include <bit>
#include <cmath>

template <> const uint16_t CPersistentType<CCatmullCurve>::s_id = DB_ClassId::CCatmullCurve;
static CPersistentType<CCatmullCurve> s_catmullCurveType(DB_ClassName::CCatmullCurve);

namespace {

// Frame points stop here whatever keys an edit produced, so one path never
// costs more than this many entries.
constexpr int kLastFramePoint = static_cast<int>(C3DFunction::kMaxFrame);

// Working vector in double. Spline coefficients are built from float positions here and narrowed
// back to float only when AddNewCurvePoint stores a sample.
struct Vec
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec ToVec(const C3DPoint& p)
{
    return {p.GetX(), p.GetY(), p.GetZ()};
}

Vec operator-(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec operator+(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec operator*(double s, const Vec& a)
{
    return {s * a.x, s * a.y, s * a.z};
}

double Length(const Vec& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The frame point between two samples at a fraction taken in float.
C3DPoint Between(const C3DPoint& a, const C3DPoint& b, float f)
{
    return {a.GetX() + (b.GetX() - a.GetX()) * f, a.GetY() + (b.GetY() - a.GetY()) * f,
        a.GetZ() + (b.GetZ() - a.GetZ()) * f};
}

// The point number is not set here, so a constructor that makes more than one key has to call
// Resequence afterwards.
std::unique_ptr<CCatmullPoint> NewLockedKey(double frame, const C3DPoint& position)
{
    auto key = std::make_unique<CCatmullPoint>(true, true);
    key->m_frame = frame;
    key->m_position = position;
    return key;
}

} // namespace

CCatmullCurve::CCatmullCurve()
    : C3DFunction(false, C3DPoint())
{ }

CCatmullCurve::CCatmullCurve(const C3DPoint& defaultValue, CFunctionBox* velocity)
    : C3DFunction(false, defaultValue)
    , m_velocity(velocity)
{ }

CCatmullCurve::CCatmullCurve(
    const C3DPoint& defaultValue, int16_t frame, const C3DPoint& position, CFunctionBox* velocity)
    : C3DFunction(false, defaultValue)
    , m_velocity(velocity)
{
    m_points.push_back(NewLockedKey(frame, position));
}

CCatmullCurve::CCatmullCurve(const C3DPoint& defaultValue, int16_t frame0, const C3DPoint& position0, int16_t frame1,
    const C3DPoint& position1, CFunctionBox* velocity, bool depthLocked)
    : C3DFunction(depthLocked, defaultValue)
    , m_velocity(velocity)
{
    m_points.push_back(NewLockedKey(frame0, position0));
    m_points.push_back(NewLockedKey(frame1, position1));
    Resequence();
}

void CCatmullCurve::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    C3DFunction::Load(store);
    const int32_t version = store.GetFileVersion();
    // Records before version 32 carry one extra double after the base data. It has to be read,
    // though its value is not used, or the fields after it would be read from the wrong place;
    // Store writes 0.0 in the same slot.
    if (version < 32) {
        double dropped = 0.0;
        store >> dropped;
    }
    // Records before version 52 have no such flag and load as false, whatever the object held
    // before.
    m_constantZ = false;
    if (version >= 52)
        store >> m_constantZ;
    m_dirty = true;
}

void CCatmullCurve::Store(CPersistentStore& store) const
{
    C3DFunction::Store(store);
    if (store.GetFileVersion() < 32)
        store << 0.0;
    if (store.GetFileVersion() >= 52)
        store << m_constantZ;
}

// The function is fetched through the box on each call, so a different function in the box is
// picked up by the next timing check. Null means constant speed along the path.
CFunctionBase* CCatmullCurve::GetVelocity() const
{
    return m_velocity ? m_velocity->GetFunction() : nullptr;
}

void CCatmullCurve::SetConstantZ(bool on)
{
    SP_AnimationRevision::Raise();
    m_constantZ = on;
    m_dirty = true;
}

// Looks the key up by its point number, not by its index in the list. The middle argument is
// ignored, and a number that matches no key changes no flag.
void CCatmullCurve::SetConstantInterval(int16_t number, double, bool constant)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points) {
        if (key->GetPointNumber() == number) {
            key->m_constant = constant;
            break;
        }
    }
    m_dirty = true;
}

// The position plays no part: only a key at exactly the same frame refuses the new one. The index
// is written in both cases and is where the key would be inserted to keep the list in frame order.
bool CCatmullCurve::IsOKToAddPoint(const C3DPoint&, double frame, int& at) const
{
    at = LowerBound(frame);
    if (at < KeyCount() && KeyAt(at)->m_frame == frame)
        return false;
    // The first key with a larger frame.
    return true;
}

// Refuses a frame that is not finite or is out of range, a full key list, a frame that already has
// a key and, on request, a position the path already passes through. On refusal number is left as
// it was.
bool CCatmullCurve::AddPoint(bool constant, const C3DPoint& position, double frame, int16_t& number, bool lockedInTime,
    bool checkDistance, double tolerance)
{
    SP_AnimationRevision::Raise();
    int at = 0;
    if (!std::isfinite(frame) || std::fabs(frame) > kMaxFrame || KeyCount() >= static_cast<int>(kMaxKeys)
        || !IsOKToAddPoint(position, frame, at))
        return false;
    // The point is refused only if it is nearer than the tolerance on all three axes. The
    // comparison is strict, so a tolerance of 0 refuses nothing, not even an exact hit.
    if (checkDistance) {
        const C3DPoint v = ValueAt(frame);
        if (tolerance > std::fabs(v.GetX() - position.GetX()) && tolerance > std::fabs(v.GetY() - position.GetY())
            && tolerance > std::fabs(v.GetZ() - position.GetZ()))
            return false;
        // ValueAt may have rebuilt the samples and so re-timed the keys that are not locked, which
        // can shift the insertion index found above.
        at = LowerBound(frame);
    }
    auto key = std::make_unique<CCatmullPoint>(false, lockedInTime);
    key->m_position = position;
    key->m_frame = frame;
    key->m_constant = constant;
    // The new key takes the number of the key it pushes back, and the loop below raises that key
    // and the later ones by one. With keys 0, 1, 2 at frames 1, 10, 20, a key at frame 15 becomes
    // number 2 and the old 2 becomes 3.
    if (at == KeyCount())
        key->SetPointNumber(static_cast<int16_t>(m_points.empty() ? 0 : m_points.back()->GetPointNumber() + 1));
    else
        key->SetPointNumber(KeyAt(at)->GetPointNumber());
    number = key->GetPointNumber();
    m_points.insert(m_points.begin() + at, std::move(key));
    for (int i = at + 1; i < KeyCount(); ++i)
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(KeyAt(i)->GetPointNumber() + 1));
    m_dirty = true;
    return true;
}

// Moves the key in space only. The frame argument is an output: it returns the key's present
// frame, whatever the caller passed in. The number is used directly as an index, so point numbers
// must match list positions. A number outside the list leaves frame untouched.
void CCatmullCurve::MovePoint(int16_t number, const C3DPoint& position, double& frame)
{
    SP_AnimationRevision::Raise();
    if (number < 0 || number >= KeyCount())
        return;
    KeyAt(number)->m_position = position;
    frame = KeyAt(number)->m_frame;
    m_dirty = true;
}

// Without keys the copy gets only the resolution and the constant depth flag: it has no velocity
// and keeps the zero default value. MakeCopy carries neither velocity nor that flag, so both are
// set here around it. The caller owns the returned object.
C3DFunction* CCatmullCurve::Duplicate(bool withKeys) const
{
    auto* copy = new CCatmullCurve();
    if (withKeys) {
        copy->m_velocity = m_velocity;
        copy->MakeCopy(this);
    }
    copy->m_resolution = m_resolution;
    copy->m_constantZ = m_constantZ;
    copy->m_dirty = true;
    return copy;
}

void CCatmullCurve::MakeCopy(const C3DFunction* other)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    if (!other)
        return;
    // Accepts keys of another curve type too. A key of this curve's own type is copied whole; from
    // any other only the shared base part is taken, and the tension, continuity and bias stay as
    // the default constructor left them.
    for (const auto& key : other->GetPointList()) {
        if (const auto* tcb = dynamic_cast<const CCatmullPoint*>(key.get())) {
            m_points.push_back(std::make_unique<CCatmullPoint>(*tcb));
        } else {
            auto copy = std::make_unique<CCatmullPoint>();
            static_cast<C3DFunctionPoint&>(*copy) = *key;
            m_points.push_back(std::move(copy));
        }
    }
    m_depthLocked = other->IsDepthLocked();
    m_resolution = other->GetFunctionResolution();
    m_defaultValue = other->getDefaultValue();
    m_discretized.MakeCopy(&other->GetDiscretizedCurve());
    m_dirty = true;
}

// Makes one key per point on consecutive frames from start, reading the points from index 0. The
// count is cut to the points given, the key limit and the frames left: with start at kMaxFrame
// exactly one key is made. A negative count makes none.
void CCatmullCurve::MakeCopyFromPoints(
    const std::vector<C3DPoint>& points, int start, int count, CFunctionBox* velocity)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    m_velocity = velocity;
    count = std::min(count, static_cast<int>(std::min<size_t>(points.size(), kMaxKeys)));
    // Keys past the frames a record may carry are not made.
    if (!IsStorableFrame(start))
        count = 0;
    count = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(kMaxFrame) - start + 1));
    for (int i = 0; i < count; ++i) {
        auto key = std::make_unique<CCatmullPoint>(true, true, 0.0f, 0.0f, 0.0f);
        key->SetPointNumber(static_cast<int16_t>(i));
        key->m_position = points[static_cast<size_t>(i)];
        key->m_frame = static_cast<double>(start) + i;
        m_points.push_back(std::move(key));
    }
    // Only the two end keys take the preferred tension, continuity and bias; those between keep
    // zeros. With a single point both entries are the same key, which is harmlessly set twice, and
    // with no points both are null.
    for (auto* key :
        {m_points.empty() ? nullptr : m_points.front().get(), m_points.empty() ? nullptr : m_points.back().get()}) {
        if (auto* tcb = static_cast<CCatmullPoint*>(key)) {
            tcb->SetTension(SPO_ScenePreferences::Tension());
            tcb->SetContinuity(SPO_ScenePreferences::Continuity());
            tcb->SetBias(SPO_ScenePreferences::Bias());
        }
    }
    m_dirty = true;
    Resequence();
}

// The sample's time is not known yet. ApplyVelocity fills in its parameter once the length of the
// whole stretch has been measured.
void CCatmullCurve::AddNewCurvePoint(double x, double y, double z, bool constant)
{
    C3DCurvePoint sample;
    sample.position = C3DPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    sample.constant = constant;
    m_discretized.AppendCurvePoint(sample);
}

// Samples one Kochanek-Bartels segment from key ei to key gi as a Hermite cubic. The start key is
// not added, since the preceding stretch has already put it in the list. At either end of the path
// the missing neighbour is replaced by the end key itself, giving a chord of zero length.
void CCatmullCurve::SampleSegment(int ei, int gi)
{
    const int n = KeyCount();
    const auto* e = static_cast<const CCatmullPoint*>(KeyAt(ei));
    const auto* g = static_cast<const CCatmullPoint*>(KeyAt(gi));
    const C3DFunctionPoint* p = ei > 0 ? KeyAt(ei - 1) : e;
    const C3DFunctionPoint* l = gi + 1 < n ? KeyAt(gi + 1) : g;
    const Vec pe = ToVec(e->m_position);
    const Vec pg = ToVec(g->m_position);
    const Vec pp = ToVec(p->m_position);
    const Vec pl = ToVec(l->m_position);
    const double dp = Length(pe - pp);
    const double dc = Length(pg - pe);
    const double dn = Length(pl - pg);
    double wg1 = 0.0;
    double wg2 = 1.0;
    // The usual factor of one half is replaced by weights from the chord lengths, the shorter
    // chord weighing more. With 30 before e and 10 after it, we1 is 0.25 and we2 is 0.75, so on a
    // straight line with neutral settings the tangent is 0.25 * 30 + 0.75 * 10 = 15. At an end key
    // the whole weight falls on the zero chord and the tangent is zero. Coincident keys keep the
    // weights 0 and 1, which avoids 0 / 0.
    if (dc + dn != 0.0) {
        wg1 = dn / (dc + dn);
        wg2 = 1.0 - wg1;
    }
    double we1 = 0.0;
    double we2 = 1.0;
    if (dp + dc != 0.0) {
        we1 = dc / (dp + dc);
        we2 = 1.0 - we1;
    }
    const double te = e->GetTension();
    const double ce = e->GetContinuity();
    const double be = e->GetBias();
    const double tg = g->GetTension();
    const double cg = g->GetContinuity();
    const double bg = g->GetBias();
    const Vec r0 = we1 * (1 - te) * (1 + ce) * (1 + be) * (pe - pp) + we2 * (1 - te) * (1 - ce) * (1 - be) * (pg - pe);
    const Vec r1 = wg1 * (1 - tg) * (1 - cg) * (1 + bg) * (pg - pe) + wg2 * (1 - tg) * (1 + cg) * (1 - bg) * (pl - pg);
    // Coefficients of the cubic with value pe and slope r0 at s = 0, and value pg and slope r1 at
    // s = 1.
    const Vec a3 = 2.0 * pe - 2.0 * pg + r0 + r1;
    const Vec a2 = 3.0 * pg - 3.0 * pe - 2.0 * r0 - r1;
    const Vec a1 = r0;
    const Vec a0 = pe;
    const double gap = std::ceil(g->m_frame - e->m_frame);
    // At most two steps per frame and never more than the resolution: a gap of 10 frames allows 20
    // steps, but a resolution of 8 cuts that to 8, giving 7 inner samples and the end key. The
    // clamp comes before the cast because converting a double too large for an int is undefined.
    const int steps
        = std::isfinite(gap) ? std::min<int>(m_resolution, static_cast<int>(std::clamp(2.0 * gap, -1.0, 1e9))) : 0;
    for (int k = 1; k < steps; ++k) {
        const double s = static_cast<double>(k) / steps;
        const auto horner
            = [s](double c3, double c2, double c1, double c0) { return ((c3 * s + c2) * s + c1) * s + c0; };
        AddNewCurvePoint(
            horner(a3.x, a2.x, a1.x, a0.x), horner(a3.y, a2.y, a1.y, a0.y), horner(a3.z, a2.z, a1.z, a0.z), false);
    }
    // The end key is added from its own position rather than from the cubic, so the path meets it
    // without rounding error. This also means a segment adds at least one sample, which keeps the
    // entries of ends rising along a spline.
    AddNewCurvePoint(pg.x, pg.y, pg.z, g->m_constant);
}

// The flag for a present velocity goes in first, so that gaining or losing the curve changes the
// fingerprint as well as editing it. Recording and comparing both come through here and must add
// the same things in the same order.
void CCatmullCurve::DescribeTiming(CCurveFingerprint& print) const
{
    const CFunctionBase* velocity = GetVelocity();
    print.Add(uint64_t {velocity != nullptr});
    if (velocity)
        velocity->Fingerprint(print);
}

bool CCatmullCurve::IsTimingStale()
{
    // Fewer than two keys make no stretch for the velocity to time.
    if (KeyCount() < 2)
        return false;
    // Nothing of the animation changed since the timing was last found
    // current: the velocity curve is the one described.
    const uint64_t revision = SP_AnimationRevision::Current();
    if (revision == m_timingCheckedAt)
        return false;
    // The revision counter moves for any animation change, so a new value only calls for this
    // closer comparison. On a match the revision is remembered and the next check is cheap; on a
    // mismatch ApplyVelocity records the new state during the rebuild.
    m_timedBy.BeginCompare();
    DescribeTiming(m_timedBy);
    if (!m_timedBy.Matches())
        return true;
    m_timingCheckedAt = revision;
    return false;
}

// Rebuilds the samples and fills ends, which holds the sample index of each key, preceded by an
// entry for the lead-in hold if the first key is after frame 0. With keys at frames 5 and 15 and a
// resolution of 4, sample 0 is the hold, 1 the first key, 2 to 4 inner points and 5 the second
// key, so ends is 0, 1, 5. The counter c must stay the index of the last sample added.
void CCatmullCurve::DiscretizeCurve(bool force)
{
    if (!m_dirty && !force && !IsTimingStale())
        return;
    m_discretized.ClearAll();
    const int n = KeyCount();
    const int duration = std::clamp(GetDuration(), 0, kLastFramePoint + 1);
    m_discretized.Prepare(3 * (n + duration), duration);
    std::vector<uint32_t> ends;
    ends.reserve(static_cast<size_t>(n) + 1);
    if (n == 0) {
        AddNewCurvePoint(m_defaultValue.GetX(), m_defaultValue.GetY(), m_defaultValue.GetZ(), true);
        ends.push_back(0);
        ApplyVelocity(ends);
        m_dirty = false;
        return;
    }
    uint32_t c = 0;
    const C3DFunctionPoint* first = KeyAt(0);
    if (first->m_frame > 0.0) {
        AddNewCurvePoint(first->m_position.GetX(), first->m_position.GetY(), first->m_position.GetZ(), true);
        ends.push_back(0);
        c = 1;
    }
    AddNewCurvePoint(first->m_position.GetX(), first->m_position.GetY(), first->m_position.GetZ(), first->m_constant);
    m_discretized.PointAt(static_cast<int>(c)).parameter = first->m_frame;
    ends.push_back(c);
    bool inConstant = false;
    for (int ei = 0; ei + 1 < n; ++ei) {
        C3DFunctionPoint* e = KeyAt(ei);
        C3DFunctionPoint* g = KeyAt(ei + 1);
        bool spline = false;
        if (e->GetLockedInTime() && !e->m_constant) {
            // With locked keys at frames 0 and 30 and a shape key 10 units from the first and 20
            // from the second, the shape key gets frame 10. SampleSegment needs these frames for
            // its step count; ApplyVelocity later replaces them with times measured along the
            // curve.
            if (!g->GetLockedInTime()) {
                // Keys that are only shape points get provisional frames in
                // proportion to the chord lengths up to the next locked key.
                int stop = ei + 1;
                double total = 0.0;
                while (true) {
                    total += KeyAt(stop)->m_position.Distance(&KeyAt(stop - 1)->m_position);
                    if (KeyAt(stop)->GetLockedInTime() || stop == n - 1)
                        break;
                    ++stop;
                }
                const double span = KeyAt(stop)->m_frame - e->m_frame;
                double run = 0.0;
                for (int k = ei + 1; k < stop; ++k) {
                    run += KeyAt(k)->m_position.Distance(&KeyAt(k - 1)->m_position);
                    // Chords of coordinates near the float limit overflow:
                    // such keys keep the stretch's start frame.
                    const double share = run / total;
                    KeyAt(k)->m_frame = std::isfinite(share) ? e->m_frame + share * span : e->m_frame;
                }
            }
            inConstant = false;
            // Within a hold, keys that are not locked add no sample and repeat the current index
            // in ends, so that ends still has an entry for each key. The hold lasts until a locked
            // key, which is added as a jump.
            spline = true;
        } else if (e->GetLockedInTime() || inConstant) {
            inConstant = true;
            if (g->GetLockedInTime()) {
                AddNewCurvePoint(g->m_position.GetX(), g->m_position.GetY(), g->m_position.GetZ(), g->m_constant);
                ++c;
            }
            ends.push_back(c);
        } else {
            spline = true;
        }
        if (spline) {
            const int before = m_discretized.GetSampleCount();
            SampleSegment(ei, ei + 1);
            c += static_cast<uint32_t>(m_discretized.GetSampleCount() - before);
            ends.push_back(c);
        }
    }
    ApplyVelocity(ends);
    m_dirty = false;
}

// Walks the keys in stretches, each running from one key to the next locked key or to the last
// key. Throughout, nf is the next whole frame to write and h the entry of ends that belongs to key
// ki, so every branch has to advance both in step with the keys it passes.
void CCatmullCurve::ApplyVelocity(const std::vector<uint32_t>& ends)
{
    CDiscretized3DCurve& curve = m_discretized;
    const int sampleCount = curve.GetSampleCount();
    const int n = KeyCount();
    const CFunctionBase* velocity = GetVelocity();
    m_timedBy.BeginRecord();
    DescribeTiming(m_timedBy);
    m_timingCheckedAt = SP_AnimationRevision::Current();
    m_timedBy.EndRecord();
    CDiscretizedCurve sampledVelocity;
    if (velocity)
        velocity->DiscretizeCurve(sampledVelocity, CFunctionBase::kFrameFromValueSamples);
    // Without a velocity curve the path moves at constant speed along its
    // arc length, as under a straight 0-to-100 ramp.
    const auto V = [velocity](double frame) { return velocity ? velocity->ValueAt(frame) : frame; };
    const auto endAt = [&](size_t h) {
        return static_cast<int>(std::min<uint32_t>(h < ends.size() ? ends[h] : ends.back(), sampleCount - 1));
    };
    const auto positionOf = [&](int index) { return curve.PointAt(index).position; };
    int nf = 0;
    size_t h = 0;
    if (sampleCount == 0 || ends.empty())
        return;
    // The path rests at the first key until its frame. For a key at frame 5, frames 0 to 4 repeat
    // the hold sample, frame 5 takes the key and nf becomes 6. Setting h to 1 skips the lead-in
    // entry of ends.
    if (n == 0 || KeyAt(0)->m_frame > 0.0) {
        const int s0 = endAt(0);
        curve.PointAt(s0).parameter = 0.0;
        curve.AppendFramePoint(positionOf(s0), s0, s0);
        if (n > 0) {
            const int k = static_cast<int>(KeyAt(0)->m_frame);
            for (int f = 1; f < std::min(k, kLastFramePoint); ++f)
                curve.AppendFramePoint(positionOf(s0), s0, s0);
            curve.AppendFramePoint(KeyAt(0)->m_position, s0, std::min(s0 + 1, sampleCount - 1));
            nf = k + 1;
        } else {
            nf = 1;
        }
        h = 1;
    } else if (n == 1) {
        const int s0 = endAt(0);
        curve.AppendFramePoint(positionOf(s0), s0, s0);
        h = 1;
    }
    int ki = 0;
    while (ki < n - 1) {
        C3DFunctionPoint* k = KeyAt(ki);
        int ei = ki + 1;
        // A constant key holds its position up to the frame before the next locked key, where the
        // path jumps: from 10 to 20 the hold covers frame 19, and frame 20 shows the new key.
        // Shape keys inside the hold have no motion to time and take its start frame.
        if (k->m_constant) {
            const double t = std::trunc(k->m_frame);
            const int si = endAt(h);
            ++h;
            curve.PointAt(si).parameter = t;
            while (ei < n - 1 && !KeyAt(ei)->GetLockedInTime()) {
                KeyAt(ei)->m_frame = t;
                ++h;
                ++ei;
            }
            const C3DPoint held = positionOf(si);
            const int endFrame = static_cast<int>(KeyAt(ei)->m_frame);
            for (; nf < std::min(endFrame, kLastFramePoint); ++nf)
                curve.AppendFramePoint(held, si, si);
            if (nf == endFrame) {
                const int next = std::min(si + 1, sampleCount - 1);
                curve.AppendFramePoint(KeyAt(ei)->m_position, next, next);
                ++nf;
            }
            ki = ei;
            continue;
        }
        while (ei < n - 1 && !KeyAt(ei)->GetLockedInTime())
            ++ei;
        const size_t segments = static_cast<size_t>(ei - ki);
        const double m = std::trunc(k->m_frame);
        const double o = std::trunc(KeyAt(ei)->m_frame);
        const double span = o - m;
        const double vs = V(m);
        const double dv = V(m + span) - vs;
        const int firstSample = endAt(h);
        const int lastSample = endAt(h + segments);
        // Arc length is measured over the samples of the whole stretch, across shape keys, so the
        // speed does not break at them.
        double total = 0.0;
        for (int j = firstSample + 1; j <= lastSample; ++j)
            total += positionOf(j).Distance(&curve.PointAt(j - 1).position);
        curve.PointAt(firstSample).parameter = m;
        C3DPoint prev = positionOf(firstSample);
        double prevT = m;
        double run = 0.0;
        int nextKey = ki + 1;
        for (int j = firstSample + 1; j <= lastSample; ++j) {
            const C3DPoint q = positionOf(j);
            double u = 1.0;
            // J is the share of the length covered and u the share of the time. From frame 10 to
            // 30, J = 0.25 gives frame 15 at constant speed; if the velocity runs from 0 to 100
            // and reaches 25 at frame 20, u is 0.5 and the sample falls on frame 20. A velocity
            // that does not rise is treated as constant speed. The last sample has u = 1, so the
            // stretch ends on its end frame, and a stretch of zero or overflowing length puts its
            // samples there too.
            if (!(j == lastSample || m == o || !(total > 0.0) || !std::isfinite(total))) {
                run += q.Distance(&prev);
                const double J = run / total;
                if (velocity && dv > 0.000001)
                    u = (velocity->FrameFromValue(sampledVelocity, vs + J * dv, 0.0) - m) / span;
                else
                    u = J;
                u = std::isfinite(u) ? std::min(u, 1.0) : 1.0;
            }
            const double tj = m + span * u;
            curve.PointAt(j).parameter = tj;
            if (h + 1 < ends.size() && j == static_cast<int>(ends[h + 1])) {
                ++h;
                if (nextKey < ei) {
                    // Re-timed shape keys keep the order of the key list.
                    const double low = KeyAt(nextKey - 1)->m_frame;
                    // The inner max keeps the upper bound from falling below the lower one, which
                    // std::clamp requires.
                    KeyAt(nextKey)->m_frame = std::clamp(tj, low, std::max(low, KeyAt(ei)->m_frame));
                    ++nextKey;
                }
            }
            if (tj >= nf) {
                const float r = static_cast<float>(V(prevT));
                const float uu = static_cast<float>(V(tj));
                while (tj >= nf && nf <= kLastFramePoint) {
                    C3DPoint fp;
                    // Distance follows the velocity value, not the frame, so the fraction is taken
                    // between velocity values. Without a velocity curve, samples at 9.5 and 10.5
                    // put frame 10 halfway. Equal values would divide by zero and pick one of the
                    // two samples instead.
                    if (r != uu)
                        fp = Between(prev, q, static_cast<float>((V(nf) - r) / (uu - r)));
                    else
                        fp = tj == nf ? q : prev;
                    // The last sample falls exactly on the end frame, where tj equals nf, so the
                    // end key keeps its own depth and the depth changes there in one step.
                    if (m_constantZ && tj > nf)
                        fp.SetZ(k->m_position.GetZ());
                    curve.AppendFramePoint(fp, static_cast<uint32_t>(j - 1), static_cast<uint32_t>(j));
                    ++nf;
                }
            }
            prevT = tj;
            prev = q;
        }
        // Done after the loop because the lengths above include the original depths. The last
        // sample is left alone: it is the end key and supplies the depth of the next stretch.
        if (m_constantZ) {
            const float z = curve.PointAt(firstSample).position.GetZ();
            for (int j = firstSample + 1; j < lastSample; ++j)
                curve.PointAt(j).position.SetZ(z);
        }
        ki = ei;
    }
    // Stretches work with truncated frames; the final sample gets the exact frame of the last key,
    // fraction included.
    if (n > 0)
        curve.PointAt(sampleCount - 1).parameter = m_points.back()->m_frame;
}

// The value is written only when the answer is true. Equal keys alone are not enough, since reads
// between them come from the samples, so those are checked as well.
bool CCatmullCurve::IsConstantInTime(C3DPoint& value)
{
    if (m_points.size() <= 1) {
        value = m_points.empty() ? m_defaultValue : m_points.front()->m_position;
        return true;
    }
    // What a read between the end keys returns comes from the samples as
    // they stand after this.
    DiscretizeCurve(false);
    C3DPoint p;
    // Frames well within an int, as a read takes their whole part as one.
    if (m_dirty || !KeysAtOnePoint(p, 0x1p30))
        return false;
    // Between two copies of p a read adds a zero (times a finite fraction)
    // to p, which gives p back unless a coordinate is -0 or not finite.
    for (const float c : {p.GetX(), p.GetY(), p.GetZ()}) {
        if (!std::isfinite(c) || (c == 0.0f && std::signbit(c)))
            return false;
    }
    // Bits are compared because == takes -0 and 0 as equal.
    const auto same = [&p](const C3DPoint& q) {
        return std::bit_cast<uint32_t>(q.GetX()) == std::bit_cast<uint32_t>(p.GetX())
            && std::bit_cast<uint32_t>(q.GetY()) == std::bit_cast<uint32_t>(p.GetY())
            && std::bit_cast<uint32_t>(q.GetZ()) == std::bit_cast<uint32_t>(p.GetZ());
    };
    // The samples' answer for this point stands while their stamp does (a
    // long path's samples are many; the keys are few).
    const uint64_t stamp = m_discretized.GetStamp();
    if (stamp == m_stillStamp && same(m_stillPoint)) {
        if (m_still)
            value = p;
        return m_still;
    }
    m_stillStamp = stamp;
    m_stillPoint = p;
    m_still = SamplesStandAt(p);
    if (m_still)
        value = p;
    return m_still;
}

bool CCatmullCurve::SamplesStandAt(const C3DPoint& p) const
{
    const auto same = [&p](const C3DPoint& q) {
        return std::bit_cast<uint32_t>(q.GetX()) == std::bit_cast<uint32_t>(p.GetX())
            && std::bit_cast<uint32_t>(q.GetY()) == std::bit_cast<uint32_t>(p.GetY())
            && std::bit_cast<uint32_t>(q.GetZ()) == std::bit_cast<uint32_t>(p.GetZ());
    };
    const std::vector<t_FramePoint>& frames = m_discretized.FramePoints();
    if (frames.empty())
        return false;
    for (const t_FramePoint& fp : frames) {
        if (!same(fp.position))
            return false;
    }
    // The fraction between two samples, (frame - earlier) / width, stays
    // finite for frames this bounded and widths this wide.
    const std::vector<C3DCurvePoint>& samples = m_discretized.Samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = samples[i].parameter;
        // With times up to 2^40, reads up to 2^30 and widths from 2^-20, the fraction stays below
        // 2^61, well within a float. Zero width is allowed because ValueAt then uses a fraction of
        // 0. The negated comparisons also reject NaN.
        if (!same(samples[i].position) || !(std::fabs(t) <= 0x1p40))
            return false;
        if (i > 0) {
            const double width = t - samples[i - 1].parameter;
            if (width != 0.0 && !(std::fabs(width) >= 0x1p-20))
                return false;
        }
    }
    return true;
}

// The before and after points are filled only when the frame lies outside the keys or there are
// none; between the end keys they are left untouched.
C3DPoint CCatmullCurve::ValueAt(double frame, bool, C3DPoint* before, C3DPoint* after)
{
    const auto fill = [&](const C3DPoint& p) {
        if (before)
            *before = p;
        if (after)
            *after = p;
        return p;
    };
    if (m_points.empty()) {
        fill(C3DPoint());
        return m_defaultValue;
    }
    // Written as a negation so that a NaN frame also ends here, at the first key.
    if (!(frame >= m_points.front()->m_frame))
        return fill(m_points.front()->m_position);
    if (frame >= m_points.back()->m_frame)
        return fill(m_points.back()->m_position);
    // A locked key exactly on the frame answers without rebuilding the samples. A key that is not
    // locked cannot, since the rebuild may give it another frame.
    if (m_dirty) {
        const int at = LowerBound(frame);
        if (at < KeyCount() && KeyAt(at)->m_frame == frame && KeyAt(at)->GetLockedInTime())
            return KeyAt(at)->m_position;
    }
    DiscretizeCurve(false);
    const CDiscretized3DCurve& curve = m_discretized;
    C3DPoint result;
    const double whole = std::floor(frame);
    if (frame == whole) {
        curve.GetFramePoint(static_cast<int>(frame), result);
        return result;
    }
    const int n0 = static_cast<int>(whole);
    const int a = static_cast<int>(curve.GetFramePointAfter(n0 + 1));
    const int b = static_cast<int>(curve.GetFramePointBefore(n0));
    // Both whole frames lie on one straight piece between neighbouring samples, so blending their
    // positions is enough. Otherwise the path bends in between: if frame 10 follows sample 7 and
    // frame 11 precedes sample 10, a read at 10.25 searches samples 8 to 10 for the first one
    // later than 10.25 and blends it with the one before.
    if (a - b <= 1) {
        C3DPoint p0;
        C3DPoint p1;
        curve.GetFramePoint(n0, p0);
        curve.GetFramePoint(n0 + 1, p1);
        return Between(p0, p1, static_cast<float>(frame - n0));
    }
    const int last = std::min(a, curve.GetSampleCount() - 1);
    for (int i = std::max(b + 1, 1); i <= last; ++i) {
        const C3DCurvePoint& later = curve.PointAt(i);
        if (later.parameter > frame) {
            const C3DCurvePoint& earlier = curve.PointAt(i - 1);
            const double width = later.parameter - earlier.parameter;
            const float f = width != 0.0 ? static_cast<float>((frame - earlier.parameter) / width) : 0.0f;
            return Between(earlier.position, later.position, f);
        }
    }
    curve.GetFramePoint(static_cast<int>(frame), result);
    return result;
}

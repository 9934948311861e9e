/*
 * Evaluates, samples, edits and converts a keyed curve whose segments are cubic Beziers in both
 * frame and value. Because frame is itself a cubic of the parameter, reading a value means first
 * finding the parameter: CurveValue and GetTangentAtFrame do so through GetSegmentAt, which
 * brackets the frame between two nearby points and remembers recent searches, while AddPoint
 * solves for it with FindParameter. Sampling steps the parameter directly and needs no search.
 * Keys stay sorted by frame, and the editing methods raise the animation revision before they
 * touch them.
 */
#include "CSpline.h"

#include "CCurveFingerprint.h"
#include "CDiscretizedCurve.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "SP_AnimationRevision.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <typeinfo>

template <> const uint16_t CPersistentType<CSpline>::s_id = DB_ClassId::CSpline;
static CPersistentType<CSpline> s_splineType(DB_ClassName::CSpline);

namespace {

// One coordinate of a cubic Bezier segment in power form.
struct Cubic
{
    // Turns the four Bezier coordinates into coefficients, c first, then b, then a, since each
    // uses the ones before it. Evenly spaced coordinates 0, 10, 20, 30 give c = 30, b = 0, a = 0,
    // a straight line in t.
    Cubic(double p0, double p1, double p2, double p3)
        : d(p0)
    {
        c = 3.0 * (p1 - p0);
        b = 3.0 * (p2 - p1) - c;
        a = p3 - p0 - c - b;
    }
    double At(double t) const { return a * t * t * t + b * t * t + c * t + d; }

    double a;
    double b;
    double c;
    double d;
};

// Both handles sit on the key, so a segment between two such keys is a straight line until a
// handle is moved away.
std::unique_ptr<CSplinePoint> NewKey(double frame, double value)
{
    auto key = std::make_unique<CSplinePoint>();
    key->SetPoint(frame, value);
    key->Left().SetPoint(frame, value);
    key->Right().SetPoint(frame, value);
    return key;
}

} // namespace

CSpline::CSpline()
    : CFunctionBase(0.0f)
{ }

CSpline::CSpline(float defaultValue)
    : CFunctionBase(defaultValue)
{ }

CSpline::CSpline(float defaultValue, int16_t frame, double value)
    : CFunctionBase(defaultValue)
{
    auto key = NewKey(frame, value);
    key->Left().SetControlPointID(0);
    key->Right().SetControlPointID(1);
    m_points.push_back(std::move(key));
}

CSpline::CSpline(float defaultValue, int16_t frame0, double value0, int16_t frame1, double value1, bool linear)
    : CFunctionBase(defaultValue)
{
    // Integer division keeps the handles on whole frames: keys at 0 and 10 give d = 3, so the
    // inner handles land on 3 and 7. With d = 0 the handles stay on the keys and the segment is
    // straight.
    const int d = linear ? 0 : (frame1 - frame0) / 3;
    auto first = NewKey(frame0, value0);
    first->Left().SetPoint(frame0 - d, value0);
    first->Right().SetPoint(frame0 + d, value0);
    auto second = NewKey(frame1, value1);
    second->SetPointNumber(1);
    second->Left().SetPoint(frame1 - d, value1);
    second->Right().SetPoint(frame1 + d, value1);
    m_points.push_back(std::move(first));
    m_points.push_back(std::move(second));
    Resequence();
}

// The frame of one segment at every search point of the parameter (the
// multiples of 1/128 inside it), named by the segment's four frame
// coordinates: a segment searched at many frames (an animation playing
// through more frames than are kept) reads them here instead of evaluating
// the cubic at each step. The halving's first two steps read the points at
// the quarters, kept beside the name; its next three the seven points 1/32
// apart inside the quarter it chose, kept on a line of their own; its last
// two the three points inside the 1/32 it chose. Each group's points are
// compared together, so a search waits on three reads in turn, not seven,
// and reads three lines of the table.
struct CSpline::SearchTable
{
    // The bit patterns of the four frame coordinates, compared with memcmp, so a changed handle or
    // key frame makes the table miss without any explicit clearing.
    uint64_t m_segment[4] = {};
    // The points at 32, 64 and 96.
    double m_quarters[3] = {};
    // For quarter q, the points at 32 q + 4 (k + 1), k from 0 to 6.
    alignas(64) double m_eighths[4][8] = {};
    // Indexed by the multiple of 1/128. Entry 0 is never filled, because the segment's start is
    // read from the key itself.
    alignas(64) double m_x[128] = {};
};

struct CSpline::KeptSearches
{
    // A ring of recent results: once it is full, a new search overwrites the oldest entry.
    SegmentSearch m_kept[kKeptSearches] = {};
    int m_count = 0;
    // The entry found or made last, and the one the next replaces.
    int m_last = 0;
    int m_next = 0;
    // The segment of the last search not kept: a second one on the same
    // segment builds its table.
    uint64_t m_missed[4] = {};
    bool m_hasMissed = false;
    std::unique_ptr<SearchTable> m_table;
};

// Defined here because the unique_ptr member needs KeptSearches as a complete type to delete it,
// and the header only declares it.
CSpline::~CSpline() = default;

void CSpline::GetSegmentAt(int i, int j, double frame, C2DPoint& low, C2DPoint& high) const
{
    const int n = KeyCount();
    // A lone key splits time in two: the default value before it, the key's value from its frame
    // on. Both ends of the bracket are then the same point, which callers must expect before
    // dividing by its width.
    if (n == 0 || (n == 1 && KeyAt(0)->GetFrame() > frame)) {
        low.SetPoint(frame, m_defaultValue);
        high = low;
        return;
    }
    if (n == 1) {
        low.SetPoint(frame, KeyAt(0)->GetValue());
        high = low;
        return;
    }
    // With two or more keys, i and j are used as indices unchecked, so callers must have confirmed
    // that both name existing keys.
    const CSplinePoint* a = SplineAt(i);
    const CSplinePoint* b = SplineAt(j);
    const double xs[4] = {a->GetFrame(), a->Right().GetEW(), b->Left().GetEW(), b->GetFrame()};
    // Built afresh from the keys on each call and never kept, so an edit to values alone shows at
    // once even when the frame search is reused.
    const Cubic y(a->GetValue(), a->Right().GetNS(), b->Left().GetNS(), b->GetValue());
    // Allocated on the first real search, so a curve that is never read between keys carries only
    // a null pointer.
    if (!m_searches)
        m_searches = std::make_unique<KeptSearches>();
    KeptSearches& searches = *m_searches;
    // The bracket's ends are whole multiples of 1/128 in the parameter: the
    // search halves it by stepping a whole index (selected, not branched on,
    // as which half holds the frame cannot be predicted) and evaluates the
    // segment at the two ends it settles on, the same values the halving
    // met on its way.
    constexpr double kStep = 1.0 / 128.0;
    constexpr std::size_t kSegmentBytes = sizeof xs;
    SearchTable* table = searches.m_table.get();
    if (table && std::memcmp(table->m_segment, xs, kSegmentBytes) == 0) {
        // The same values read from the segment's table: fewer steps than
        // looking among the kept searches.
        // Each step goes up unless its point lies above the frame (a NaN
        // goes up), as the halving below; a group's steps are chosen from
        // its points' answers, all taken at once.
        const double* quarters = table->m_quarters;
        const bool up64 = !(quarters[1] > frame);
        const bool up32 = !(quarters[0] > frame);
        const bool up96 = !(quarters[2] > frame);
        // The middle quarter point decides which of the other two counts. For frame coordinates 0,
        // 10, 20, 30 and frame 10 the quarters are 7.5, 15 and 22.5: 15 is above the frame and 7.5
        // is not, so first becomes 32.
        int first = (up64 ? 64 : 0) + ((up64 ? up96 : up32) ? 32 : 0);
        const double* eighths = table->m_eighths[first >> 5];
        unsigned ups = 0;
#pragma GCC unroll 7
        for (int k = 0; k < 7; ++k)
            ups |= unsigned(!(eighths[k] > frame)) << k;
        // The point 16 on (k = 3), then 8 on (1 or 5), then 4 on (0, 2, 4, 6).
        const unsigned up16 = (ups >> 3) & 1;
        // Each step picks the bit the next halving would test. In the example from 32 the points
        // are 8.4375, 9.375, 10.3125 and up, so bits 0 and 1 are set: up16 is 0, up8 reads bit 1
        // and is 1, up4 reads bit 2 and is 0, and first becomes 40.
        const unsigned up8 = (ups >> (1 + 4 * up16)) & 1;
        const unsigned up4 = (ups >> (4 * up16 + 2 * up8)) & 1;
        first += int(16 * up16 + 8 * up8 + 4 * up4);
        // first is a multiple of 4 and at most 124 here, so the three reads end at entry 127 at
        // the latest. In the example 42 gives 9.84375 and 43 gives 10.078125, so first ends at 42.
        const double* at = table->m_x + first;
        const bool up2 = !(at[2] > frame);
        const bool up1 = !(at[1] > frame);
        const bool up3 = !(at[3] > frame);
        first += (up2 ? 2 : 0) + ((up2 ? up3 : up1) ? 1 : 0);
        // The outer ends come from the keys: entry 0 holds no point, and entry 128 would lie past
        // the array.
        low.SetPoint(first == 0 ? xs[0] : table->m_x[first], y.At(first * kStep));
        high.SetPoint(first == 127 ? xs[3] : table->m_x[first + 1], y.At((first + 1) * kStep));
        return;
    }
    // The frame's bits followed by the segment's four coordinates, the same layout the kept
    // entries store.
    uint64_t key[5];
    std::memcpy(key, &frame, sizeof frame);
    std::memcpy(key + 1, xs, sizeof xs);
    for (int k = 0; k < searches.m_count; ++k) {
        const int at = (searches.m_last + k) & (kKeptSearches - 1);
        const SegmentSearch& kept = searches.m_kept[at];
        // The frame first: it tells the kept searches of one segment apart.
        if (kept.m_key[0] == key[0] && std::memcmp(kept.m_key, key, sizeof key) == 0) {
            searches.m_last = at;
            low.SetPoint(kept.m_xLow, y.At(kept.m_tLow));
            high.SetPoint(kept.m_xHigh, y.At(kept.m_tHigh));
            return;
        }
    }
    const Cubic x(xs[0], xs[1], xs[2], xs[3]);
    // A second search of one segment that is not kept tables the segment:
    // it is being read at more frames than are kept.
    if (searches.m_hasMissed && std::memcmp(searches.m_missed, xs, kSegmentBytes) == 0) {
        if (!table)
            searches.m_table = std::make_unique<SearchTable>();
        table = searches.m_table.get();
        std::memcpy(table->m_segment, xs, kSegmentBytes);
        for (int m = 1; m < 128; ++m)
            table->m_x[m] = x.At(m * kStep);
        for (int q = 0; q < 3; ++q)
            table->m_quarters[q] = table->m_x[32 * (q + 1)];
        for (int q = 0; q < 4; ++q) {
            for (int k = 0; k < 7; ++k)
                table->m_eighths[q][k] = table->m_x[32 * q + 4 * (k + 1)];
        }
        searches.m_hasMissed = false;
        // Runs once more at most: the table now names exactly these coordinates, so the call ends
        // in the table branch above.
        GetSegmentAt(i, j, frame, low, high);
        return;
    }
    std::memcpy(searches.m_missed, xs, kSegmentBytes);
    searches.m_hasMissed = true;
    // Seven halvings from 64 down to 1 leave first between 0 and 127, the last index reached whose
    // point was not above the frame. With coordinates 0, 10, 20, 30 and frame 10 it moves 0, 32,
    // 40, 42, so the bracket is 42/128 to 43/128.
    int first = 0;
    for (int half = 64; half > 0; half >>= 1) {
        const int mid = first + half;
        first = x.At(mid * kStep) > frame ? first : mid;
    }
    const double tLow = first * kStep;
    const double tHigh = (first + 1) * kStep;
    // The key frames are used at the two ends, as the cubic evaluated at 1 may differ from the key
    // by rounding, which would leave a sliver of time outside the last bracket.
    const double xLow = first == 0 ? xs[0] : x.At(tLow);
    const double xHigh = first == 127 ? xs[3] : x.At(tHigh);
    const int at = searches.m_next;
    // The mask wraps the index because the number of kept entries is a power of two.
    searches.m_next = (at + 1) & (kKeptSearches - 1);
    searches.m_count = std::min(searches.m_count + 1, kKeptSearches);
    searches.m_last = at;
    SegmentSearch& kept = searches.m_kept[at];
    std::memcpy(kept.m_key, key, sizeof key);
    kept.m_tLow = tLow;
    kept.m_tHigh = tHigh;
    kept.m_xLow = xLow;
    kept.m_xHigh = xHigh;
    low.SetPoint(xLow, y.At(tLow));
    high.SetPoint(xHigh, y.At(tHigh));
}

double CSpline::CurveValue(int i, int j, double frame) const
{
    // Only neighbouring keys form a segment. Before the first key the default value applies, and
    // from the last key on its value is held; the constant flag of a key is not consulted here.
    if (j != i + 1)
        return 0.0;
    const int n = KeyCount();
    if (n == 0 || i < 0 || KeyAt(0)->GetFrame() > frame)
        return m_defaultValue;
    if (i >= n - 1)
        return KeyAt(n - 1)->GetValue();
    C2DPoint low;
    C2DPoint high;
    GetSegmentAt(i, i + 1, frame, low, high);
    // These two tests hold the nearer end when the frame falls outside the bracket, so the line
    // below interpolates and never extrapolates.
    if (frame > high.GetEW())
        return high.GetNS();
    if (low.GetEW() > frame)
        return low.GetNS();
    // A bracket of no width would divide by zero below.
    if (high.GetEW() == low.GetEW())
        return low.GetNS();
    // Straight interpolation inside a bracket 1/128 of the parameter wide: between frames 9.84375
    // and 10.078125, frame 10 takes two thirds of the step from the low value to the high one.
    return low.GetNS() + (high.GetNS() - low.GetNS()) * (frame - low.GetEW()) / (high.GetEW() - low.GetEW());
}

bool CSpline::IsConstantInTime(double& value) const
{
    if (CFunctionBase::IsConstantInTime(value))
        return true;
    // Frames this far from 0 keep every segment's frame cubic and the
    // differences between its points finite.
    constexpr double kFrameBound = 0x1p40;
    double v = 0.0;
    if (!KeysFlat(v, kFrameBound))
        return false;
    // Values are compared by bits, so 0.0 and -0.0 count as different and such a curve is not
    // reported as constant.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < KeyCount(); ++i) {
        const CSplinePoint* key = SplineAt(i);
        for (const CUIControlPoint* handle : {&key->Left(), &key->Right()}) {
            // Written as a negated comparison so that a NaN handle frame is refused along with one
            // out of bounds.
            if (std::bit_cast<uint64_t>(handle->GetNS()) != bits || !(std::fabs(handle->GetEW()) <= kFrameBound))
                return false;
        }
    }
    value = v;
    return true;
}

void CSpline::Fingerprint(CCurveFingerprint& print) const
{
    // Every key of a spline carries both handles.
    const uint64_t head[] = {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&typeid(*this))),
        std::bit_cast<uint64_t>(static_cast<double>(m_defaultValue)), static_cast<uint64_t>(m_points.size())};
    print.Add(head);
    for (int i = 0; i < KeyCount(); ++i) {
        const CSplinePoint* key = SplineAt(i);
        const uint64_t words[] = {std::bit_cast<uint64_t>(key->GetFrame()), std::bit_cast<uint64_t>(key->GetValue()),
            uint64_t {key->IsConstantKeyFrame()}, std::bit_cast<uint64_t>(key->Left().GetEW()),
            std::bit_cast<uint64_t>(key->Left().GetNS()), std::bit_cast<uint64_t>(key->Right().GetEW()),
            std::bit_cast<uint64_t>(key->Right().GetNS())};
        print.Add(words);
    }
}

C2DPoint CSpline::GetTangentAtFrame(int i, int j, double frame) const
{
    if (i < 0 || j >= KeyCount() || j != i + 1)
        return {};
    C2DPoint low;
    C2DPoint high;
    GetSegmentAt(i, j, frame, low, high);
    // A frame outside the bracket, or a NaN one, gives a zero vector rather than the direction of
    // the nearest piece.
    if (!(low.GetEW() <= frame && frame <= high.GetEW()))
        return {};
    const double dx = high.GetEW() - low.GetEW();
    const double dy = high.GetNS() - low.GetNS();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return {};
    // The chord of the bracket scaled to length 1, in the plane of frame and value: dx = 3 and dy
    // = 4 give (0.6, 0.8).
    return {dx / length, dy / length};
}

void CSpline::DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const
{
    samples.ClearAll();
    const int n = KeyCount();
    if (n == 0) {
        AddNewCurvePoint(samples, 0.0, m_defaultValue, true);
        return;
    }
    const double steps = samplesPerSegment;
    // The range test also turns away NaN, so the cast to int is defined. Three keys with 4 samples
    // each need at most 2 + 4 * 2 = 10 points: one at frame 0, the first key and eight more.
    if (steps >= 1.0 && steps < 1e6)
        samples.Reserve(static_cast<int>(std::min(1e7, 2.0 + steps * (n - 1))));
    const CSplinePoint* first = SplineAt(0);
    // When the curve starts after frame 0, a held sample covers the time before it, with the first
    // key's value and not the default.
    if (first->GetFrame() > 0.0)
        AddNewCurvePoint(samples, 0.0, first->GetValue(), true);
    AddNewCurvePoint(samples, first->GetFrame(), first->GetValue(), first->IsConstantKeyFrame());
    for (int k = 0; k + 1 < n; ++k) {
        const CSplinePoint* a = SplineAt(k);
        const CSplinePoint* b = SplineAt(k + 1);
        const double x0 = a->GetFrame();
        const double y0 = a->GetValue();
        double x1 = a->Right().GetEW();
        double y1 = a->Right().GetNS();
        double x2 = b->Left().GetEW();
        double y2 = b->Left().GetNS();
        const double x3 = b->GetFrame();
        const double y3 = b->GetValue();
        // Handles reaching past the other key would fold the segment back in
        // time; sampling holds them inside it.
        if (x1 > x3) {
            // The handle is pulled back along its own line from the key, which keeps its slope.
            // From a key at (0, 0) with the next key at frame 10, a handle at (20, 8) becomes (10,
            // 4).
            y1 = y0 + (y1 - y0) * (x3 - x0) / (x1 - x0);
            x1 = x3;
        }
        // A handle on the wrong side of its own key is only moved to the key's frame; its value
        // stays.
        x1 = std::max(x0, x1);
        if (x0 > x2) {
            y2 = y3 + (y2 - y3) * (x0 - x3) / (x2 - x3);
            x2 = x0;
        }
        x2 = std::min(x2, x3);
        const Cubic x(x0, x1, x2, x3);
        const Cubic y(y0, y1, y2, y3);
        // The last sample lands on the next key only when the count is whole: 4 gives t = 0.25,
        // 0.5, 0.75 and 1, while a count below 1 adds nothing for the segment.
        for (int s = 1; s <= steps; ++s) {
            const double t = s / steps;
            if (!a->IsConstantKeyFrame())
                AddNewCurvePoint(samples, x.At(t), y.At(t), false);
            else if (s < steps)
                AddNewCurvePoint(samples, x.At(t), y0, true);
            else
                AddNewCurvePoint(samples, x3, y3, b->IsConstantKeyFrame());
        }
    }
}

void CSpline::AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const
{
    samples.AppendCurvePoint(CCurvePoint(frame, value, false, constant));
}

// Needs a nonzero a, as it divides by it. With three distinct real roots the trigonometric form
// gives them unsorted: 1, -6, 11, -6 has q = 1/3 and r = 0, and yields 1, 3, 2. Otherwise only r1
// is written and count is 1, so r2 and r3 must not be read.
void CSpline::FindCubicRealRoots(double a, double b, double c, double d, double& r1, double& r2, double& r3, int& count)
{
    const double a1 = b / a;
    const double a2 = c / a;
    const double a3 = d / a;
    const double q = (a1 * a1 - 3.0 * a2) / 9.0;
    const double r = (2.0 * a1 * a1 * a1 - 9.0 * a1 * a2 + 27.0 * a3) / 54.0;
    const double q3 = q * q * q;
    if (q3 > r * r) {
        // Rounding can push the ratio just past 1, where acos would return NaN.
        const double theta = std::acos(std::clamp(r / std::sqrt(q3), -1.0, 1.0));
        const double m = -2.0 * std::sqrt(q);
        r1 = m * std::cos(theta / 3.0) - a1 / 3.0;
        r2 = m * std::cos((theta + 2.0 * std::numbers::pi) / 3.0) - a1 / 3.0;
        r3 = m * std::cos((theta - 2.0 * std::numbers::pi) / 3.0) - a1 / 3.0;
        count = 3;
        return;
    }
    double s = std::cbrt(std::fabs(r) + std::sqrt(r * r - q3));
    // s takes the sign opposite to r, so the root and the magnitude inside cbrt are never
    // subtracted from each other; s is 0 only when q and r both vanish, and the test below then
    // avoids dividing by it.
    if (r >= 0.0)
        s = -s;
    const double t = s != 0.0 ? q / s : 0.0;
    r1 = s + t - a1 / 3.0;
    count = 1;
}

void CSpline::FindQuadRealRoots(double a, double b, double c, double& r1, double& r2, int& count)
{
    const double sign = b >= 0.0 ? -1.0 : 1.0;
    const double q = -0.5 * (b + sign * std::sqrt(b * b - 4.0 * a * c));
    r1 = q / a;
    r2 = c / q;
    count = 2;
}

double CSpline::FindParameter(const CSplinePoint* a, const CSplinePoint* b, double frame)
{
    const double x0 = a->GetFrame();
    const double x1 = a->Right().GetEW();
    const double x2 = b->Left().GetEW();
    const double x3 = b->GetFrame();
    // Coefficients of the frame cubic minus the wanted frame, highest power first. Frames 0, 10,
    // 20, 30 give A = 0, B = 0, C = 30, and for frame 10 D = -10, so the linear case returns 1/3.
    const double A = 3.0 * (x1 - x2) + x3 - x0;
    const double B = 3.0 * (x0 - 2.0 * x1 + x2);
    const double C = 3.0 * (x1 - x0);
    const double D = x0 - frame;
    double roots[3] = {0.0, 0.0, 0.0};
    int count = 0;
    if (A != 0.0) {
        FindCubicRealRoots(A, B, C, D, roots[0], roots[1], roots[2], count);
    } else if (B != 0.0) {
        FindQuadRealRoots(B, C, D, roots[0], roots[1], count);
    } else {
        roots[0] = C != 0.0 ? -D / C : D;
        count = 1;
    }
    for (int k = 0; k < count; ++k) {
        // The first root in range is taken, in the order the solver gave them. A NaN root fails
        // both comparisons and is passed over.
        if (roots[k] >= 0.0 && roots[k] <= 1.0)
            return roots[k];
    }
    // No usable root (handles folding the segment back, or a negative
    // discriminant): search the parameter on the frame curve instead.
    const Cubic x(x0, x1, x2, x3);
    double lo = 0.0;
    double hi = 1.0;
    if (!(frame > x0))
        return 0.0;
    if (!(frame < x3))
        return 1.0;
    // Each halving keeps the point at lo at or before the frame and the point at hi after it, so a
    // crossing stays inside even if the segment folds back in time.
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (x.At(mid) > frame)
            hi = mid;
        else
            lo = mid;
    }
    return 0.5 * (lo + hi);
}

void CSpline::SetControlPoints(double t, CSplinePoint* previous, CSplinePoint* key, CSplinePoint* next, bool keepShape)
{
    SP_AnimationRevision::Raise();
    // All four points are copied before any handle is written, because the writes below go to the
    // same keys.
    C2DPoint p0 = previous->GetPoint();
    C2DPoint p1 = previous->Right().GetPoint();
    C2DPoint p2 = next->Left().GetPoint();
    C2DPoint p3 = next->GetPoint();
    const auto lerp = [t](const C2DPoint& a, const C2DPoint& b) {
        return C2DPoint(a.GetEW() + (b.GetEW() - a.GetEW()) * t, a.GetNS() + (b.GetNS() - a.GetNS()) * t);
    };
    // Repeated interpolation at t splits the Bezier in two. Points (0, 0), (10, 0), (20, 30), (30,
    // 30) at t = 0.5 give q0 = (5, 0), q2 = (25, 30), r0 = (10, 7.5) and r1 = (20, 22.5). The
    // key's own point is left as the caller set it.
    const C2DPoint q0 = lerp(p0, p1);
    const C2DPoint q1 = lerp(p1, p2);
    const C2DPoint q2 = lerp(p2, p3);
    const C2DPoint r0 = lerp(q0, q1);
    const C2DPoint r1 = lerp(q1, q2);
    key->Left().SetPoint(r0.GetEW(), r0.GetNS());
    key->Right().SetPoint(r1.GetEW(), r1.GetNS());
    // Both halves follow the old curve only if the neighbours' handles shrink too and the key lies
    // on the curve at t; without keepShape the neighbours keep their longer handles.
    if (keepShape) {
        previous->Right().SetPoint(q0.GetEW(), q0.GetNS());
        next->Left().SetPoint(q2.GetEW(), q2.GetNS());
    }
}

void CSpline::AddPoint(bool linear, bool constant, double frame, double value, bool keepShape)
{
    SP_AnimationRevision::Raise();
    // A second key at an existing frame is refused, so segments never start out with zero width.
    if (!CanTakeKey(frame) || !std::isfinite(value) || IsKeyPoint(frame))
        return;
    const int index = LowerBound(frame);
    CSplinePoint* previous = index > 0 ? SplineAt(index - 1) : nullptr;
    CSplinePoint* next = index < KeyCount() ? SplineAt(index) : nullptr;
    auto owned = std::make_unique<CSplinePoint>();
    CSplinePoint* key = owned.get();
    key->SetPoint(frame, value);
    key->SetConstantKeyFrame(constant);
    if (linear || (!previous && !next)) {
        key->Left().SetPoint(frame, value);
        key->Right().SetPoint(frame, value);
    } else if (previous && next) {
        SetControlPoints(FindParameter(previous, next, frame), previous, key, next, keepShape);
    } else if (previous) {
        // Past the last key, the facing handles go on the straight line between the two keys, a
        // third in from each end: from (0, 0) to a new key at (30, 6) they are (10, 2) and (20,
        // 4).
        const double dx = (frame - previous->GetFrame()) / 3.0;
        const double dy = (value - previous->GetValue()) / 3.0;
        key->Left().SetPoint(frame - dx, value - dy);
        previous->Right().SetPoint(previous->GetFrame() + dx, previous->GetValue() + dy);
    } else {
        const double dx = (next->GetFrame() - frame) / 3.0;
        const double dy = (next->GetValue() - value) / 3.0;
        key->Right().SetPoint(frame + dx, value + dy);
        next->Left().SetPoint(next->GetFrame() - dx, next->GetValue() - dy);
    }
    // The index was found before the insertion and keeps the keys in frame order, which the
    // searches rely on; numbers and IDs are then out of step until Resequence.
    m_points.insert(m_points.begin() + index, std::move(owned));
    Resequence();
}

void CSpline::RemovePoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    const int index = IndexOfNumberInRange(number);
    if (index < 0)
        return;
    m_points.erase(m_points.begin() + index);
    for (int i = index; i < KeyCount(); ++i) {
        CSplinePoint* key = SplineAt(i);
        key->SetPointNumber(static_cast<int16_t>(key->GetPointNumber() - 1));
        // Handle IDs run two to a key, so a left handle's ID falls by two where the key's number
        // falls by one.
        key->Left().SetControlPointID(static_cast<int16_t>(key->Left().GetControlPointID() - 2));
        if (i + 1 < KeyCount())
            key->Right().SetControlPointID(static_cast<int16_t>(key->Left().GetControlPointID() + 1));
    }
}

void CSpline::MovePoint(int16_t number, double& value, double& frame)
{
    SP_AnimationRevision::Raise();
    CFunctionPoint* found = GetKeyPoint(number);
    if (!found)
        return;
    auto* key = static_cast<CSplinePoint*>(found);
    // Taken before the key changes, so both handles shift by the same amount and keep their
    // slopes: moving a key from 5 to 8 takes handles at 4 and 7 to 7 and 10.
    const double delta = value - key->GetValue();
    key->Left().SetNS(key->Left().GetNS() + delta);
    key->Right().SetNS(key->Right().GetNS() + delta);
    key->SetValue(value);
    // Only the value moves. The caller's frame is overwritten with the key's unchanged one, so it
    // sees where the key really is.
    frame = key->GetFrame();
}

void CSpline::SetConstantKeyFrame(int16_t number, bool on)
{
    SP_AnimationRevision::Raise();
    if (CFunctionPoint* key = GetFunctionPoint(number))
        key->SetConstantKeyFrame(on);
}

// The caller owns the returned curve.
CFunctionBase* CSpline::Duplicate(bool copyKeys) const
{
    auto* copy = new CSpline();
    copy->MakeCopy(this, copyKeys);
    return copy;
}

void CSpline::MakeCopy(const CFunctionBase* source, bool copyKeys)
{
    SP_AnimationRevision::Raise();
    // The keys go before the source is read, so the source must be another curve. Without copyKeys
    // or a source, the curve is left empty and keeps its own default value and constant-key
    // setting.
    clearAllPoints();
    if (!copyKeys || !source)
        return;
    m_neverCreateConstant = !source->CanCreateConstantKeyFrame();
    for (const auto& key : source->GetPointList()) {
        auto copy = std::make_unique<CSplinePoint>();
        // A spline key is copied whole, handles included; a key of another kind has to be
        // converted.
        if (const auto* spline = dynamic_cast<const CSplinePoint*>(key.get()))
            *copy = *spline;
        else
            copy->Convert(*key);
        m_points.push_back(std::move(copy));
    }
    m_defaultValue = source->getDefaultValue();
}

void CSpline::Convert(const CFunctionBase& source)
{
    SP_AnimationRevision::Raise();
    // As in MakeCopy, the source must not be this curve.
    clearAllPoints();
    int16_t id = 0;
    const auto& keys = source.GetPointList();
    const int n = static_cast<int>(keys.size());
    for (int i = 0; i < n; ++i) {
        auto key = std::make_unique<CSplinePoint>();
        key->Convert(*keys[static_cast<size_t>(i)]);
        if (i == 0) {
            key->Left().SetPoint(0.0, 0.0);
            key->Left().SetControlPointID(id++);
        } else {
            CSplinePoint* previous = SplineAt(i - 1);
            const double px = previous->GetFrame();
            const double py = previous->GetValue();
            const double x = key->GetFrame();
            const double y = key->GetValue();
            const double dx = (x - px) / 3.0;
            // The slope is measured over half a frame and doubled to give value per frame. On a
            // straight source from (0, 0) to (30, 6) it is 0.1 * 2 = 0.2, so with dx = 10 the
            // handles become (10, 2) and (20, 4).
            const double rightSlope = (source.ValueAt(px + 0.5) - py) * 2.0;
            const double leftSlope = (y - source.ValueAt(x - 0.5)) * 2.0;
            previous->Right().SetPoint(px + dx, py + rightSlope * dx);
            // The previous key's right handle is numbered only now, before this key's left one, so
            // IDs run along the curve: three keys get 0 and 1, 2 and 3, 4 and 5.
            previous->Right().SetControlPointID(id);
            key->Left().SetPoint(x - dx, y - leftSlope * dx);
            key->Left().SetControlPointID(static_cast<int16_t>(id + 1));
            id = static_cast<int16_t>(id + 2);
        }
        if (i == n - 1) {
            key->Right().SetPoint(0.0, 0.0);
            key->Right().SetControlPointID(id++);
        }
        key->SetPointNumber(static_cast<int16_t>(i));
        m_points.push_back(std::move(key));
    }
}

void CSpline::MakeCopyFromValues(std::vector<double>& values, int firstFrame, int count, bool linear)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    // The caller's count is only an upper limit: it is cut to the values supplied and to the most
    // keys a curve may have.
    count = std::min(count, static_cast<int>(std::min<size_t>(values.size(), kMaxKeys)));
    // Keys past the frames a record may carry are not made.
    if (!IsStorableFrame(firstFrame))
        count = 0;
    // Worked out in 64 bits, as a far negative first frame would overflow an int. Starting two
    // frames before the limit leaves room for 3 keys whatever count was asked for.
    count = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(kMaxFrame) - firstFrame + 1));
    if (count <= 0)
        return;
    const int d = linear ? 0 : (count - 1) / 3;
    for (int i = 0; i < count; ++i) {
        auto key = std::make_unique<CSplinePoint>();
        const double frame = static_cast<double>(firstFrame) + i;
        const double value = values[static_cast<size_t>(i)];
        key->SetPoint(frame, value);
        if (i == 0) {
            key->Left().SetPoint(frame, value);
            key->Right().SetPoint(frame + d, value);
        }
        if (i == count - 1) {
            key->Left().SetPoint(frame - d, value);
            key->Right().SetPoint(frame, value);
            if (count == 1)
                key->Left().SetPoint(frame, value);
        }
        m_points.push_back(std::move(key));
    }
    Resequence();
}

int16_t CSpline::DuplicatePoint(int fromFrame, int toFrame, bool keyFromFrame)
{
    SP_AnimationRevision::Raise();
    const int16_t result = CFunctionBase::DuplicatePoint(fromFrame, toFrame, keyFromFrame);
    // Looked up after the base call, since a key it inserts can change the numbers of those behind
    // it.
    const int16_t from = GetKeyPointNumber(fromFrame);
    const int16_t to = GetKeyPointNumber(toFrame);
    if (from >= 0 && to >= 0 && from != to) {
        const CSplinePoint* source = SplineAt(from);
        CSplinePoint* destination = SplineAt(to);
        const double dx = destination->GetFrame() - source->GetFrame();
        const double dy = destination->GetValue() - source->GetValue();
        // Handles are carried over as offsets from their key: a source at (10, 5) with a handle at
        // (13, 6) gives a copy at (40, 5) a handle at (43, 6).
        destination->Left().SetPoint(source->Left().GetEW() + dx, source->Left().GetNS() + dy);
        destination->Right().SetPoint(source->Right().GetEW() + dx, source->Right().GetNS() + dy);
    }
    Resequence();
    return result;
}

#include "GR_BezierDiscretizer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "GR_Bezier2d.h"

namespace {

// Forward differences of a cubic at the current stepping point, for the
// current step.
struct Differences
{
    GR_Vector2d d1;
    GR_Vector2d d2;
    GR_Vector2d d3;

    void Halve()
    {
        const GR_Vector2d a = d1, b = d2, c = d3;
        d1 = a / 2.0 - b / 8.0 + c / 16.0;
        d2 = b / 4.0 - c / 8.0;
        d3 = c / 8.0;
    }
    void Double()
    {
        const GR_Vector2d a = d1, b = d2, c = d3;
        d1 = 2.0 * a + b;
        d2 = 4.0 * b + 4.0 * c;
        d3 = 8.0 * c;
    }
    // Moves the differences on by one step.
    void Advance()
    {
        d1 += d2;
        d2 += d3;
    }
};

// GR_Vector2d::GetLength, inline: this runs for every step of every curve.
double Length(const GR_Vector2d& v)
{
    return std::sqrt(v.Dot(v));
}

// The flatness: r times the distance from p to the line through from and
// to (to p itself when the two coincide), compared with thresholds. Where
// the squares of both sides differ by far more than rounding could make up
// for, the comparison is settled without the square root and the division;
// otherwise (and for values near the ends of the range, or a resolution that
// is not positive) the value itself is worked out and compared.
class Flatness
{
public:
    explicit Flatness(double value)
        : m_value(value)
        , m_known(true)
    { }
    // quickAllowed: r is positive and finite and every threshold compared
    // with lies in [1e-50, 1e50] (see QuickAllowed).
    Flatness(double r, bool quickAllowed, const GR_Point2d& p, const GR_Point2d& from, const GR_Point2d& to)
        : m_r(r)
        , m_pf(p - from)
    {
        const GR_Vector2d d = to - from;
        m_l2 = d.Dot(d);
        m_cross = d.Cross(m_pf);
        const double rc = r * m_cross;
        m_s = rc * rc;
        m_quick = quickAllowed && m_l2 >= kLow && m_l2 <= kHigh && ((m_s >= kLow && m_s <= kHigh) || m_cross == 0.0);
    }

    static bool QuickAllowed(double r, std::initializer_list<double> thresholds)
    {
        if (!(r > 0.0 && std::isfinite(r)))
            return false;
        for (double t : thresholds)
            if (!(t >= 1e-50 && t <= 1e50))
                return false;
        return true;
    }

    bool Less(double t)
    {
        return Settled(t, true, [&] { return Value() < t; });
    }
    bool Greater(double t)
    {
        return Settled(t, false, [&] { return Value() > t; });
    }
    bool GreaterOrEqual(double t)
    {
        return Settled(t, false, [&] { return Value() >= t; });
    }

private:
    static constexpr double kLow = 1e-200;
    static constexpr double kHigh = 1e200;
    // A relative margin some ten million times the rounding of the few
    // operations on either side.
    static constexpr double kMargin = 1e-9;

    // `below`: the answer when the value is clearly below t (the opposite
    // one when it is clearly above).
    template <class Exact> bool Settled(double t, bool below, Exact exact)
    {
        if (m_known || !m_quick)
            return exact();
        const double limit = t * t * m_l2;
        if (m_s < limit * (1.0 - kMargin))
            return below;
        if (m_s > limit * (1.0 + kMargin))
            return !below;
        return exact();
    }
    double Value()
    {
        if (!m_known) {
            const double l = std::sqrt(m_l2);
            m_value = l == 0.0 ? m_r * Length(m_pf) : m_r * (std::fabs(m_cross) / l);
            m_known = true;
        }
        return m_value;
    }

    double m_r = 0.0;
    GR_Vector2d m_pf;
    double m_l2 = 0.0;
    double m_cross = 0.0;
    double m_s = 0.0;
    bool m_quick = false;
    double m_value = 0.0;
    bool m_known = false;
};

} // namespace

GR_BezierDiscretizer::GR_BezierDiscretizer(double resolution, const double* tuning)
{
    SetParameters(resolution, tuning);
}

void GR_BezierDiscretizer::SetParameters(double resolution, const double* tuning)
{
    m_resolution = resolution;
    const double* t = tuning ? tuning : DefaultTuning;
    for (int i = 0; i < 3; ++i)
        m_tuning[i] = t[i];
}

int GR_BezierDiscretizer::Discretize(const GR_Bezier2d& bezier, std::vector<GR_Point2d>& points) const
{
    const size_t start = points.size();
    const double r = m_resolution;
    const double t1 = m_tuning[0];
    const double t2 = m_tuning[1];
    const double t3 = m_tuning[2];
    const unsigned d = bezier.m_degree;
    const GR_Point2d end = bezier.m_points[d];
    const bool closedEnd = bezier.m_toBoundary == GR_Constants::Closed;

    if (bezier.m_fromBoundary == GR_Constants::Closed)
        points.push_back(bezier.m_points[0]);
    if (d <= 1) {
        if (closedEnd && d == 1)
            points.push_back(end);
        return static_cast<int>(points.size() - start);
    }

    double polygon = 0.0;
    for (unsigned i = 1; i <= d; ++i)
        polygon += Length(bezier.m_points[i] - bezier.m_points[i - 1]);
    // A quadratic is raised to a cubic; a cubic is read where it stands.
    GR_Point2d raised[4];
    const GR_Point2d* p = bezier.m_points;
    if (d == 2) {
        GR_Bezier2d cubic(bezier);
        cubic.IncrementDegree(1);
        std::copy(cubic.m_points, cubic.m_points + 4, raised);
        p = raised;
    }

    double e = polygon * r;
    if (e <= 2.0)
        e += Length(end - p[0]) * r;
    // A curve too short to show, or one whose size is not a number, is
    // drawn as its chord.
    if (e <= 2.0 || !std::isfinite(e)) {
        if (closedEnd)
            points.push_back(end);
        return static_cast<int>(points.size() - start);
    }

    Differences diff;
    diff.d1 = p[3] - p[0];
    diff.d2 = GR_Vector2d(
        6.0 * p[1].m_x - 12.0 * p[2].m_x + 6.0 * p[3].m_x, 6.0 * p[1].m_y - 12.0 * p[2].m_y + 6.0 * p[3].m_y);
    diff.d3 = GR_Vector2d(-6.0 * p[0].m_x + 18.0 * p[1].m_x - 18.0 * p[2].m_x + 6.0 * p[3].m_x,
        -6.0 * p[0].m_y + 18.0 * p[1].m_y - 18.0 * p[2].m_y + 6.0 * p[3].m_y);
    int level = 0; // the step is 2^-level of the curve
    while (e > 2.0 && level < MaxStepLevel) {
        diff.Halve();
        ++level;
        e /= 2.0;
    }

    // s is the stepping point, where the differences hold; c the start of
    // the line the flatness is measured against.
    GR_Point2d s = p[0];
    GR_Point2d c = p[0];
    GR_Point2d a = s + diff.d1;
    GR_Point2d b = a + diff.d1 + diff.d2;
    const bool quick = Flatness::QuickAllowed(r, {0.5 * t1, t1, t2, t3});
    const auto flatness = [&] { return Flatness(r, quick, a, c, b); };
    const auto lookAhead = [&] {
        a = s + diff.d1;
        b = a + diff.d1 + diff.d2;
    };
    // Moves the stepping point two steps on, to b.
    const auto stepToB = [&] {
        s = b;
        diff.Advance();
        diff.Advance();
    };

    Flatness f(t3);
    while (level > 1) {
        f = flatness();
        if (f.Greater(0.5 * t1))
            break;
        diff.Double();
        --level;
        lookAhead();
    }
    if (f.GreaterOrEqual(t2))
        points.push_back(a);
    points.push_back(b);

    if (level > 1) {
        double h = 1.0 / double(1 << level); // exactly 2^-level
        double bParam = 4.0 * h;
        stepToB();
        lookAhead();
        while (bParam <= 1.0) {
            f = flatness();
            if (f.Less(t1) && bParam + 4.0 * h < 1.0) {
                points.push_back(b);
                c = b;
                stepToB();
                diff.Double();
                --level;
                h *= 2.0;
            } else if (f.Less(t2)) {
                points.push_back(b);
                c = b;
                stepToB();
            } else if (f.Less(t3) || level >= MaxStepLevel) {
                points.push_back(a);
                points.push_back(b);
                c = b;
                stepToB();
            } else {
                points.push_back(a);
                c = a;
                s = a;
                diff.Advance();
                bParam -= h;
                diff.Halve();
                ++level;
                h /= 2.0;
            }
            lookAhead();
            bParam += 2.0 * h;
        }
        const double aParam = bParam - h;
        if (aParam < 1.0) {
            points.push_back(a);
            points.push_back(end);
        } else if (aParam == 1.0) {
            points.push_back(end);
        } else if (bParam - 2.0 * h < 1.0) {
            points.push_back(end);
        }
    }

    if (!closedEnd && points.size() > start)
        points.pop_back();
    return static_cast<int>(points.size() - start);
}

void GR_BezierDiscretizer::Init(const GR_Bezier2d& bezier)
{
    m_points.clear();
    Discretize(bezier, m_points);
    m_next = 0;
}

bool GR_BezierDiscretizer::GetNextPoint(GR_Point2d& p)
{
    if (m_next >= static_cast<int>(m_points.size()))
        return false;
    p = m_points[static_cast<size_t>(m_next++)];
    return true;
}

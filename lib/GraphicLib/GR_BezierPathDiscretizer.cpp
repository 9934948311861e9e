/*
 * Flattens a path by running a curve discretizer over each segment between consecutive on-curve
 * points. Streaming needs Init first; GetNextPoint then drains one segment at a time and moves on
 * to the next until none is left. Discretize works with a local discretizer and leaves the
 * streaming state alone, so it can be called in the middle of a stream.
 */
#include "GR_BezierPathDiscretizer.h"

#include "GR_BezierDiscretizer.h"
#include "GR_BezierPath2d.h"

namespace {

GR_Bezier2d SegmentOf(const GR_BezierPath2d& path, int k)
{
    GR_Bezier2d curve(3, GR_Constants::Closed, GR_Constants::Closed);
    path.GetBezier(k, curve);
    return curve;
}

} // namespace

GR_BezierPathDiscretizer::GR_BezierPathDiscretizer(double resolution, const double* tuning)
    : m_resolution(resolution)
{
    const double* t = tuning ? tuning : GR_BezierDiscretizer::DefaultTuning;
    for (int i = 0; i < 3; ++i)
        m_tuning[i] = t[i];
}

GR_BezierPathDiscretizer::~GR_BezierPathDiscretizer() = default;

void GR_BezierPathDiscretizer::Init(const GR_BezierPath2d& path)
{
    m_path = &path;
    if (m_segmentDiscretizer)
        m_segmentDiscretizer->SetParameters(m_resolution, m_tuning);
    else
        m_segmentDiscretizer = std::make_unique<GR_BezierDiscretizer>(m_resolution, m_tuning);
    m_segment = 0;
    const unsigned c = path.GetNumPointsOnCurve();
    // Four on-curve points give 3 segments; 0 or 1 give none, and the test keeps the unsigned c -
    // 1 from wrapping at 0.
    m_numSegments = c >= 2 ? static_cast<int>(c - 1) : 0;
    m_finished = m_numSegments == 0;
    if (!m_finished)
        StartSegment();
}

void GR_BezierPathDiscretizer::StartSegment()
{
    m_segmentDiscretizer->Init(SegmentOf(*m_path, m_segment));
}

bool GR_BezierPathDiscretizer::GetNextPoint(GR_Point2d& p)
{
    // Before the first Init there is no path to stream.
    if (!m_path)
        return false;
    // A loop, so that a segment yielding no point is passed over instead of ending the stream.
    while (!m_finished) {
        if (m_segmentDiscretizer->GetNextPoint(p))
            return true;
        if (++m_segment >= m_numSegments) {
            m_finished = true;
            break;
        }
        StartSegment();
    }
    return false;
}

int GR_BezierPathDiscretizer::Discretize(const GR_BezierPath2d& path, std::vector<GR_Point2d>& points) const
{
    const unsigned c = path.GetNumPointsOnCurve();
    if (c < 2)
        return 0;
    // Points already in the list stay; the result counts only those added after them.
    const size_t start = points.size();
    const GR_BezierDiscretizer discretizer(m_resolution, m_tuning);
    // One curve, refilled for every segment (both ends closed).
    GR_Bezier2d curve(3, GR_Constants::Closed, GR_Constants::Closed);
    for (unsigned k = 0; k + 1 < c; ++k) {
        path.GetBezier(static_cast<int>(k), curve);
        // Each segment ends with the joint the next one starts with.
        if (discretizer.Discretize(curve, points) > 0)
            points.pop_back();
    }
    // The last segment's end was popped too and no segment follows to supply it again.
    points.push_back(path.GetToPoint());
    return static_cast<int>(points.size() - start);
}

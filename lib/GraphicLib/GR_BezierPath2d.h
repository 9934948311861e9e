#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_Box2d.h"
#include "GR_Constants.h"
#include "GR_Point2d.h"
#include "GR_Segment2d.h"

class CPersistentStore;
class GR_Matrix2x3;
class GR_RecordBuffer;
struct BezierPath2dLessXY;

// A piecewise bezier curve: points stored as float pairs plus the set of
// points on the curve. Each run from one on-curve point to the next, with
// the 0, 1 or 2 control points between, is one segment of degree 1 to 3.
// A path parameter t = k + u is segment k at local parameter u in [0, 1);
// whole numbers are the on-curve points.
//
// Point indices are 16 bits wide: a path holds at most MaxPoints points.
// Appending beyond that throws std::length_error, so that no path is built
// whose record could not be read back.
class GR_BezierPath2d
{
public:
    static constexpr uint32_t MaxPoints = 65535;
    using BezierPath2dLessXY = ::BezierPath2dLessXY;

    struct Point
    {
        float m_x = 0.0f;
        float m_y = 0.0f;

        Point() = default;
        Point(const GR_Point2d& p)
            : m_x(static_cast<float>(p.m_x))
            , m_y(static_cast<float>(p.m_y))
        { }
        void SetPoint(const GR_Point2d& p)
        {
            m_x = static_cast<float>(p.m_x);
            m_y = static_cast<float>(p.m_y);
        }
        GR_Point2d ToPoint2d() const { return {m_x, m_y}; }
        void Round(double step);
        bool operator==(const Point&) const = default;
    };

    GR_BezierPath2d() = default;
    GR_BezierPath2d(const GR_BezierPath2d&) = default;
    GR_BezierPath2d(GR_BezierPath2d&&) noexcept = default;
    GR_BezierPath2d& operator=(const GR_BezierPath2d&) = default;
    GR_BezierPath2d& operator=(GR_BezierPath2d&&) noexcept = default;
    virtual ~GR_BezierPath2d() = default;

    void Clear();
    unsigned GetNumPoints() const { return static_cast<unsigned>(m_points.size()); }
    bool IsEmpty() const { return m_points.empty(); }
    GR_Point2d GetPoint(unsigned i) const { return m_points[i].ToPoint2d(); }
    void SetPoint(unsigned i, const GR_Point2d& p) { m_points[i].SetPoint(p); }
    // The points in order, for passes that read and write many at a time.
    Point* GetPointData() { return m_points.data(); }
    const Point* GetPointData() const { return m_points.data(); }
    bool IsOnCurve(int i) const;
    // Inline: every walk over a path's segments asks for it.
    unsigned GetNumPointsOnCurve() const
    {
        if (m_onCurveStep == 1)
            return GetNumPoints();
        if (m_onCurveStep)
            return (GetNumPoints() - 1) / m_onCurveStep + 1;
        return static_cast<unsigned>(m_onCurveIndices.size());
    }
    // Point index of on-curve point k.
    unsigned GetOnCurveIndex(unsigned k) const { return m_onCurveStep ? k * m_onCurveStep : m_onCurveIndices[k]; }
    unsigned GetNumSegments() const
    {
        const unsigned c = GetNumPointsOnCurve();
        return c >= 2 ? c - 1 : 0;
    }
    bool IsFirstPointOnCurve() const;
    bool IsLastPointOnCurve() const;
    int GetBackIndex() const;
    GR_Point2d GetFromPoint() const;
    GR_Point2d GetToPoint() const;
    GR_Point2d GetFromPoint(int k) const;
    GR_Point2d GetToPoint(int k) const;
    void SetFromPoint(const GR_Point2d& p);
    void SetToPoint(const GR_Point2d& p);
    unsigned GetDegree(unsigned k) const;
    bool IsPolyline() const;
    bool IsClosed() const;
    void ClosePath();
    void RecomputeIndices();
    unsigned OptimizeMemory();
    unsigned GetOnCurveStep() const { return m_onCurveStep; }
    void ShiftIndices(int from, int delta);
    void ShiftPoints(int index, int delta);

    // Throws std::out_of_range when k is not a segment, or the segment has
    // more than two control points between its ends.
    void GetBezier(int k, GR_Bezier2d& out) const;
    void SetBezier(unsigned k, const GR_Bezier2d& curve);
    void Append(const GR_Point2d& p, bool onCurve);
    // Makes the path the polyline through the points from first to last,
    // each turned into a Point, every one on the curve: one allocation, each
    // point written once. Throws std::length_error, leaving the path as it
    // was, for more than MaxPoints points.
    template <class It> void AssignPolyline(It first, It last)
    {
        if (static_cast<size_t>(std::distance(first, last)) > MaxPoints)
            ThrowTooManyPoints();
        m_points.assign(first, last);
        m_onCurveIndices.clear();
        m_onCurveStep = m_points.empty() ? 0 : 1;
    }
    void Append(const GR_Bezier2d& curve);
    void Append(const GR_BezierPath2d& other);
    void AppendReverse(const GR_BezierPath2d& other);
    void AppendFrom(const GR_BezierPath2d& other, int k);
    void AppendTo(const GR_BezierPath2d& other, int k);
    void Erase(unsigned from, unsigned to);
    GR_BezierPath2d& Reverse();
    void GetReverse(GR_BezierPath2d& out) const;
    GR_BezierPath2d& operator*=(const GR_Matrix2x3& m);
    GR_BezierPath2d& Round(double step);
    void Straighten();

    GR_Point2d Evaluate(double t) const;
    GR_Point2d EvaluateAndRound(double t) const;
    void EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const;
    GR_Vector2d GetFromTangent() const;
    GR_Vector2d GetToTangent() const;
    bool GetClosestPoint(const GR_Point2d& p, double& bestDistanceSq, double& parameter) const;
    GR_BezierPath2d& TruncateTo(double t);
    GR_BezierPath2d& TruncateFrom(double t);
    GR_BezierPath2d& Truncate(double a, double b);
    GR_BezierPath2d& TruncateToAndRound(double t);
    GR_BezierPath2d& TruncateFromAndRound(double t);
    GR_BezierPath2d& TruncateAndRound(double a, double b);
    void Split(double t, GR_BezierPath2d& first, GR_BezierPath2d& second) const;
    void SplitAndRound(double t, GR_BezierPath2d& first, GR_BezierPath2d& second) const;
    bool InsertPoint(double t);
    bool InsertPoints(std::vector<double>& parameters);

    GR_Box2d GetBox() const;
    void GetBox(int k, GR_Box2d& out) const;
    GR_Box2d GetInnerBox() const;
    double GetPolygonArea() const;
    double GetPolygonLength() const;

    bool operator==(const GR_BezierPath2d& other) const;

    // Intersections, gaps and containment; implemented with the curve
    // intersection code.
    struct Interval
    {
        uint16_t m_first = 0;
        uint16_t m_last = 0;
        GR_Constants::Boundary m_fromBoundary = GR_Constants::Closed;
        GR_Constants::Boundary m_toBoundary = GR_Constants::Closed;
    };
    struct IntersectionInfo;

    GR_Box2d GetBox(Interval& interval) const;
    void GetBezier(Interval& interval, GR_Bezier2d& out) const;
    int GetIntersections(const GR_Segment2d& segment, std::vector<GR_Segment2d::Intersection>& list) const;
    int GetIntersections(
        const GR_BezierPath2d& other, bool closedEnds, std::vector<GR_Segment2d::Intersection>& list) const;
    int GetIntersections(bool closedEnds, std::vector<GR_Segment2d::Intersection>& list) const;
    int GetIntersections(const GR_BezierPath2d& other, Interval& interval, Interval& otherInterval,
        std::vector<GR_Segment2d::Intersection>& list) const;
    int GetIntersections(Interval& interval, std::vector<GR_Segment2d::Intersection>& list) const;
    // The crossings of one path with many others, each call giving what
    // GetIntersections(other, closedEnds, list) of the path gives: the boxes
    // of the path's runs are gathered once, not once a call. The path must
    // outlive the search unchanged.
    class CrossingSearch
    {
    public:
        explicit CrossingSearch(const GR_BezierPath2d& path);
        CrossingSearch(const CrossingSearch&) = delete;
        CrossingSearch& operator=(const CrossingSearch&) = delete;
        ~CrossingSearch();
        int GetIntersections(
            const GR_BezierPath2d& other, bool closedEnds, std::vector<GR_Segment2d::Intersection>& list);

    private:
        struct Tree;
        const GR_BezierPath2d& m_path;
        // Made by the first call that walks the runs.
        std::unique_ptr<Tree> m_tree;
    };
    bool IsIntersecting(const GR_BezierPath2d& other, bool closedEnds) const;
    bool GetMinIntersection(
        const GR_BezierPath2d& other, const GR_Segment2d::Intersection& bound, GR_Segment2d::Intersection& best) const;
    bool GetMaxIntersection(
        const GR_BezierPath2d& other, const GR_Segment2d::Intersection& bound, GR_Segment2d::Intersection& best) const;
    bool GetMinGap(const GR_BezierPath2d& other, const GR_Segment2d::Intersection& bound, const double& gap,
        const GR_Bezier2d::GapTest& test, GR_Segment2d::Intersection& best) const;
    bool GetMaxGap(const GR_BezierPath2d& other, const GR_Segment2d::Intersection& bound, const double& gap,
        const GR_Bezier2d::GapTest& test, GR_Segment2d::Intersection& best) const;
    static bool GetMinIntersection(Interval& first, Interval& second, IntersectionInfo& info);
    static bool GetMaxIntersection(Interval& first, Interval& second, IntersectionInfo& info);
    static bool GetMinGap(Interval& first, Interval& second, IntersectionInfo& info);
    static bool GetMaxGap(Interval& first, Interval& second, IntersectionInfo& info);
    static double GetIntervalDistance(Interval& first, Interval& second, IntersectionInfo& info);
    int CountDirectedIntersections(const GR_Segment2d& ray, bool& atEnd, double& nearest) const;
    bool IsContaining(const GR_Point2d& p, GR_Constants::FillType fillType) const;
    bool IsInside(const GR_BezierPath2d& other, GR_Constants::FillType fillType) const;
    bool IsOutside(const GR_BezierPath2d& other, GR_Constants::FillType fillType) const;

private:
    friend CPersistentStore& operator>>(CPersistentStore& store, GR_BezierPath2d& path);

    [[noreturn]] static void ThrowTooManyPoints();
    void CheckRoomFor(size_t morePoints) const;
    void AppendOnCurveIndex(size_t pointIndex);

    std::vector<Point> m_points;
    std::vector<uint16_t> m_onCurveIndices;
    uint32_t m_onCurveStep = 0;
};

// Strict order: fewer points first, then fewer segments, then point by point
// (x, then y), then segment degrees.
struct BezierPath2dLessXY
{
    bool operator()(const GR_BezierPath2d& a, const GR_BezierPath2d& b) const;
};

// The path record: a 16-bit point count, the on-curve flags packed eight to
// a byte, then x and y of every point as 32-bit floats. Storing a path of
// more than 65,535 points, and reading a record that is not a well-formed
// path, throw the store's DB_Exception.
CPersistentStore& operator<<(CPersistentStore& store, const GR_BezierPath2d& path);
CPersistentStore& operator>>(CPersistentStore& store, GR_BezierPath2d& path);
// The same record gathered into `out`, for records that hold a path among
// other fields; throws before gathering anything for a path it refuses.
void GR_AppendPathRecord(GR_RecordBuffer& out, const GR_BezierPath2d& path);

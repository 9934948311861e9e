#pragma once

#include <cstdint>
#include <vector>

#include "GR_Box2d.h"
#include "GR_Constants.h"
#include "GR_Point2d.h"
#include "GR_Segment2d.h"

// One bezier curve of degree 0 to 3. A curve cut from a larger one keeps the
// parameter interval of the uncut curve it covers and whether its ends are
// open or closed, so that subdivision can report results in terms of the
// uncut curve.
//
// The fields are public as in every value type of the kernel; whoever writes
// m_points directly must call MarkBoxStale() afterwards.
class GR_Bezier2d
{
public:
    static constexpr unsigned MaxDegree = 3;

    double m_fromParameter = 0.0;
    double m_toParameter = 1.0;
    GR_Point2d m_points[MaxDegree + 1];
    uint32_t m_degree = 0;
    GR_Constants::Boundary m_fromBoundary = GR_Constants::Closed;
    GR_Constants::Boundary m_toBoundary = GR_Constants::Closed;
    mutable GR_Box2d m_box;

    // Throws std::invalid_argument for a degree above 3.
    GR_Bezier2d(unsigned degree, GR_Constants::Boundary from, GR_Constants::Boundary to);
    GR_Bezier2d(const GR_Bezier2d& other);
    // Control points above the new degree keep the receiver's values.
    GR_Bezier2d& operator=(const GR_Bezier2d& other);

    unsigned GetDegree() const { return m_degree; }
    const GR_Point2d& GetFromPoint() const { return m_points[0]; }
    const GR_Point2d& GetToPoint() const { return m_points[m_degree]; }
    void SetFromPoint(const GR_Point2d& p);
    void SetToPoint(const GR_Point2d& p);
    void SetPoint(unsigned i, const GR_Point2d& p);
    void MarkBoxStale() const { m_box.m_empty = true; }

    const GR_Box2d& GetBoxRef() const;
    GR_Box2d GetBox() const { return GetBoxRef(); }
    // Whether the control box is still too large for the curve to be taken
    // as straight.
    bool NeedsSubdivision() const;

    GR_Point2d Evaluate(double u) const;
    void GetDerivative(GR_Bezier2d& out) const;
    // Exact; stops at degree 3.
    void IncrementDegree(unsigned count);
    void DecrementDegree(int count);

    GR_Bezier2d& TruncateFrom(double u);
    GR_Bezier2d& TruncateTo(double u);
    GR_Bezier2d& Truncate(double a, double b);
    // first and second must be other objects than this one.
    void Split(double u, GR_Bezier2d& first, GR_Bezier2d& second) const;
    GR_Bezier2d& TruncateFromAndRound(double u);
    GR_Bezier2d& TruncateToAndRound(double u);
    void SplitAndRound(double u, GR_Bezier2d& first, GR_Bezier2d& second) const;

    GR_Vector2d GetFromTangent() const;
    GR_Vector2d GetToTangent() const;
    bool GetClosestPoint(const GR_Point2d& p, double& bestDistanceSq, double& parameter) const;
    void EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const;
    // 0 none, 1 one inflection, 2 two inflections, 3 a cusp, 4 a loop.
    int GetCurveCharacteristic() const;
    bool IsSegment() const;
    bool Straighten();

    // Intersections, gaps and containment; implemented with the curve
    // intersection code.
    class GapTest
    {
    public:
        virtual ~GapTest() = default;
        virtual bool IsValid(GR_Segment2d::Intersection&) const { return true; }
    };
    struct IntersectionInfo;

    int GetIntersections(const GR_Segment2d& segment, std::vector<GR_Segment2d::Intersection>& list) const;
    int GetIntersections(const GR_Bezier2d& other, std::vector<GR_Segment2d::Intersection>& list) const;
    int GetIntersections(std::vector<GR_Segment2d::Intersection>& list) const;
    bool GetMinIntersection(
        const GR_Bezier2d& other, const GR_Segment2d::Intersection& bound, GR_Segment2d::Intersection& best) const;
    bool GetMaxIntersection(
        const GR_Bezier2d& other, const GR_Segment2d::Intersection& bound, GR_Segment2d::Intersection& best) const;
    bool GetMinGap(const GR_Bezier2d& other, const GR_Segment2d::Intersection& bound, const double& gap,
        const GapTest& test, GR_Segment2d::Intersection& best) const;
    bool GetMaxGap(const GR_Bezier2d& other, const GR_Segment2d::Intersection& bound, const double& gap,
        const GapTest& test, GR_Segment2d::Intersection& best) const;
    static bool GetMinIntersection(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info);
    static bool GetMaxIntersection(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info);
    static bool GetMinGap(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info);
    static bool GetMaxGap(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info);
    int RecursiveCountDirectedIntersections(const GR_Segment2d& ray, bool& atEnd, double& nearest) const;
};

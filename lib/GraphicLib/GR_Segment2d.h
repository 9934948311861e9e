#pragma once

#include <cstdint>

#include "GR_Box2d.h"
#include "GR_Constants.h"
#include "GR_Point2d.h"

// A straight segment whose two ends each belong to it or not. Every
// intersection and gap computation of curves and paths comes down to the
// segment operations here, and reports its results in the records below.
struct GR_Segment2d
{
    GR_Point2d m_from;
    GR_Point2d m_to;
    GR_Constants::Boundary m_fromBoundary = GR_Constants::Closed;
    GR_Constants::Boundary m_toBoundary = GR_Constants::Closed;

    // Where two segments that are not parallel cross.
    struct IntersectionType
    {
        // +-1: an end of both; +-2: an end of one, inside the other; +-4:
        // inside both. Positive when the other segment turns
        // counter-clockwise from the receiving one.
        int32_t m_type = 0;
        GR_Point2d m_point;
        double m_ratio = 0.0;
        double m_otherRatio = 0.0;
        bool m_atOtherEnd = false;
        bool m_atEnd = false;
    };

    // One curve's view of a meeting point. The vectors are not normalised;
    // backward is zero at the curve's start, forward zero at its end.
    struct PointInfo
    {
        GR_Point2d m_point;
        GR_Vector2d m_backward;
        GR_Vector2d m_forward;
        // A segment ratio, a bezier parameter or a path parameter.
        double m_parameter = 0.0;
    };

    // A meeting of two curves: a crossing (m_gapSq 0) or a near approach.
    struct Intersection
    {
        enum Direction : int32_t
        {
            FirstBackward = 0,
            FirstForward = 1,
            SecondBackward = 2,
            SecondForward = 3,
            GapDirection = 4,
            NoDirection = 5
        };

        PointInfo m_first;
        PointInfo m_second;
        double m_gapSq = 0.0;
        GR_Vector2d m_gap;

        // Directions around the meeting point sorted counter-clockwise; a
        // cache rebuilt by every query.
        struct DirectionEntry
        {
            Direction m_direction = FirstBackward;
            bool m_alignedWithNext = false;
        };
        mutable int32_t m_numDirections = 0;
        mutable DirectionEntry m_directions[4];

        void Swap();
        // The vector a direction names; values outside 0..4 name
        // FirstBackward.
        const GR_Vector2d& GetVector(Direction dir) const;
        void AddDirection(Direction dir) const;
        void ComputeDirections() const;
        Direction GetNextNonAlignedDirection(Direction dir) const;
        // Order of two meetings along the first curve.
        bool IsLess(const Intersection& other) const;
        bool IsGreater(const Intersection& other) const;
        // Whether the second curve arrives from the region just
        // counter-clockwise after the first curve's backward (forward)
        // direction.
        bool IsLessFrom() const;
        bool IsGreaterFrom() const;
    };

    GR_Segment2d() = default;
    GR_Segment2d(const GR_Point2d& from, const GR_Point2d& to)
        : m_from(from)
        , m_to(to)
    { }
    GR_Segment2d(
        const GR_Point2d& from, GR_Constants::Boundary fromKind, const GR_Point2d& to, GR_Constants::Boundary toKind)
        : m_from(from)
        , m_to(to)
        , m_fromBoundary(fromKind)
        , m_toBoundary(toKind)
    { }
    GR_Segment2d(const GR_Point2d& from, const GR_Vector2d& v)
        : m_from(from)
        , m_to(from + v)
    { }

    bool operator==(const GR_Segment2d&) const = default;

    GR_Vector2d GetVector() const { return m_to - m_from; }
    GR_Vector2d GetNormal() const { return {-(m_to.m_y - m_from.m_y), m_to.m_x - m_from.m_x}; }
    GR_Box2d GetBox() const;
    GR_Point2d Interpolate(double ratio) const { return m_from + ratio * (m_to - m_from); }
    // Unclamped; 0 for a zero-length segment.
    double GetProjectedRatio(const GR_Point2d& p) const;
    // Squared distance to the segment and the clamped ratio of the nearest
    // point; end kinds play no part.
    double GetDistanceSq(const GR_Point2d& p, double& ratio) const;
    double GetDistance(const GR_Point2d& p) const;
    // +1 when p lies to the left of the direction from m_from to m_to, 0 on
    // the line, -1 to the right.
    int GetSide(const GR_Point2d& p) const;

    bool IsIntersecting(const GR_Segment2d& other) const;
    bool GetNonColinearIntersection(const GR_Segment2d& other, IntersectionType& out) const;
    // 0, 1 or 2 meetings (2 for a colinear overlap, ordered along this one).
    int GetIntersection(const GR_Segment2d& other, Intersection& first, Intersection& second) const;
    // Where the two come within sqrt(maxGapSq) of each other: 0, 1 or 2.
    int GetGap(const GR_Segment2d& other, const double& maxGapSq, Intersection& first, Intersection& second) const;
};

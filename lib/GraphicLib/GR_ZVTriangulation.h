#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "GR_Point2d.h"
#include "GR_Segment2d.h"
#include "GR_TriangulationPointCollection.h"

// An edge of the boundary that crosses the sweep line while crossings are
// looked for: the segment from its upper to its lower end, and both indices.
struct GR_ZVTriangulationSegment
{
    GR_Segment2d m_segment;
    int32_t m_first = -1;
    int32_t m_second = -1;
};

// Segments by their end indices: the first, then the second.
struct GR_ZVTriangulationSegmentComp
{
    bool operator()(const GR_ZVTriangulationSegment& a, const GR_ZVTriangulationSegment& b) const
    {
        return a.m_first != b.m_first ? a.m_first < b.m_first : a.m_second < b.m_second;
    }
};

// Turns a filled region, given as closed rings of points in its point
// collection, into triangles under the non-zero winding rule. Crossing and
// touching boundaries are accepted: crossings become new points first, and
// points at one position act as one vertex. A plane sweep from the top cuts
// the region into y-monotone polygons and triangulates each one as soon as it
// is complete. Every test is an exact comparison of grid-snapped values.
//
// One triangulator is meant to be reused for many regions: after the first
// few, it allocates nothing.
class GR_ZVTriangulation
{
public:
    struct Triangle
    {
        int32_t m_points[3] = {-1, -1, -1};
    };

    // Told the outline of each monotone polygon (or of the single triangle)
    // before it is triangulated.
    class TriangulationCallback
    {
    public:
        virtual ~TriangulationCallback() = default;
        // The vector the triangulator clears and fills.
        virtual std::vector<GR_Point2d>& GetOutline() = 0;
        virtual void OutlineFilled() = 0;
    };

    struct Intersection
    {
        int32_t m_start = -1;
        int32_t m_end = -1;
        double m_parameter = 0.0;
        GR_Point2d m_point;

        bool operator==(const Intersection&) const = default;
    };
    struct IntersectionComp
    {
        bool operator()(const Intersection& a, const Intersection& b) const;
    };

    // Crossing resolution gives up after this many passes.
    static constexpr int32_t MaxResolvingPasses = 21;

    explicit GR_ZVTriangulation(TriangulationCallback* callback = nullptr);
    ~GR_ZVTriangulation();
    GR_ZVTriangulation(const GR_ZVTriangulation&) = delete;
    GR_ZVTriangulation& operator=(const GR_ZVTriangulation&) = delete;

    GR_TriangulationPointCollection& GetPointCollection() { return m_points; }
    const GR_TriangulationPointCollection& GetPointCollection() const { return m_points; }

    // Triangulates everything added since the collection was last cleared.
    // Never throws on bad geometry: open, badly nested or degenerate rings
    // give fewer triangles or none.
    void Triangulate();
    // Point indices into the collection, the points crossing resolution
    // added included; valid until the next Triangulate.
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
    // The added points are the last this many of the collection, in the
    // order they were added.
    int32_t GetAddedPointCount() const { return m_addedPoints; }
    // How many crossing-resolution passes the last Triangulate ran.
    int32_t GetResolvingPasses() const { return m_resolvingPasses; }

    // Makes the boundary free of crossings: every crossing point of two edges,
    // and every inner end of an overlap of collinear edges, becomes a point of
    // the rings involved.
    void ResolveIntersections();
    // Inserts a point between the ring neighbours a and b; returns its index,
    // or -1 when the point is at a or b or they are not neighbours.
    int32_t BreakSegment(int32_t a, int32_t b, const GR_Point2d& point);

private:
    // Reaches the sweep's steps from the tests, to set up states that no
    // input reaches.
    friend struct GR_ZVTriangulationTestAccess;

    struct MonotonePolygon;
    class Outline;
    struct DegeneratedSegment
    {
        GR_Vector2d m_direction;
        int32_t m_from = -1;
        int32_t m_to = -1;
        int32_t m_contribution = 0;
    };
    struct DegeneratedSegmentComp
    {
        bool operator()(const DegeneratedSegment& a, const DegeneratedSegment& b) const;
    };

    // Polygons are filed by the point at their front, at their back and,
    // while parked, the vertex they wait at, for lookups that do not walk
    // every polygon.
    enum FilingKind
    {
        ByFront = 0,
        ByBack = 1,
        ByWait = 2
    };
    void File(MonotonePolygon* p, int kind, int32_t key);
    void Refile(MonotonePolygon* p);
    MonotonePolygon* FirstFiled(int kind, int32_t key) const;

    const GR_Point2d& Pos(int32_t i) const { return m_points.GetPosition(i); }
    int32_t Representative(int32_t i) const;

    void PrepareBuckets();
    int32_t BucketOf(double x) const;
    // Fills m_intersections, sorted and without repeats; false when there
    // are too many to keep. Both ways find the same crossings.
    bool FindCrossings();
    bool FindCrossingsAmongFew();
    bool FindCrossingsInBuckets();
    // b0 and b1: the buckets of the segment's least and greatest x.
    void AddActiveSegment(const GR_ZVTriangulationSegment& s, int32_t b0, int32_t b1);
    void TestNewSegment(const GR_ZVTriangulationSegment& s, int32_t b0, int32_t b1);
    void TestBucket(std::vector<int32_t>& bucket, const GR_ZVTriangulationSegment& s);
    void TestSegmentPair(const GR_ZVTriangulationSegment& s, const GR_ZVTriangulationSegment& t);
    void SplitAtCrossings();

    MonotonePolygon* CreatePolygon();
    void ReleaseAllPolygons();
    void RemoveFromActive(MonotonePolygon* p);
    // Removes p from the list of active polygons (ordered by rank) when it
    // is there; nothing otherwise.
    static void Sg_SafeErasePolygon(std::vector<MonotonePolygon*>& list, MonotonePolygon* p);
    void ReleasePolygon(MonotonePolygon* p);
    void InsertPolygonInSetAfter(MonotonePolygon* p, int32_t rank);
    void Park(MonotonePolygon* p, int32_t key);
    MonotonePolygon* TakeWaiting(int32_t key);
    MonotonePolygon* FindWaiting(int32_t key) const;
    MonotonePolygon* FindPolygonWithLeftSide(int32_t i) const;
    MonotonePolygon* FindPolygonWithRightSide(int32_t i) const;
    // lower: the point (one of a coincident group) where the side ends.
    MonotonePolygon* FindPolygonWithLeftSide(const GR_Segment2d& segment, int32_t lower) const;
    MonotonePolygon* FindPolygonWithRightSide(const GR_Segment2d& segment, int32_t lower) const;
    static bool IsBetterFind(const MonotonePolygon* p, const MonotonePolygon* best);
    bool Contains(const MonotonePolygon* p, const GR_Point2d& at) const;
    MonotonePolygon* FindEdgeDirectlyLeftOf(int32_t v, int32_t& rank) const;
    MonotonePolygon* FindCompletePolygonWithLeftSide(const GR_Segment2d& segment, int32_t lower) const;
    MonotonePolygon* InsertDiagonal(MonotonePolygon* p, int32_t v);
    // Cuts l by the diagonal from its anchor down to v; l goes on towards
    // left, the new right part (returned, null when there is none) towards
    // right.
    MonotonePolygon* SplitPolygon(MonotonePolygon* l, int32_t v, int32_t rank, int32_t left, int32_t right);

    void Sweep();
    void HandleSplitOrStartVertex(int32_t v, int32_t left, int32_t right, int32_t contribution);
    void HandleRegularVertex(int32_t v, int32_t lower);
    void HandleMergeOrEndVertex(int32_t v);
    void HandleDegeneratedEndVertex(int32_t v);
    int32_t HandleDegeneratedVextex(int32_t v);
    void GatherDegeneratedSegment(int32_t v, int32_t from, int32_t to, int32_t contribution);
    void HandleDegeneratedPair(
        int32_t v, const DegeneratedSegment& a, const DegeneratedSegment& b, bool first, int32_t& winding);

    void Unpark(MonotonePolygon* p);
    void ContinueLeftChain(MonotonePolygon* p, int32_t v, int32_t lower);
    void ContinueRightChain(MonotonePolygon* p, int32_t v, int32_t lower);
    void ParkOrClose(MonotonePolygon* p, int32_t v);
    bool ParkPolygonEndingAt(int32_t v);
    void WaitLeftOf(int32_t v);

    void EmitTriangle(int32_t a, int32_t b, int32_t c);
    void TriangulateAndReleasePolygon(MonotonePolygon* p);
    bool MergeMonotoneChains();
    void TriangulateMergedChains();

    static constexpr int32_t MaxBuckets = 1 << 16;
    static constexpr int32_t MaxBucketsPerSegment = 64;
    // Up to this many points, crossings are looked for without buckets.
    static constexpr int32_t MaxPointsForOneList = 64;

    // Every edge that has crossed the sweep line in this pass, by slot; a
    // slot whose first index is -1 has left it. Buckets and the wide list
    // hold slots.
    std::vector<GR_ZVTriangulationSegment> m_activeSegments;
    std::vector<int32_t> m_segmentStamps;
    std::vector<int32_t> m_endingSegments;
    std::vector<std::vector<int32_t>> m_segmentBuckets;
    std::vector<int32_t> m_wideSegments;
    std::vector<GR_ZVTriangulationSegment> m_fewSegments;
    int32_t m_bucketCount = 1;
    double m_bucketOrigin = 0.0;
    double m_bucketScale = 1.0;
    int32_t m_stamp = 0;
    std::vector<Intersection> m_intersections;
    std::vector<MonotonePolygon*> m_activePolygons;
    std::vector<MonotonePolygon*> m_filed[3];
    std::vector<MonotonePolygon*> m_polygonPool;
    std::vector<std::unique_ptr<MonotonePolygon>> m_allPolygons;
    GR_TriangulationPointCollection m_points;
    std::vector<Triangle> m_triangles;
    std::vector<int32_t> m_polygonVertices;
    std::vector<int32_t> m_chainSides;
    std::vector<int32_t> m_mergedOrder;
    std::vector<int32_t> m_stack;
    std::vector<int32_t> m_group;
    std::vector<DegeneratedSegment> m_degeneratedSegments;
    int32_t m_topPosition = 0;
    int32_t m_bottomPosition = 0;
    int32_t m_currentVertex = -1;
    int32_t m_addedPoints = 0;
    int32_t m_resolvingPasses = 0;
    TriangulationCallback* m_callback = nullptr;
};

/*
 * Cuts closed rings of points into triangles with a sweep from high y to low y. Edges that cross
 * are first broken at snapped points, pass after pass, until none is found or the search gives up.
 * The sweep then follows the m_below links and keeps the open regions as monotone polygons, ranked
 * from left to right. Polygons store indices into m_points and are also filed by the points where
 * their chains end, so a vertex finds its polygons by index. A polygon that closes is triangulated
 * and returns to a pool. The order matters: breaking edges adds points.
 */
#include "GR_ZVTriangulation.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

#include "GR_Constants.h"

namespace {

Q_LOGGING_CATEGORY(lcTriangulation, "pellar.triangulation", QtWarningMsg)

// A neighbour lies below a vertex when it comes after it in the sweep.
bool IsBelow(const GR_Vector2d& d)
{
    // d runs from the vertex to the neighbour. On equal y the larger x comes later, as in
    // MonotoneComp: (3, 0) is below, (-3, 0) is not, and neither is the zero vector.
    return d.m_y < 0.0 || (d.m_y == 0.0 && d.m_x > 0.0);
}

// Sweep order of positions: higher y first, on equal y the smaller x.
bool MonotoneComp(const GR_Point2d& a, const GR_Point2d& b)
{
    // A strict order: two equal positions come before each other in neither direction, so a scan
    // for the top or the bottom keeps the first of several equal points.
    return a.m_y > b.m_y || (a.m_y == b.m_y && a.m_x < b.m_x);
}

// Calls f with each edge from the point v down to a neighbour that comes
// after it in the sweep at another place (the one edge of a ring of two
// points once); stops and returns false as soon as f does.
template <class F> bool ForEachEdgeDown(const GR_TriangulationPointCollection& points, int32_t v, F&& f)
{
    const GR_TriangulationPoint& p = points.GetPoint(v);
    // A negative index means that the ring is open at this end.
    const int32_t neighbours[2] = {p.m_previous, p.m_next};
    for (int k = 0; k < 2; ++k) {
        const int32_t w = neighbours[k];
        if (w < 0 || (k == 1 && w == neighbours[0]) || points.GetPoint(w) > p || points.GetPosition(w) == p.m_position)
            continue;
        // The upper end is handed over first and the lower one second. The crossing search relies
        // on this: an edge leaves the sweep line when the sweep reaches m_second.
        if (!f(GR_ZVTriangulationSegment {GR_Segment2d(p.m_position, points.GetPosition(w)), v, w}))
            return false;
    }
    return true;
}

} // namespace

// A double-ended queue of point indices kept in one ring buffer, so that a
// pooled polygon reuses its storage.
class GR_ZVTriangulation::Outline
{
public:
    int32_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    void Clear()
    {
        m_head = 0;
        m_size = 0;
    }
    // The mask wraps the index round the buffer: with 16 slots and the head at 14, entry 3 sits in
    // slot 17 & 15 = 1.
    int32_t At(int32_t k) const { return m_buffer[(m_head + k) & Mask()]; }
    int32_t Front() const { return At(0); }
    // Needs at least one entry, as Front does.
    int32_t Back() const { return At(m_size - 1); }
    void PushFront(int32_t i)
    {
        Grow();
        // Adding the mask steps back by one slot modulo the buffer size: from 5 to 20 & 15 = 4,
        // from 0 to 15. Grow has to run first, because it changes both the mask and the head.
        m_head = (m_head + Mask()) & Mask();
        m_buffer[m_head] = i;
        ++m_size;
    }
    void PushBack(int32_t i)
    {
        Grow();
        m_buffer[(m_head + m_size) & Mask()] = i;
        ++m_size;
    }
    // Keeps the first count entries.
    void Truncate(int32_t count) { m_size = std::min(m_size, count); }
    // Becomes the entries of other from position k on.
    void AssignTail(const Outline& other, int32_t k)
    {
        // Clearing keeps the storage. The other outline must not be this one, whose entries would
        // be gone before the copy.
        Clear();
        for (int32_t j = k; j < other.m_size; ++j)
            PushBack(other.At(j));
    }

private:
    // Works as a mask only because the buffer size is a power of two: Grow starts at 16 and
    // doubles.
    int32_t Mask() const { return static_cast<int32_t>(m_buffer.size()) - 1; }
    void Grow()
    {
        if (m_size < static_cast<int32_t>(m_buffer.size()))
            return;
        // The entries are copied in logical order while At still reads the old buffer and head.
        // This unrolls the ring, so the head can go back to 0 afterwards.
        std::vector<int32_t> bigger(m_buffer.empty() ? 16 : 2 * m_buffer.size());
        for (int32_t k = 0; k < m_size; ++k)
            bigger[k] = At(k);
        m_buffer.swap(bigger);
        m_head = 0;
    }

    std::vector<int32_t> m_buffer;
    // Slot of the front entry; the others follow it and wrap at the end of the buffer.
    int32_t m_head = 0;
    int32_t m_size = 0;
};

// A piece of the region between two chains that both run down from its top. The outline starts at
// the lower end of the left chain, climbs to the top and descends to the lower end of the right
// chain, so each chain grows at its own end of the queue.
struct GR_ZVTriangulation::MonotonePolygon
{
    // Where the polygon is kept: free for reuse, in no list while it is being moved, in the ranked
    // list on the sweep line, or parked at a merge vertex. This is not the same as m_waiting,
    // which is also set on a polygon that stays active as the left partner of a parked one.
    enum class Place
    {
        Pool,
        Detached,
        Active,
        Waiting
    };

    explicit MonotonePolygon(GR_ZVTriangulation* owner)
        : m_owner(owner)
    { }

    void Init(int32_t left, int32_t v, int32_t right)
    {
        m_outline.Clear();
        v = m_owner->Representative(v);
        m_outline.PushBack(v);
        m_anchor = v;
        // Both sides start as a segment without length at v, so that the first append, which
        // begins at the old m_to, yields the edge from v to the new end.
        m_leftSide = GR_Segment2d(m_owner->Pos(v), m_owner->Pos(v));
        m_rightSide = m_leftSide;
        AppendOnLeftSide(left);
        AppendOnRightSide(right);
    }
    void AppendOnLeftSide(int32_t i)
    {
        // Outlines store the representative of a coincident group. A polygon is then filed under
        // one index, whichever point of the group the ring passes through.
        i = m_owner->Representative(i);
        m_outline.PushFront(i);
        m_leftSide = GR_Segment2d(m_leftSide.m_to, m_owner->Pos(i));
        // The front entry is the filing key, so it has to be filed again whenever it changes.
        m_owner->Refile(this);
    }
    void AppendOnRightSide(int32_t i)
    {
        i = m_owner->Representative(i);
        m_outline.PushBack(i);
        m_rightSide = GR_Segment2d(m_rightSide.m_to, m_owner->Pos(i));
        m_owner->Refile(this);
    }
    // The two chains have come down to one position. Needs a filled outline.
    bool IsComplete() const { return m_owner->Pos(m_outline.Front()) == m_owner->Pos(m_outline.Back()); }
    // Where the anchor sits in the outline, by index or else by position;
    // the back when it is not there.
    int32_t FindAnchor() const
    {
        // InsertDiagonal cuts the outline here. The index search comes first; the search by
        // position is for an anchor that was stored as another point of a coincident group than
        // the one in the outline.
        for (int32_t k = m_outline.Size() - 1; k >= 0; --k)
            if (m_outline.At(k) == m_anchor)
                return k;
        for (int32_t k = m_outline.Size() - 1; k >= 0; --k)
            if (m_owner->Pos(m_outline.At(k)) == m_owner->Pos(m_anchor))
                return k;
        return m_outline.Size() - 1;
    }

    GR_ZVTriangulation* m_owner;
    // Grows from left to right among the active polygons. Removals leave gaps, so it is an order
    // and not an index into the list.
    int32_t m_rank = -1;
    Outline m_outline;
    // The lowest edge of each chain, running from its upper to its lower end. Tests for what lies
    // left or right of the sweep position use these two edges only.
    GR_Segment2d m_leftSide;
    GR_Segment2d m_rightSide;
    // The vertex from which the next diagonal starts. While m_waiting is set, it is the merge
    // vertex and also the key under which the parked partner is found.
    int32_t m_anchor = -1;
    // Set when the polygon waits for a diagonal from a merge vertex down to a later vertex.
    bool m_waiting = false;
    // Winding number of the region inside; a polygon with 0 is released without triangles.
    int32_t m_winding = 0;
    Place m_place = Place::Pool;

    // Filed by the point at the front, the point at the back and, while
    // parked, the vertex it waits at: doubly linked lists, one per point.
    struct Filing
    {
        // -1 means in no list of this kind.
        int32_t m_key = -1;
        MonotonePolygon* m_previous = nullptr;
        MonotonePolygon* m_next = nullptr;
    };
    Filing m_filings[3];
};

bool GR_ZVTriangulation::IntersectionComp::operator()(const Intersection& a, const Intersection& b) const
{
    // Sorting by edge and then by parameter lets SplitAtCrossings cut one edge from its start to
    // its end. The point as last criterion brings equal entries side by side for std::unique.
    if (a.m_start != b.m_start)
        return a.m_start < b.m_start;
    if (a.m_end != b.m_end)
        return a.m_end < b.m_end;
    if (a.m_parameter != b.m_parameter)
        return a.m_parameter < b.m_parameter;
    return GR_Point2d::PointLessXY()(a.m_point, b.m_point);
}

// Clockwise: the sector between two consecutive edges is swept from the
// first to the second, so that crossing an edge changes the winding by the
// edge's contribution.
bool GR_ZVTriangulation::DegeneratedSegmentComp::operator()(
    const DegeneratedSegment& a, const DegeneratedSegment& b) const
{
    // The arguments are swapped to reverse the order of VectorLessSignedAngle.
    return GR_Vector2d::VectorLessSignedAngle()(b.m_direction, a.m_direction);
}

GR_ZVTriangulation::GR_ZVTriangulation(TriangulationCallback* callback)
    : m_callback(callback)
{ }

GR_ZVTriangulation::~GR_ZVTriangulation() = default;

int32_t GR_ZVTriangulation::Representative(int32_t i) const
{
    // One index stands for a whole group of points at one position: the
    // first of them in the sweep.
    const GR_TriangulationPointCollection& c = m_points;
    // If points 4, 7 and 9 share a place and follow each other in the sweep, 9 leads to 7 and 7 to
    // 4, which is the answer for all three.
    while (c.GetPoint(i).m_coincident && c.GetPoint(i).m_above >= 0 && Pos(c.GetPoint(i).m_above) == Pos(i))
        i = c.GetPoint(i).m_above;
    return i;
}

void GR_ZVTriangulation::File(MonotonePolygon* p, int kind, int32_t key)
{
    std::vector<MonotonePolygon*>& heads = m_filed[kind];
    MonotonePolygon::Filing& filing = p->m_filings[kind];
    // Makes repeated filing cheap: Refile is called after each append although only one end of the
    // outline has changed.
    if (filing.m_key == key)
        return;
    if (filing.m_key >= 0) {
        // Without a predecessor p is the head of its list, and the head itself has to move on.
        if (filing.m_previous)
            filing.m_previous->m_filings[kind].m_next = filing.m_next;
        else
            heads[filing.m_key] = filing.m_next;
        if (filing.m_next)
            filing.m_next->m_filings[kind].m_previous = filing.m_previous;
    }
    filing.m_key = key;
    filing.m_previous = nullptr;
    filing.m_next = nullptr;
    if (key >= 0) {
        // New entries go to the head, so a list runs from the latest filed to the earliest. A key
        // of -1 only takes the polygon out.
        filing.m_next = heads[key];
        if (filing.m_next)
            filing.m_next->m_filings[kind].m_previous = p;
        heads[key] = p;
    }
}

void GR_ZVTriangulation::Refile(MonotonePolygon* p)
{
    // With an empty outline both keys become -1, which is how a released polygon leaves the lists.
    const bool empty = p->m_outline.IsEmpty();
    File(p, ByFront, empty ? -1 : p->m_outline.Front());
    File(p, ByBack, empty ? -1 : p->m_outline.Back());
}

// Crossing resolution

void GR_ZVTriangulation::ResolveIntersections()
{
    m_resolvingPasses = 0;
    for (int32_t pass = 1; pass <= MaxResolvingPasses; ++pass) {
        m_resolvingPasses = pass;
        // One pass may not be enough: moving a crossing to the grid bends the edges a little, and
        // the bent edges can cross others.
        const bool complete = FindCrossings();
        if (m_intersections.empty())
            return;
        if (!complete) {
            // Far more crossings than any drawing has: give up rather than
            // exhaust memory.
            qCWarning(lcTriangulation, "Warning.... infinite loop detected in triangulation.");
            return;
        }
        SplitAtCrossings();
    }
    // The edges broken so far stay broken, and Triangulate goes on to sweep the rings as they
    // stand.
    qCWarning(lcTriangulation, "Warning.... infinite loop detected in triangulation.");
}

void GR_ZVTriangulation::PrepareBuckets()
{
    // Edges that cross the sweep line are also filed by x into buckets, so
    // that a new edge meets only those that overlap it in x.
    const int32_t n = m_points.GetNumPoints();
    // Needs at least one point; Triangulate gets here with four or more.
    double lo = Pos(0).m_x;
    double hi = lo;
    for (const GR_TriangulationPoint& p : m_points.GetPoints()) {
        lo = std::min(lo, p.m_position.m_x);
        hi = std::max(hi, p.m_position.m_x);
    }
    // One bucket for every two points, within limits. For instance, 1000 points over x from 0 to
    // 250 give 500 buckets, if MaxBuckets allows it, each 0.5 wide with a scale of 2.
    int32_t count = std::clamp(n / 2, 1, MaxBuckets);
    double width = (hi - lo) / count;
    // Written as a negation so that NaN is caught along with zero. Points on one vertical line
    // have no width and share a single bucket.
    if (!(width > 0.0) || !std::isfinite(width)) {
        count = 1;
        width = 1.0;
    }
    // The vector of buckets never shrinks, so their storage serves later passes. Buckets past the
    // current count may hold old ids; BucketOf never leads there.
    if (static_cast<int32_t>(m_segmentBuckets.size()) < count)
        m_segmentBuckets.resize(count);
    for (int32_t b = 0; b < count; ++b)
        m_segmentBuckets[b].clear();
    m_wideSegments.clear();
    m_bucketCount = count;
    m_bucketOrigin = lo;
    m_bucketScale = 1.0 / width;
}

int32_t GR_ZVTriangulation::BucketOf(double x) const
{
    // Any order-keeping map from x to buckets finds the same crossings: the
    // product by the inverse width keeps the order and spares a division.
    const double b = (x - m_bucketOrigin) * m_bucketScale;
    // The negation sends NaN to the first bucket too.
    if (!(b >= 0.0))
        return 0;
    // The largest x lands exactly on the count and belongs to the last bucket: with 500 buckets of
    // scale 2 from 0, x = 250 gives 500 and so 499. The comparison precedes the cast, since
    // converting a double outside the range of int32_t is undefined.
    return b < m_bucketCount ? static_cast<int32_t>(b) : m_bucketCount - 1;
}

bool GR_ZVTriangulation::FindCrossingsAmongFew()
{
    // The same sweep and the same pairs (every edge on the sweep line that
    // overlaps the new one in x), from one short list of the edges on the
    // sweep line instead of buckets: with few points there are few of them.
    // Each point starts at most two edges, so the list never outgrows 2n.
    m_intersections.clear();
    const int32_t n = m_points.GetNumPoints();
    if (m_fewSegments.size() < 2 * static_cast<size_t>(n))
        m_fewSegments.resize(2 * static_cast<size_t>(n));
    GR_ZVTriangulationSegment* crossing = m_fewSegments.data();
    size_t count = 0;
    int32_t v = m_points.GetHighest();
    // The step count ends the walk even if the links should form a loop.
    for (int32_t steps = 0; v >= 0 && steps < n; ++steps) {
        const GR_TriangulationPoint& p = m_points.GetPoint(v);
        // Edges ending here leave the sweep line.
        for (size_t i = 0; i < count;) {
            if (crossing[i].m_second == v)
                crossing[i] = crossing[--count];
            else
                ++i;
        }
        // Each new edge is tested before it joins the list and so never meets itself, while the
        // second edge down from v does meet the first.
        const bool room = ForEachEdgeDown(m_points, v, [&](const GR_ZVTriangulationSegment& s) {
            const double lo = std::min(s.m_segment.m_from.m_x, s.m_segment.m_to.m_x);
            const double hi = std::max(s.m_segment.m_from.m_x, s.m_segment.m_to.m_x);
            for (size_t i = 0; i < count; ++i) {
                const GR_ZVTriangulationSegment& t = crossing[i];
                // Edges that merely touch in x still count as overlapping; they may share a point
                // there.
                if (std::max(t.m_segment.m_from.m_x, t.m_segment.m_to.m_x) < lo
                    || std::min(t.m_segment.m_from.m_x, t.m_segment.m_to.m_x) > hi)
                    continue;
                TestSegmentPair(s, t);
            }
            // Each crossing found may add a point, so their number together with n has to stay
            // within MaxPoints. Reaching the limit ends the search and makes ResolveIntersections
            // give up.
            if (static_cast<int64_t>(m_intersections.size()) + n > GR_TriangulationPointCollection::MaxPoints)
                return false;
            crossing[count++] = s;
            return true;
        });
        if (!room)
            return false;
        // The search adds no points, so the reference p is still valid here.
        v = p.m_below;
    }
    std::sort(m_intersections.begin(), m_intersections.end(), IntersectionComp());
    // Several edges through one spot of an edge record the same cut more than once; one is enough.
    m_intersections.erase(std::unique(m_intersections.begin(), m_intersections.end()), m_intersections.end());
    return true;
}

bool GR_ZVTriangulation::FindCrossings()
{
    // On success either search leaves m_intersections sorted and without duplicates; false means
    // that there were too many.
    return m_points.GetNumPoints() <= MaxPointsForOneList ? FindCrossingsAmongFew() : FindCrossingsInBuckets();
}

bool GR_ZVTriangulation::FindCrossingsInBuckets()
{
    // The ids stored in the buckets are indices into this vector. It only grows during a pass, so
    // an id is never given to a second edge, and the stamps run parallel to it.
    m_activeSegments.clear();
    m_segmentStamps.clear();
    m_stamp = 0;
    m_intersections.clear();
    const int32_t n = m_points.GetNumPoints();
    // Two slots per point, because at most the two ring edges of a point can end there.
    m_endingSegments.assign(2 * static_cast<size_t>(n), -1);
    PrepareBuckets();
    int32_t v = m_points.GetHighest();
    for (int32_t steps = 0; v >= 0 && steps < n; ++steps) {
        const GR_TriangulationPoint& p = m_points.GetPoint(v);
        // Edges ending here leave the sweep line.
        for (int k = 0; k < 2; ++k)
            if (const int32_t id = m_endingSegments[2 * static_cast<size_t>(v) + k]; id >= 0)
                m_activeSegments[id].m_first = -1;
        const bool room = ForEachEdgeDown(m_points, v, [&](const GR_ZVTriangulationSegment& s) {
            // The same bucket range serves for testing and for filing, and BucketOf keeps the
            // order of x, so two edges that overlap in x share a bucket unless one of them is
            // filed as wide.
            const int32_t b0 = BucketOf(std::min(s.m_segment.m_from.m_x, s.m_segment.m_to.m_x));
            const int32_t b1 = BucketOf(std::max(s.m_segment.m_from.m_x, s.m_segment.m_to.m_x));
            TestNewSegment(s, b0, b1);
            if (static_cast<int64_t>(m_intersections.size()) + n > GR_TriangulationPointCollection::MaxPoints)
                return false;
            AddActiveSegment(s, b0, b1);
            return true;
        });
        if (!room)
            return false;
        v = p.m_below;
    }
    std::sort(m_intersections.begin(), m_intersections.end(), IntersectionComp());
    m_intersections.erase(std::unique(m_intersections.begin(), m_intersections.end()), m_intersections.end());
    return true;
}

void GR_ZVTriangulation::AddActiveSegment(const GR_ZVTriangulationSegment& s, int32_t b0, int32_t b1)
{
    const int32_t id = static_cast<int32_t>(m_activeSegments.size());
    m_activeSegments.push_back(s);
    m_segmentStamps.push_back(0);
    int32_t* ending = &m_endingSegments[2 * static_cast<size_t>(s.m_second)];
    // Takes the first free of the two slots of the lower end, where the sweep looks up the edges
    // to retire.
    ending[ending[0] < 0 ? 0 : 1] = id;
    // Filing a long edge in every bucket it spans would cost memory in
    // proportion to its length: such edges are met by every new one.
    if (b1 - b0 >= MaxBucketsPerSegment) {
        m_wideSegments.push_back(id);
        return;
    }
    // The edge appears once in each bucket it spans, which is why TestBucket needs the stamps.
    for (int32_t b = b0; b <= b1; ++b)
        m_segmentBuckets[b].push_back(id);
}

void GR_ZVTriangulation::TestBucket(std::vector<int32_t>& bucket, const GR_ZVTriangulationSegment& s)
{
    const double lo = std::min(s.m_segment.m_from.m_x, s.m_segment.m_to.m_x);
    const double hi = std::max(s.m_segment.m_from.m_x, s.m_segment.m_to.m_x);
    for (size_t i = 0; i < bucket.size();) {
        const int32_t id = bucket[i];
        const GR_ZVTriangulationSegment& t = m_activeSegments[id];
        // An edge that has left the sweep line is only marked by a negative m_first. It is dropped
        // when a bucket that holds it is next visited, which spares a search through the buckets
        // at its lower end.
        if (t.m_first < 0) {
            bucket[i] = bucket.back();
            bucket.pop_back();
            continue;
        }
        ++i;
        // Already met in another bucket during the test of this same new edge.
        if (m_segmentStamps[id] == m_stamp)
            continue;
        m_segmentStamps[id] = m_stamp;
        // Sharing a bucket is coarser than overlapping in x, so the exact extents are compared
        // before the costly intersection.
        if (std::max(t.m_segment.m_from.m_x, t.m_segment.m_to.m_x) < lo
            || std::min(t.m_segment.m_from.m_x, t.m_segment.m_to.m_x) > hi)
            continue;
        TestSegmentPair(s, t);
    }
}

void GR_ZVTriangulation::TestNewSegment(const GR_ZVTriangulationSegment& s, int32_t b0, int32_t b1)
{
    // A new number makes the earlier marks stale without a reset. The first edge tested gets 1,
    // while stored stamps begin at 0.
    ++m_stamp;
    TestBucket(m_wideSegments, s);
    for (int32_t b = b0; b <= b1; ++b)
        TestBucket(m_segmentBuckets[b], s);
}

void GR_ZVTriangulation::TestSegmentPair(const GR_ZVTriangulationSegment& s, const GR_ZVTriangulationSegment& t)
{
    // Edges leaving one point in different directions meet only there; a
    // shape whose edges all leave one point makes this the common case.
    if (s.m_segment.m_from == t.m_segment.m_from && s.m_segment.GetVector().Cross(t.m_segment.GetVector()) != 0.0)
        return;
    // Edges on one line can share a stretch, which is given by its two ends.
    GR_Segment2d::Intersection meetings[2];
    const int count = s.m_segment.GetIntersection(t.m_segment, meetings[0], meetings[1]);
    for (int k = 0; k < count; ++k) {
        const double onT = meetings[k].m_second.m_parameter;
        const double onS = meetings[k].m_first.m_parameter;
        // Only a meeting strictly inside an edge calls for a cut. If s ends at the middle of t,
        // onS is 1 and onT is 0.5: t is broken there and s is left whole.
        const bool insideT = onT > 0.0 && onT < 1.0;
        const bool insideS = onS > 0.0 && onS < 1.0;
        if (!insideT && !insideS)
            continue;
        // One snapped point for both edges, so that both rings meet at
        // exactly one position.
        GR_Point2d point = meetings[k].m_first.m_point;
        point.Round(GR_Constants::GridStep);
        if (insideT)
            m_intersections.push_back({t.m_first, t.m_second, onT, point});
        if (insideS)
            m_intersections.push_back({s.m_first, s.m_second, onS, point});
    }
}

void GR_ZVTriangulation::SplitAtCrossings()
{
    int32_t lastStart = -1;
    int32_t lastEnd = -1;
    int32_t created = -1;
    for (const Intersection& i : m_intersections) {
        // Crossings along one edge come in order from its start: each splits
        // the piece the previous one left.
        const int32_t start = (i.m_start == lastStart && i.m_end == lastEnd && created >= 0) ? created : i.m_start;
        // Take the edge from 2 to 5 with two crossings. The first adds point 9, giving 2, 9, 5;
        // the second starts from 9 and adds 10, giving 2, 9, 10, 5. After a cut that was refused,
        // created is -1 and the next one starts from the original end again.
        created = BreakSegment(start, i.m_end, i.m_point);
        lastStart = i.m_start;
        lastEnd = i.m_end;
    }
}

int32_t GR_ZVTriangulation::BreakSegment(int32_t a, int32_t b, const GR_Point2d& point)
{
    const int32_t n = m_points.GetNumPoints();
    // A snapped point can fall on an end of its edge. Breaking there would only add an edge
    // without length, so nothing is done.
    if (a < 0 || b < 0 || a >= n || b >= n || point == Pos(a) || point == Pos(b))
        return -1;
    int32_t from;
    int32_t to;
    // Crossings name the upper end of an edge first, while the ring may run either way. The new
    // point has to be linked in ring direction. If the two points are not neighbours, the ring is
    // left alone.
    if (m_points.GetPoint(a).m_next == b) {
        from = a;
        to = b;
    } else if (m_points.GetPoint(a).m_previous == b) {
        from = b;
        to = a;
    } else {
        return -1;
    }
    m_points.BeginPath();
    GR_TriangulationPoint added(point);
    m_points.AddPoint(added);
    // The links are touched only after the collection has grown by exactly one, so a refused point
    // leaves the ring intact.
    if (m_points.GetNumPoints() != n + 1) {
        qCWarning(lcTriangulation, "ZVTriangulation::BreakSegment error");
        return -1;
    }
    // Fetched after AddPoint, when the new point sits in the collection at index n.
    GR_TriangulationPoint& c = m_points.GetPoint(n);
    c.m_previous = from;
    c.m_next = to;
    m_points.GetPoint(from).m_next = n;
    m_points.GetPoint(to).m_previous = n;
    ++m_addedPoints;
    return n;
}

// Polygon bookkeeping

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::CreatePolygon()
{
    MonotonePolygon* p;
    // m_allPolygons owns the polygons; the pool, the active list and the filings hold plain
    // pointers to them. A reused polygon is already out of the filings, because ReleasePolygon
    // took it out.
    if (!m_polygonPool.empty()) {
        p = m_polygonPool.back();
        m_polygonPool.pop_back();
    } else {
        m_allPolygons.push_back(std::make_unique<MonotonePolygon>(this));
        p = m_allPolygons.back().get();
    }
    p->m_rank = -1;
    p->m_waiting = false;
    p->m_winding = 0;
    p->m_anchor = -1;
    p->m_outline.Clear();
    // The caller still has to fill the outline and insert the polygon into the active list.
    p->m_place = MonotonePolygon::Place::Detached;
    return p;
}

void GR_ZVTriangulation::RemoveFromActive(MonotonePolygon* p)
{
    Sg_SafeErasePolygon(m_activePolygons, p);
}

void GR_ZVTriangulation::Sg_SafeErasePolygon(std::vector<MonotonePolygon*>& list, MonotonePolygon* p)
{
    // Ranks grow along the list.
    auto it = std::lower_bound(list.begin(), list.end(), p,
        [](const MonotonePolygon* a, const MonotonePolygon* b) { return a->m_rank < b->m_rank; });
    // Should the ranks not lead to p, a plain search follows; a polygon that is not in the list is
    // ignored.
    if (it == list.end() || *it != p)
        it = std::find(list.begin(), list.end(), p);
    if (it != list.end())
        list.erase(it);
}

void GR_ZVTriangulation::ReleasePolygon(MonotonePolygon* p)
{
    // A second release does nothing, otherwise the pool would hold the polygon twice and hand it
    // out for two regions.
    if (p->m_place == MonotonePolygon::Place::Pool)
        return;
    if (p->m_place == MonotonePolygon::Place::Active)
        RemoveFromActive(p);
    File(p, ByWait, -1);
    p->m_outline.Clear();
    // The emptied outline makes Refile take the polygon out of the front and back lists, so no
    // later search finds it there.
    Refile(p);
    p->m_place = MonotonePolygon::Place::Pool;
    m_polygonPool.push_back(p);
}

void GR_ZVTriangulation::ReleaseAllPolygons()
{
    for (const std::unique_ptr<MonotonePolygon>& p : m_allPolygons)
        ReleasePolygon(p.get());
    // The same polygon takes the same part in every run on the same input,
    // so that outlines that have grown once never grow again.
    m_polygonPool.clear();
    // CreatePolygon takes from the back of the pool, so filling it in reverse hands out the first
    // polygon first.
    for (auto it = m_allPolygons.rbegin(); it != m_allPolygons.rend(); ++it)
        m_polygonPool.push_back(it->get());
}

void GR_ZVTriangulation::InsertPolygonInSetAfter(MonotonePolygon* p, int32_t rank)
{
    if (p->m_place == MonotonePolygon::Place::Active)
        return;
    // Everything after the given rank moves up by one to make room. With ranks 0, 2 and 5,
    // inserting after 2 gives 0, 2, 3 and 6; a rank of -1 puts the polygon first. The rank may
    // also be that of a polygon just removed, as only the order counts.
    auto at = std::upper_bound(m_activePolygons.begin(), m_activePolygons.end(), rank,
        [](int32_t r, const MonotonePolygon* q) { return r < q->m_rank; });
    for (auto it = at; it != m_activePolygons.end(); ++it)
        ++(*it)->m_rank;
    p->m_rank = rank + 1;
    p->m_place = MonotonePolygon::Place::Active;
    m_activePolygons.insert(at, p);
}

void GR_ZVTriangulation::Park(MonotonePolygon* p, int32_t key)
{
    // A parked polygon leaves the sweep line but stays filed by the ends of its chains, so the
    // vertices that continue those chains still find it.
    if (p->m_place == MonotonePolygon::Place::Active)
        RemoveFromActive(p);
    p->m_place = MonotonePolygon::Place::Waiting;
    p->m_waiting = true;
    p->m_anchor = key;
    File(p, ByWait, key);
}

void GR_ZVTriangulation::Unpark(MonotonePolygon* p)
{
    if (p->m_place != MonotonePolygon::Place::Waiting)
        return;
    // Afterwards the polygon is in neither the active nor the waiting list, and the caller must
    // insert, park or release it. m_waiting and m_anchor keep their values.
    File(p, ByWait, -1);
    p->m_place = MonotonePolygon::Place::Detached;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindWaiting(int32_t key) const
{
    // The head of the list is the polygon parked here last.
    return key >= 0 ? m_filed[ByWait][key] : nullptr;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::TakeWaiting(int32_t key)
{
    MonotonePolygon* p = FindWaiting(key);
    if (p)
        Unpark(p);
    return p;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FirstFiled(int kind, int32_t key) const
{
    // The leftmost active polygon, else a parked one; polygons in passing
    // between the two are never looked for.
    MonotonePolygon* best = nullptr;
    // The list is ordered by the time of filing and says nothing about left and right, so all of
    // it is walked to find the lowest rank.
    for (MonotonePolygon* p = m_filed[kind][key]; p; p = p->m_filings[kind].m_next) {
        if (p->m_place == MonotonePolygon::Place::Active) {
            if (!best || best->m_place != MonotonePolygon::Place::Active || p->m_rank < best->m_rank)
                best = p;
        } else if (p->m_place == MonotonePolygon::Place::Waiting && !best) {
            best = p;
        }
    }
    return best;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindPolygonWithLeftSide(int32_t i) const
{
    // Outlines hold one point of each coincident group, so a search by
    // position is a search by that point.
    MonotonePolygon* p = FirstFiled(ByFront, i);
    if (!p && m_points.GetPoint(i).m_coincident)
        p = FirstFiled(ByFront, Representative(i));
    return p;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindPolygonWithRightSide(int32_t i) const
{
    MonotonePolygon* p = FirstFiled(ByBack, i);
    if (!p && m_points.GetPoint(i).m_coincident)
        p = FirstFiled(ByBack, Representative(i));
    return p;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindPolygonWithLeftSide(
    const GR_Segment2d& segment, int32_t lower) const
{
    // A side ends where its chain does.
    MonotonePolygon* best = nullptr;
    // Filings use representatives, so the lower end has to be passed as one. A side is compared as
    // a directed segment, from its upper to its lower end.
    for (MonotonePolygon* p = m_filed[ByFront][lower]; p; p = p->m_filings[ByFront].m_next)
        if (p->m_leftSide == segment && IsBetterFind(p, best))
            best = p;
    return best;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindPolygonWithRightSide(
    const GR_Segment2d& segment, int32_t lower) const
{
    MonotonePolygon* best = nullptr;
    for (MonotonePolygon* p = m_filed[ByBack][lower]; p; p = p->m_filings[ByBack].m_next)
        if (p->m_rightSide == segment && IsBetterFind(p, best))
            best = p;
    return best;
}

bool GR_ZVTriangulation::IsBetterFind(const MonotonePolygon* p, const MonotonePolygon* best)
{
    using Place = MonotonePolygon::Place;
    // The same preference as in FirstFiled: the active polygon of lowest rank, then a parked one.
    // Pooled and detached polygons never qualify.
    if (p->m_place == Place::Active)
        return !best || best->m_place != Place::Active || p->m_rank < best->m_rank;
    return p->m_place == Place::Waiting && !best;
}

bool GR_ZVTriangulation::Contains(const MonotonePolygon* p, const GR_Point2d& at) const
{
    // On the right side itself still counts as inside.
    if (!p->m_waiting)
        return p->m_rightSide.GetSide(at) <= 0;
    // A waiting polygon and its partner together form one region around the merge vertex, so the
    // right border is that of the partner. Without a partner the region has no right border, and
    // nothing is inside.
    const MonotonePolygon* partner = FindWaiting(p->m_anchor);
    return partner && partner->m_rightSide.GetSide(at) <= 0;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindEdgeDirectlyLeftOf(int32_t v, int32_t& rank) const
{
    // The active polygons lie left to right along the sweep line, so those
    // whose left side v lies strictly right of come first; of them only the
    // last can hold v.
    const GR_Point2d& at = Pos(v);
    const auto passed = std::partition_point(m_activePolygons.begin(), m_activePolygons.end(),
        [&](const MonotonePolygon* p) { return p->m_leftSide.GetSide(at) == 1; });
    if (passed == m_activePolygons.begin()) {
        // With v left of everything, -1 makes a later insertion put its polygon first.
        rank = -1;
        return nullptr;
    }
    MonotonePolygon* last = *(passed - 1);
    // The rank is set even if the polygon turns out not to hold v: it tells the caller after which
    // polygon to insert.
    rank = last->m_rank;
    return Contains(last, at) ? last : nullptr;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::FindCompletePolygonWithLeftSide(
    const GR_Segment2d& segment, int32_t lower) const
{
    const GR_Point2d& at = segment.m_to;
    MonotonePolygon* best = nullptr;
    for (MonotonePolygon* p = m_filed[ByFront][lower]; p; p = p->m_filings[ByFront].m_next) {
        if (!(p->m_leftSide == segment) || !IsBetterFind(p, best))
            continue;
        const MonotonePolygon* partner = p->m_waiting ? FindWaiting(p->m_anchor) : nullptr;
        // Complete means that the right chain also ends at the lower point, either its own or that
        // of the partner it waits for.
        if (Pos(p->m_outline.Back()) == at || (partner && Pos(partner->m_outline.Back()) == at))
            best = p;
    }
    return best;
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::InsertDiagonal(MonotonePolygon* p, int32_t v)
{
    // A waiting polygon is split already: it and its partner are the two halves, and both only
    // have to be led down from the merge vertex to v.
    if (p->m_waiting) {
        p->AppendOnRightSide(v);
        MonotonePolygon* partner = TakeWaiting(p->m_anchor);
        if (partner)
            partner->AppendOnLeftSide(v);
        return partner;
    }
    MonotonePolygon* n = CreatePolygon();
    // Without a wait the outline is cut at the anchor, which both parts keep. From left end L,
    // anchor A and right end R, p becomes L, A, v and the new polygon becomes v, A, R.
    const int32_t k = p->FindAnchor();
    const GR_Segment2d diagonal(Pos(p->m_anchor), Pos(v));
    // The new polygon must take over the right side before p gets the diagonal in its place.
    n->m_rightSide = p->m_rightSide;
    n->m_leftSide = diagonal;
    p->m_rightSide = diagonal;
    n->m_outline.AssignTail(p->m_outline, k);
    p->m_outline.Truncate(k + 1);
    const int32_t r = Representative(v);
    p->m_outline.PushBack(r);
    n->m_outline.PushFront(r);
    // The outlines were changed directly and not through the append methods, so both have to be
    // filed again.
    Refile(p);
    Refile(n);
    return n;
}

// The sweep

void GR_ZVTriangulation::Triangulate()
{
    m_addedPoints = 0;
    m_resolvingPasses = 0;
    m_triangles.clear();
    const int32_t n = m_points.GetNumPoints();
    m_triangles.reserve(2 * static_cast<size_t>(n));
    // Two points or fewer enclose nothing, and the result stays empty.
    if (n <= 2)
        return;
    // Three points need no sweep; they form one triangle in the order in which they were added.
    if (n == 3) {
        if (m_callback) {
            std::vector<GR_Point2d>& outline = m_callback->GetOutline();
            outline.clear();
            for (int32_t i = 0; i < 3; ++i)
                outline.push_back(Pos(i));
            m_callback->OutlineFilled();
        }
        EmitTriangle(0, 1, 2);
        return;
    }
    ReleaseAllPolygons();
    ResolveIntersections();
    // The heads are indexed by point, so they can be sized only after the crossings have added
    // their points.
    for (std::vector<MonotonePolygon*>& heads : m_filed)
        heads.assign(static_cast<size_t>(m_points.GetNumPoints()), nullptr);
    Sweep();
    // Only open or badly nested rings leave polygons behind.
    ReleaseAllPolygons();
    m_currentVertex = m_points.GetHighest();
}

void GR_ZVTriangulation::Sweep()
{
    const int32_t n = m_points.GetNumPoints();
    int32_t v = m_points.GetHighest();
    for (int32_t steps = 0; v >= 0 && steps < n; ++steps) {
        m_currentVertex = v;
        // A copy: the neighbours read here must not change while the vertex is handled.
        const GR_TriangulationPoint pt = m_points.GetPoint(v);
        // All points at this position are handled together, and the sweep goes on with the first
        // point after them.
        if (pt.m_coincident) {
            v = HandleDegeneratedVextex(v);
            continue;
        }
        const int32_t p = pt.m_previous;
        const int32_t nx = pt.m_next;
        if (p >= 0 && nx >= 0) {
            const GR_Vector2d dp = Pos(p) - pt.m_position;
            const GR_Vector2d dn = Pos(nx) - pt.m_position;
            const bool pBelow = IsBelow(dp);
            const bool nBelow = IsBelow(dn);
            if (pBelow && !nBelow) {
                HandleRegularVertex(v, p);
            } else if (!pBelow && nBelow) {
                HandleRegularVertex(v, nx);
            } else if (dp != dn) {
                if (pBelow) {
                    // With previous at (-1, -1) and next at (1, -1) from v, the cross product is 1
                    // + 1 = 2, so previous is on the left. The ring then comes up on the left and
                    // goes down on the right, which changes the winding by -1; the other way round
                    // it is +1.
                    if (dp.Cross(dn) > 0.0)
                        HandleSplitOrStartVertex(v, p, nx, -1);
                    else
                        HandleSplitOrStartVertex(v, nx, p, +1);
                } else {
                    HandleMergeOrEndVertex(v);
                }
            } else if (pBelow) {
                // A spike pointing up adds nothing to the region.
                m_points.GetPoint(p).m_next = nx;
                // The two neighbours lie at one position and are linked to each other, past the
                // tip.
                m_points.GetPoint(nx).m_previous = p;
            } else {
                HandleDegeneratedEndVertex(v);
            }
        }
        v = m_points.GetPoint(v).m_below;
    }
}

void GR_ZVTriangulation::HandleSplitOrStartVertex(int32_t v, int32_t left, int32_t right, int32_t contribution)
{
    int32_t rank;
    MonotonePolygon* l = FindEdgeDirectlyLeftOf(v, rank);
    int32_t winding = 0;
    // An enclosing polygon goes on at both sides of v, and the area between the two new edges gets
    // its own winding. Outside, 0 - 1 gives a polygon with winding -1; a ring of opposite
    // direction inside it gives -1 + 1 = 0, a hole without a polygon.
    if (l) {
        winding = l->m_winding;
        SplitPolygon(l, v, rank, left, right);
    }
    if (winding + contribution != 0) {
        MonotonePolygon* p = CreatePolygon();
        p->m_winding = winding + contribution;
        p->Init(left, v, right);
        // SplitPolygon has already put the right part after this rank. Inserting after the same
        // rank pushes that part on and leaves the order left part, middle, right part.
        InsertPolygonInSetAfter(p, rank);
    }
}

GR_ZVTriangulation::MonotonePolygon* GR_ZVTriangulation::SplitPolygon(
    MonotonePolygon* l, int32_t v, int32_t rank, int32_t left, int32_t right)
{
    MonotonePolygon* n = InsertDiagonal(l, v);
    // From v on the left part runs down to the left edge and the right part down to the right
    // edge. Both start anew: no longer waiting, with v as the place for the next diagonal.
    l->m_waiting = false;
    l->m_anchor = v;
    l->AppendOnRightSide(left);
    // A polygon waiting without a partner has no right part to go on with.
    if (!n)
        return nullptr;
    n->m_winding = l->m_winding;
    n->m_waiting = false;
    n->m_anchor = v;
    n->AppendOnLeftSide(right);
    InsertPolygonInSetAfter(n, rank);
    return n;
}

void GR_ZVTriangulation::HandleRegularVertex(int32_t v, int32_t lower)
{
    // v may continue the left chain of the polygon on its right, the right chain of the one on its
    // left, or both where regions of different winding touch.
    if (MonotonePolygon* p = FindPolygonWithLeftSide(v))
        ContinueLeftChain(p, v, lower);
    if (MonotonePolygon* r = FindPolygonWithRightSide(v))
        ContinueRightChain(r, v, lower);
}

void GR_ZVTriangulation::ContinueLeftChain(MonotonePolygon* p, int32_t v, int32_t lower)
{
    if (p->m_place == MonotonePolygon::Place::Waiting) {
        int32_t rank;
        // Only the rank is needed, to put the parked polygon back at its place in the
        // left-to-right order.
        FindEdgeDirectlyLeftOf(v, rank);
        Unpark(p);
        InsertPolygonInSetAfter(p, rank);
    } else if (p->m_waiting) {
        // The active polygon waits at a merge vertex, and its left chain has reached v before the
        // right chain of its partner has gone on.
        MonotonePolygon* q = FindWaiting(p->m_anchor);
        if (q && q != p) {
            // The diagonal from the merge vertex down to v closes p; its
            // partner on the right goes on in its place.
            const int32_t rank = p->m_rank;
            // The outline runs from v at the front to the merge vertex at the back, so the edge
            // that closes it is the diagonal itself.
            TriangulateAndReleasePolygon(p);
            Unpark(q);
            q->AppendOnLeftSide(v);
            InsertPolygonInSetAfter(q, rank);
            p = q;
        }
    }
    // In each case the chain goes on to the next vertex below, and v is the latest vertex a
    // diagonal can start from.
    p->AppendOnLeftSide(lower);
    p->m_waiting = false;
    p->m_anchor = v;
}

void GR_ZVTriangulation::ContinueRightChain(MonotonePolygon* p, int32_t v, int32_t lower)
{
    if (p->m_waiting && p->m_place == MonotonePolygon::Place::Waiting) {
        // A partner parked at a merge vertex: the diagonal from there to v
        // closes it, and the polygon on its left goes on.
        const int32_t anchor = p->m_anchor;
        TriangulateAndReleasePolygon(p);
        // The polygon on the left is the one whose right chain ended at the merge vertex. It first
        // takes the diagonal to v and then the edge below it.
        p = FindPolygonWithRightSide(anchor);
        if (!p)
            return;
        p->AppendOnRightSide(v);
    }
    p->AppendOnRightSide(lower);
    p->m_waiting = false;
    p->m_anchor = v;
}

void GR_ZVTriangulation::ParkOrClose(MonotonePolygon* p, int32_t v)
{
    // Still waiting at an earlier merge vertex: the diagonal from there to v closes p, and the
    // partner takes its place before it is decided whether that one ends here as well.
    if (p->m_waiting && p->m_anchor != v) {
        MonotonePolygon* q = FindWaiting(p->m_anchor);
        if (q && q != p) {
            TriangulateAndReleasePolygon(p);
            Unpark(q);
            q->AppendOnLeftSide(v);
            p = q;
        }
    }
    // If both chains meet at v the polygon is finished. Otherwise its right chain is still on its
    // way, and it has to wait until a later vertex joins it to the polygon on its left.
    if (p->IsComplete())
        TriangulateAndReleasePolygon(p);
    else if (p->m_anchor != v || p->m_place != MonotonePolygon::Place::Waiting)
        Park(p, v);
}

bool GR_ZVTriangulation::ParkPolygonEndingAt(int32_t v)
{
    MonotonePolygon* p = FindPolygonWithLeftSide(v);
    if (!p)
        return false;
    ParkOrClose(p, v);
    return true;
}

void GR_ZVTriangulation::WaitLeftOf(int32_t v)
{
    int32_t rank;
    MonotonePolygon* l = FindEdgeDirectlyLeftOf(v, rank);
    if (!l)
        return;
    // This polygon already waits at an earlier merge vertex. The diagonal from there to v closes
    // the partner in between, and only then can the polygon wait at v.
    if (l->m_waiting && l->m_anchor != v) {
        l->AppendOnRightSide(v);
        MonotonePolygon* partner = FindWaiting(l->m_anchor);
        if (partner && partner != l) {
            Unpark(partner);
            partner->AppendOnLeftSide(v);
            TriangulateAndReleasePolygon(partner);
        }
    }
    // The left one of the merging pair stays active, so that searches from the left still find the
    // region.
    l->m_waiting = true;
    l->m_anchor = v;
}

void GR_ZVTriangulation::HandleMergeOrEndVertex(int32_t v)
{
    // Two rounds: a polygon ending at v may sit between the two that merge.
    for (int round = 0; round < 2; ++round)
        if (!ParkPolygonEndingAt(v))
            break;
    // Runs after the parking, so the polygon on the right of v is already off the sweep line when
    // the one on its left is looked up.
    WaitLeftOf(v);
}

void GR_ZVTriangulation::HandleDegeneratedEndVertex(int32_t v)
{
    if (!ParkPolygonEndingAt(v))
        return;
    WaitLeftOf(v);
}

// Points at one position

int32_t GR_ZVTriangulation::HandleDegeneratedVextex(int32_t v)
{
    const GR_Point2d at = Pos(v);
    m_group.clear();
    int32_t after = v;
    while (after >= 0 && Pos(after) == at) {
        m_group.push_back(after);
        after = m_points.GetPoint(after).m_below;
    }
    // Outlines and filings know the group by its representative, so the work below goes on with
    // that index.
    v = Representative(v);

    int32_t rank;
    const MonotonePolygon* left = FindEdgeDirectlyLeftOf(v, rank);
    int32_t winding = left ? left->m_winding : 0;

    m_degeneratedSegments.clear();
    for (const int32_t w : m_group) {
        const int32_t previous = m_points.GetPoint(w).m_previous;
        const int32_t next = m_points.GetPoint(w).m_next;
        if (previous < 0 || next < 0)
            continue;
        // Both neighbours at one place form a spike with its tip here. The point is taken out of
        // its ring and neither edge takes part.
        if (Pos(previous) == Pos(next)) {
            m_points.GetPoint(next).m_previous = previous;
            m_points.GetPoint(previous).m_next = next;
            continue;
        }
        // Leaving along the edge to next and arriving along the one from previous change the
        // winding in opposite ways.
        GatherDegeneratedSegment(v, w, next, -1);
        GatherDegeneratedSegment(v, w, previous, +1);
    }

    // Edges down that cancel out, such as the two sides of a spike whose tip
    // lies below, separate nothing; splitting along them would leave
    // polygons that the tip, taken out of its ring, never closes.
    std::erase_if(m_degeneratedSegments,
        [](const DegeneratedSegment& s) { return s.m_contribution == 0 && IsBelow(s.m_direction); });
    const int32_t k = static_cast<int32_t>(m_degeneratedSegments.size());
    if (k >= 2) {
        std::sort(m_degeneratedSegments.begin(), m_degeneratedSegments.end(), DegeneratedSegmentComp());
        for (int32_t i = 0; i < k; ++i) {
            // Each edge is paired with the one before it, and the first with the last, which
            // closes the circle: three edges give the pairs (2, 0), (0, 1) and (1, 2).
            const DegeneratedSegment a = m_degeneratedSegments[(i + k - 1) % k];
            const DegeneratedSegment b = m_degeneratedSegments[i];
            HandleDegeneratedPair(v, a, b, i == 0, winding);
            // Crossing b leads from the current sector into the next. The handler may have reset
            // the winding before, as it takes it by reference.
            winding += b.m_contribution;
        }
    } else if (k == 1 && !IsBelow(m_degeneratedSegments[0].m_direction)) {
        HandleDegeneratedEndVertex(v);
    }
    return after;
}

void GR_ZVTriangulation::GatherDegeneratedSegment(int32_t v, int32_t from, int32_t to, int32_t contribution)
{
    const GR_Vector2d d = Pos(to) - Pos(v);
    // Edges between two points of the group have no direction and are left out.
    if (d.IsZero())
        return;
    for (DegeneratedSegment& s : m_degeneratedSegments) {
        if (Pos(s.m_to) == Pos(to)) {
            // Edges to the same place become one with the sum of their contributions; two that run
            // in opposite directions cancel to 0.
            s.m_contribution += contribution;
            return;
        }
    }
    if (!IsBelow(d)) {
        // An edge from above that bounds no polygon lies inside one region
        // or outside all of them.
        const GR_Segment2d side(Pos(to), Pos(v));
        if (!FindPolygonWithRightSide(side, v) && !FindPolygonWithLeftSide(side, v))
            return;
    }
    m_degeneratedSegments.push_back({d, from, to, contribution});
}

void GR_ZVTriangulation::HandleDegeneratedPair(
    int32_t v, const DegeneratedSegment& a, const DegeneratedSegment& b, bool first, int32_t& winding)
{
    const GR_Point2d at = Pos(v);
    const bool aDown = IsBelow(a.m_direction);
    const bool bDown = IsBelow(b.m_direction);
    if (aDown && bDown) {
        // Positive if b follows a clockwise within half a turn. For a = (1, -1) and b = (-1, -1)
        // it is 1 + 1 = 2: the sector lies below v, with b as its left edge and a as its right
        // one.
        const double cross = a.m_direction.m_y * b.m_direction.m_x - a.m_direction.m_x * b.m_direction.m_y;
        if (cross > 0.0) {
            // The sector between the two edges opens below v.
            if (winding == 0)
                return;
            MonotonePolygon* p = CreatePolygon();
            p->m_winding = winding;
            p->Init(b.m_to, v, a.m_to);
            int32_t rank;
            // The new polygon belongs directly after the one that has the edge to b as its right
            // side. Only an active polygon has a usable rank; otherwise the place is found from
            // the position of v.
            const MonotonePolygon* q = FindPolygonWithRightSide(GR_Segment2d(at, Pos(b.m_to)), Representative(b.m_to));
            if (q && q->m_place == MonotonePolygon::Place::Active)
                rank = q->m_rank;
            else
                FindEdgeDirectlyLeftOf(v, rank);
            InsertPolygonInSetAfter(p, rank);
            return;
        }
        // The sector holds the upward direction: v splits the polygon
        // around it.
        int32_t rank;
        MonotonePolygon* l = FindEdgeDirectlyLeftOf(v, rank);
        if (!l) {
            // No polygon lies above v, so the count for the sectors that follow starts from
            // outside.
            winding = 0;
            return;
        }
        // Going clockwise through the upward direction, a is the left edge and b the right one,
        // which is the order SplitPolygon expects.
        winding = l->m_winding;
        SplitPolygon(l, v, rank, a.m_to, b.m_to);
        return;
    }
    if (aDown) {
        // From a below to b above the sector lies on the left of v, so a right chain comes down
        // along b and goes on along a.
        if (MonotonePolygon* r = FindPolygonWithRightSide(GR_Segment2d(Pos(b.m_to), at), v))
            ContinueRightChain(r, v, a.m_to);
        return;
    }
    if (bDown) {
        // Here the sector lies on the right of v, so a left chain comes down along a and goes on
        // along b.
        if (MonotonePolygon* p = FindPolygonWithLeftSide(GR_Segment2d(Pos(a.m_to), at), v))
            ContinueLeftChain(p, v, b.m_to);
        return;
    }
    if (first)
        WaitLeftOf(v);
    // Both edges come from above. A polygon between them has a as its left side and both chains
    // ending at v.
    if (MonotonePolygon* c = FindCompletePolygonWithLeftSide(GR_Segment2d(Pos(a.m_to), at), v))
        ParkOrClose(c, v);
    if (first) {
        // The pair that closes the circle is where the outer polygons merge: the one bounded on
        // the left by a is parked or closed, and the one bounded on the right by b is marked as
        // waiting at v.
        if (MonotonePolygon* p = FindPolygonWithLeftSide(GR_Segment2d(Pos(a.m_to), at), v))
            ParkOrClose(p, v);
        if (MonotonePolygon* r = FindPolygonWithRightSide(GR_Segment2d(Pos(b.m_to), at), v)) {
            r->m_waiting = true;
            r->m_anchor = v;
        }
    }
}

// Monotone polygons to triangles

void GR_ZVTriangulation::EmitTriangle(int32_t a, int32_t b, int32_t c)
{
    Triangle t;
    t.m_points[0] = a;
    t.m_points[1] = b;
    t.m_points[2] = c;
    m_triangles.push_back(t);
}

void GR_ZVTriangulation::TriangulateAndReleasePolygon(MonotonePolygon* p)
{
    if (!p)
        return;
    const Outline& outline = p->m_outline;
    // A region of winding 0 lies outside, and two points enclose nothing; both are merely
    // released.
    if (p->m_winding != 0 && outline.Size() > 2) {
        m_polygonVertices.clear();
        // If the ends coincide, the last entry repeats the first position and is left out. Reading
        // from back to front puts the right chain first, from its lower end up to the top, and
        // then the left chain down.
        const bool closed = Pos(outline.Front()) == Pos(outline.Back());
        for (int32_t k = outline.Size() - (closed ? 2 : 1); k >= 0; --k)
            m_polygonVertices.push_back(outline.At(k));
        const int32_t m = static_cast<int32_t>(m_polygonVertices.size());
        // A closed outline of three entries has only two vertices left here.
        if (m >= 3) {
            m_topPosition = 0;
            m_bottomPosition = 0;
            for (int32_t k = 1; k < m; ++k) {
                const GR_Point2d& q = Pos(m_polygonVertices[k]);
                if (MonotoneComp(q, Pos(m_polygonVertices[m_topPosition])))
                    m_topPosition = k;
                if (MonotoneComp(Pos(m_polygonVertices[m_bottomPosition]), q))
                    m_bottomPosition = k;
            }
            // The callback gets its own buffer filled and is told afterwards. This happens before
            // the chains are checked, so it also receives outlines that yield no triangles.
            if (m_callback) {
                std::vector<GR_Point2d>& points = m_callback->GetOutline();
                points.clear();
                for (const int32_t i : m_polygonVertices)
                    points.push_back(Pos(i));
                m_callback->OutlineFilled();
            }
            if (m == 3)
                EmitTriangle(m_polygonVertices[0], m_polygonVertices[1], m_polygonVertices[2]);
            else if (MergeMonotoneChains())
                TriangulateMergedChains();
        }
    }
    ReleasePolygon(p);
}

bool GR_ZVTriangulation::MergeMonotoneChains()
{
    const int32_t m = static_cast<int32_t>(m_polygonVertices.size());
    const int32_t top = m_topPosition;
    const int32_t bottom = m_bottomPosition;
    const GR_Point2d& t = Pos(m_polygonVertices[top]);
    const GR_Point2d& prev = Pos(m_polygonVertices[(top + m - 1) % m]);
    const GR_Point2d& next = Pos(m_polygonVertices[(top + 1) % m]);
    // The cross product of the edges from the top to prev and to next. With prev at (1, -1) and
    // next at (-1, -1) it is -1 - 1 = -2: prev starts the right chain, as expected. A positive
    // value means that the sides are swapped, and no triangles are made.
    const double cross = (next.m_y - t.m_y) * (prev.m_x - t.m_x) - (next.m_x - t.m_x) * (prev.m_y - t.m_y);
    if (cross > 0.0)
        return false;

    m_mergedOrder.clear();
    m_chainSides.clear();
    // Top and bottom belong to both chains; they take the first and the last place in the order
    // whatever side is noted for them.
    m_mergedOrder.push_back(top);
    m_chainSides.push_back(0);
    int32_t down = (top + m - 1) % m;
    int32_t up = (top + 1) % m;
    for (int32_t round = 0; !(down == bottom && up == bottom); ++round) {
        // Each round takes one vertex, and m - 2 of them lie between top and bottom. More rounds
        // mean that the chains do not meet at the bottom.
        if (round >= m)
            return false;
        // The higher of the two next vertices goes first, and a chain that has reached the bottom
        // waits for the other. At equal positions the left chain goes first. Side 0 is the right
        // chain, side 1 the left.
        const bool takeDown = up == bottom
            || (down != bottom && MonotoneComp(Pos(m_polygonVertices[down]), Pos(m_polygonVertices[up])));
        if (takeDown) {
            m_mergedOrder.push_back(down);
            m_chainSides.push_back(0);
            down = (down + m - 1) % m;
        } else {
            m_mergedOrder.push_back(up);
            m_chainSides.push_back(1);
            up = (up + 1) % m;
        }
    }
    m_mergedOrder.push_back(bottom);
    m_chainSides.push_back(1);
    return true;
}

void GR_ZVTriangulation::TriangulateMergedChains()
{
    // Entries of the stack and of the merged order are positions in the
    // polygon-vertex vector; triangles take the point indices.
    auto point = [this](int32_t k) { return m_polygonVertices[m_mergedOrder[k]]; };
    auto emit = [&](int32_t a, int32_t b, int32_t c) { EmitTriangle(point(a), point(b), point(c)); };
    const int32_t count = static_cast<int32_t>(m_mergedOrder.size());
    // The stack holds indices into m_mergedOrder of vertices already passed that still lack
    // triangles. Its last entry is the vertex just before q.
    m_stack.clear();
    m_stack.push_back(0);
    m_stack.push_back(1);
    for (int32_t q = 2; q < count - 1; ++q) {
        const int32_t side = m_chainSides[q];
        // On the same chain q can cut off the latest vertices one by one, as long as the diagonal
        // stays inside the polygon.
        if (side == m_chainSides[m_stack.back()]) {
            int32_t t = m_stack.back();
            int32_t j = static_cast<int32_t>(m_stack.size()) - 2;
            const GR_Point2d& u = Pos(point(q));
            for (; j >= 0; --j) {
                const int32_t s = m_stack[j];
                // For the left chain with s = (0, 0) and u = (-1, -3), a vertex t = (-2, -1) gives
                // -3 - 2 = -5: it bulges outwards and is cut off. With t = (0, -1) the value is 3
                // - 2 = 1, the diagonal would run outside, and the loop stops.
                const double c = (Pos(point(t)) - u).Cross(Pos(point(s)) - u);
                if (side == 1 ? c > 0.0 : c <= 0.0)
                    break;
                emit(q, t, s);
                t = s;
            }
            // Keeps what q could not reach, then the last vertex it did reach, then q. From 0, 1,
            // 2 with q = 3 and one triangle (3, 2, 1), the stack becomes 0, 1, 3.
            m_stack.resize(j + 1);
            m_stack.push_back(t);
            m_stack.push_back(q);
        } else {
            // From the opposite chain q sees the whole stack, and a fan of triangles uses it up.
            // The edge from q - 1 to q is what remains open below.
            for (size_t k = 1; k < m_stack.size(); ++k)
                emit(q, m_stack[k - 1], m_stack[k]);
            m_stack.clear();
            m_stack.push_back(q - 1);
            m_stack.push_back(q);
        }
    }
    // The bottom vertex sees all that is left. Altogether m vertices give m - 2 triangles.
    for (size_t k = 1; k < m_stack.size(); ++k)
        emit(count - 1, m_stack[k - 1], m_stack[k]);
}

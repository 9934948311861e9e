#include "VS_VectorizationCanvas.h"

#include "PL_DeviceContext.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <new>

using VS_ScanConvert::Point;

namespace {

// Rows below the mask are never scanned; rows above it are stepped through
// but draw nothing. A triangle reaching far above the mask (only damaged
// geometry does) has its edges cut at row 0 instead, so that no triangle
// costs more than a few thousand rows outside the mask.
constexpr int32_t kSteppedRows = VS_ScanConvert::kExactMargin;

// Sets the bits of pixels a to b (either order) of row y, clipped to the
// mask. Kept internal and inlined: the triangle loop calls it for every row.
[[gnu::always_inline]] inline void OrSpan(unsigned char* bits, unsigned stride, uint32_t width, uint32_t height,
    const uint8_t (&partial)[8][8], int32_t y, int32_t a, int32_t b)
{
    if (a > b)
        std::swap(a, b);
    if (y < 0 || uint32_t(y) >= height || b < 0 || a >= int32_t(width))
        return;
    const uint32_t from = uint32_t(std::max(a, 0));
    const uint32_t to = std::min(uint32_t(b), width - 1);
    const std::size_t rowStart = std::size_t(y) * stride;
    unsigned char* row = bits + rowStart;
    const uint32_t firstByte = from / 8;
    const uint32_t lastByte = to / 8;
    // Short spans, the common case for strokes cut into thin triangles, are
    // one unaligned 64-bit OR when eight bytes are left in the buffer (the
    // bytes past the span get zero bits).
    if (to - from < 56 && rowStart + firstByte + 8 <= std::size_t(stride) * height) {
        const uint32_t first = from % 8;
        const uint32_t last = to - firstByte * 8;
        // The word as its bytes lie in memory, read big-endian: pixel p of
        // the word is bit 63 - p.
        const uint64_t mask = (~uint64_t(0) >> first) & (~uint64_t(0) << (63 - last));
        uint64_t word;
        std::memcpy(&word, row + firstByte, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word |= __builtin_bswap64(mask);
        else
            word |= mask;
        std::memcpy(row + firstByte, &word, sizeof word);
        return;
    }
    if (firstByte == lastByte) {
        row[firstByte] |= partial[from % 8][to % 8];
        return;
    }
    uint32_t fullFrom = firstByte;
    uint32_t fullTo = lastByte;
    if (from % 8 != 0) {
        row[firstByte] |= partial[from % 8][7];
        ++fullFrom;
    }
    if (to % 8 != 7) {
        row[lastByte] |= partial[0][to % 8];
        --fullTo;
    }
    if (fullFrom <= fullTo)
        std::memset(row + fullFrom, 0xFF, std::size_t(fullTo - fullFrom + 1));
}

} // namespace

VS_VectorizationCanvas::VS_VectorizationCanvas(long width, long height)
    : m_zProjected(DBL_MAX)
{
    for (unsigned i = 0; i < 8; ++i)
        for (unsigned j = i; j < 8; ++j)
            m_partial[i][j] = uint8_t(((1u << (j - i + 1)) - 1) << (7 - j));
    const auto clampSize
        = [](long size) { return size > 0 ? uint32_t(std::min<unsigned long>((unsigned long)size, UINT32_MAX)) : 0u; };
    Create(clampSize(width), clampSize(height), 0);
}

VS_VectorizationCanvas::~VS_VectorizationCanvas()
{
    m_maskRef.Reset(nullptr);
}

bool VS_VectorizationCanvas::Create(unsigned width, unsigned height, unsigned)
{
    m_maskRef.Reset(nullptr);
    m_mask.reset();
    m_bits = nullptr;
    m_stride = 0;
    m_width = m_height = 0;
    m_edges.Reset();
    try {
        m_mask = std::make_unique<BM_PixelMap<BM_Pixel1>>(
            width, height, BM_PixelMap<BM_Pixel1>::OwnerPersData {true, true});
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_mask->GetRef(m_maskRef, true);
    m_bits = m_mask->GetBufferStart();
    m_stride = m_mask->GetBytesPerRow();
    if (m_bits) {
        m_width = width;
        m_height = height;
    }
    m_pending.clear();
    m_pendingTop = INT32_MAX;
    m_pendingBottom = INT32_MIN;
    if (m_bits) {
        try {
            m_pending.resize(height);
        } catch (const std::bad_alloc&) {
            // Fans then set their triangles' spans one by one.
            m_pending.clear();
            m_pending.shrink_to_fit();
        }
    }
    // Whatever the new mask holds is cleared by the first clear.
    m_dirtyLeft = m_dirtyTop = 0;
    m_dirtyRight = int32_t(std::min<uint32_t>(m_width, INT32_MAX)) - 1;
    m_dirtyBottom = int32_t(std::min<uint32_t>(m_height, INT32_MAX)) - 1;
    return true;
}

bool VS_VectorizationCanvas::BeginDraw(bool, bool clear, bool)
{
    if (!m_bits || !clear)
        return true;
    const int32_t top = std::max(m_dirtyTop, 0);
    const int64_t bottom = std::min<int64_t>(m_dirtyBottom, int64_t(m_height) - 1);
    const int32_t left = std::max(m_dirtyLeft, 0);
    const int64_t right = std::min<int64_t>(m_dirtyRight, int64_t(m_width) - 1);
    if (top <= bottom && left <= right) {
        const std::size_t firstByte = std::size_t(left) / 8;
        const std::size_t bytes = std::size_t(right) / 8 - firstByte + 1;
        if (bytes == m_stride) {
            std::memset(m_bits + std::size_t(top) * m_stride, 0, std::size_t(bottom - top + 1) * m_stride);
        } else {
            for (int64_t y = top; y <= bottom; ++y)
                std::memset(m_bits + std::size_t(y) * m_stride + firstByte, 0, bytes);
        }
    }
    m_dirtyLeft = m_dirtyTop = 0;
    m_dirtyRight = m_dirtyBottom = -1;
    return true;
}

void VS_VectorizationCanvas::AddDirty(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_dirtyLeft > m_dirtyRight) {
        m_dirtyLeft = left;
        m_dirtyTop = top;
        m_dirtyRight = right;
        m_dirtyBottom = bottom;
        return;
    }
    m_dirtyLeft = std::min(m_dirtyLeft, left);
    m_dirtyTop = std::min(m_dirtyTop, top);
    m_dirtyRight = std::max(m_dirtyRight, right);
    m_dirtyBottom = std::max(m_dirtyBottom, bottom);
}

VS_RGBA VS_VectorizationCanvas::GetPixel(unsigned x, unsigned y)
{
    if (x >= m_width || y >= m_height)
        return VS_RGBA(0, 0, 0, 255);
    const bool set = (m_bits[std::size_t(y) * m_stride + x / 8] >> (7 - x % 8)) & 1;
    return set ? VS_RGBA(1, 1, 1, 255) : VS_RGBA(0, 0, 0, 255);
}

void VS_VectorizationCanvas::SetArrays(const VS_Vector* vertices, const VS_RGBA*)
{
    m_vertices = vertices;
}

void VS_VectorizationCanvas::SetArray(const VS_Vector* vertices, unsigned long, VS_RGBA)
{
    m_vertices = vertices;
}

void VS_VectorizationCanvas::SetProjectionMatrixImpl(const VS_Matrix& matrix)
{
    m_projection = matrix;
    InvalidateWorld2NormalizedDevice();
    m_zProjected = DBL_MAX;
}

void VS_VectorizationCanvas::SetModelMatrixImpl(const VS_Matrix& matrix)
{
    m_model = matrix;
    InvalidateWorld2NormalizedDevice();
    m_zProjected = DBL_MAX;
}

void VS_VectorizationCanvas::GetProjectionMatrix(VS_Matrix& matrix) const
{
    matrix = m_projection;
}

void VS_VectorizationCanvas::GetModelMatrix(VS_Matrix& matrix) const
{
    matrix = m_model;
}

float VS_VectorizationCanvas::GetZProjected()
{
    if (m_zProjected == DBL_MAX) {
        VS_Matrix m;
        m.MatrixMult(m_model, m_projection);
        m_zProjected = m.TransformVector(VS_Vector()).m_z;
    }
    return float(m_zProjected);
}

void VS_VectorizationCanvas::RenderVertices(
    unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*, const VS_CanvasTextureObj*)
{
    if (!m_vertices || !m_bits)
        return;
    const VS_Matrix& m = GetWorld2NormalizedDeviceMatrix();
    const auto pixel
        = [&](unsigned i, Point& p) { return VS_ScanConvert::ToPixel(m.TransformVector(m_vertices[first + i]), p); };
    Point a, b, c;
    if (kind == kTriangleFan) {
        if (count < 3)
            return;
        const bool okA = pixel(0, a);
        bool okB = pixel(1, b);
        const auto direct = [this](int32_t y, int32_t x0, int32_t x1) {
            OrSpan(m_bits, m_stride, m_width, m_height, m_partial, y, x0, x1);
        };
        const auto gather = [this](int32_t y, int32_t x0, int32_t x1) { GatherSpan(y, x0, x1); };
        const bool gathering = !m_pending.empty();
        // Fans of a few dozen points (the brush's capsules) gather their
        // outline's rows; big ones cost less triangle by triangle.
        if (gathering && count > 4 && count <= 256) {
            m_fanPoints.resize(count);
            bool all = true;
            for (unsigned i = 0; i < count && all; ++i)
                all = pixel(i, m_fanPoints[i]);
            if (all && FillOutlineFan(m_fanPoints.data(), count)) {
                SetPendingSpans();
                return;
            }
        }
        // Whether the last triangle's spans wait in m_pending as the scan
        // converter handed them out, its edges uncut.
        bool lastGathered = false;
        for (unsigned i = 2; i < count; ++i) {
            const bool okC = pixel(i, c);
            const bool draw = okA && okB && okC;
            const bool farAbove = draw && std::min({a.y, b.y, c.y}) < -kSteppedRows;
            // Every span lies within the vertices' box.
            if (draw)
                AddDirty(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                    std::max({a.y, b.y, c.y}));
            if (draw && !gathering)
                FillTriangle(a, b, c, direct);
            else if (draw && lastGathered && !farAbove)
                FillNextFanTriangle(a, b, c);
            else if (draw)
                FillTriangle(a, b, c, gather);
            lastGathered = gathering && draw && !farAbove;
            b = c;
            okB = okC;
        }
        if (gathering)
            SetPendingSpans();
    } else if (kind == kPolyline) {
        if (count < 2)
            return;
        bool okA = pixel(0, a);
        for (unsigned i = 1; i < count; ++i) {
            const bool okB = pixel(i, b);
            Point from = a, to = b;
            if (okA && okB && VS_ScanConvert::ClipToMargin(from, to, int32_t(m_width), int32_t(m_height))) {
                AddDirty(
                    std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
                VS_ScanConvert::Line(from, to, [this](int32_t x, int32_t y) { SetPixel(x, y); });
            }
            a = b;
            okA = okB;
        }
    }
}

template <class SpanFn> void VS_VectorizationCanvas::FillTriangle(Point a, Point b, Point c, SpanFn&& span)
{
    const bool farAbove = std::min({a.y, b.y, c.y}) < -kSteppedRows;
    VS_ScanConvert::Triangle(m_edges, a, b, c, int32_t(m_height), farAbove, span);
}

// A fan's thin triangles meet along shared edges, so that row by row their
// spans overlap: each row keeps the union of the spans that touch it and
// sets its bits once, where setting every triangle's span would write the
// same bytes hundreds of times. A span that does not touch the row's union
// sets that union and takes its place, so every pixel of every span is set
// in the end, and only those.
inline void VS_VectorizationCanvas::GatherSpan(int32_t y, int32_t a, int32_t b)
{
    if (y < 0)
        return;
    if (a > b)
        std::swap(a, b);
    PendingSpan& p = m_pending[std::size_t(y)];
    if (p.from > p.to) {
        m_pendingTop = std::min(m_pendingTop, y);
        m_pendingBottom = std::max(m_pendingBottom, y);
    } else if (a <= p.to + 1 && b + 1 >= p.from) {
        a = std::min(a, p.from);
        b = std::max(b, p.to);
    } else {
        OrSpan(m_bits, m_stride, m_width, m_height, m_partial, y, p.from, p.to);
    }
    p.from = a;
    p.to = b;
}

// Widens the pending spans of rows y to end - 1 to the edge's pixels and
// leaves the edge on row end. The edge's slope decides the stepping once
// for the run. Inlined into its callers: most runs are a few rows, and a
// call copied the edge in and out.
[[gnu::always_inline]] inline int32_t VS_VectorizationCanvas::WidenSpans(
    VS_ScanConvert::Edge& edge, int32_t y, int32_t end)
{
    VS_ScanConvert::Edge e = edge;
    for (; y < std::min(end, 0); ++y)
        e.Step();
    PendingSpan* p = m_pending.data() + std::max(y, 0);
    const auto widen = [&p](int32_t x) {
        p->from = std::min(p->from, x);
        p->to = std::max(p->to, x);
        ++p;
    };
    if (e.signedQuotient == 0) {
        // Steeper than 45 degrees: Edge::Step() moves x by at most one
        // pixel, when the error passes dy. Kept as error - dy, the error
        // is all that one row waits for from the last.
        int32_t x = e.x;
        int32_t over = e.error - e.dy;
        for (; y < end; ++y) {
            widen(x);
            over += e.remainder;
            const int32_t back = over - e.dy;
            const bool moved = over > 0;
            x += moved ? e.sign : 0;
            over = moved ? back : over;
        }
        e.x = x;
        e.error = over + e.dy;
    } else {
        for (; y < end; ++y) {
            widen(e.x);
            e.Step();
        }
    }
    edge = e;
    return y;
}

// Fills the fan's triangle (centre, shared, c) whose edge centre-shared the
// last triangle had too, with that triangle's spans still pending. On the
// rows of the shared edge both triangles' spans hold its pixel, so the union
// is the pending span widened to this triangle's other edge: each edge of
// the fan is stepped once, and those rows need no second span. The other
// rows take the span between the edges centre-c and shared-c.
void VS_VectorizationCanvas::FillNextFanTriangle(Point centre, Point shared, Point c)
{
    using VS_ScanConvert::Edge;
    const int32_t top = std::min({centre.y, shared.y, c.y});
    const int32_t bottom = std::min(std::max({centre.y, shared.y, c.y}), int32_t(m_height));
    if (bottom <= 0)
        return;
    const int32_t sharedFrom = std::min(centre.y, shared.y);
    const int32_t sharedTo = std::max(centre.y, shared.y);
    // Edges that are horizontal span no rows.
    Edge rim, spoke;
    rim.startRow = rim.endRow = spoke.startRow = spoke.endRow = top;
    if (shared.y != c.y)
        shared.y < c.y ? rim.Start(shared, c) : rim.Start(c, shared);
    if (centre.y != c.y)
        centre.y < c.y ? spoke.Start(centre, c) : spoke.Start(c, centre);
    int32_t y = top;
    while (y < bottom) {
        // The rows up to the next edge's start or end share one set of
        // edges.
        int32_t end = bottom;
        for (const int32_t row : {sharedFrom, sharedTo, rim.startRow, rim.endRow, spoke.startRow, spoke.endRow})
            if (row > y)
                end = std::min(end, row);
        const bool onShared = y >= sharedFrom && y < sharedTo;
        const bool onRim = y >= rim.startRow && y < rim.endRow;
        const bool onSpoke = y >= spoke.startRow && y < spoke.endRow;
        if (onShared && (onRim || onSpoke)) {
            Edge& e = onRim ? rim : spoke;
            y = WidenSpans(e, y, end);
        } else if (onRim && onSpoke) {
            Edge e0 = rim;
            Edge e1 = spoke;
            for (;;) {
                GatherSpan(y, e0.x, e1.x);
                if (++y == end)
                    break;
                e0.Step();
                e1.Step();
            }
            e0.Step();
            e1.Step();
            rim = e0;
            spoke = e1;
        } else {
            y = end;
        }
    }
}

// A fan over an outline that goes down once and up once (the brush's
// capsules and discs), gathered without visiting its triangles one by one.
// On any row the triangles of such a fan that hold the row are consecutive,
// and two consecutive ones both hold the spoke between them there: a gap
// in either would make the outline cross the row four times. So the union
// of their spans runs from the leftmost to the rightmost pixel of the edges
// on the row. The outline's edges give both ends; a spoke matters only
// where it may pass them. An edge's pixel on a row is its line's x rounded
// up, or one more, when x moves right; rounded down, or one less, when x
// moves left; that x when x stays (x leaves the top vertex by the quotient
// rounded up, or by one pixel more). So a spoke's pixel is at most its x
// rounded down, plus one if it moves right, and the right side's at least
// its x rounded up, less one if it moves left: the spoke's is not past the
// side's where the lines are more apart than the two ones less one. The
// same holds on the left. The spoke is stepped over its other rows only.
// Between two corners of the sides the distances are linear in the row, so
// those rows are found a stretch at a time, in doubles, which within the
// coordinate limit err by far less than the hundredth of a pixel kept in
// hand. False, with nothing done, for other fans (they take their
// triangles one by one).
bool VS_VectorizationCanvas::FillOutlineFan(const Point* points, unsigned count)
{
    std::vector<Point>& q = m_outline;
    q.clear();
    for (unsigned i = 0; i < count; ++i)
        if (q.empty() || points[i].x != q.back().x || points[i].y != q.back().y)
            q.push_back(points[i]);
    while (q.size() > 1 && q.back().x == q.front().x && q.back().y == q.front().y)
        q.pop_back();
    const std::size_t n = q.size();
    if (n < 3)
        return false;
    // The first point again, so that edge i runs from q[i] to q[i + 1].
    q.push_back(q[0]);
    const auto after = [n](std::size_t i) { return i + 1 == n ? 0 : i + 1; };
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& v = q[i];
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    if (minY < -kSteppedRows)
        return false;
    // The outline goes down once and up once: its side going down and its
    // side going up (reversed) each run from the top row to the bottom one.
    const auto dyOf = [&](std::size_t i) { return q[i + 1].y - q[i].y; };
    int changes = 0;
    int last = 0;
    std::size_t downStart = n, upStart = n;
    for (std::size_t lap = 0; lap < 2; ++lap)
        for (std::size_t i = 0; i < n; ++i) {
            const int32_t dy = dyOf(i);
            const int d = dy > 0 ? 1 : dy < 0 ? -1 : 0;
            if (d == 0 || d == last)
                continue;
            if (last != 0) {
                changes += int(lap);
                (d > 0 ? downStart : upStart) = i;
            }
            last = d;
        }
    if (changes != 2 || downStart == n || upStart == n)
        return false;
    // Each side as its edges that span rows, top to bottom, two points an
    // edge: one edge of a side holds each row (rows are half-open), however
    // flat steps break the side.
    std::vector<Point>& down = m_sides[0];
    std::vector<Point>& up = m_sides[1];
    down.clear();
    for (std::size_t i = downStart; dyOf(i) >= 0; i = after(i))
        if (dyOf(i) > 0) {
            down.push_back(q[i]);
            down.push_back(q[i + 1]);
        }
    up.clear();
    for (std::size_t i = upStart; dyOf(i) <= 0; i = after(i))
        if (dyOf(i) < 0) {
            up.push_back(q[i]);
            up.push_back(q[i + 1]);
        }
    std::reverse(up.begin(), up.end());
    // With y growing downward, an outline of positive area goes down on its
    // right. (Were the sides to cross, no row would find a spoke inside
    // both, and the spokes would be stepped whole.)
    int64_t area = 0;
    for (std::size_t i = 0; i < n; ++i)
        area += int64_t(q[i].x) * q[i + 1].y - int64_t(q[i + 1].x) * q[i].y;
    const std::vector<Point>& right = area > 0 ? down : up;
    const std::vector<Point>& left = area > 0 ? up : down;

    AddDirty(minX, minY, maxX, maxY);
    const int32_t height = int32_t(m_height);
    const int32_t top = std::max(minY, 0);
    const int32_t bottom = std::min(maxY, height);
    if (top >= bottom)
        return true;
    using VS_ScanConvert::Edge;
    // Widens rows from..to - 1 (within the mask) to the pixels of an edge
    // on its first row.
    const auto step = [&](const Edge& started, int32_t from, int32_t to) {
        from = std::max(from, 0);
        to = std::min(to, height);
        if (from >= to)
            return;
        Edge e = started;
        e.Advance(from - e.startRow);
        WidenSpans(e, from, to);
    };
    Edge edge;
    for (std::size_t i = 0; i < n; ++i) {
        Point a = q[i], b = q[i + 1];
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        edge.Start(a, b);
        step(edge, a.y, b.y);
    }
    // The rows where an edge of either side starts, top to bottom, with the
    // x of both sides' edges there and their slopes down to the next such
    // row.
    std::vector<SideRow>& rows = m_sideRows;
    rows.clear();
    {
        std::size_t i = 0, k = 0;
        int32_t y = minY;
        const auto slopeOf = [](const Point* edge) {
            return double(edge[1].x - edge[0].x) / double(edge[1].y - edge[0].y);
        };
        for (;;) {
            const Point* r = &right[2 * i];
            const Point* l = &left[2 * k];
            const double rs = slopeOf(r), ls = slopeOf(l);
            const double rx = r[0].x + rs * (y - r[0].y), lx = l[0].x + ls * (y - l[0].y);
            const int32_t start = y;
            y = std::min(r[1].y, l[1].y);
            const int32_t last = y - 1;
            rows.push_back({start, rx, lx, rs, ls, rx + rs * (last - start), lx + ls * (last - start),
                double(rs < 0.0), double(ls > 0.0)});
            if (y >= maxY)
                break;
            if (r[1].y == y)
                ++i;
            if (l[1].y == y)
                ++k;
        }
        rows.push_back({maxY, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    }
    // What an edge's pixel may reach past its line rounded toward a side:
    // one pixel when x moves that way, nothing otherwise. Converted, not
    // chosen: the choice compiled to a branch that often failed.
    const auto reach = [](bool movesThatWay) { return double(movesThatWay); };
    // The hundredth of a pixel kept in hand for the doubles.
    constexpr double kSlack = 0.01;
    // Narrows [from, to] within [y0, y1] to where a distance going linearly
    // from g0 to g1 is at least `apart`; false when nowhere.
    const auto keepApart = [](double y0, double g0, double y1, double g1, double apart, double& from, double& to) {
        if (g0 >= apart && g1 >= apart)
            return true;
        if (g0 < apart && g1 < apart)
            return false;
        const double y = y0 + (apart - g0) * (y1 - y0) / (g1 - g0);
        if (g0 < apart)
            from = std::max(from, y);
        else
            to = std::min(to, y);
        return from <= to;
    };
    // Spokes of fewer rows are stepped whole: looking for the rows they
    // may skip costs more than it saves.
    constexpr int32_t kShortSpoke = 64;
    for (std::size_t j = 2; j + 1 < n; ++j) {
        Point a = q[0], b = q[j];
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        if (b.y <= 0 || a.y >= height)
            continue;
        edge.Start(a, b);
        if (b.y - a.y <= kShortSpoke) {
            step(edge, a.y, b.y);
            continue;
        }
        const double slope = double(b.x - a.x) / double(b.y - a.y);
        const double spokeRight = reach(slope > 0.0) - 1.0 + kSlack, spokeLeft = reach(slope < 0.0) - 1.0 + kSlack;
        // Only the spoke's rows on the mask are looked at: the corners
        // looked at stay within them however many the fan has.
        const int32_t from = std::max(a.y, 0);
        const int32_t end = std::min(b.y, height);
        std::size_t k = 0;
        while (rows[k + 1].y <= from)
            ++k;
        // The first row whose pixel of the spoke is not yet accounted for.
        int32_t next = from;
        for (int32_t y0 = from; y0 < end; y0 = rows[++k].y) {
            // Rows y0 to y1 share the sides' edges.
            const SideRow& row = rows[k];
            const int32_t y1 = std::min(rows[k + 1].y, end) - 1;
            const double s0 = a.x + slope * (y0 - a.y), s1 = a.x + slope * (y1 - a.y);
            // Only a spoke's first and last stretches may be cut short.
            double rightX0 = row.right, leftX0 = row.left, rightX1 = row.rightLast, leftX1 = row.leftLast;
            if (y0 != row.y) [[unlikely]] {
                rightX0 = row.right + row.rightSlope * (y0 - row.y);
                leftX0 = row.left + row.leftSlope * (y0 - row.y);
            }
            if (y1 != rows[k + 1].y - 1) [[unlikely]] {
                rightX1 = row.right + row.rightSlope * (y1 - row.y);
                leftX1 = row.left + row.leftSlope * (y1 - row.y);
            }
            const double right0 = rightX0 - s0, right1 = rightX1 - s1;
            const double left0 = s0 - leftX0, left1 = s1 - leftX1;
            // The spoke's pixel may reach toward a side, the side's away
            // from the spoke: the lines must be more apart than both
            // reaches less one.
            const double apartRight = spokeRight + row.rightReach;
            const double apartLeft = spokeLeft + row.leftReach;
            int32_t first = y0, last = y1;
            if (right0 < apartRight || right1 < apartRight || left0 < apartLeft || left1 < apartLeft) {
                double lo = y0, hi = y1;
                if (keepApart(y0, right0, y1, right1, apartRight, lo, hi)
                    && keepApart(y0, left0, y1, left1, apartLeft, lo, hi)) {
                    first = int32_t(std::ceil(lo));
                    last = int32_t(std::floor(hi));
                } else {
                    first = 1;
                    last = 0;
                }
            }
            // Most stretches follow one where the spoke was inside too:
            // nothing waits to be stepped.
            if (first <= last) {
                if (next < first)
                    step(edge, next, first);
                next = std::max(next, last + 1);
            }
        }
        step(edge, next, end);
    }
    m_pendingTop = std::min(m_pendingTop, top);
    m_pendingBottom = std::max(m_pendingBottom, bottom - 1);
    return true;
}

void VS_VectorizationCanvas::SetPendingSpans()
{
    for (int32_t y = m_pendingTop; y <= m_pendingBottom; ++y) {
        PendingSpan& p = m_pending[std::size_t(y)];
        if (p.from <= p.to)
            OrSpan(m_bits, m_stride, m_width, m_height, m_partial, y, p.from, p.to);
        p = PendingSpan();
    }
    m_pendingTop = INT32_MAX;
    m_pendingBottom = INT32_MIN;
}

void VS_VectorizationCanvas::SetPixel(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || uint32_t(x) >= m_width || uint32_t(y) >= m_height)
        return;
    m_bits[std::size_t(y) * m_stride + std::size_t(x) / 8] |= uint8_t(0x80u >> (x % 8));
}

#pragma once

#include "SR_Colour.h"
#include "SR_Vector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class SR_BitMapCanvas;
class SR_MaskLine;
class SR_Sampling;
class SR_Shader;
class SR_WideMaskLine;
struct SR_Options;

// Coordinates and lengths are brought into this range before any
// conversion to an integer: far beyond any image, far inside int.
inline constexpr float kSR_CoordinateLimit = 1.0e8f;

// A float as an int: NaN gives the lower limit, values beyond the limits the
// limit, others truncate towards zero.
inline int SR_Truncate(double v, int low = -(1 << 30), int high = 1 << 30)
{
    if (!(v > double(low)))
        return low;
    if (v > double(high))
        return high;
    return int(v);
}

// The line of one edge: y = M x + B in pixel coordinates, direction +1 when
// the edge runs towards larger x, -1 otherwise.
struct SR_PartialSegmentInfo
{
    float m_direction;
    float m_m;
    float m_b;
};

struct SR_PartialSegment
{
    float m_xFrom;
    float m_xTo;
    const SR_PartialSegmentInfo* m_info;
};

// The sub-rows an edge counts in sub-columns `from` to `to` - 1 (0 <= from <
// to <= 16) of one pixel: `o` is where the edge's line crosses the first of
// them, in sub-rows below the top of the row, and moves on by `m` a
// sub-column. A column whose crossing lies within the row counts the
// int(16 - o) sub-rows below it; one within the sub-row below the row counts
// one and the walk goes on from 15; others count none. Fills all 16 entries
// of `rows` (0 outside the columns), leaves `o` after the last column and
// answers whether any column was within reach.
bool SR_CountSubRows(double& o, double m, int from, int to, uint8_t rows[16]);
// SR_CountSubRows the way a stroke's direct rows count a pixel of an edge
// that starts at `o` (their AVX2 way where SR_UseAvx2 allows it and a float
// holds `m`, as it holds an edge's slope): the same counts, crossing and
// answer.
bool SR_CountSubRowsDirect(double& o, double m, int from, int to, uint8_t rows[16]);
// SR_CountSubRows the way the walk of a polygon's segment counts a pixel of
// a segment that starts at `o` (its AVX2 way where SR_UseAvx2 allows it and
// a float holds `m`, as it holds a segment's slope): the same counts,
// crossing and answer.
bool SR_CountSubRowsWalked(double& o, double m, int from, int to, uint8_t rows[16]);

// An array of trivially copyable values whose first N lie in the object
// itself: no allocation until it holds more; beyond, its room doubles.
template <class T, std::size_t N> class SR_SmallArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    SR_SmallArray() = default;
    SR_SmallArray(const SR_SmallArray&) = delete;
    SR_SmallArray& operator=(const SR_SmallArray&) = delete;

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    bool HasRoom() const { return m_size < m_capacity; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& back() { return m_data[m_size - 1]; }
    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            Grow();
        m_data[m_size++] = value;
    }
    // push_back where there is room (size() < capacity()).
    void PushWithinRoom(const T& value) { m_data[m_size++] = value; }
    void pop_back() { --m_size; }
    // Keeps the first n (n <= size).
    void Shrink(std::size_t n) { m_size = n; }

private:
    void Grow()
    {
        std::unique_ptr<T[]> larger(new T[2 * m_capacity]);
        std::copy_n(m_data, m_size, larger.get());
        m_heap = std::move(larger);
        m_data = m_heap.get();
        m_capacity *= 2;
    }

    alignas(T) std::byte m_inline[N * sizeof(T)];
    T* m_data = reinterpret_cast<T*>(m_inline);
    std::size_t m_size = 0;
    std::size_t m_capacity = N;
    std::unique_ptr<T[]> m_heap;
};

// Two points of an edge.
struct SR_Segment
{
    const SR_Point& m_p0;
    const SR_Point& m_p1;

    float M() const { return (m_p1.m_y - m_p0.m_y) / (m_p1.m_x - m_p0.m_x); }
    // y - m x at the endpoint with the larger y (the second when equal).
    float B(float m) const
    {
        const SR_Point& t = m_p0.m_y > m_p1.m_y ? m_p0 : m_p1;
        return t.m_y - m * t.m_x;
    }
    float B() const { return B(M()); }
};

// The crossings of a polygon's outlines with the top edge of one pixel row
// and the parts of its edges inside the row.
class SR_ScanLine
{
public:
    // Both lie in arrays of the polygon's scan-line container.
    float* m_topCrossings = nullptr;
    uint32_t m_crossingCount = 0;
    SR_PartialSegment* m_segments = nullptr;
    uint32_t m_segmentCount = 0;

    // Whether any pixel the row can write is not yet covered: those from
    // its leftmost top crossing or segment end to its rightmost. Covered
    // pixels take nothing more, so a row without one adds nothing.
    bool ReachesUncovered(const SR_Sampling& sampling) const;
    // Adds the row's coverage to the sampling's polygon mask line and colours
    // it with the shader.
    void Shade(SR_Sampling& sampling, SR_Shader& shader) const;
    // Shade for a constant shader of that colour, already locked.
    void ShadeConstant(SR_Sampling& sampling, const SR_Colour& colour) const;
    // Adds the row's coverage to `line` (coverage only).
    void Shade(SR_MaskLine& line, SR_Sampling* sampling) const;
    // Shade(line, sampling) for a line that unites the coverage of several
    // polygons (a stroke's segments): the same masks, worked out pixel by
    // pixel and united at once where the row allows (ShadeUnitedDirectly),
    // else with the pixels wholly inside the top line that no edge crosses
    // set full in `line` directly. With `written`, those pixels get
    // interior bits instead (SR_MaskLine::InteriorBits: for a line coloured
    // by SR_Sampling::AddNoAlphaLine only), and every pixel whose mask is
    // written gets its bit in `written` (SR_MaskLine::EmptyInteriorMasks).
    void ShadeUnited(SR_MaskLine& line, SR_Sampling& sampling, uint64_t* written = nullptr) const;

private:
    // Rasterises the row into the sampling's polygon mask line, clipped by
    // the open stencils, thresholded without coverage anti-aliasing.
    // With `interior`, the pixels wholly inside the top line get interior
    // bits instead of full masks (SR_MaskLine::InteriorBits); DrawTopLine
    // answers whether it set any.
    void Cover(SR_Sampling& sampling, bool interior) const;
    bool DrawTopLine(SR_MaskLine& line, SR_Sampling& sampling, bool interior) const;
    // ShadeUnited for a row whose top line holds no or two crossings and
    // whose edges (at most two) cross no pixel in common, as most rows of a
    // convex polygon are: each pixel's mask is worked out from its top line
    // and its one edge and united at once, without the row's own line or
    // counters. False, with nothing written, for another row.
    bool ShadeUnitedDirectly(SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const;
    // Its body, with `Words` turning an edge's sub-row counts into mask words,
    // and its AVX2 build.
    template <typename Words>
    bool ShadeUnitedDirectlyWith(SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const;
    bool ShadeUnitedDirectlyAvx2(SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const;
    // DrawTopLine without interior bits, the wholly covered pixels that
    // `wide` holds no counts for (none when `counted` is false) set full in
    // `united` rather than in `line` (as interior bits with `written`).
    void DrawTopLineUnited(SR_MaskLine& line, SR_MaskLine& united, const SR_WideMaskLine& wide, bool counted,
        const SR_Sampling& sampling, uint64_t* written) const;
    // Counts the segment's crossings into the wide line, leaving out the
    // pixels the sampling has covered already: nothing can change them.
    // What every segment of the row asks of it, worked out once.
    struct SegmentRow
    {
        float m_width;
        int m_subColumns;
        double m_row;
    };
    // With `Words` counting a pixel's sub-rows (an edge's counts, as the
    // general way or as AVX2 takes them).
    template <typename Words>
    static void DrawSegment(
        SR_WideMaskLine& wide, const SR_PartialSegment& segment, const SR_Sampling& sampling, const SegmentRow& row);
    // The wide line reset to the sampling's row and every segment of the
    // row counted into it (DrawSegment), with `Words` counting a pixel's
    // sub-rows, and the AVX2 build.
    template <typename Words> void CountSegmentsWith(SR_WideMaskLine& wide, const SR_Sampling& sampling) const;
    void CountSegmentsAvx2(SR_WideMaskLine& wide, const SR_Sampling& sampling) const;
};

// The memory of one polygon's scan lines. Blocks of up to a few kilobytes
// come from and go back to a small store kept by each thread, so that the
// next polygon's lines are written where the last one's were (still in the
// cache) rather than into fresh memory; the store keeps a bounded number of
// blocks of each size and gives the others back to the system.
class SR_ScanLineBlock
{
public:
    SR_ScanLineBlock() = default;
    // At least `size` bytes, aligned for any scalar.
    explicit SR_ScanLineBlock(std::size_t size);
    SR_ScanLineBlock(SR_ScanLineBlock&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    { }
    // An empty block (most are: a polygon's lines go back after its last
    // row) is replaced or destroyed without a call.
    SR_ScanLineBlock& operator=(SR_ScanLineBlock&& other) noexcept
    {
        if (this != &other) {
            if (m_data)
                Release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~SR_ScanLineBlock()
    {
        if (m_data)
            Release();
    }

    std::byte* get() const { return m_data; }
    // How many bytes the block holds: at least what was asked.
    std::size_t size() const { return m_size; }

    // How many blocks of at most `size` bytes the calling thread keeps for
    // reuse, and the most it keeps of one size.
    static std::size_t KeptCount(std::size_t size);
    static constexpr std::size_t kKeptPerSize = 16;

private:
    void Release();

    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

// The scan lines of one polygon, rows first to first + count - 1, in one
// block with their segments, their crossings and the polygon's edge lines.
struct SR_ScanLineContainer
{
    int m_first = 0;
    int m_count = 0;
    SR_ScanLine* m_lines = nullptr;
    SR_ScanLineBlock m_block;
};

// Everything drawn: the rows it touches.
class SR_DrawingObject
{
public:
    SR_DrawingObject() = default;
    SR_DrawingObject(const SR_DrawingObject&) = delete;
    SR_DrawingObject& operator=(const SR_DrawingObject&) = delete;
    virtual ~SR_DrawingObject();

    virtual bool Prepare(int height, int width, const SR_Options& options);
    virtual void UnPrepare() { }

    void SetVerticalLimits(float y);
    void SetVerticalLimits(float y0, float y1)
    {
        SetVerticalLimits(y0);
        SetVerticalLimits(y1);
    }
    bool Contains(int row) const { return row >= m_lowest && row <= m_highest; }
    int Lowest() const { return m_lowest; }
    int Highest() const { return m_highest; }

protected:
    int m_lowest = INT_MAX;
    int m_highest = INT_MIN;
};

// A drawing object with the shader that colours it (owned, may be none).
class SR_ShadedObject : public SR_DrawingObject
{
public:
    explicit SR_ShadedObject(SR_Shader* shader);
    ~SR_ShadedObject() override;

    SR_Shader* GetShader() const { return m_shader.get(); }

protected:
    std::unique_ptr<SR_Shader> m_shader;
};

// A filled region: outlines running clockwise on the image, holes
// anticlockwise (or the other way round when mirrored).
class SR_Polygon : public SR_ShadedObject
{
public:
    SR_Polygon(bool mirrored, SR_Shader* shader);
    ~SR_Polygon() override;

    void OpenOutline();
    // Appends a point to the last outline and widens the rows the polygon
    // spans (Lowest, Highest, Contains) to the point's; a point with a
    // coordinate that is not finite is refused, huge ones are brought within
    // the limit.
    void Add(float x, float y)
    {
        // Most points go where the last outline has room as they come and
        // lie within the rows already taken: they are looked at once the
        // outline is closed (or its points are read), many at a time, for
        // their columns and for an x not finite (the point dropped then) or
        // beyond the limit (brought within). A y not finite is never within.
        if (m_points.size() < m_room) {
            if (!(y >= m_rowsTop && y < m_rowsEnd)) {
                if (!(std::fabs(x) <= kSR_CoordinateLimit && std::fabs(y) <= kSR_CoordinateLimit)) {
                    AddPoint(x, y);
                    return;
                }
                TakeRow(y);
            }
            m_points.PushWithinRoom({x, y});
            return;
        }
        AddPoint(x, y);
    }
    void CloseOutline();

    bool Prepare(int height, int width, const SR_Options& options) override;
    void UnPrepare() override;

    void Shade(SR_Sampling& sampling) const;
    void Shade(SR_MaskLine& line, SR_Sampling* sampling) const;
    // Shade(line, &sampling) by SR_ScanLine::ShadeUnited.
    void ShadeUnited(SR_MaskLine& line, SR_Sampling& sampling, uint64_t* written = nullptr) const;

    // The columns of the image the outlines span, from the last Prepare that
    // answered true.
    int FirstColumn() const { return m_firstColumn; }
    int LastColumn() const { return m_lastColumn; }

    // The outlines' points, outline by outline.
    std::vector<std::span<const SR_Point>> Outlines() const;
    // The scan lines built so far: none before a row is shaded, nor once
    // the last row has been shaded through a sampling (the block goes back
    // for reuse).
    const SR_ScanLineContainer* ScanLines() const { return m_scanLines.m_lines ? &m_scanLines : nullptr; }

private:
    friend class SR_PolygonContainer;

    // Shade once the row is known to be within the polygon's rows and to
    // have an uncovered pixel among its columns.
    void ShadeRow(SR_Sampling& sampling) const;
    // ShadeRow with the colour of a plain constant shader at hand (its copy
    // in the container, read with the polygon's columns), used where the
    // polygon has one: the row does not read the shader.
    void ShadeRow(SR_Sampling& sampling, const SR_Colour& constant) const;
    // Add for the points the inline part leaves: not finite, huge, or the
    // first of the outlines or one more than the polygon has room for.
    void AddPoint(float x, float y);
    // Widens the rows to floor(y), for a y within the limit (where the
    // conversion is exact).
    void TakeRow(float y)
    {
        int row = int(y);
        row -= float(row) > y;
        m_lowest = std::min(m_lowest, row);
        m_highest = std::max(m_highest, row);
        m_rowsTop = float(m_lowest);
        // Rounded either to the last row or to the next float above it: a y
        // below it lies in a row taken.
        m_rowsEnd = float(m_highest) + 1.0f;
    }
    // Looks at the points added since the last look (all of the last
    // outline's: OpenOutline looks first) and takes them into the extremes.
    void Widen() const
    {
        if (m_widened != m_points.size())
            WidenFrom(m_widened);
    }
    void WidenFrom(std::size_t from) const;
    // The extremes with points `from` on, false (nothing taken) where one of
    // them has a coordinate that is not finite or beyond the limit.
    bool TakeExtremes(std::size_t from) const;
    // m_room for the outlines and points there are.
    void UpdateRoom() { m_room = m_starts.empty() ? 0 : m_points.capacity(); }
    // Gives the scan lines' block back; they are built again if asked for.
    void ReleaseScanLines() const;
    // Builds the scan lines from row `first` to the last row prepared.
    void BuildScanLines(int first) const;
    // Edges set up before the lines are laid out (with edge anti-aliasing,
    // SSE2): four at a time, in the outline's order.
    struct SetUpEdges;
    // Adds the outline's crossings and segments to the lines (from `setUp`,
    // the outline's edges set up, where given).
    void FillScanLines(
        std::span<const SR_Point> outline, int width, bool edgeAntiAliasing, const SetUpEdges* setUp = nullptr) const;
    // Outline k's points.
    std::span<const SR_Point> OutlineAt(std::size_t k) const
    {
        const std::size_t end = k + 1 < m_starts.size() ? m_starts[k + 1] : m_points.size();
        return {m_points.data() + m_starts[k], end - m_starts[k]};
    }
    // The row's scan line, built first where it is due; none outside.
    const SR_ScanLine* LineAt(int row) const;

    // What each row shaded reads, together and next to the shader: the row
    // after the polygon's last (from the last Prepare), whether the shader
    // is a plain constant one, whether the lines are due and the built
    // lines (the points, read only when the lines are built, come last).
    int m_end = 0;
    // Whether the shader is a plain SR_ConstantShader, from the last
    // Prepare: its rows take its colour without a call to the shader (whose
    // Lock and Unlock do nothing).
    bool m_constant = false;
    // Set by Prepare until the scan lines are built.
    mutable bool m_pending = false;
    bool m_edgeAntiAliasing = false;
    // Built on a row's first use (BuildScanLines), hence mutable.
    mutable SR_ScanLineContainer m_scanLines;
    // The image's width, from the last Prepare.
    int m_width = 0;
    // The columns of the image the outlines span, from the last Prepare.
    int m_firstColumn = 0;
    int m_lastColumn = INT_MAX;
    bool m_mirrored;
    // The lines of the edges stored so far, in the scan lines' block: the
    // segments point into it. Edges set up four at a time take a slot each,
    // kept or not; the count is of the slots taken.
    mutable SR_PartialSegmentInfo* m_infos = nullptr;
    mutable std::size_t m_infoCount = 0;
    // The least and the greatest x of the first m_widened points added
    // (Widen takes the others in; the lines are built from all), with y
    // beside them, which the vector step takes in pairs with x: the rows
    // are taken as the points come.
    mutable float m_left = kSR_CoordinateLimit;
    mutable float m_right = -kSR_CoordinateLimit;
    mutable float m_top = kSR_CoordinateLimit;
    mutable float m_bottom = -kSR_CoordinateLimit;
    mutable std::size_t m_widened = 0;
    // How many points the inline part of Add may hold: the room of m_points
    // while an outline is open, none before the first.
    std::size_t m_room = 0;
    // The rows taken, as floats: from m_rowsTop up to below m_rowsEnd
    // (neither holds a point before the first).
    float m_rowsTop = std::numeric_limits<float>::infinity();
    float m_rowsEnd = -std::numeric_limits<float>::infinity();

    // The points of every outline one after the other, and where each
    // outline starts among them: the points of a typical region lie in the
    // polygon itself.
    // Mutable: the points not yet looked at are put right when first read.
    static constexpr std::size_t kInlinePoints = 64;
    mutable SR_SmallArray<SR_Point, kInlinePoints> m_points;
    SR_SmallArray<std::size_t, 4> m_starts;
};

// The polygons of a drawing layer, shaded in order.
class SR_PolygonContainer
{
public:
    void Add(SR_Polygon* polygon)
    {
        // Layers hold a few dozen polygons: room for them at once rather
        // than a vector doubling from one.
        if (m_polygons.capacity() == 0)
            m_polygons.reserve(kFirstRoom);
        m_polygons.emplace_back(polygon);
    }
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options);
    void Prepare(int height, int width, const SR_Options& options);
    void Shade(SR_Sampling& sampling) const;
    void Shade(SR_MaskLine& line, SR_Sampling* sampling) const;
    void clear()
    {
        m_polygons.clear();
        m_rowCount = 0;
        m_columnCount = 0;
        m_heldRows = 0;
    }
    std::size_t size() const { return m_polygons.size(); }
    int Lowest() const { return m_lowest; }
    int Highest() const { return m_highest; }

private:
    // What the row pass asks of each polygon, from the last Prepare, side by
    // side: the pass reads these few bytes a polygon rather than each
    // polygon's own, which lie a few hundred bytes apart. The rows go four
    // polygons at a time, their lowest rows then their highest, padded to a
    // multiple of four with rows no polygon holds. The columns come with
    // the polygon itself and, where its shader is a plain SR_ConstantShader,
    // that shader's colour: a shaded row finds them in half a line of the
    // cache, and does not read the shader.
    struct Columns
    {
        int m_first;
        // Below m_first for a polygon without a shader.
        int m_last;
        SR_Polygon* m_polygon;
        SR_Colour m_colour;
    };
    static_assert(sizeof(Columns) == 32 && std::is_trivially_copyable_v<Columns>);

    // The polygons that can shade each row of the image, as the bits of a
    // word for every 64 polygons, rows m_heldFirst to m_heldFirst +
    // m_heldRows - 1, from the last Prepare: a row reads its words rather
    // than comparing every polygon's rows with it. Left out are polygons
    // that shade nothing (outside the image, no columns of it, no shader).
    // None (no rows) where it would take more than kHeldLimit words.
    // `rows`: HeldRows, as Prepare sized the block for.
    void PrepareHeld(std::size_t rows);
    // How many rows PrepareHeld gives words, 0 for none.
    std::size_t HeldRows(int height) const;
    // On a polygon's last row, when that row is not shaded (its columns all
    // covered): its lines go back for the next polygon's as ShadeRow gives
    // them back after a last row shaded, rather than held, cold, until the
    // polygon goes.
    static void ReleaseAtLastRow(const SR_Polygon& polygon);
    static constexpr std::size_t kHeldLimit = std::size_t(1) << 20;
    static constexpr std::size_t kFirstRoom = 32;

    std::vector<std::unique_ptr<SR_Polygon>> m_polygons;
    // The columns, the rows and the held words lie in one block, made (or
    // kept, where large enough) by Prepare, the columns from a cache line's
    // start.
    std::unique_ptr<std::byte[]> m_block;
    std::size_t m_blockSize = 0;
    int32_t* m_rows = nullptr;
    std::size_t m_rowCount = 0;
    Columns* m_columns = nullptr;
    std::size_t m_columnCount = 0;
    uint64_t* m_held = nullptr;
    std::size_t m_heldWords = 0;
    int m_heldFirst = 0;
    int m_heldRows = 0;
    bool m_prepared = false;
    int m_lowest = INT_MAX;
    int m_highest = INT_MIN;
};

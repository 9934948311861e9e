#pragma once

#include "GR_Box2d.h"
#include "GR_SlabPool.h"
#include "GR_VectorStroke.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

class GR_Bezier2d;
class GR_BezierPath2d;
class GR_Layer;
struct GR_Segment2d;

// The spatial index of the strokes of one drawing: a fixed grid of cells over
// a box, each cell listing the ranges of beziers of strokes that pass through
// it. Only the cell size adapts to the drawing. The index owns its records,
// not the strokes.
class GR_GeometricHashTable
{
public:
    // One cell entry: beziers [first, end) of a stroke's path in one cell.
    // Records live in per-stroke vectors; the cell lists link through them.
    struct IndexStrokeSegment
    {
        GR_VectorStroke* stroke = nullptr;
        int first = 0;
        int end = 0;
        int cell = 0;
        IndexStrokeSegment* next = nullptr;
        IndexStrokeSegment* previous = nullptr;
    };

    // A candidate for crossing a querying path; `queryRange` is the index of
    // the query's merged range that met it.
    struct StrokeIntersection
    {
        GR_VectorStroke* stroke = nullptr;
        int first = 0;
        int end = 0;
        int queryRange = 0;

        // Strokes by creation, never by address.
        friend bool operator<(const StrokeIntersection& a, const StrokeIntersection& b)
        {
            if (a.stroke != b.stroke)
                return GR_VectorStroke::SequenceLess()(a.stroke, b.stroke);
            if (a.queryRange != b.queryRange)
                return a.queryRange < b.queryRange;
            return a.first < b.first;
        }
    };

    struct LayerLess
    {
        bool operator()(const GR_Layer* a, const GR_Layer* b) const;
    };
    using StrokeSet = std::set<GR_VectorStroke*, GR_VectorStroke::SequenceLess>;
    using LayerSet = std::set<GR_Layer*, LayerLess>;
    using Records = std::vector<IndexStrokeSegment>;

    // A segment walk gives up after this many cells.
    static constexpr int kMaxWalkSteps = 100000;
    // Growing the grid triples its side each time; a box still outside after
    // this many steps is absurd and is left out of the grid.
    static constexpr int kMaxEnlargeSteps = 40;
    // A curve within the grid is small beside a cell after a few halvings;
    // more would only follow rounding.
    static constexpr int kMaxSplitDepth = 24;

    // A grid of cells x cells over a square centred on the box's centre.
    GR_GeometricHashTable(const GR_Box2d& box, int cells, double cellSize);
    GR_GeometricHashTable(const GR_GeometricHashTable&) = delete;
    GR_GeometricHashTable& operator=(const GR_GeometricHashTable&) = delete;
    ~GR_GeometricHashTable();

    void Init();
    // Grows the grid until it holds the box and re-indexes every stroke.
    // False, changing nothing, for a box with a non-finite coordinate; also
    // false when the growth bound stops short of the box.
    bool Enlarge(const GR_Box2d& box);
    void Insert(GR_VectorStroke* stroke);
    // Room for as many more strokes without moving the index's own arrays
    // (a batch about to index thousands of cut pieces).
    void Reserve(size_t more);
    // Indexes the stroke under records its path's query gave (those of a
    // stroke sharing the path, say).
    void InsertShare(GR_VectorStroke* stroke, Records& records);
    void Erase(GR_VectorStroke* stroke);
    bool IsIndexed(const GR_VectorStroke* stroke) const
    {
        return stroke && m_strokes.count(stroke->GetSequence()) != 0;
    }
    size_t GetNumStrokes() const { return m_strokes.size(); }

    static void AddIndex(Records& records, int bezier, int cell);

    void RangeQuery(const GR_Segment2d& segment, Records& records, int bezier) const;
    void RangeQuery(const GR_Box2d& box, Records& records, int bezier) const;
    void RangeQuery(const GR_Bezier2d& bezier, Records& records, int index) const;
    void RangeQuery(const GR_Bezier2d& bezier, double tolerance, Records& records, int index) const;
    void RangeQuery(const GR_BezierPath2d& path, Records& records) const;
    void RangeQuery(const GR_BezierPath2d& path, double tolerance, Records& records) const;
    // Candidates: every stroke sharing a cell with the query.
    void RangeQuery(const GR_Box2d& box, StrokeSet& out) const;
    void RangeQuery(const GR_BezierPath2d& path, StrokeSet& out) const;
    void RangeQuery(const GR_BezierPath2d& path, double tolerance, StrokeSet& out) const;
    // The same, each stroke once in creation order.
    void RangeQuery(const GR_BezierPath2d& path, double tolerance, std::vector<GR_VectorStroke*>& out) const;
    // The candidates for crossing the path whose records are `query`, among
    // strokes whose target layer is in `layers`.
    void RangeQuery(
        const Records& query, Records& ranges, std::set<StrokeIntersection>& out, const LayerSet& layers) const;
    // The same strokes without their ranges: each once, in creation order.
    void RangeQuery(const Records& query, std::vector<GR_VectorStroke*>& out, const LayerSet& layers) const;
    // The same, leaving out the strokes whose kept boxes lie apart from
    // `box` (an empty box leaves out none): those are told apart by the
    // boxes the index keeps beside its slots, without reading the strokes.
    void RangeQuery(
        const Records& query, const GR_Box2d& box, std::vector<GR_VectorStroke*>& out, const LayerSet& layers) const;
    // The same for a few layers in a plain array, each once: a search per
    // stroke then builds no set.
    void RangeQuery(const Records& query, const GR_Box2d& box, std::vector<GR_VectorStroke*>& out,
        std::span<GR_Layer* const> layers) const;

    const GR_Box2d& GetBox() const { return m_box; }
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    double GetCellWidth() const { return m_cellWidth; }
    double GetCellHeight() const { return m_cellHeight; }
    // The records of one cell, head first; for inspection.
    const IndexStrokeSegment* GetCell(int cell) const { return m_cells[static_cast<size_t>(cell)]; }

private:
    // Hands the boxes of the pieces of a curve, each small beside a cell,
    // to `piece`.
    template <class Piece> void SplitIntoCells(const GR_Bezier2d& bezier, int depth, const Piece& piece) const;

    // An indexed stroke: its records and its slot.
    struct Indexed
    {
        Records records;
        GR_VectorStroke* stroke = nullptr;
        uint32_t slot = 0;
    };
    // The stroke of a slot with its creation number, so that gathered
    // strokes are put in creation order without reading the strokes, and
    // the stroke's kept box (a stroke's path never changes), so that
    // strokes apart from a query's box are left out the same way. A slot
    // of a stroke without points has a NaN box, apart from nothing.
    struct Slot
    {
        uint64_t sequence = 0;
        GR_VectorStroke* stroke = nullptr;
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };
    static Slot MakeSlot(GR_VectorStroke* stroke);

    void Link(Indexed& indexed);
    void Unlink(Indexed& indexed);
    uint32_t TakeSlot(GR_VectorStroke* stroke);
    // Gives every indexed stroke a new slot, in creation order.
    void RenumberSlots();
    // Drops the entries of erased strokes from the cells' slot arrays.
    void Compact();
    // The records of an indexed stroke sharing the stroke's path; null
    // when none of the first members tried is indexed.
    const Records* SharedRecords(const GR_VectorStroke* stroke) const;
    // The index records along the path, widened by the tolerance when it is
    // above 0; valid until the next query.
    const Records& PathRecords(const GR_BezierPath2d& path, double tolerance) const;
    void AddCells(const Records& records, StrokeSet& out) const;
    // The strokes of the records' cells, each once, in creation order;
    // with a box, only those whose kept boxes are not apart from it.
    void GatherCells(const Records& records, std::vector<GR_VectorStroke*>& out, const GR_Box2d* box = nullptr) const;
    // The column or row of a coordinate, clamped far outside the grid so
    // that the conversion to int stays defined.
    static int CellOf(double offset, double size);

    std::vector<IndexStrokeSegment*> m_cells;
    // Keyed by the strokes' creation numbers: creation order, and a search
    // reads no stroke but the one searched for.
    std::map<uint64_t, Indexed, std::less<uint64_t>, GR_PoolAllocator<std::pair<const uint64_t, Indexed>>> m_strokes;
    GR_Box2d m_box;
    int m_rows = 0;
    int m_columns = 0;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    double m_splitPerimeter = 0.0;
    // Records linked into the cells, over all strokes.
    size_t m_numRecords = 0;
    // Beside each cell's list, the slots of its records' strokes in one
    // array (a stroke once per record, in no order): gathering a query's
    // strokes reads these arrays instead of chasing the lists' links, and
    // strikes out repeats with a stamp per slot instead of a search. An
    // erased stroke's slot is emptied and its entries stay until they
    // outnumber the live ones; slots are not reused before that.
    std::vector<std::vector<uint32_t>> m_cellSlots;
    std::vector<Slot> m_slots;
    size_t m_deadEntries = 0;
    mutable std::vector<uint32_t> m_stamps;
    mutable uint32_t m_stamp = 0;
    // Scratch space of the set answers, kept to spare allocations a query.
    mutable Records m_query;
    mutable std::vector<GR_VectorStroke*> m_found;
    mutable std::vector<Slot> m_gathered;
    mutable std::vector<Slot> m_merged;
    mutable std::vector<size_t> m_runs;
};

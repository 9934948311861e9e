#include "GR_GeometricHashTable.h"

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_Layer.h"
#include "GR_Segment2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

bool IsFinite(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

bool IsFinite(const GR_Box2d& box)
{
    return IsFinite(box.m_min) && IsFinite(box.m_max);
}

} // namespace

bool GR_GeometricHashTable::LayerLess::operator()(const GR_Layer* a, const GR_Layer* b) const
{
    return a->GetSequence() < b->GetSequence();
}

GR_GeometricHashTable::GR_GeometricHashTable(const GR_Box2d& box, int cells, double cellSize)
    : m_rows(std::max(cells, 1))
    , m_columns(std::max(cells, 1))
{
    if (!(cellSize > 0.0) || !std::isfinite(cellSize))
        cellSize = 1.0;
    // A box that cannot be placed leaves the grid around the origin.
    const GR_Point2d centre = !box.IsEmpty() && IsFinite(box) ? box.GetCenter() : GR_Point2d(0.0, 0.0);
    const double half = std::max(m_columns / 2, 1) * cellSize;
    m_box.SetPoints(GR_Point2d(centre.m_x - half, centre.m_y - half), GR_Point2d(centre.m_x + half, centre.m_y + half));
    Init();
    Enlarge(box);
}

GR_GeometricHashTable::~GR_GeometricHashTable() = default;

void GR_GeometricHashTable::Init()
{
    m_cellWidth = m_box.GetWidth() / m_columns;
    m_cellHeight = m_box.GetHeight() / m_rows;
    m_splitPerimeter = (2.0 * m_cellWidth + 2.0 * m_cellHeight) * 4.0;
    const GR_Point2d min = m_box.m_min;
    m_box.m_empty = false;
    m_box.m_max = GR_Point2d(min.m_x + m_columns * m_cellWidth, min.m_y + m_rows * m_cellHeight);
    m_box.m_minXBoundary = GR_Constants::Closed;
    m_box.m_minYBoundary = GR_Constants::Closed;
    m_box.m_maxXBoundary = GR_Constants::Open;
    m_box.m_maxYBoundary = GR_Constants::Open;
    m_cells.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), nullptr);
    m_cellSlots.assign(m_cells.size(), {});
    m_deadEntries = 0;
    m_numRecords = 0;
}

bool GR_GeometricHashTable::Enlarge(const GR_Box2d& box)
{
    if (box.IsEmpty() || m_box.IsContaining(box))
        return true;
    // Growing towards a non-finite box would never end.
    if (!IsFinite(box))
        return false;
    int steps = 0;
    while (!m_box.IsContaining(box) && steps < kMaxEnlargeSteps) {
        m_box.Enlarge(std::max(m_box.GetWidth(), m_box.GetHeight()));
        ++steps;
    }
    Init();
    RenumberSlots();
    for (auto& [sequence, indexed] : m_strokes) {
        indexed.records.clear();
        RangeQuery(indexed.stroke->GetPath(), indexed.records);
        Link(indexed);
    }
    return m_box.IsContaining(box);
}

void GR_GeometricHashTable::Insert(GR_VectorStroke* stroke)
{
    if (!stroke)
        return;
    Enlarge(stroke->GetBox());
    // Strokes mostly arrive in creation order: try the end first.
    const uint64_t sequence = stroke->GetSequence();
    auto hint = m_strokes.end();
    if (!m_strokes.empty() && std::prev(hint)->first >= sequence)
        hint = m_strokes.lower_bound(sequence);
    if (hint != m_strokes.end() && hint->first == sequence)
        return;
    // A stroke sharing its path with one already indexed (a copy, a piece
    // of the same geometry in another layer) has that stroke's cells: the
    // records depend on the path and the grid only.
    if (const Records* shared = SharedRecords(stroke)) {
        Link(m_strokes.emplace_hint(hint, sequence, Indexed {*shared, stroke, TakeSlot(stroke)})->second);
        return;
    }
    // Walked into the scratch records first, so that the stroke's own are
    // allocated once at their size.
    m_query.clear();
    RangeQuery(stroke->GetPath(), m_query);
    Link(m_strokes
             .emplace_hint(hint, sequence, Indexed {Records(m_query.begin(), m_query.end()), stroke, TakeSlot(stroke)})
             ->second);
}

void GR_GeometricHashTable::Reserve(size_t more)
{
    // Growing at least twofold, so that many small batches still add their
    // strokes in amortised constant time.
    const auto grow = [more](auto& array) {
        if (array.size() + more > array.capacity())
            array.reserve(std::max(array.size() + more, 2 * array.capacity()));
    };
    grow(m_slots);
    grow(m_stamps);
}

GR_GeometricHashTable::Slot GR_GeometricHashTable::MakeSlot(GR_VectorStroke* stroke)
{
    Slot slot;
    slot.sequence = stroke->GetSequence();
    slot.stroke = stroke;
    // The kept box holds single-precision values: these are exact.
    const GR_Box2d box = stroke->GetBox();
    if (box.IsEmpty()) {
        slot.minX = slot.minY = slot.maxX = slot.maxY = std::numeric_limits<float>::quiet_NaN();
    } else {
        slot.minX = static_cast<float>(box.m_min.m_x);
        slot.minY = static_cast<float>(box.m_min.m_y);
        slot.maxX = static_cast<float>(box.m_max.m_x);
        slot.maxY = static_cast<float>(box.m_max.m_y);
    }
    return slot;
}

uint32_t GR_GeometricHashTable::TakeSlot(GR_VectorStroke* stroke)
{
    const auto slot = static_cast<uint32_t>(m_slots.size());
    m_slots.push_back(MakeSlot(stroke));
    m_stamps.push_back(0);
    return slot;
}

void GR_GeometricHashTable::RenumberSlots()
{
    m_slots.clear();
    m_stamps.assign(m_strokes.size(), 0u);
    m_stamp = 0;
    for (auto& [sequence, indexed] : m_strokes) {
        indexed.slot = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back(MakeSlot(indexed.stroke));
    }
}

void GR_GeometricHashTable::Compact()
{
    for (std::vector<uint32_t>& slots : m_cellSlots)
        slots.clear();
    RenumberSlots();
    for (const auto& [sequence, indexed] : m_strokes)
        for (const IndexStrokeSegment& record : indexed.records)
            m_cellSlots[static_cast<size_t>(record.cell)].push_back(indexed.slot);
    m_deadEntries = 0;
}

const GR_GeometricHashTable::Records* GR_GeometricHashTable::SharedRecords(const GR_VectorStroke* stroke) const
{
    // The first few others of the path's group; the first is usually the
    // stroke the rest were copied or cut from.
    int tried = 0;
    for (auto it = stroke->GetSharingStrokesBegin(), end = stroke->GetSharingStrokesEnd(); it != end && tried < 2;
         ++it) {
        if (*it == stroke)
            continue;
        ++tried;
        const auto found = m_strokes.find((*it)->GetSequence());
        if (found != m_strokes.end())
            return &found->second.records;
    }
    return nullptr;
}

void GR_GeometricHashTable::InsertShare(GR_VectorStroke* stroke, Records& records)
{
    if (!stroke)
        return;
    // As in Insert: strokes mostly arrive in creation order.
    const uint64_t sequence = stroke->GetSequence();
    auto hint = m_strokes.end();
    if (!m_strokes.empty() && std::prev(hint)->first >= sequence)
        hint = m_strokes.lower_bound(sequence);
    if (hint != m_strokes.end() && hint->first == sequence)
        return;
    Link(m_strokes.emplace_hint(hint, sequence, Indexed {records, stroke, TakeSlot(stroke)})->second);
}

void GR_GeometricHashTable::Link(Indexed& indexed)
{
    GR_VectorStroke* stroke = indexed.stroke;
    m_numRecords += indexed.records.size();
    for (IndexStrokeSegment& record : indexed.records) {
        IndexStrokeSegment*& head = m_cells[static_cast<size_t>(record.cell)];
        record.stroke = stroke;
        record.previous = nullptr;
        record.next = head;
        if (head)
            head->previous = &record;
        head = &record;
        m_cellSlots[static_cast<size_t>(record.cell)].push_back(indexed.slot);
    }
}

void GR_GeometricHashTable::Unlink(Indexed& indexed)
{
    m_numRecords -= indexed.records.size();
    m_deadEntries += indexed.records.size();
    for (IndexStrokeSegment& record : indexed.records) {
        if (record.previous)
            record.previous->next = record.next;
        else
            m_cells[static_cast<size_t>(record.cell)] = record.next;
        if (record.next)
            record.next->previous = record.previous;
        record.next = record.previous = nullptr;
    }
}

void GR_GeometricHashTable::Erase(GR_VectorStroke* stroke)
{
    if (!stroke)
        return;
    auto it = m_strokes.find(stroke->GetSequence());
    if (it == m_strokes.end())
        return;
    Unlink(it->second);
    m_slots[it->second.slot] = {};
    m_strokes.erase(it);
    if (m_deadEntries > std::max<size_t>(m_numRecords, 1024) || m_slots.size() > 2 * m_strokes.size() + 1024)
        Compact();
}

void GR_GeometricHashTable::AddIndex(Records& records, int bezier, int cell)
{
    if (!records.empty() && records.back().cell == cell && records.back().end >= bezier) {
        records.back().end = bezier + 1;
        return;
    }
    IndexStrokeSegment record;
    record.first = bezier;
    record.end = bezier + 1;
    record.cell = cell;
    records.push_back(record);
}

int GR_GeometricHashTable::CellOf(double offset, double size)
{
    constexpr double kFar = 1 << 30;
    return static_cast<int>(std::clamp(std::floor(offset / size), -kFar, kFar));
}

void GR_GeometricHashTable::RangeQuery(const GR_Segment2d& segment, Records& records, int bezier) const
{
    if (!IsFinite(segment.m_from) || !IsFinite(segment.m_to))
        return;
    const GR_Point2d& origin = m_box.m_min;
    int column = CellOf(segment.m_from.m_x - origin.m_x, m_cellWidth);
    int row = CellOf(segment.m_from.m_y - origin.m_y, m_cellHeight);
    const int endColumn = CellOf(segment.m_to.m_x - origin.m_x, m_cellWidth);
    const int endRow = CellOf(segment.m_to.m_y - origin.m_y, m_cellHeight);
    const int sx = segment.m_to.m_x >= segment.m_from.m_x ? 1 : -1;
    const int sy = segment.m_to.m_y >= segment.m_from.m_y ? 1 : -1;
    GR_Point2d corner(origin.m_x + (sx > 0 ? column + 1 : column) * m_cellWidth,
        origin.m_y + (sy > 0 ? row + 1 : row) * m_cellHeight);
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        if (column >= 0 && column < m_columns && row >= 0 && row < m_rows)
            AddIndex(records, bezier, column + row * m_columns);
        if (column == endColumn && row == endRow)
            break;
        // Columns and rows only move towards the end cell: once past it, a
        // rounding slip can never lead back.
        // Cells are clamped to +-2^30, so their difference needs 64 bits.
        if ((int64_t(column) - endColumn) * sx > 0 || (int64_t(row) - endRow) * sy > 0)
            break;
        const int side = segment.GetSide(corner);
        bool stepX;
        bool stepY;
        if (side == 0) {
            stepX = sx == sy || sx > 0;
            stepY = sx == sy || sx < 0;
        } else if (side > 0) {
            stepX = sx == sy;
            stepY = !stepX;
        } else {
            stepY = sx == sy;
            stepX = !stepY;
        }
        if (stepX) {
            column += sx;
            corner.m_x += sx * m_cellWidth;
        }
        if (stepY) {
            row += sy;
            corner.m_y += sy * m_cellHeight;
        }
    }
}

void GR_GeometricHashTable::RangeQuery(const GR_Box2d& box, Records& records, int bezier) const
{
    if (box.IsEmpty() || !IsFinite(box))
        return;
    // Floor rather than truncation: a box wholly left of or below the grid
    // by less than a cell must not reach the first column or row.
    const int firstColumn = std::max(0, CellOf(box.m_min.m_x - m_box.m_min.m_x, m_cellWidth));
    const int lastColumn = std::min(m_columns - 1, CellOf(box.m_max.m_x - m_box.m_min.m_x, m_cellWidth));
    const int firstRow = std::max(0, CellOf(box.m_min.m_y - m_box.m_min.m_y, m_cellHeight));
    const int lastRow = std::min(m_rows - 1, CellOf(box.m_max.m_y - m_box.m_min.m_y, m_cellHeight));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            AddIndex(records, bezier, column + row * m_columns);
}

// A curve meets the cells its halves meet, halved until a piece is small
// beside a cell. A piece is handed over whole, which meets those cells and
// perhaps a few more, when halving it no longer pays or no longer works: it
// lies outside the grid, where no part of it meets a cell; its coordinates
// are so large that halving no longer shrinks it; or it was halved
// kMaxSplitDepth times.
template <class Piece>
void GR_GeometricHashTable::SplitIntoCells(const GR_Bezier2d& bezier, int depth, const Piece& piece) const
{
    const GR_Box2d& box = bezier.GetBoxRef();
    const double perimeter = box.GetPerimeter();
    if (bezier.GetDegree() > 1 && std::isfinite(perimeter) && perimeter >= m_splitPerimeter && depth < kMaxSplitDepth
        && m_box.IsIntersecting(box)) {
        GR_Bezier2d first(bezier.GetDegree(), GR_Constants::Closed, GR_Constants::Closed);
        GR_Bezier2d second(bezier.GetDegree(), GR_Constants::Closed, GR_Constants::Closed);
        bezier.SplitAndRound(0.5, first, second);
        if (first.GetBoxRef().GetPerimeter() < perimeter && second.GetBoxRef().GetPerimeter() < perimeter) {
            SplitIntoCells(first, depth + 1, piece);
            SplitIntoCells(second, depth + 1, piece);
            return;
        }
    }
    piece(box);
}

void GR_GeometricHashTable::RangeQuery(const GR_Bezier2d& bezier, Records& records, int index) const
{
    if (bezier.GetDegree() == 1) {
        RangeQuery(GR_Segment2d(bezier.GetFromPoint(), bezier.GetToPoint()), records, index);
        return;
    }
    SplitIntoCells(bezier, 0, [&](const GR_Box2d& box) { RangeQuery(box, records, index); });
}

void GR_GeometricHashTable::RangeQuery(const GR_Bezier2d& bezier, double tolerance, Records& records, int index) const
{
    SplitIntoCells(bezier, 0, [&](GR_Box2d box) { RangeQuery(box.Enlarge(tolerance), records, index); });
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& path, Records& records) const
{
    const int count = static_cast<int>(path.GetNumPointsOnCurve()) - 1;
    GR_Box2d box;
    for (int i = 0; i < count; ++i) {
        if (path.GetDegree(static_cast<unsigned>(i)) == 1) {
            RangeQuery(GR_Segment2d(path.GetFromPoint(i), path.GetToPoint(i)), records, i);
            continue;
        }
        path.GetBox(i, box);
        if (box.GetPerimeter() >= m_splitPerimeter && std::isfinite(box.GetPerimeter())
            && path.GetDegree(static_cast<unsigned>(i)) <= GR_Bezier2d::MaxDegree) {
            GR_Bezier2d bezier(1, GR_Constants::Closed, GR_Constants::Closed);
            path.GetBezier(i, bezier);
            RangeQuery(bezier, records, i);
        } else {
            RangeQuery(box, records, i);
        }
    }
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& path, double tolerance, Records& records) const
{
    const int count = static_cast<int>(path.GetNumPointsOnCurve()) - 1;
    GR_Box2d box;
    for (int i = 0; i < count; ++i) {
        const bool curved = path.GetDegree(static_cast<unsigned>(i)) > 1;
        path.GetBox(i, box);
        if (curved && box.GetPerimeter() >= m_splitPerimeter && std::isfinite(box.GetPerimeter())
            && path.GetDegree(static_cast<unsigned>(i)) <= GR_Bezier2d::MaxDegree) {
            GR_Bezier2d bezier(1, GR_Constants::Closed, GR_Constants::Closed);
            path.GetBezier(i, bezier);
            RangeQuery(bezier, tolerance, records, i);
        } else {
            RangeQuery(box.Enlarge(tolerance), records, i);
        }
    }
}

void GR_GeometricHashTable::GatherCells(
    const Records& records, std::vector<GR_VectorStroke*>& found, const GR_Box2d* box) const
{
    // A stroke crossing several cells of the query is met several times:
    // the first meeting stamps its slot, the others see the stamp. The
    // rest are put in creation order by the numbers their slots keep.
    found.clear();
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0u);
        m_stamp = 1;
    }
    m_gathered.clear();
    // Slots are met in no order: ask for their stamps and numbers first,
    // so that the cache misses of a small query overlap.
    if (records.size() <= 64) {
        // The cells' arrays first, then what they point to: each stage's
        // misses overlap instead of waiting on one another.
        for (const IndexStrokeSegment& record : records)
            __builtin_prefetch(&m_cellSlots[static_cast<size_t>(record.cell)]);
        for (const IndexStrokeSegment& record : records)
            __builtin_prefetch(m_cellSlots[static_cast<size_t>(record.cell)].data());
        for (const IndexStrokeSegment& record : records)
            for (const uint32_t slot : m_cellSlots[static_cast<size_t>(record.cell)]) {
                __builtin_prefetch(&m_slots[slot]);
                __builtin_prefetch(&m_stamps[slot]);
            }
    }
    // Cells mostly list their strokes in creation order (strokes are
    // mostly indexed in that order): each cell's contribution is then a
    // sorted run, and merging a few runs costs less than sorting.
    m_runs.clear();
    bool runsSorted = true;
    int lastCell = -1;
    // Held in locals: the stamps' stores could otherwise alias the stamp
    // and force every one of these to be read again for each slot. Without
    // a box, one that contains every finite box and is apart from none.
    const uint32_t stamp = m_stamp;
    uint32_t* const stamps = m_stamps.data();
    const Slot* const slots = m_slots.data();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const double minX = box ? box->m_min.m_x : -kInfinity;
    const double minY = box ? box->m_min.m_y : -kInfinity;
    const double maxX = box ? box->m_max.m_x : kInfinity;
    const double maxY = box ? box->m_max.m_y : kInfinity;
    for (const IndexStrokeSegment& record : records) {
        if (record.cell == lastCell)
            continue;
        lastCell = record.cell;
        const size_t runStart = m_gathered.size();
        m_runs.push_back(runStart);
        for (const uint32_t slot : m_cellSlots[static_cast<size_t>(record.cell)]) {
            if (stamps[slot] == stamp)
                continue;
            stamps[slot] = stamp;
            const Slot& s = slots[slot];
            // An erased stroke's entries stay behind with an empty slot.
            if (!s.stroke)
                continue;
            // Apart only where a comparison says so: a NaN box never is,
            // and the unbounded box stands apart from no slot's.
            if (s.minX > maxX || minX > s.maxX || s.minY > maxY || minY > s.maxY)
                continue;
            if (m_gathered.size() > runStart && m_gathered.back().sequence > s.sequence)
                runsSorted = false;
            m_gathered.push_back(s);
        }
    }
    const auto bySequence = [](const Slot& a, const Slot& b) { return a.sequence < b.sequence; };
    if (!runsSorted || m_runs.size() > 16) {
        std::sort(m_gathered.begin(), m_gathered.end(), bySequence);
    } else {
        // Neighbouring runs merged pairwise until one is left.
        m_runs.push_back(m_gathered.size());
        while (m_runs.size() > 2) {
            m_merged.resize(m_gathered.size());
            size_t kept = 0;
            size_t i = 0;
            for (; i + 2 < m_runs.size(); i += 2) {
                std::merge(m_gathered.begin() + static_cast<std::ptrdiff_t>(m_runs[i]),
                    m_gathered.begin() + static_cast<std::ptrdiff_t>(m_runs[i + 1]),
                    m_gathered.begin() + static_cast<std::ptrdiff_t>(m_runs[i + 1]),
                    m_gathered.begin() + static_cast<std::ptrdiff_t>(m_runs[i + 2]),
                    m_merged.begin() + static_cast<std::ptrdiff_t>(m_runs[i]), bySequence);
                m_runs[kept++] = m_runs[i];
            }
            if (i + 1 < m_runs.size()) {
                std::copy(m_gathered.begin() + static_cast<std::ptrdiff_t>(m_runs[i]),
                    m_gathered.begin() + static_cast<std::ptrdiff_t>(m_runs[i + 1]),
                    m_merged.begin() + static_cast<std::ptrdiff_t>(m_runs[i]));
                m_runs[kept++] = m_runs[i];
            }
            m_runs[kept++] = m_gathered.size();
            m_runs.resize(kept);
            m_gathered.swap(m_merged);
        }
    }
    found.reserve(m_gathered.size());
    for (const Slot& slot : m_gathered)
        found.push_back(slot.stroke);
}

void GR_GeometricHashTable::AddCells(const Records& records, StrokeSet& out) const
{
    // In the set's order already: the set takes each stroke at its end.
    GatherCells(records, m_found);
    // Each insertion compares creation numbers, read from the strokes:
    // ask for all of them at once so that their cache misses overlap.
    for (const GR_VectorStroke* stroke : m_found)
        stroke->PrefetchSequence();
    for (GR_VectorStroke* stroke : m_found)
        out.insert(out.end(), stroke);
}

void GR_GeometricHashTable::RangeQuery(
    const Records& query, std::vector<GR_VectorStroke*>& out, const LayerSet& layers) const
{
    RangeQuery(query, GR_Box2d(), out, layers);
}

void GR_GeometricHashTable::RangeQuery(
    const Records& query, const GR_Box2d& box, std::vector<GR_VectorStroke*>& out, const LayerSet& layers) const
{
    const std::vector<GR_Layer*> few(layers.begin(), layers.end());
    RangeQuery(query, box, out, std::span<GR_Layer* const>(few));
}

void GR_GeometricHashTable::RangeQuery(const Records& query, const GR_Box2d& box, std::vector<GR_VectorStroke*>& out,
    std::span<GR_Layer* const> layers) const
{
    GatherCells(query, out, box.IsEmpty() ? nullptr : &box);
    const GR_Layer* only = layers.size() == 1 ? layers.front() : nullptr;
    std::erase_if(out, [&](const GR_VectorStroke* stroke) {
        GR_Layer* layer = stroke->GetTargetLayer();
        return only ? layer != only : std::find(layers.begin(), layers.end(), layer) == layers.end();
    });
}

void GR_GeometricHashTable::RangeQuery(const GR_Box2d& box, StrokeSet& out) const
{
    // A box over much of a busy grid meets the strokes that span many of
    // its cells once in each: going through the strokes themselves, each
    // until one of its cells lies in the box, then costs less than
    // gathering the cells and striking out the repeats.
    if (!box.IsEmpty() && IsFinite(box) && !m_cells.empty()) {
        const int firstColumn = std::max(0, CellOf(box.m_min.m_x - m_box.m_min.m_x, m_cellWidth));
        const int lastColumn = std::min(m_columns - 1, CellOf(box.m_max.m_x - m_box.m_min.m_x, m_cellWidth));
        const int firstRow = std::max(0, CellOf(box.m_min.m_y - m_box.m_min.m_y, m_cellHeight));
        const int lastRow = std::min(m_rows - 1, CellOf(box.m_max.m_y - m_box.m_min.m_y, m_cellHeight));
        if (firstColumn > lastColumn || firstRow > lastRow)
            return;
        const double cells = double(lastColumn - firstColumn + 1) * double(lastRow - firstRow + 1);
        const double met = double(m_numRecords) * cells / double(m_cells.size());
        if (met > 2.0 * double(m_strokes.size())) {
            for (const auto& [sequence, indexed] : m_strokes)
                for (const IndexStrokeSegment& record : indexed.records) {
                    const int column = record.cell % m_columns;
                    const int row = record.cell / m_columns;
                    if (column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow) {
                        out.insert(out.end(), indexed.stroke);
                        break;
                    }
                }
            return;
        }
    }
    Records& records = m_query;
    records.clear();
    RangeQuery(box, records, 0);
    AddCells(records, out);
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& path, StrokeSet& out) const
{
    AddCells(PathRecords(path, 0.0), out);
}

const GR_GeometricHashTable::Records& GR_GeometricHashTable::PathRecords(
    const GR_BezierPath2d& path, double tolerance) const
{
    Records& records = m_query;
    records.clear();
    if (tolerance > 0.0)
        RangeQuery(path, tolerance, records);
    else
        RangeQuery(path, records);
    return records;
}

void GR_GeometricHashTable::RangeQuery(
    const GR_BezierPath2d& path, double tolerance, std::vector<GR_VectorStroke*>& out) const
{
    GatherCells(PathRecords(path, tolerance), out);
}

void GR_GeometricHashTable::RangeQuery(const GR_BezierPath2d& path, double tolerance, StrokeSet& out) const
{
    AddCells(PathRecords(path, tolerance), out);
}

void GR_GeometricHashTable::RangeQuery(
    const Records& query, Records& ranges, std::set<StrokeIntersection>& out, const LayerSet& layers) const
{
    ranges.clear();
    for (const IndexStrokeSegment& r : query) {
        const IndexStrokeSegment* head = m_cells[static_cast<size_t>(r.cell)];
        if (!head)
            continue;
        if (ranges.empty() || r.first < ranges.back().end)
            ranges.push_back(r);
        else
            ranges.back().end = r.end;
        const int queryRange = static_cast<int>(ranges.size()) - 1;
        for (const IndexStrokeSegment* t = head; t; t = t->next) {
            if (layers.count(t->stroke->GetTargetLayer()))
                out.insert({t->stroke, t->first, t->end, queryRange});
        }
    }
    // Ranges of one stroke met by one query range that touch become one.
    std::vector<StrokeIntersection> merged;
    merged.reserve(out.size());
    for (const StrokeIntersection& c : out) {
        if (!merged.empty()) {
            StrokeIntersection& last = merged.back();
            if (last.stroke == c.stroke && last.queryRange == c.queryRange && last.end >= c.first) {
                last.end = std::max(last.end, c.end);
                continue;
            }
        }
        merged.push_back(c);
    }
    if (merged.size() != out.size())
        out = std::set<StrokeIntersection>(merged.begin(), merged.end());
}

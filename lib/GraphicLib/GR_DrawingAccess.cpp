#include "GR_DrawingAccess.h"

#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "CM_Color.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Sequence.h"
#include "GR_StrokeData.h"
#include "GR_Utilities.h"
#include "GR_VectorDrawingObj.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

Q_LOGGING_CATEGORY(lcDrawingEditor, "pellar.drawingeditor", QtWarningMsg)

namespace {

// The editor's grid: fixed cell count, cell size adapted by growth.
constexpr int kHashCells = 128;
constexpr double kHashCellSize = 64.0;

template <class F> void ForEachLayerNode(const UT_Node& node, F&& f)
{
    if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node))
        f(*layerNode);
    for (const UT_Node* child = node.GetFirstChild(); child; child = child->GetNextSibling())
        ForEachLayerNode(*child, f);
}

} // namespace

GR_DrawingAccess::GR_Listener::GR_Listener()
    : m_sequence(GR_Sequence::Next())
{ }

void GR_DrawingAccess::GR_ChangeListener::Notify(const GR_VectorDrawingObj&, const UT_Node&, const Event& event)
{
    if (event.m_type != Event::kChanged)
        m_events.push_back(event);
}

UT_NodePosition GR_DrawingAccess::GR_ChangeListener::WalkPosition(
    const UT_NodePosition& position, Events::const_iterator first, Events::const_iterator last, bool* erased) const
{
    UT_NodePosition result = GR_Utilities::WalkForward(first, last, position);
    if (erased)
        *erased = result.empty();
    return result;
}

UT_NodePosition GR_DrawingAccess::GR_ChangeListener::GetTranslatedLayerPosition(const UT_NodePosition& position) const
{
    return WalkPosition(position, m_events.begin(), m_events.end());
}

void GR_DrawingAccess::GR_ChangeListener::GetAllNewLayerPosition(std::set<UT_NodePosition>& out) const
{
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->m_type != Event::kCreated)
            continue;
        UT_NodePosition position = WalkPosition(it->m_positions[0], it + 1, m_events.end());
        if (!position.empty())
            out.insert(position);
    }
}

void GR_DrawingAccess::GR_ChangeListener::GetAllNewLayers(
    const GR_VectorDrawingObj& drawing, std::vector<GR_Layer*>& out) const
{
    std::set<UT_NodePosition> positions;
    GetAllNewLayerPosition(positions);
    for (const UT_NodePosition& position : positions)
        out.push_back(drawing.GetLayerAt(position));
}

void GR_DrawingAccess::GR_LayerListener::Notify(const GR_VectorDrawingObj&, const UT_Node& node, const Event& event)
{
    auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
    if (!m_layer || !layerNode || layerNode->m_layer != m_layer)
        return;
    m_lastEvent = event;
    // The node, and the layer with it, is about to go.
    if (event.m_type == Event::kErased)
        m_layer = nullptr;
}

GR_DrawingAccess::GR_DrawingAccess(CGraphicOps* ops)
    : m_grOps(ops)
{ }

GR_DrawingAccess::~GR_DrawingAccess()
{
    delete m_hashTable;
}

void GR_DrawingAccess::SetCurrentDrawing(GR_DrawingObj* drawing)
{
    auto* vector = dynamic_cast<GR_VectorDrawingObj*>(drawing);
    if (vector == m_drawing)
        return;
    // Two drawings can share a stamp (a copy); the index of one must not
    // pass for the other's.
    if (vector && m_drawing && vector->GetModif() == m_drawing->GetModif())
        vector->UpdateModificationFlags();
    m_drawing = vector;
    if (m_drawing && m_drawing->GetMergeCode() != 0)
        SelfMergeCurrentDrawing();
}

void GR_DrawingAccess::LoadMatrix() const
{
    if (!m_drawing)
        return;
    if (m_hashTable && m_drawing->GetModif() == m_modif)
        return;
    delete m_hashTable;
    m_hashTable = new GR_GeometricHashTable(m_drawing->GetBox(), kHashCells, kHashCellSize);
    for (GR_LayerNode* node = m_drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        if (!node->m_layer)
            continue;
        for (GR_VectorStroke* stroke : *node->m_layer)
            m_hashTable->Insert(stroke);
    }
    m_modif = m_drawing->GetModif();
}

GR_GeometricHashTable* GR_DrawingAccess::GetGeometricHashTable() const
{
    LoadMatrix();
    return m_drawing ? m_hashTable : nullptr;
}

void GR_DrawingAccess::SelfMergeCurrentDrawing()
{
    if (!m_drawing)
        return;
    const uint8_t code = m_drawing->GetMergeCode();
    // Every stroke is replaced by a copy of itself, and the originals leave
    // the index before any search: it starts empty, on the grid it would
    // have been built on.
    delete m_hashTable;
    m_hashTable = new GR_GeometricHashTable(m_drawing->GetBox(), kHashCells, kHashCellSize);
    m_modif = m_drawing->GetModif();
    BeginOperations(code == 2 ? kHeuristic : kTopological);
    for (GR_LayerNode* node = m_drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        GR_Layer* layer = node->m_layer;
        if (!layer)
            continue;
        const std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
        for (GR_VectorStroke* stroke : strokes) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            Insert(data, layer);
            Erase(stroke);
        }
    }
    EndOperations(true);
    m_drawing->SetMergeCode(0);
}

void GR_DrawingAccess::BeginOperations(FillType fill)
{
    m_inOperations = true;
    m_fillType = fill;
    m_operations.clear();
    m_touchedLayers.clear();
    LoadMatrix();
}

void GR_DrawingAccess::EndOperations(bool cleanUp)
{
    Intersections intersections;
    m_lastRounds = 0;
    m_hitRoundLimit = false;
    while (!m_operations.empty()) {
        ExecuteOperations(m_operations);
        FindIntersections(m_operations, intersections);
        ++m_lastRounds;
        // Rounding can keep reporting a crossing just inside a piece's end;
        // cutting again would never end, so the layer is taken as it is.
        if (m_lastRounds >= m_maxRounds && !intersections.empty()) {
            m_hitRoundLimit = true;
            qCWarning(lcDrawingEditor, "Stroke cutting stopped after %d rounds with %zu cuts left", m_lastRounds,
                intersections.size());
            intersections.clear();
        }
        SplitStrokes(intersections, m_operations);
        intersections.clear();
    }
    RankLayers();
    for (GR_Layer* layer : m_touchedLayers) {
        ResolveColors(layer);
        CleanUpStrokes(layer, cleanUp);
        CleanUpColors(layer);
    }
    // Erasing a node deletes its layer: collect first.
    std::vector<GR_Layer*> emptied;
    for (GR_Layer* layer : m_touchedLayers)
        if (layer->GetNumStrokes() == 0)
            emptied.push_back(layer);
    const bool touched = !m_touchedLayers.empty();
    for (GR_Layer* layer : emptied) {
        m_touchedLayers.erase(layer);
        LowLevelEraseNode(layer->GetLayerNode());
    }
    if (m_drawing) {
        if (touched)
            m_drawing->UpdateModificationFlags();
        m_modif = m_drawing->GetModif();
    }
    // Layers may be deleted between batches; the set must never compare a
    // freed one.
    m_touchedLayers.clear();
    m_cameFrom.clear();
    m_layerRanks.clear();
    m_colorElements.clear();
    m_contourOfAccess.clear();
    m_contourLayer = nullptr;
    m_inOperations = false;
}

GR_VectorStroke* GR_DrawingAccess::Insert(const GR_StrokeData& data, GR_Layer* layer)
{
    if (!layer)
        return nullptr;
    auto* stroke = new GR_VectorStroke(data, layer);
    m_operations[stroke] = kInserted;
    return stroke;
}

void GR_DrawingAccess::Insert(std::vector<GR_StrokeData*>& data, GR_Layer* layer)
{
    for (GR_StrokeData* element : data) {
        if (element)
            Insert(*element, layer);
        delete element;
    }
    data.clear();
}

GR_VectorStroke* GR_DrawingAccess::Copy(const GR_VectorStroke* stroke, GR_Layer* layer)
{
    if (!stroke || !layer)
        return nullptr;
    auto* copy = new GR_VectorStroke(*stroke);
    copy->SetToLayer(layer);
    m_operations[copy] = kInserted;
    return copy;
}

GR_DrawingAccess::Operation GR_DrawingAccess::GetOperation(const GR_VectorStroke* stroke) const
{
    auto it = m_operations.find(const_cast<GR_VectorStroke*>(stroke));
    return it == m_operations.end() ? kNone : it->second;
}

void GR_DrawingAccess::Move(GR_VectorStroke* stroke, GR_Layer* layer)
{
    if (!stroke || !layer)
        return;
    auto [it, added] = m_operations.emplace(stroke, kMoved);
    if (it->second == kErased || it->second == kInsertedErased)
        return;
    stroke->SetToLayer(layer);
}

void GR_DrawingAccess::Erase(GR_VectorStroke* stroke)
{
    if (!stroke)
        return;
    auto [it, added] = m_operations.emplace(stroke, kErased);
    if (added)
        return;
    switch (it->second) {
    case kInserted:
        it->second = kInsertedErased;
        break;
    case kMoved:
        it->second = kErased;
        stroke->SetToLayer(stroke->GetLayer());
        break;
    default:
        break;
    }
}

void GR_DrawingAccess::SetColor(
    GR_VectorStroke* stroke, UT_SharedPtr<GR_Color>& color, GR_VectorStroke::StrokeSide side)
{
    if (!stroke)
        return;
    Notify(stroke->GetTargetLayer(), GR_Listener::Event::kChanged);
    stroke->SetColor(color, side);
}

void GR_DrawingAccess::SetLineStyle(GR_VectorStroke* stroke, const GR_LineStyle& style)
{
    if (!stroke)
        return;
    Notify(stroke->GetTargetLayer(), GR_Listener::Event::kChanged);
    stroke->SetLineStyle(style);
}

void GR_DrawingAccess::DestroyStroke(GR_VectorStroke* stroke)
{
    if (!m_cameFrom.empty())
        m_cameFrom.erase(stroke);
    if (m_hashTable)
        m_hashTable->Erase(stroke);
    delete stroke;
}

void GR_DrawingAccess::ExecuteOperations(Journal& journal)
{
    using Event = GR_Listener::Event;
    for (auto it = journal.begin(); it != journal.end();) {
        GR_VectorStroke* stroke = it->first;
        switch (it->second) {
        case kInserted:
        case kMoved:
            if (it->second == kMoved) {
                // Colour resolution still needs the layer it came from.
                if (stroke->GetLayer() && stroke->GetLayer() != stroke->GetTargetLayer())
                    m_cameFrom.emplace(stroke, stroke->GetLayer());
                Notify(stroke->GetLayer(), Event::kChanged);
                Notify(stroke->GetTargetLayer(), Event::kChanged);
                if (stroke->GetLayer())
                    stroke->GetLayer()->Erase(stroke);
                // The index keeps the stroke: its cells and box are those of
                // its path, which a move keeps, and its layer is read from
                // the stroke. The crossing search passes over it while it
                // is journalled, as over a stroke not indexed.
            } else {
                Notify(stroke->GetTargetLayer(), Event::kChanged);
            }
            if (!stroke->GetTargetLayer() || !stroke->GetTargetLayer()->Insert(stroke)) {
                it = journal.erase(it);
                DestroyStroke(stroke);
                continue;
            }
            ++it;
            break;
        case kErased:
            Notify(stroke->GetTargetLayer(), Event::kChanged);
            it = journal.erase(it);
            if (stroke->GetLayer())
                stroke->GetLayer()->Erase(stroke);
            DestroyStroke(stroke);
            break;
        default:
            it = journal.erase(it);
            DestroyStroke(stroke);
            break;
        }
    }
}

// Cutting strokes at their crossings ------------------------------------

namespace {

// The line style of strokes that only separate fills.
GR_LineStyle InvisibleLine()
{
    return GR_LineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
}

bool IsCutter(const GR_VectorStroke* stroke)
{
    return stroke->GetLineStyle().GetLineType() == GR_LineStyle::kType1;
}

// A path of one straight segment.
bool IsStraightSegment(const GR_BezierPath2d& path)
{
    return path.GetNumPoints() == 2 && path.GetNumPointsOnCurve() == 2;
}

bool IsWhole(double t)
{
    return std::floor(t) == t;
}

GR_VectorStroke* FirstSharing(GR_VectorStroke* stroke)
{
    auto first = stroke->GetSharingStrokesBegin();
    return first == stroke->GetSharingStrokesEnd() ? stroke : *first;
}

// Whether p lies on the segment from s to e, decided exactly: grid points
// this close to the origin give differences and products that doubles
// hold without rounding.
bool ExactlyOnSegment(const GR_Point2d& p, const GR_Point2d& s, const GR_Point2d& e)
{
    constexpr double kExactBound = 8192.0;
    for (const GR_Point2d* q : {&p, &s, &e})
        if (!(std::fabs(q->m_x) <= kExactBound && std::fabs(q->m_y) <= kExactBound))
            return false;
    if ((e.m_x - s.m_x) * (p.m_y - s.m_y) != (e.m_y - s.m_y) * (p.m_x - s.m_x))
        return false;
    return std::min(s.m_x, e.m_x) <= p.m_x && p.m_x <= std::max(s.m_x, e.m_x) && std::min(s.m_y, e.m_y) <= p.m_y
        && p.m_y <= std::max(s.m_y, e.m_y);
}

// Whether the piece of `parent` from parameter a to b lies exactly on the
// parent: straight segments, the parent's own vertices inside, the cut ends
// on the parent's segments.
bool LiesOnParent(const GR_BezierPath2d& piece, const GR_BezierPath2d& parent, double a, double b)
{
    if (!piece.IsPolyline() || !parent.IsPolyline() || !(a < b))
        return false;
    const auto first = static_cast<unsigned>(std::floor(a));
    const auto last = static_cast<unsigned>(std::ceil(b)) - 1;
    const unsigned n = piece.GetNumPoints();
    if (last + 1 >= parent.GetNumPoints() || n != last - first + 2)
        return false;
    for (unsigned i = 1; i + 1 < n; ++i)
        if (!(piece.GetPoint(i) == parent.GetPoint(first + i)))
            return false;
    return ExactlyOnSegment(piece.GetPoint(0), parent.GetPoint(first), parent.GetPoint(first + 1))
        && ExactlyOnSegment(piece.GetPoint(n - 1), parent.GetPoint(last), parent.GetPoint(last + 1));
}

} // namespace

void GR_DrawingAccess::Intersections::Sort()
{
    if (m_sorted)
        return;
    m_sorted = true;
    const size_t count = m_cuts.size();
    // The cuts of one stroke are put together first, strokes in creation
    // order, each stroke's in the order they were gathered; then each
    // stroke's few are ordered by parameter, stably. That is the order of
    // (stroke, parameter, gathering), at the cost of one look-up a cut in a
    // small table of strokes instead of a comparison sort of all cuts.
    std::vector<uint32_t> groupOf(count);
    std::vector<GR_VectorStroke*> groupStroke;
    std::vector<uint32_t> table(64, UINT32_MAX);
    const auto home = [](const GR_VectorStroke* stroke, size_t mask) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(stroke) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    };
    for (size_t i = 0; i < count; ++i) {
        GR_VectorStroke* stroke = m_cuts[i].m_stroke;
        size_t mask = table.size() - 1;
        size_t slot = home(stroke, mask);
        while (table[slot] != UINT32_MAX && groupStroke[table[slot]] != stroke)
            slot = (slot + 1) & mask;
        if (table[slot] == UINT32_MAX) {
            if (2 * (groupStroke.size() + 1) > table.size()) {
                // Half full: twice the slots, every group filed anew.
                table.assign(2 * table.size(), UINT32_MAX);
                mask = table.size() - 1;
                for (uint32_t g = 0; g < groupStroke.size(); ++g) {
                    size_t at = home(groupStroke[g], mask);
                    while (table[at] != UINT32_MAX)
                        at = (at + 1) & mask;
                    table[at] = g;
                }
                slot = home(stroke, mask);
                while (table[slot] != UINT32_MAX)
                    slot = (slot + 1) & mask;
            }
            table[slot] = static_cast<uint32_t>(groupStroke.size());
            groupStroke.push_back(stroke);
        }
        groupOf[i] = table[slot];
    }
    // Groups in creation order of their strokes, and where each begins.
    std::vector<std::pair<uint64_t, uint32_t>> byCreation;
    byCreation.reserve(groupStroke.size());
    for (uint32_t g = 0; g < groupStroke.size(); ++g)
        byCreation.emplace_back(groupStroke[g]->GetSequence(), g);
    std::sort(byCreation.begin(), byCreation.end());
    std::vector<uint32_t> start(groupStroke.size() + 1, 0);
    for (size_t i = 0; i < count; ++i)
        ++start[groupOf[i]];
    {
        std::vector<uint32_t> sizes(start.begin(), start.end() - 1);
        uint32_t at = 0;
        for (const auto& [sequence, g] : byCreation) {
            start[g] = at;
            at += sizes[g];
        }
    }
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    std::vector<Intersection> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[next[groupOf[i]]++] = m_cuts[i];
    // A NaN parameter (never made by the crossing search) goes last, so that
    // the order stays strict.
    const auto byParameter = [](const Intersection& a, const Intersection& b) {
        const bool aNaN = std::isnan(a.m_parameter);
        if (aNaN != std::isnan(b.m_parameter))
            return !aNaN;
        return a.m_parameter < b.m_parameter;
    };
    for (const auto& [sequence, g] : byCreation) {
        const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(start[g]);
        const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(next[g]);
        if (!std::is_sorted(first, last, byParameter))
            std::stable_sort(first, last, byParameter);
    }
    m_cuts.swap(sorted);
    const IntersectionLess less;
    m_cuts.erase(std::unique(m_cuts.begin(), m_cuts.end(),
                     [&less](const Intersection& a, const Intersection& b) { return !less(a, b) && !less(b, a); }),
        m_cuts.end());
}

GR_Layer* GR_DrawingAccess::GetCurrentLayer(const GR_VectorStroke* stroke) const
{
    // Most batches move nothing: no hashing then.
    if (m_cameFrom.empty())
        return stroke->GetLayer();
    auto found = m_cameFrom.find(stroke);
    return found == m_cameFrom.end() ? stroke->GetLayer() : found->second;
}

void GR_DrawingAccess::FindIntersections(Journal& journal, Intersections& out)
{
    GR_GeometricHashTable::Records query;
    std::vector<GR_VectorStroke*> candidates;
    std::vector<GR_Segment2d::Intersection> crossings;
    std::vector<GR_VectorStroke*> sharing;
    std::vector<GR_Layer*> layers;
    const auto addSelfCrossings = [&](GR_VectorStroke* stroke, GR_VectorStroke* first) {
        const GR_BezierPath2d& path = stroke->GetPath();
        const double last = static_cast<double>(path.GetNumPointsOnCurve()) - 1.0;
        crossings.clear();
        path.GetIntersections(false, crossings);
        const bool cutter = IsCutter(stroke);
        for (const GR_Segment2d::Intersection& c : crossings)
            for (const GR_Segment2d::PointInfo* info : {&c.m_first, &c.m_second})
                if (info->m_parameter != 0.0 && info->m_parameter != last)
                    out.insert({c.m_first.m_point, first, info->m_parameter, cutter});
    };

    // Whether a stroke is still to come is asked of every candidate: a flag
    // on the stroke answers without a search of the journal.
    for (const auto& [stroke, code] : journal)
        stroke->SetJournalled(true);
    // Every entry ends up in the index.
    if (m_hashTable)
        m_hashTable->Reserve(journal.size());

    // Strokes that only moved to another layer, alone on their paths; and
    // the layers they moved into, each with the one layer its moved strokes
    // came from. A layer at rest has its crossings cut (what the moves
    // already count on for the layer they leave): while every stroke of
    // such a layer that the search has passed came that way, a stroke
    // moving into it meets there only strokes it lay beside before, whose
    // crossings with it were settled, and needs no search. The first other
    // stroke passed in the layer ends that.
    struct MovedInto
    {
        const GR_Layer* from = nullptr;
        bool mixed = false;
    };
    std::unordered_set<const GR_VectorStroke*> settledMoves;
    std::unordered_map<const GR_Layer*, MovedInto> movedInto;
    if (!m_cameFrom.empty()) {
        for (const auto& [stroke, code] : journal) {
            if (code != kMoved || stroke->GetSharingStrokesEnd() - stroke->GetSharingStrokesBegin() > 1)
                continue;
            const GR_Layer* from = GetCurrentLayer(stroke);
            if (!from || from == stroke->GetTargetLayer())
                continue;
            settledMoves.insert(stroke);
            auto [into, added] = movedInto.try_emplace(stroke->GetTargetLayer(), MovedInto {from, false});
            if (into->second.from != from)
                into->second.mixed = true;
        }
        // A stroke the layer held before the batch was not beside them.
        for (auto& [layer, into] : movedInto)
            for (const GR_VectorStroke* stroke : *layer)
                if (!stroke->IsJournalled()) {
                    into.mixed = true;
                    break;
                }
    }
    // The layers the search has brought a stroke into: until it does, a
    // layer holds only strokes at rest there.
    std::unordered_set<const GR_Layer*> reached;
    const GR_Layer* lastReached = nullptr;
    // The layers where a stroke of the path being searched is at rest.
    std::vector<const GR_Layer*> restingIn;
    const auto isRestingIn = [&restingIn](const GR_Layer* layer) {
        return std::find(restingIn.begin(), restingIn.end(), layer) != restingIn.end();
    };
    const auto takeOut = [&](Journal::iterator entry) {
        GR_VectorStroke* stroke = entry->first;
        stroke->SetJournalled(false);
        if (stroke->GetTargetLayer() != lastReached) {
            lastReached = stroke->GetTargetLayer();
            reached.insert(lastReached);
        }
        // A stroke of a path at rest in the layer the moves came from (a
        // copy of a stroke there) lay beside them too.
        if (!movedInto.empty() && !settledMoves.count(stroke)) {
            auto into = movedInto.find(stroke->GetTargetLayer());
            if (into != movedInto.end() && !isRestingIn(into->second.from))
                into->second.mixed = true;
        }
        return journal.erase(entry);
    };

    // Pieces lying exactly on the strokes they were cut from cross nothing
    // away from their ends: every crossing of those strokes was cut on both
    // sides, at one point. They enter the index first, so that the other
    // new strokes are still tested against them.
    for (auto it = journal.begin(); it != journal.end();) {
        GR_VectorStroke* stroke = it->first;
        if (it->second != kInserted || !stroke->IsSettledPiece()) {
            ++it;
            continue;
        }
        stroke->SetSettledPiece(false);
        stroke->SetNewGeometry(false);
        addSelfCrossings(stroke, FirstSharing(stroke));
        if (m_hashTable)
            m_hashTable->Insert(stroke);
        it = takeOut(it);
    }

    while (!journal.empty()) {
        GR_VectorStroke* stroke = journal.begin()->first;
        const Operation code = journal.begin()->second;
        sharing.assign(stroke->GetSharingStrokesBegin(), stroke->GetSharingStrokesEnd());
        if (sharing.empty())
            sharing.push_back(stroke);
        GR_VectorStroke* first = sharing.front();
        const GR_BezierPath2d& path = stroke->GetPath();
        const double last = static_cast<double>(path.GetNumPointsOnCurve()) - 1.0;
        const auto isEnd = [](double t, double end) { return t == 0.0 || t == end; };

        // Where a stroke of the path only moved, its crossings in the layer
        // it came from were settled before.
        // Each layer once; a path has a stroke or a few.
        layers.clear();
        for (GR_VectorStroke* s : sharing)
            if (std::find(layers.begin(), layers.end(), s->GetTargetLayer()) == layers.end())
                layers.push_back(s->GetTargetLayer());
        for (GR_VectorStroke* s : sharing) {
            GR_Layer* current = GetCurrentLayer(s);
            if (!s->IsNewGeometry() && s->GetTargetLayer() != current)
                std::erase(layers, current);
        }
        // So were those of a stroke of the path at rest in a layer that
        // holds only strokes at rest, and with them those of the strokes
        // that moved from there into a layer only such strokes reached: the
        // search need not go to either.
        restingIn.clear();
        if (sharing.size() > 1)
            for (GR_VectorStroke* s : sharing)
                if (!s->IsJournalled() && !reached.count(s->GetTargetLayer())) {
                    restingIn.push_back(s->GetTargetLayer());
                    std::erase(layers, s->GetTargetLayer());
                }
        if (!restingIn.empty() && !movedInto.empty())
            for (auto it = layers.begin(); it != layers.end();) {
                auto into = movedInto.find(*it);
                if (into != movedInto.end() && !into->second.mixed && isRestingIn(into->second.from))
                    it = layers.erase(it);
                else
                    ++it;
            }
        for (GR_VectorStroke* s : sharing)
            s->SetNewGeometry(false);

        if (code == kInserted)
            addSelfCrossings(stroke, first);

        // A settled move into a layer only such moves from its own layer
        // have reached.
        bool settled = false;
        if (code == kMoved && layers.size() == 1 && settledMoves.count(stroke)) {
            auto into = movedInto.find(*layers.begin());
            settled = into != movedInto.end() && !into->second.mixed && into->second.from == GetCurrentLayer(stroke);
        }

        // Whether `query` holds the cells of the path on the index's grid.
        bool queried = false;
        if (m_hashTable && !layers.empty() && !settled) {
            // The strokes' kept boxes are those of their paths' points.
            const GR_Box2d box = stroke->GetBox();
            query.clear();
            m_hashTable->RangeQuery(path, query);
            queried = true;
            // Strokes whose boxes lie apart are left out by the index, from
            // the boxes it keeps: a path's strokes share one box, so a path
            // is either left out whole or met as before.
            m_hashTable->RangeQuery(query, box, candidates, std::span<GR_Layer* const>(layers));
            const bool straight = IsStraightSegment(path);
            // The path meets many candidates (a lasso every shape it goes
            // over): its runs' boxes are gathered once for all of them.
            GR_BezierPath2d::CrossingSearch search(path);
            const GR_Point2d p0 = straight ? path.GetPoint(0) : GR_Point2d();
            const GR_Point2d p1 = straight ? path.GetPoint(1) : GR_Point2d();
            for (GR_VectorStroke* candidate : candidates)
                candidate->SetVisited(false);
            for (GR_VectorStroke* other : candidates) {
                if (other->IsVisited())
                    continue;
                for (auto it = other->GetSharingStrokesBegin(); it != other->GetSharingStrokesEnd(); ++it)
                    (*it)->SetVisited(true);
                other->SetVisited(true);
                const GR_BezierPath2d& otherPath = other->GetPath();
                if (&otherPath == &path)
                    continue;
                // Paths whose points' boxes are apart cannot cross; the
                // cheaper test goes first.
                const GR_Box2d otherBox = other->GetBox();
                if (otherBox.m_min.m_x > box.m_max.m_x || box.m_min.m_x > otherBox.m_max.m_x
                    || otherBox.m_min.m_y > box.m_max.m_y || box.m_min.m_y > otherBox.m_max.m_y)
                    continue;
                // A journalled path is cut when its own entry comes.
                bool journalled = other->IsJournalled();
                for (auto it = other->GetSharingStrokesBegin(); !journalled && it != other->GetSharingStrokesEnd();
                     ++it)
                    journalled = (*it)->IsJournalled();
                if (journalled)
                    continue;
                // Two single straight segments: the crossing search ends in
                // the segments' own meeting test, on these very points in
                // this order, the first path's ends that the other shares
                // open. The same test asked first tells the pairs that meet
                // nowhere without the search's set-up; the others are
                // searched as before, so every crossing is the search's own.
                if (straight && IsStraightSegment(otherPath)) {
                    const GR_Point2d q0 = otherPath.GetPoint(0);
                    const GR_Point2d q1 = otherPath.GetPoint(1);
                    const auto kind = [&](const GR_Point2d& p) {
                        return p == q0 || p == q1 ? GR_Constants::Open : GR_Constants::Closed;
                    };
                    if (!GR_Segment2d(p0, kind(p0), p1, kind(p1)).IsIntersecting(GR_Segment2d(q0, q1)))
                        continue;
                }
                crossings.clear();
                if (search.GetIntersections(otherPath, false, crossings) == 0 && crossings.empty())
                    continue;
                const double otherLast = static_cast<double>(otherPath.GetNumPointsOnCurve()) - 1.0;
                GR_VectorStroke* otherFirst = FirstSharing(other);
                const bool strokeCutter = IsCutter(stroke);
                const bool otherCutter = IsCutter(other);
                for (const GR_Segment2d::Intersection& c : crossings) {
                    if (!isEnd(c.m_first.m_parameter, last))
                        out.insert({c.m_first.m_point, first, c.m_first.m_parameter, otherCutter});
                    if (!isEnd(c.m_second.m_parameter, otherLast))
                        out.insert({c.m_first.m_point, otherFirst, c.m_second.m_parameter, strokeCutter});
                }
            }
        }

        // The stroke is the journal's first entry, and stays first while
        // the later strokes of its path leave: it needs no search.
        for (GR_VectorStroke* s : sharing) {
            if (!s->IsJournalled())
                continue;
            auto entry = s == stroke ? journal.begin() : journal.find(s);
            if (entry == journal.end())
                continue;
            if (m_hashTable) {
                // The path's cells were just walked for its query: a stroke
                // the grid need not grow for is indexed under them, as a
                // walk of its own would index it.
                const GR_Box2d strokeBox = s->GetBox();
                if (queried && (strokeBox.IsEmpty() || m_hashTable->GetBox().IsContaining(strokeBox)))
                    m_hashTable->InsertShare(s, query);
                else
                    m_hashTable->Insert(s);
            }
            takeOut(entry);
        }
        // A stroke without geometry shares nothing, not even with itself.
        if (stroke->IsJournalled())
            takeOut(journal.begin());
    }
    out.Sort();
}

void GR_DrawingAccess::SplitStrokes(Intersections& cuts, Journal& journal)
{
    cuts.Sort();
    // Each run of cuts makes one piece more than it has cuts (per stroke of
    // the path, mostly one).
    if (m_drawing && !cuts.empty()) {
        size_t pieces = 0;
        const GR_VectorStroke* last = nullptr;
        for (const Intersection& cut : cuts) {
            pieces += cut.m_stroke == last ? 1 : 2;
            last = cut.m_stroke;
        }
        m_drawing->ReservePaths(pieces);
    }
    std::vector<const Intersection*> run;
    std::vector<GR_Layer*> cameFrom;
    // The run's pieces in the form the path table keeps, with their hashes
    // (none for a piece the table does not take): all are made before the
    // first is entered, so that the table's slots can be asked for ahead.
    std::vector<GR_BezierPath2d> pieces;
    std::vector<std::optional<size_t>> hashes;
    constexpr size_t kPrefetchAhead = 8;
    for (auto it = cuts.begin(); it != cuts.end();) {
        GR_VectorStroke* stroke = it->m_stroke;
        run.clear();
        for (; it != cuts.end() && it->m_stroke == stroke; ++it)
            run.push_back(&*it);
        const std::vector<GR_VectorStroke*> sharing(stroke->GetSharingStrokesBegin(), stroke->GetSharingStrokesEnd());
        const GR_BezierPath2d path = stroke->GetPath();
        const double last = static_cast<double>(path.GetNumPointsOnCurve()) - 1.0;

        // The layer each stroke of the path came from, where a batch moved it.
        cameFrom.clear();
        for (GR_VectorStroke* u : sharing) {
            auto [entry, added] = journal.emplace(u, kErased);
            if (!added && entry->second == kInserted) {
                entry->second = kInsertedErased;
                if (m_hashTable)
                    m_hashTable->Erase(u);
            }
            GR_Layer* current = GetCurrentLayer(u);
            cameFrom.push_back(current && current != u->GetTargetLayer() ? current : nullptr);
        }
        // Piece i runs from cut i - 1 (or the path's start) to cut i (or its
        // end), ending exactly on the cut points.
        pieces.resize(run.size() + 1);
        hashes.assign(run.size() + 1, std::nullopt);
        for (size_t i = 0; i <= run.size(); ++i) {
            const Intersection* from = i > 0 ? run[i - 1] : nullptr;
            const Intersection* to = i < run.size() ? run[i] : nullptr;
            GR_BezierPath2d& piece = pieces[i];
            piece = path;
            piece.Truncate(from ? from->m_parameter : 0.0, to ? to->m_parameter : last);
            if (from)
                piece.SetFromPoint(from->m_point);
            if (to)
                piece.SetToPoint(to->m_point);
            size_t hash = 0;
            if (GR_VectorDrawingObj::PutOnGrid(piece, hash))
                hashes[i] = hash;
        }
        if (m_drawing)
            for (size_t i = 0; i < std::min(kPrefetchAhead, hashes.size()); ++i)
                if (hashes[i])
                    m_drawing->PrefetchPath(*hashes[i]);
        for (size_t i = 0; i <= run.size(); ++i) {
            const Intersection* from = i > 0 ? run[i - 1] : nullptr;
            const Intersection* to = i < run.size() ? run[i] : nullptr;
            if (m_drawing && i + kPrefetchAhead < hashes.size() && hashes[i + kPrefetchAhead])
                m_drawing->PrefetchPath(*hashes[i + kPrefetchAhead]);
            GR_BezierPath2d& piece = pieces[i];
            // A piece cut at on-curve points has the geometry already tested.
            const bool settled = (!from || IsWhole(from->m_parameter)) && (!to || IsWhole(to->m_parameter));
            GR_StrokeData data;
            for (size_t k = 0; k < sharing.size(); ++k) {
                GR_VectorStroke* u = sharing[k];
                u->CopyAttributes(data);
                if (from)
                    data.m_headStop = from->m_cutByCutter;
                if (to)
                    data.m_tailStop = to->m_cutByCutter;
                // The last stroke of the path takes the piece over.
                if (k + 1 == sharing.size())
                    data.m_path = std::move(piece);
                else
                    data.m_path = piece;
                GR_Layer* layer = u->GetLayer() ? u->GetLayer() : u->GetTargetLayer();
                auto* cut = hashes[i] ? new GR_VectorStroke(std::move(data), *hashes[i], layer)
                                      : new GR_VectorStroke(std::move(data), layer);
                cut->SetToLayer(u->GetTargetLayer());
                if (settled)
                    cut->SetNewGeometry(false);
                if (LiesOnParent(cut->GetPath(), path, from ? from->m_parameter : 0.0, to ? to->m_parameter : last))
                    cut->SetSettledPiece(true);
                if (cameFrom[k])
                    m_cameFrom[cut] = cameFrom[k];
                // A new stroke is the latest made: it goes at the journal's end.
                journal.emplace_hint(journal.end(), cut, kInserted);
            }
        }
    }
}

bool GR_DrawingAccess::SidesLookTheSame(const GR_VectorStroke* stroke) const
{
    const UT_SharedPtr<GR_Color>& a = stroke->GetColor(GR_VectorStroke::Side0);
    const UT_SharedPtr<GR_Color>& b = stroke->GetColor(GR_VectorStroke::Side1);
    if (a.Get() == b.Get())
        return true;
    return a && b && m_grOps && a->LookTheSame(*b, *m_grOps);
}

void GR_DrawingAccess::CleanUpStrokes(GR_Layer* layer, bool cleanUp)
{
    if (!layer)
        return;
    GR_GeometricHashTable::StrokeSet doomed;
    std::vector<GR_VectorStroke*> copies;
    // Ends that leave a joint in exactly one direction are one stroke drawn
    // several times: the last of each run stays, as a copy that takes the
    // outside colour of the run's first end and the last visible line.
    // Joints with such a run are dealt with in the order of their positions,
    // x then y, so that the copies are made in an order of the geometry.
    const auto sameDirection
        = [](const GR_StrokeAccess& first, const GR_StrokeAccess& prev, const GR_StrokeAccess& cur) {
              return cur != first && cur.GetStroke() != prev.GetStroke() && cur.GetTangent() == prev.GetTangent();
          };
    std::vector<std::pair<GR_Point2d, GR_StrokeAccess>> runJoints;
    // Rings where no insertion or removal put two equal tangents side by
    // side since a walk last found none hold no run.
    const GR_Layer::JointMap none;
    for (const auto& [position, joint] : layer->MayHaveSameTangentEnds() ? layer->GetJoints() : none) {
        const GR_StrokeAccess first = joint.GetFirstAccess();
        if (first.IsEmpty())
            continue;
        GR_StrokeAccess prev = first;
        do {
            const GR_StrokeAccess cur = prev.GetRightTurn();
            if (cur.IsEmpty())
                break;
            if (sameDirection(first, prev, cur)) {
                runJoints.emplace_back(position, first);
                break;
            }
            prev = cur;
        } while (prev != first);
    }
    if (runJoints.empty())
        layer->SetNoSameTangentEnds();
    std::sort(runJoints.begin(), runJoints.end(),
        [](const auto& a, const auto& b) { return GR_Point2d::PointLessXY()(a.first, b.first); });
    for (const auto& [position, first] : runJoints) {
        GR_StrokeAccess prev = first;
        GR_StrokeAccess runStart = first;
        GR_VectorStroke* lastLine = nullptr;
        int runLength = 1;
        do {
            const GR_StrokeAccess cur = prev.GetRightTurn();
            if (cur.IsEmpty())
                break;
            if (sameDirection(first, prev, cur)) {
                doomed.insert(prev.GetStroke());
                if (prev.GetStroke()->GetLineStyle().GetLineType() != GR_LineStyle::kType0)
                    lastLine = prev.GetStroke();
                ++runLength;
            } else {
                if (runLength >= 2 && doomed.insert(prev.GetStroke()).second) {
                    if (prev.GetStroke()->GetLineStyle().GetLineType() != GR_LineStyle::kType0)
                        lastLine = prev.GetStroke();
                    auto* copy = new GR_VectorStroke(*prev.GetStroke());
                    GR_StrokeAccess(copy, prev.GetExtremity()).SetOutsideColor(runStart.GetOutsideColor());
                    if (lastLine)
                        copy->SetLineStyle(lastLine->GetLineStyle());
                    copies.push_back(copy);
                }
                runStart = cur;
                lastLine = nullptr;
                runLength = 1;
            }
            prev = cur;
        } while (prev != first);
    }
    for (GR_VectorStroke* copy : copies) {
        if (!layer->Insert(copy)) {
            delete copy;
            continue;
        }
        if (m_hashTable)
            m_hashTable->Insert(copy);
    }

    if (!m_cameFrom.empty())
        for (GR_VectorStroke* stroke : *layer)
            m_cameFrom.erase(stroke);

    if (cleanUp) {
        for (GR_VectorStroke* stroke : *layer) {
            switch (stroke->GetLineStyle().GetLineType()) {
            case GR_LineStyle::kType0:
                if (SidesLookTheSame(stroke))
                    doomed.insert(stroke);
                break;
            case GR_LineStyle::kType1:
                if (!stroke->GetColor(GR_VectorStroke::Side0) && !stroke->GetColor(GR_VectorStroke::Side1))
                    doomed.insert(stroke);
                else if (!SidesLookTheSame(stroke))
                    stroke->SetLineStyle(InvisibleLine());
                break;
            default:
                break;
            }
        }
    }

    for (GR_VectorStroke* stroke : doomed) {
        layer->Erase(stroke);
        DestroyStroke(stroke);
    }
}

// Colour resolution -------------------------------------------------------

bool GR_DrawingAccess::ColorElement::operator<(const ColorElement& other) const
{
    if (m_layer == other.m_layer) {
        const uint64_t a = m_color ? m_color->GetSequence() : 0;
        const uint64_t b = other.m_color ? other.m_color->GetSequence() : 0;
        return a < b;
    }
    if (m_layerRank != other.m_layerRank)
        return m_layerRank < other.m_layerRank;
    // Layers outside the drawing's tree: any fixed order.
    return m_layer->GetSequence() < other.m_layer->GetSequence();
}

void GR_DrawingAccess::RankLayers()
{
    m_layerRanks.clear();
    if (!m_drawing)
        return;
    int rank = 0;
    for (GR_LayerNode* node = m_drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            m_layerRanks[node->m_layer] = rank++;
}

int GR_DrawingAccess::LayerRank(const GR_Layer* layer) const
{
    auto found = m_layerRanks.find(layer);
    return found == m_layerRanks.end() ? -1 : found->second;
}

namespace {

// Whether any side of any stroke of the layer carries a colour. Without one
// both colour rules leave every side as it is (no colour casts a vote, and
// every face is given none), so there is nothing to resolve.
bool HasAnyColor(const GR_Layer* layer)
{
    for (const GR_VectorStroke* stroke : *layer)
        if (stroke->GetColor(GR_VectorStroke::Side0) || stroke->GetColor(GR_VectorStroke::Side1))
            return true;
    return false;
}

} // namespace

void GR_DrawingAccess::ResolveColors(GR_Layer* layer)
{
    if (!layer || !HasAnyColor(layer))
        return;
    if (m_layerRanks.empty())
        RankLayers();
    switch (m_fillType) {
    case kTopological:
    case kTopologicalVotes:
        TopologicalResolveColors(layer);
        break;
    case kHeuristic:
    case kHeuristic2:
        HeuristicResolveColors(layer);
        break;
    default:
        break;
    }
}

void GR_DrawingAccess::InsertColor(GR_Layer* layer, const UT_SharedPtr<GR_Color>& color, int delta)
{
    if (delta == 0 || !color || !layer)
        return;
    if (m_layerRanks.empty())
        RankLayers();
    ColorElement key;
    key.m_layer = layer;
    key.m_color = color;
    key.m_layerRank = LayerRank(layer);
    auto found = m_colorElements.find(key);
    if (found == m_colorElements.end()) {
        key.m_votes = delta;
        m_colorElements.insert(std::move(key));
        return;
    }
    found->m_votes += delta;
    if (found->m_votes == 0)
        m_colorElements.erase(found);
}

bool GR_DrawingAccess::GetTopColorElement(ColorElement& out) const
{
    if (m_colorElements.empty())
        return false;
    if (m_fillType == kTopological) {
        out = *m_colorElements.rbegin();
        return true;
    }
    if (m_fillType != kTopologicalVotes)
        return false;
    auto it = m_colorElements.rbegin();
    out = *it;
    for (++it; it != m_colorElements.rend(); ++it) {
        if (it->m_layer != out.m_layer)
            return true;
        // Strictly more: a tie keeps the later colour.
        if (it->m_votes > out.m_votes)
            out = *it;
    }
    return out.m_votes > 0;
}

void GR_DrawingAccess::SetContourColorAndLineStyle(GR_Contour* contour)
{
    ColorElement top;
    const bool found = GetTopColorElement(top);
    UT_SharedPtr<GR_Color> fill;
    // The eraser's colour leaves the region unfilled.
    if (found && top.m_color->GetColorID() != CM_ColorId_t(1))
        fill = top.m_color;
    contour->SetContourColor(fill);
    if (!found)
        return;
    // Lines of lower layers inside a region filled from a higher one are
    // covered by the fill.
    contour->ForEachArrival([&](const GR_StrokeAccess& side) {
        GR_VectorStroke* stroke = side.GetStroke();
        if (LayerRank(GetCurrentLayer(stroke)) < top.m_layerRank)
            stroke->SetLineStyle(InvisibleLine());
        return true;
    });
}

void GR_DrawingAccess::TopologicalResolveColors(GR_Layer* layer)
{
    if (!layer)
        return;
    m_colorElements.clear();
    m_contourOfAccess.assign(2 * layer->GetNumStrokes(), nullptr);
    m_contourLayer = layer;
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        GR_Contour* contour = *it;
        contour->ForEachArrival([&](const GR_StrokeAccess& side) {
            side.Unmark();
            m_contourOfAccess[2 * size_t(side.GetStroke()->GetTopologyRank()) + side.GetExtremity()] = contour;
            return true;
        });
    }
    for (auto it = layer->GetTopLevelComponentBegin(); it != layer->GetTopLevelComponentEnd(); ++it)
        if (GR_Contour* outline = (*it)->GetOutlineContour())
            TopologicalResolveColors(outline);
}

void GR_DrawingAccess::TopologicalResolveColors(GR_Contour* start)
{
    // A crossing into a face: the far side, and the vote it cast. The vote
    // is undone as it was cast; the face's sides may have been refilled
    // meanwhile.
    struct Crossing
    {
        GR_StrokeAccess m_far;
        GR_Layer* m_layer;
        UT_SharedPtr<GR_Color> m_left;
        UT_SharedPtr<GR_Color> m_entered;
    };
    std::vector<GR_StrokeAccess> stack;
    std::vector<Crossing> path;
    const auto walk = [&stack](const GR_StrokeAccess& from) {
        GR_StrokeAccess e = from;
        do {
            stack.push_back(e);
            e.Mark();
            e = GR_Contour::Next(e);
        } while (e != from);
    };
    walk(start->GetFirstAccess());
    while (!stack.empty()) {
        const GR_StrokeAccess a = stack.back();
        stack.pop_back();
        const GR_StrokeAccess b = a.GetOtherExtremity();
        if (!b.IsMarked()) {
            Crossing crossing {b, GetCurrentLayer(a.GetStroke()), a.GetInsideColor(), a.GetOutsideColor()};
            InsertColor(crossing.m_layer, crossing.m_left, -1);
            InsertColor(crossing.m_layer, crossing.m_entered, +1);
            path.push_back(std::move(crossing));
            walk(b);
        } else if (!path.empty() && path.back().m_far == a) {
            const size_t index = 2 * size_t(a.GetStroke()->GetTopologyRank()) + a.GetExtremity();
            GR_Contour* face = a.GetStroke()->GetLayer() == m_contourLayer && index < m_contourOfAccess.size()
                ? m_contourOfAccess[index]
                : nullptr;
            if (face) {
                for (GR_Component* child : face->GetChildren())
                    if (GR_Contour* outline = child->GetOutlineContour())
                        TopologicalResolveColors(outline);
                SetContourColorAndLineStyle(face);
            }
            const Crossing& crossing = path.back();
            InsertColor(crossing.m_layer, crossing.m_left, +1);
            InsertColor(crossing.m_layer, crossing.m_entered, -1);
            path.pop_back();
        }
    }
    SetContourColorAndLineStyle(start);
}

UT_SharedPtr<GR_Color> GetBestContourColor(const GR_Contour* contour)
{
    // Totals by colour reference in creation order (null first).
    std::map<uint64_t, std::pair<double, UT_SharedPtr<GR_Color>>> totals;
    contour->ForEachArrival([&](const GR_StrokeAccess& a) {
        const GR_Vector2d tangent = a.GetTangent();
        GR_StrokeAccess b = a;
        do {
            if (b.GetTangent() == tangent) {
                const UT_SharedPtr<GR_Color>& color = b.GetInsideColor();
                auto& total = totals[color ? color->GetSequence() : 0];
                total.first += b.GetStroke()->GetPath().GetPolygonLength();
                total.second = color;
            }
            b = b.GetRightTurn();
        } while (!b.IsEmpty() && b != a);
        return true;
    });
    UT_SharedPtr<GR_Color> best;
    double bestTotal = -1.0;
    for (const auto& [sequence, total] : totals) {
        if (total.first >= bestTotal) {
            bestTotal = total.first;
            best = total.second;
        }
    }
    return best;
}

void GR_DrawingAccess::HeuristicResolveColors(GR_Layer* layer)
{
    if (!layer)
        return;
    const auto isTopOutline = [](const GR_Contour* contour) {
        return contour->IsOutlineContour() && !contour->GetComponent()->GetParentContour();
    };
    bool swap = true;
    for (auto it = layer->GetContourBegin(); swap && it != layer->GetContourEnd(); ++it)
        if (isTopOutline(*it) && !GetBestContourColor(*it))
            swap = false;
    // Imported drawings may carry their fills on the wrong sides: when every
    // outer boundary has a colour facing out, all sides are exchanged.
    if (swap) {
        for (GR_VectorStroke* stroke : *layer) {
            const UT_SharedPtr<GR_Color> side0 = stroke->GetColor(GR_VectorStroke::Side0);
            stroke->SetColor(stroke->GetColor(GR_VectorStroke::Side1), GR_VectorStroke::Side0);
            stroke->SetColor(side0, GR_VectorStroke::Side1);
        }
    }
    const UT_SharedPtr<GR_Color> none;
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        GR_Contour* contour = *it;
        if (contour->IsOutlineContour() && contour->GetComponent()->GetParentContour())
            continue;
        if (isTopOutline(contour)) {
            // The outside of the drawing has no fill. A stroke with both
            // sides outside would hand a colour to a side already cleared,
            // so every side is cleared only after the colours have moved.
            if (!swap) {
                contour->ForEachArrival([&](const GR_StrokeAccess& side) {
                    if (side.GetInsideColor() && !side.GetOutsideColor())
                        side.SetOutsideColor(side.GetInsideColor());
                    return true;
                });
            }
            contour->ForEachArrival([&](const GR_StrokeAccess& side) {
                side.SetInsideColor(none);
                return true;
            });
            continue;
        }
        UT_SharedPtr<GR_Color> best = GetBestContourColor(contour);
        contour->SetContourAndChildrenColor(best);
    }
}

void GR_DrawingAccess::CleanUpColors(GR_Layer* layer)
{
    // Faces without colours keep none.
    if (!layer || !HasAnyColor(layer))
        return;
    for (auto it = layer->GetTopLevelComponentBegin(); it != layer->GetTopLevelComponentEnd(); ++it)
        CleanUpColors(*it);
}

void GR_DrawingAccess::CleanUpColors(GR_Component* component)
{
    if (GR_Contour* outline = component->GetOutlineContour())
        CleanUpColors(outline);
    for (GR_Contour* contour : component->GetInnerContours())
        CleanUpColors(contour);
}

void GR_DrawingAccess::CleanUpColors(GR_Contour* contour)
{
    UT_SharedPtr<GR_Color> color = contour->GetInsideColor();
    if (color) {
        const CM_BaseColorObj* object = m_grOps ? m_grOps->GetColor(color->GetColorID()).m_color : nullptr;
        if (!object || object->GetKindOfColor() != 1) {
            // Solid colours and gradients: every region its own reference,
            // its matrix fitted to the region unless one is set.
            if (!color->IsMatrixInitialized() || !IsContourAndChildrenColorEqual(contour, color)) {
                const auto* plain = dynamic_cast<const CM_Color*>(object);
                const GR_Matrix2x3 matrix = color->IsMatrixInitialized()
                    ? color->GetMatrix()
                    : GR_Color::GetDefaultMatrix(contour->GetBox(), plain ? plain->GetColorType() : CM_Color::kSolid);
                color = new GR_Color(color->GetColorID(), matrix);
            }
        }
    }
    contour->SetContourAndChildrenColor(color);
    for (GR_Component* child : contour->GetChildren())
        CleanUpColors(child);
}

void GR_DrawingAccess::SetContourColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color)
{
    if (!contour)
        return;
    Notify(contour->GetFirstAccess().GetStroke()->GetTargetLayer(), GR_Listener::Event::kChanged);
    contour->SetContourColor(color);
}

void GR_DrawingAccess::SetContourAndChildrenColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color)
{
    if (!contour)
        return;
    SetContourColor(contour, color);
    for (GR_Component* child : contour->GetChildren())
        SetContourColor(child->GetOutlineContour(), color);
}

bool GR_DrawingAccess::IsContourColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color)
{
    bool equal = true;
    contour->ForEachArrival([&](const GR_StrokeAccess& side) {
        equal = side.GetInsideColor().Get() == color.Get();
        return equal;
    });
    return equal;
}

bool GR_DrawingAccess::IsContourAndChildrenColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color)
{
    if (!IsContourColorEqual(contour, color))
        return false;
    for (const GR_Component* child : contour->GetChildren())
        if (const GR_Contour* outline = child->GetOutlineContour(); outline && !IsContourColorEqual(outline, color))
            return false;
    return true;
}

void GR_DrawingAccess::ForgetLayers(const UT_Node& node)
{
    ForEachLayerNode(node, [this](const GR_LayerNode& layerNode) {
        if (!layerNode.m_layer)
            return;
        m_touchedLayers.erase(layerNode.m_layer);
        std::erase_if(m_cameFrom, [&](const auto& entry) { return entry.second == layerNode.m_layer; });
        if (m_hashTable)
            for (GR_VectorStroke* stroke : *layerNode.m_layer)
                m_hashTable->Erase(stroke);
    });
}

void GR_DrawingAccess::LowLevelEraseNode(UT_Node* node)
{
    if (!m_drawing || !node || node->GetRootnode() != m_drawing->GetRootnode())
        return;
    while (node) {
        UT_Node* parent = node->GetParent();
        Notify(*node, GR_Listener::Event(GR_Listener::Event::kErased, UT_NodePosition(node)));
        ForgetLayers(*node);
        const bool lastChild = parent && parent->CountImmediateChildren() == 1;
        // The drawing drops its root itself once that is empty.
        const bool parentIsGroup = parent && parent->GetParent();
        m_drawing->Erase(node);
        node = lastChild && parentIsGroup ? parent : nullptr;
    }
}

bool GR_DrawingAccess::AddListener(GR_Listener* listener)
{
    return listener && m_listeners.insert(listener).second;
}

void GR_DrawingAccess::RemoveListener(GR_Listener* listener)
{
    m_listeners.erase(listener);
}

void GR_DrawingAccess::Notify(const UT_Node& node, const GR_Listener::Event& event)
{
    auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
    if (layerNode && layerNode->m_layer
        && (event.m_type == GR_Listener::Event::kCreated || event.m_type == GR_Listener::Event::kChanged)) {
        if (!m_touchedLayers.insert(layerNode->m_layer).second)
            return;
    }
    if (!m_drawing)
        return;
    for (GR_Listener* listener : m_listeners)
        listener->Notify(*m_drawing, node, event);
}

void GR_DrawingAccess::Notify(GR_Layer* layer, GR_Listener::Event::Type type)
{
    if (!layer)
        return;
    if (type != GR_Listener::Event::kErased && !m_touchedLayers.insert(layer).second)
        return;
    const GR_LayerNode* node = layer->GetLayerNode();
    if (!node || !m_drawing)
        return;
    const GR_Listener::Event event(type, UT_NodePosition(node));
    for (GR_Listener* listener : m_listeners)
        listener->Notify(*m_drawing, *node, event);
}

#include "GR_DrawingAccess.h"

#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Sequence.h"
#include "GR_StrokeData.h"
#include "GR_Utilities.h"
#include "GR_VectorDrawingObj.h"

namespace {

// The editor's grid: fixed cell count, cell size adapted by growth.
constexpr int kHashCells = 128;
constexpr double kHashCellSize = 64.0;

template<class F>
void ForEachLayerNode(const UT_Node& node, F&& f)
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

UT_NodePosition GR_DrawingAccess::GR_ChangeListener::WalkPosition(const UT_NodePosition& position,
    Events::const_iterator first, Events::const_iterator last, bool* erased) const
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
    std::set<GR_GeometricHashTable::StrokeIntersection> intersections;
    while (!m_operations.empty()) {
        ExecuteOperations(m_operations);
        FindIntersections(m_operations, intersections);
        SplitStrokes(intersections, m_operations);
        intersections.clear();
    }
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

void GR_DrawingAccess::SetColor(GR_VectorStroke* stroke, UT_SharedPtr<GR_Color>& color, GR_VectorStroke::StrokeSide side)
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
                Notify(stroke->GetLayer(), Event::kChanged);
                Notify(stroke->GetTargetLayer(), Event::kChanged);
                if (stroke->GetLayer())
                    stroke->GetLayer()->Erase(stroke);
                if (m_hashTable)
                    m_hashTable->Erase(stroke);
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

void GR_DrawingAccess::FindIntersections(
    Journal& journal, std::set<GR_GeometricHashTable::StrokeIntersection>& /*intersections*/)
{
    // Cutting at crossings comes later; the new and moved strokes enter the
    // index here, as the cutting step will do when it processes them.
    if (m_hashTable)
        for (const auto& [stroke, operation] : journal)
            m_hashTable->Insert(stroke);
    journal.clear();
}

void GR_DrawingAccess::SplitStrokes(std::set<GR_GeometricHashTable::StrokeIntersection>&, Journal&)
{ }

void GR_DrawingAccess::ResolveColors(GR_Layer*)
{ }

void GR_DrawingAccess::CleanUpStrokes(GR_Layer*, bool)
{ }

void GR_DrawingAccess::CleanUpColors(GR_Layer*)
{ }

void GR_DrawingAccess::ForgetLayers(const UT_Node& node)
{
    ForEachLayerNode(node, [this](const GR_LayerNode& layerNode) {
        if (!layerNode.m_layer)
            return;
        m_touchedLayers.erase(layerNode.m_layer);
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

// The drawing editor's tree operations, paste, merge, the eraser and the
// stroke queries the tools ask.

#include "GR_DrawingAccess.h"

#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_Utilities.h"
#include "GR_VectorDrawingObj.h"

#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

using Event = GR_DrawingAccess::GR_Listener::Event;

// The position a new node takes on top of a tree whose root may be missing.
UT_NodePosition TopOf(const UT_Node* root)
{
    return {0, root ? root->CountImmediateChildren() : 0u};
}

UT_NodePosition ChildPosition(const UT_NodePosition& parent, uint32_t index)
{
    UT_NodePosition position = parent;
    position.Append(index);
    return position;
}

// Text nodes go to the text tree: they take no place among the positions
// of the layer tree, or every layer pasted after one would find none.
bool TakesLayerPlace(const UT_Node& node)
{
    return dynamic_cast<const GR_TextNode*>(&node) == nullptr;
}

// The children of a node, taken before any of them is copied, so that a
// drawing pasted into itself does not see its own copies.
std::vector<const UT_Node*> ChildrenOf(const UT_Node* node)
{
    std::vector<const UT_Node*> children;
    if (node)
        for (const UT_Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            children.push_back(child);
    return children;
}

std::vector<GR_Layer*> LayersOf(const GR_VectorDrawingObj& drawing)
{
    std::vector<GR_Layer*> layers;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            layers.push_back(node->m_layer);
    return layers;
}

// Journals the move of every stroke of `from`, which is touched even without
// strokes so that the batch removes it as emptied.
void MoveAllStrokes(GR_DrawingAccess& access, const GR_Layer* from, GR_Layer* to)
{
    access.Notify(const_cast<GR_Layer*>(from), Event::kChanged);
    const std::vector<GR_VectorStroke*> strokes(from->begin(), from->end());
    for (GR_VectorStroke* stroke : strokes)
        access.Move(stroke, to);
}

// Detaches the node at `source` and inserts it at `destination` mapped
// through its removal; the node goes back when it finds no place there.
// Empty when nothing moved.
template<class Insert>
UT_NodePosition MoveWithin(UT_Node* node, const UT_NodePosition& destination, const UT_NodePosition& source,
    Insert&& insert)
{
    if (!node)
        return {};
    // A destination inside the moved node vanishes with it.
    const UT_NodePosition mapped
        = GR_Utilities::TransformForwardWithEvent(Event(Event::kErased, source), destination);
    if (mapped.empty())
        return {};
    node->DetachFromGraph();
    if (insert(mapped, *node))
        return mapped;
    // The place it came from is still there: its previous sibling stayed.
    insert(source, *node);
    return {};
}

} // namespace

// Creating nodes -------------------------------------------------------------

GR_LayerNode* GR_DrawingAccess::CreateLayerNodeAt(GR_Layer::LayerType type, const UT_NodePosition& position)
{
    if (!m_drawing)
        return nullptr;
    auto node = std::make_unique<GR_LayerNode>(new GR_Layer(m_drawing, type));
    if (!m_drawing->InsertNodeAt(position, *node))
        return nullptr;
    GR_LayerNode* inserted = node.release();
    Notify(*inserted, Event(Event::kCreated, position));
    return inserted;
}

GR_Layer* GR_DrawingAccess::CreateLayerAbove(GR_Layer::LayerType type, const UT_Node* node)
{
    if (!m_drawing)
        return nullptr;
    UT_NodePosition position = node ? UT_NodePosition(node) : TopOf(m_drawing->GetRootnode());
    if (node)
        ++position[position.size() - 1];
    GR_LayerNode* created = CreateLayerNodeAt(type, position);
    return created ? created->m_layer : nullptr;
}

GR_Layer* GR_DrawingAccess::CreateLayerUnder(GR_Layer::LayerType type, const UT_Node* node)
{
    if (!m_drawing)
        return nullptr;
    GR_LayerNode* created = CreateLayerNodeAt(type, node ? UT_NodePosition(node) : UT_NodePosition {0, 0});
    return created ? created->m_layer : nullptr;
}

UT_Node* GR_DrawingAccess::CreateGroupNodeAt(const UT_NodePosition& position)
{
    if (!m_drawing)
        return nullptr;
    auto node = std::make_unique<UT_Node>();
    if (!m_drawing->InsertNodeAt(position, *node))
        return nullptr;
    UT_Node* inserted = node.release();
    Notify(*inserted, Event(Event::kCreated, position));
    return inserted;
}

GR_TextNode* GR_DrawingAccess::CreateTextNodeAt(const UT_NodePosition& position)
{
    if (!m_drawing)
        return nullptr;
    auto node = std::make_unique<GR_TextNode>(new GR_TextLayer);
    if (!m_drawing->InsertTextNodeAt(position, *node))
        return nullptr;
    return node.release();
}

GR_TextLayer* GR_DrawingAccess::CreateTextLayerAbove(const UT_Node* node)
{
    if (!m_drawing)
        return nullptr;
    UT_NodePosition position = node ? UT_NodePosition(node) : TopOf(m_drawing->GetTextRootnode());
    if (node)
        ++position[position.size() - 1];
    GR_TextNode* created = CreateTextNodeAt(position);
    return created ? created->m_textLayer : nullptr;
}

GR_Layer* GR_DrawingAccess::CreateLayerAbove(
    std::vector<GR_StrokeData*>& data, GR_Layer::LayerType type, const GR_Layer* layer)
{
    BeginOperations(kTopological);
    GR_Layer* created = CreateLayerAbove(type, layer ? layer->GetLayerNode() : nullptr);
    std::unique_ptr<GR_LayerListener> listener;
    if (created) {
        listener = std::make_unique<GR_LayerListener>(*created);
        AddListener(listener.get());
    }
    Insert(data, created);
    EndOperations(true);
    if (!listener)
        return nullptr;
    RemoveListener(listener.get());
    // The batch removes a layer it leaves empty.
    return listener->GetLastEvent().m_type == Event::kErased ? nullptr : created;
}

GR_TextLayer* GR_DrawingAccess::CreateTextLayerAbove(const GR_TextLayer*)
{
    BeginOperations(kTopological);
    GR_TextLayer* created = CreateTextLayerAbove(static_cast<const UT_Node*>(nullptr));
    EndOperations(true);
    return created;
}

// Moving and erasing nodes ---------------------------------------------------

bool GR_DrawingAccess::MoveNode(const UT_NodePosition& destination, const UT_NodePosition& source)
{
    if (destination == source)
        return true;
    if (!m_drawing)
        return false;
    UT_Node* node = m_drawing->GetNodeAt(source);
    const UT_NodePosition moved = MoveWithin(node, destination, source,
        [this](const UT_NodePosition& position, UT_Node& n) { return m_drawing->InsertNodeAt(position, n); });
    if (moved.empty())
        return false;
    Notify(*node, Event(Event::kMoved, source, moved));
    return true;
}

bool GR_DrawingAccess::MoveTextNode(
    const UT_NodePosition& destination, const UT_NodePosition& source, UT_NodePosition& result)
{
    if (destination == source) {
        result = source;
        return true;
    }
    if (!m_drawing)
        return false;
    const UT_NodePosition moved = MoveWithin(m_drawing->GetTextNodeAt(source), destination, source,
        [this](const UT_NodePosition& position, UT_Node& n) { return m_drawing->InsertTextNodeAt(position, n); });
    if (moved.empty())
        return false;
    result = moved;
    return true;
}

bool GR_DrawingAccess::EraseNodeAt(const UT_NodePosition& position)
{
    if (!m_drawing)
        return false;
    UT_Node* node = m_drawing->GetNodeAt(position);
    if (!node)
        return false;
    if (auto* layerNode = dynamic_cast<GR_LayerNode*>(node); layerNode && layerNode->m_layer) {
        Erase(layerNode->m_layer);
        return true;
    }
    BeginOperations(kTopological);
    LowLevelEraseNode(node);
    EndOperations(true);
    return false;
}

void GR_DrawingAccess::LowLevelEraseTextNode(UT_Node* node)
{
    if (!m_drawing || !node || !m_drawing->GetTextRootnode()
        || node->GetRootnode() != m_drawing->GetTextRootnode())
        return;
    while (node) {
        UT_Node* parent = node->GetParent();
        // The drawing drops its root itself once that is empty.
        const bool emptiesGroup = parent && parent->GetParent() && parent->CountImmediateChildren() == 1;
        m_drawing->Erase(node);
        node = emptiesGroup ? parent : nullptr;
    }
}

bool GR_DrawingAccess::EraseTextNodeAt(const UT_NodePosition& position)
{
    if (m_drawing)
        LowLevelEraseTextNode(m_drawing->GetTextNodeAt(position));
    return true;
}

// Whole-layer and whole-drawing edits ----------------------------------------

void GR_DrawingAccess::Erase(GR_Layer* layer)
{
    if (!m_drawing || !layer || layer->GetDrawing() != m_drawing)
        return;
    BeginOperations(kTopological);
    // Touched even without strokes, so that an empty layer goes too.
    Notify(layer, Event::kChanged);
    for (GR_VectorStroke* stroke : *layer)
        Erase(stroke);
    EndOperations(true);
}

void GR_DrawingAccess::Move(const GR_Layer* from, GR_Layer* to)
{
    if (!m_drawing || !from || !to || from == to || from->GetDrawing() != m_drawing)
        return;
    BeginOperations(kTopological);
    MoveAllStrokes(*this, from, to);
    EndOperations(true);
}

void GR_DrawingAccess::Clear()
{
    if (!m_drawing)
        return;
    BeginOperations(kTopological);
    for (GR_Layer* layer : LayersOf(*m_drawing))
        for (GR_VectorStroke* stroke : *layer)
            Erase(stroke);
    EndOperations(true);
}

void GR_DrawingAccess::Merge(LayerSet& layers)
{
    if (!m_drawing || layers.empty())
        return;
    BeginOperations(kTopological);
    GR_Layer* merged = CreateLayerAbove(GetLayerType(layers), nullptr);
    for (GR_Layer* layer : layers) {
        if (layer && layer != merged && layer->GetDrawing() == m_drawing)
            MoveAllStrokes(*this, layer, merged);
    }
    EndOperations(true);
}

void GR_DrawingAccess::Merge()
{
    if (!m_drawing)
        return;
    LayerSet layers;
    for (GR_Layer* layer : LayersOf(*m_drawing))
        layers.insert(layer);
    Merge(layers);
}

void GR_DrawingAccess::EraseStrokes(const std::vector<GR_StrokeData*>& data)
{
    if (!m_drawing)
        return;
    BeginOperations(kTopological);
    GR_Layer* eraser = CreateLayerAbove(GR_Layer::kDefault, nullptr);
    std::vector<GR_VectorStroke*> strokes;
    GR_Box2d box;
    for (const GR_StrokeData* element : data) {
        if (!element)
            continue;
        if (GR_VectorStroke* stroke = Insert(*element, eraser)) {
            strokes.push_back(stroke);
            box.Add(stroke->GetBox());
        }
    }
    // The copies come from the eraser layer and are remembered so, as moved
    // strokes are: it is the topmost, so the regions they enclose take their
    // fill whatever the age of the colours there, and the lines of the
    // layer inside them are hidden and then cleaned up.
    for (GR_Layer* layer : LayersOf(*m_drawing)) {
        if (layer == eraser || !layer->GetBox().IsIntersecting(box))
            continue;
        for (GR_VectorStroke* stroke : strokes)
            if (GR_VectorStroke* copy = Copy(stroke, layer))
                m_cameFrom[copy] = eraser;
    }
    EndOperations(true);
}

void GR_DrawingAccess::Erase(std::vector<GR_StrokeData*>& data)
{
    EraseStrokes(data);
    for (GR_StrokeData* element : data)
        delete element;
    data.clear();
}

// Paste ------------------------------------------------------------------------

void GR_DrawingAccess::Paste(const GR_VectorDrawingObj* source)
{
    if (!source || !m_drawing)
        return;
    const UT_Node* root = m_drawing->GetRootnode();
    if ((root && root->GetFirstChild()) || m_drawing->GetTextRootnode()) {
        BeginOperations(kTopological);
        UT_NodePosition position = TopOf(root);
        for (const UT_Node* node : ChildrenOf(source->GetConstRootnode())) {
            PasteNodeAt(position, *node);
            if (TakesLayerPlace(*node))
                ++position[1];
        }
        EndOperations(true);
    } else {
        PasteOnEmptyDrawing(source);
    }
    // Fresh references throughout: a later change of one drawing's colour
    // must not show in the other. Strokes that shared one still do.
    std::unordered_map<const GR_Color*, UT_SharedPtr<GR_Color>> renewed {{nullptr, nullptr}};
    for (GR_Layer* layer : LayersOf(*m_drawing)) {
        for (GR_VectorStroke* stroke : *layer) {
            for (GR_VectorStroke::StrokeSide side : {GR_VectorStroke::Side0, GR_VectorStroke::Side1}) {
                const GR_Color* colour = stroke->GetColor(side).Get();
                auto found = renewed.find(colour);
                if (found == renewed.end())
                    found = renewed.emplace(colour, UT_SharedPtr<GR_Color>(new GR_Color(*colour))).first;
                stroke->SetColor(found->second, side);
            }
        }
    }
}

void GR_DrawingAccess::PasteNodeAt(const UT_NodePosition& position, const UT_Node& node)
{
    if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node)) {
        const GR_Layer* layer = layerNode->m_layer;
        GR_LayerNode* created = CreateLayerNodeAt(layer ? layer->GetLayerType() : GR_Layer::kDefault, position);
        if (created && layer)
            for (const GR_VectorStroke* stroke : *layer)
                Copy(stroke, created->m_layer);
        return;
    }
    if (auto* textNode = dynamic_cast<const GR_TextNode*>(&node)) {
        // On top of the text, in the order met.
        GR_TextNode* created = m_drawing ? CreateTextNodeAt(TopOf(m_drawing->GetTextRootnode())) : nullptr;
        if (created && textNode->m_textLayer)
            *created->m_textLayer = *textNode->m_textLayer;
        return;
    }
    // Without the group its children would land in whatever holds the place.
    if (!CreateGroupNodeAt(position))
        return;
    uint32_t index = 0;
    for (const UT_Node* child : ChildrenOf(&node)) {
        PasteNodeAt(ChildPosition(position, index), *child);
        if (TakesLayerPlace(*child))
            ++index;
    }
}

void GR_DrawingAccess::PasteOnEmptyDrawing(const GR_VectorDrawingObj* source)
{
    if (!source || !m_drawing)
        return;
    UT_NodePosition position = TopOf(m_drawing->GetRootnode());
    for (const UT_Node* node : ChildrenOf(source->GetConstRootnode())) {
        PasteNodeAtPriv(position, *node);
        if (TakesLayerPlace(*node))
            ++position[1];
    }
    m_drawing->UpdateModificationFlags();
}

void GR_DrawingAccess::PasteNodeAtPriv(const UT_NodePosition& position, const UT_Node& node)
{
    if (!m_drawing || dynamic_cast<const GR_TextNode*>(&node))
        return;
    if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node)) {
        const GR_Layer* layer = layerNode->m_layer;
        auto created = std::make_unique<GR_LayerNode>(
            new GR_Layer(m_drawing, layer ? layer->GetLayerType() : GR_Layer::kDefault));
        if (!m_drawing->InsertNodeAt(position, *created))
            return;
        GR_LayerNode* inserted = created.release();
        if (layer) {
            for (const GR_VectorStroke* stroke : *layer) {
                auto copy = std::make_unique<GR_VectorStroke>(*stroke);
                copy->SetToLayer(inserted->m_layer);
                if (inserted->m_layer->Insert(copy.get()))
                    copy.release();
            }
        }
        Notify(*inserted, Event(Event::kCreated, UT_NodePosition(inserted)));
        return;
    }
    auto created = std::make_unique<UT_Node>();
    if (!m_drawing->InsertNodeAt(position, *created))
        return;
    UT_Node* inserted = created.release();
    uint32_t index = 0;
    for (const UT_Node* child : ChildrenOf(&node)) {
        PasteNodeAtPriv(ChildPosition(position, index), *child);
        if (TakesLayerPlace(*child))
            ++index;
    }
    Notify(*inserted, Event(Event::kCreated, UT_NodePosition(inserted)));
}

// Stroke queries -----------------------------------------------------------------

GR_Layer::LayerType GR_DrawingAccess::GetLayerType(const LayerSet& layers) const
{
    if (layers.empty())
        return GR_Layer::kDefault;
    const GR_Layer::LayerType type = (*layers.begin())->GetLayerType();
    for (const GR_Layer* layer : layers)
        if (layer->GetLayerType() != type)
            return GR_Layer::kDefault;
    return type;
}

bool GR_DrawingAccess::GetClosestPoint(
    const GR_Point2d& point, double maxDistanceSq, std::pair<GR_VectorStroke*, double>& result) const
{
    GR_GeometricHashTable* table = GetGeometricHashTable();
    // A negative or undefined reach finds nothing.
    if (!table || !std::isfinite(point.m_x) || !std::isfinite(point.m_y) || !(maxDistanceSq >= 0.0))
        return false;
    // An unbounded reach looks through the whole grid, which holds every
    // stroke.
    GR_Box2d box = table->GetBox();
    if (std::isfinite(maxDistanceSq)) {
        const double reach = std::sqrt(maxDistanceSq);
        box = GR_Box2d();
        box.AddClosed(GR_Point2d(point.m_x - reach, point.m_y - reach));
        box.AddClosed(GR_Point2d(point.m_x + reach, point.m_y + reach));
    }
    StrokeSet candidates;
    table->RangeQuery(box, candidates);
    double best = maxDistanceSq;
    bool found = false;
    for (GR_VectorStroke* candidate : candidates) {
        if (candidate->GetBox().GetDistanceSq(point) > best)
            continue;
        double distanceSq = best;
        double parameter = 0.0;
        if (!candidate->GetClosestPoint(point, distanceSq, parameter) || distanceSq > best)
            continue;
        // Strokes sharing a path answer as the first of them.
        auto first = candidate->GetSharingStrokesBegin();
        result = {first != candidate->GetSharingStrokesEnd() ? *first : candidate, parameter};
        best = distanceSq;
        found = true;
    }
    return found;
}

void GR_DrawingAccess::GetIntersectingVectorStroke(
    const GR_BezierPath2d& path, StrokeSet& out, bool testPathStart) const
{
    GR_GeometricHashTable* table = GetGeometricHashTable();
    if (!table) {
        out.clear();
        return;
    }
    if (path.GetNumPointsOnCurve() == 0)
        return;
    StrokeSet inBox;
    StrokeSet alongPath;
    table->RangeQuery(path.GetBox(), inBox);
    table->RangeQuery(path, alongPath);
    const GR_Point2d start = path.GetFromPoint();
    for (GR_VectorStroke* stroke : inBox) {
        if (out.count(stroke))
            continue;
        if (path.IsContaining(stroke->Head(), GR_Constants::NonZero)
            || path.IsContaining(stroke->Tail(), GR_Constants::NonZero)
            || (testPathStart && stroke->GetPath().IsContaining(start, GR_Constants::NonZero)))
            out.insert(stroke);
    }
    for (GR_VectorStroke* stroke : alongPath)
        if (!out.count(stroke) && path.IsIntersecting(stroke->GetPath(), true))
            out.insert(stroke);
}

void GR_DrawingAccess::FindConnectedLineStyles(GR_VectorStroke* stroke, StrokeSet& out)
{
    // A worklist, not recursion: a chain of strokes can be as long as a
    // drawing is large.
    std::vector<GR_VectorStroke*> pending;
    if (stroke && out.insert(stroke).second)
        pending.push_back(stroke);
    while (!pending.empty()) {
        GR_VectorStroke* current = pending.back();
        pending.pop_back();
        for (GR_StrokeAccess::StrokeExtremity extremity : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
            // An end made by a cutter line is a border, not a joint.
            if (extremity == GR_StrokeAccess::Head ? current->GetHeadStop() : current->GetTailStop())
                continue;
            const GR_StrokeAccess start(current, extremity);
            for (GR_StrokeAccess other = start.GetRightTurn(); !other.IsEmpty() && other != start;
                 other = other.GetRightTurn()) {
                GR_VectorStroke* next = other.GetStroke();
                if (next->GetLineStyle() == current->GetLineStyle() && out.insert(next).second)
                    pending.push_back(next);
            }
        }
    }
}

/*
 * Redistributes the strokes of a drawing's layers over fewer or equally many new layers while
 * keeping the stacking that matters. Merge first lists the layers and gives each a graph node,
 * then compares their boxes pairwise to link upper layers to lower ones. FindMinimalGeometry turns
 * the links into levels, and every level's strokes go into one new layer, optionally converted
 * through a stroke map. The steps share the graph, the layer list and the levels, so they must run
 * in that order.
 */
#include "GR_Merge.h"

#include "CGraphicOps.h"
#include "GR_ConstrainedDelaunay.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

#include <algorithm>

namespace {

// A box the overlap tests cannot judge: a coordinate that is not finite or
// beyond the range the geometry algorithms take.
bool IsUnjudgeable(const GR_Box2d& box)
{
    return !box.IsEmpty()
        && (!GR_ConstrainedDelaunay::IsAcceptable(box.m_min) || !GR_ConstrainedDelaunay::IsAcceptable(box.m_max));
}

} // namespace

void GR_Merge::Node::Connect(Node& other, int32_t weight)
{
    // The link is stored at both ends, because the level search counts links downwards but walks
    // upwards. A repeated link keeps the larger weight on both sides, so a strict constraint is
    // not weakened.
    auto [down, addedDown] = m_below.emplace(&other, weight);
    if (!addedDown)
        down->second = std::max(down->second, weight);
    auto [up, addedUp] = other.m_above.emplace(this, weight);
    if (!addedUp)
        up->second = std::max(up->second, weight);
}

void GR_Merge::Graph::Clear()
{
    m_nodeOfLayer.clear();
    m_nodes.clear();
}

GR_Merge::Node* GR_Merge::Graph::Insert(GR_Layer* layer)
{
    if (Node* found = Find(layer))
        return found;
    // Nodes are held by unique_ptr, so the plain pointers in the layer map and in the links stay
    // valid as the list grows.
    m_nodes.push_back(std::make_unique<Node>(static_cast<uint32_t>(m_nodes.size())));
    Node* node = m_nodes.back().get();
    node->m_layers.insert(layer);
    m_nodeOfLayer.emplace(layer, node);
    return node;
}

GR_Merge::Node* GR_Merge::Graph::Find(GR_Layer* layer) const
{
    auto it = m_nodeOfLayer.find(layer);
    return it == m_nodeOfLayer.end() ? nullptr : it->second;
}

void GR_Merge::Graph::Connect(GR_Layer* above, GR_Layer* below, int32_t weight)
{
    Node* a = Find(above);
    Node* b = Find(below);
    // A layer linked to itself would wait for its own level and never be resolved, so such a pair
    // is dropped, as is one with an unknown layer.
    if (a && b && a != b)
        a->Connect(*b, weight);
}

GR_Merge::GR_Merge(GR_DrawingAccess& access)
    : m_access(access)
{ }

void GR_Merge::InitializeConstraintGraph()
{
    m_graph.Clear();
    m_layers.clear();
    const GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (!drawing)
        return;
    // The order of this walk becomes the stacking order used below: later entries count as upper
    // layers. A layer met twice keeps its first position.
    for (GR_LayerNode* node = drawing->LayerBegin(); node; node = node->GetNextLayerNode()) {
        if (!node->m_layer || m_graph.Find(node->m_layer))
            continue;
        m_graph.Insert(node->m_layer);
        m_layers.push_back(node->m_layer);
    }
}

void GR_Merge::BuildConstraintGraph()
{
    struct Boxes
    {
        CM_ColorId_t colour;
        GR_Box2d line;
        GR_Box2d fill;
        GR_Box2d clear;
        GR_Box2d all;
        bool unjudgeable = false;
    };
    // Without a graphic context no palette tells a colour's opacity: the
    // colours count as opaque, as they do for a context without palettes.
    CGraphicOps fallback;
    const CGraphicOps& ops = m_access.GetGrOps() ? *m_access.GetGrOps() : fallback;
    std::vector<Boxes> boxes;
    boxes.reserve(m_layers.size());
    for (const GR_Layer* layer : m_layers) {
        Boxes b;
        b.colour = layer->GetLineStyleColor();
        b.line = layer->GetLineStyleBox();
        b.fill = layer->GetColoredContourBox();
        b.clear = layer->GetSemiTransparentContourBox(ops);
        b.all = b.line;
        b.all.Add(b.fill);
        b.unjudgeable = IsUnjudgeable(layer->GetBox());
        boxes.push_back(b);
    }
    const CM_ColorId_t none(-1);
    for (size_t j = 0; j < boxes.size(); ++j) {
        const Boxes& upper = boxes[j];
        // Links run only from a later layer to an earlier one, so the graph has no cycles and
        // every node gets a level.
        for (size_t i = 0; i < j; ++i) {
            const Boxes& lower = boxes[i];
            int32_t weight = -1;
            // A layer whose geometry cannot be compared keeps its place
            // against every other.
            if (upper.unjudgeable || lower.unjudgeable || upper.clear.IsIntersecting(lower.fill)
                || upper.fill.IsIntersecting(lower.line)
                || ((upper.colour == none || lower.colour != upper.colour) && upper.line.IsIntersecting(lower.line)))
                weight = 1;
            else if (upper.all.IsIntersecting(lower.all))
                weight = 0;
            if (weight >= 0)
                m_graph.Connect(m_layers[j], m_layers[i], weight);
        }
    }
}

// Gives each node the largest sum of weights on any path down from it, by resolving nodes once
// everything below them is done. With A at the bottom, B over A with weight 1, C over B with
// weight 0 and D unlinked, the levels are {A, D} and {B, C}.
void GR_Merge::FindMinimalGeometry()
{
    std::map<Node*, size_t, Node::Less> pending;
    std::map<Node*, size_t, Node::Less> level;
    std::vector<Node*> stack;
    for (const auto& node : m_graph.m_nodes) {
        node->m_visited = false;
        pending[node.get()] = node->m_below.size();
        level[node.get()] = 0;
        if (node->m_below.empty())
            stack.push_back(node.get());
    }
    m_levels.clear();
    // Each node is pushed once, when its last lower link is resolved.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->m_visited = true;
        // The level is final here, since every lower neighbour has already raised it as far as it
        // can.
        const size_t l = level[n];
        if (m_levels.size() <= l)
            m_levels.resize(l + 1);
        m_levels[l].insert(n->m_layers.begin(), n->m_layers.end());
        for (const auto& [p, w] : n->m_above) {
            level[p] = std::max(level[p], l + static_cast<size_t>(w));
            // The count drops for weight 0 links too; otherwise the upper node could be placed
            // before its lower neighbour's level is known.
            if (--pending[p] == 0)
                stack.push_back(p);
        }
    }
}

void GR_Merge::Merge(StrokeMap* map)
{
    InitializeConstraintGraph();
    BuildConstraintGraph();
    FindMinimalGeometry();
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    // Levels are taken lowest first, so the merged layers are created in stacking order.
    for (const LayerSet& layers : m_levels) {
        GR_Layer* merged = m_access.CreateLayerAbove(m_access.GetLayerType(layers), nullptr);
        if (!merged)
            continue;
        for (GR_Layer* layer : layers) {
            // The strokes are copied out first because the loop moves or erases the very strokes
            // it walks over.
            const std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
            for (GR_VectorStroke* stroke : strokes) {
                if (!map) {
                    m_access.Move(stroke, merged);
                    continue;
                }
                // The converted stroke enters the source layer and is then moved like any other;
                // the original is erased last, after the conversion has used it.
                GR_VectorStroke* converted = m_access.Insert(map->Convert(stroke), layer);
                m_access.Move(converted, merged);
                m_access.Erase(stroke);
            }
        }
    }
    m_access.EndOperations(true);
    // The graph, levels and list hold plain layer pointers, so they are emptied rather than kept
    // beyond this call.
    m_graph.Clear();
    m_levels.clear();
    m_layers.clear();
}

#pragma once

#include "GR_GeometricHashTable.h"
#include "GR_StrokeData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GR_DrawingAccess;
class GR_Layer;
class GR_VectorStroke;

// Regroups the layers of a vector drawing into as few layers as their
// stacking allows without changing how the drawing looks: a layer may share
// a layer with one below it only when nothing of it must stay above
// something of the lower one that it overlaps.
class GR_Merge
{
public:
    using LayerSet = GR_GeometricHashTable::LayerSet;

    // Converts each stroke on its way into the merged layers.
    class StrokeMap
    {
    public:
        virtual ~StrokeMap() = default;
        virtual GR_StrokeData Convert(GR_VectorStroke* stroke) = 0;
    };

    class Node
    {
    public:
        // Nodes in the order of their layers from the bottom, never by
        // address.
        struct Less
        {
            bool operator()(const Node* a, const Node* b) const { return a->m_rank < b->m_rank; }
        };
        using Links = std::map<Node*, int32_t, Less>;

        explicit Node(uint32_t rank)
            : m_rank(rank)
        { }

        // This node lies above the other; weight 1 keeps it at least one
        // level higher, 0 lets the two share a level. A link keeps its
        // greater weight.
        void Connect(Node& other, int32_t weight);

        LayerSet m_layers;
        Links m_above;
        Links m_below;
        bool m_visited = false;
        // The layer's place from the bottom of the drawing.
        uint32_t m_rank;
    };

    class Graph
    {
    public:
        virtual ~Graph() = default;
        void Clear();
        // No second node for a layer that has one.
        Node* Insert(GR_Layer* layer);
        Node* Find(GR_Layer* layer) const;
        void Connect(GR_Layer* above, GR_Layer* below, int32_t weight);

        // Bottom layer first.
        std::vector<std::unique_ptr<Node>> m_nodes;
        std::map<GR_Layer*, Node*, GR_GeometricHashTable::LayerLess> m_nodeOfLayer;
    };

    explicit GR_Merge(GR_DrawingAccess& access);
    virtual ~GR_Merge() = default;

    // Merges the current drawing's layers in one batch; `map` may be null.
    virtual void Merge(StrokeMap* map);

    // The steps of Merge, open for inspection.
    void InitializeConstraintGraph();
    void BuildConstraintGraph();
    void FindMinimalGeometry();
    const Graph& GetGraph() const { return m_graph; }
    const std::vector<LayerSet>& GetLevels() const { return m_levels; }

private:
    GR_DrawingAccess& m_access;
    Graph m_graph;
    std::vector<LayerSet> m_levels;
    // Layers in the order of the drawing, bottom first.
    std::vector<GR_Layer*> m_layers;
};

#pragma once

#include "GR_Box2d.h"

#include <cstdint>
#include <vector>

class GR_VectorStroke;

// The strokes of a drawing by their boxes, for the paint bucket's walks
// that look for gaps: a tree of boxes built once per fill by halving the
// strokes along the wider spread of their boxes' centres. A long stroke's
// walk asks for the few strokes whose boxes meet a box hugging it; a grid
// of cells would hand it every stroke passing any cell along its length.
class GR_PaintBoxIndex
{
public:
    // Every stroke with points, taken with its box as it is now.
    explicit GR_PaintBoxIndex(const std::vector<GR_VectorStroke*>& strokes);

    // A stroke put into the drawing after the index was built.
    void Add(GR_VectorStroke* stroke);

    // The strokes whose boxes are not apart from the box (sides touching
    // count as meeting), each once, in creation order.
    void Query(const GR_Box2d& box, std::vector<GR_VectorStroke*>& out) const;

private:
    struct Item
    {
        double minX, minY, maxX, maxY;
        uint64_t sequence;
        GR_VectorStroke* stroke;
    };
    struct Node
    {
        double minX, minY, maxX, maxY;
        // A leaf holds items [first, first + count); an inner node has
        // count 0, its first child right after it and the other at first.
        uint32_t first;
        uint32_t count;
    };

    static Item MakeItem(GR_VectorStroke* stroke);
    void Build(uint32_t first, uint32_t end, int depth);

    std::vector<Item> m_items;
    std::vector<Node> m_nodes;
    // Those added later, searched one by one: a fill adds a few.
    std::vector<Item> m_added;
    mutable std::vector<const Item*> m_found;
};

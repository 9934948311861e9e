/*
 * Copies each stroke's box into an item, arranges the items into a tree of boxes, and answers
 * which strokes meet a given box. The constructor fills the item list and Build recursively
 * reorders it while appending nodes, so a leaf is just a range of that list. Query descends only
 * into nodes that meet the box, then scans the strokes added later and sorts everything by
 * creation. Boxes are not refreshed after insertion. Queries share one scratch list, so two must
 * not run on the same index at once.
 */
#include "GR_PaintBoxIndex.h"

#include "GR_VectorStroke.h"

#include <algorithm>

namespace {

// Items a leaf holds at most; and a depth no halving of 32-bit counts
// reaches, bounding the recursion whatever the boxes.
constexpr uint32_t kLeafSize = 8;
constexpr int kMaxDepth = 64;

inline bool Meets(double minX, double minY, double maxX, double maxY, const GR_Box2d& box)
{
    return !(minX > box.m_max.m_x || box.m_min.m_x > maxX || minY > box.m_max.m_y || box.m_min.m_y > maxY);
}

} // namespace

GR_PaintBoxIndex::Item GR_PaintBoxIndex::MakeItem(GR_VectorStroke* stroke)
{
    const GR_Box2d box = stroke->GetBox();
    return {box.m_min.m_x, box.m_min.m_y, box.m_max.m_x, box.m_max.m_y, stroke->GetSequence(), stroke};
}

GR_PaintBoxIndex::GR_PaintBoxIndex(const std::vector<GR_VectorStroke*>& strokes)
{
    m_items.reserve(strokes.size());
    for (GR_VectorStroke* stroke : strokes)
        if (!stroke->GetBox().IsEmpty())
            m_items.push_back(MakeItem(stroke));
    // Build reads its first item unconditionally, so it must not be called on an empty range;
    // without nodes Query goes straight to the added strokes.
    if (!m_items.empty()) {
        m_nodes.reserve(2 * (m_items.size() / kLeafSize + 1));
        Build(0, static_cast<uint32_t>(m_items.size()), 0);
    }
}

void GR_PaintBoxIndex::Build(uint32_t first, uint32_t end, int depth)
{
    // An index and not a reference, since the recursive calls append to m_nodes and may move it.
    const size_t index = m_nodes.size();
    const Item& head = m_items[first];
    Node node {head.minX, head.minY, head.maxX, head.maxY, first, end - first};
    double lowX = head.minX + head.maxX, highX = lowX;
    double lowY = head.minY + head.maxY, highY = lowY;
    for (uint32_t i = first + 1; i < end; ++i) {
        const Item& item = m_items[i];
        node.minX = std::min(node.minX, item.minX);
        node.minY = std::min(node.minY, item.minY);
        node.maxX = std::max(node.maxX, item.maxX);
        node.maxY = std::max(node.maxY, item.maxY);
        lowX = std::min(lowX, item.minX + item.maxX);
        highX = std::max(highX, item.minX + item.maxX);
        lowY = std::min(lowY, item.minY + item.maxY);
        highY = std::max(highY, item.minY + item.maxY);
    }
    m_nodes.push_back(node);
    if (end - first <= kLeafSize || depth >= kMaxDepth)
        return;
    // First the boxes wider than high apart from the others: long strokes
    // across and along would make every group's box a large square (think
    // of the arms of a spiral), where apart they make thin bands.
    uint32_t middle = first;
    if (depth == 0)
        middle
            = static_cast<uint32_t>(std::partition(m_items.begin() + first, m_items.begin() + end,
                                        [](const Item& item) { return item.maxX - item.minX >= item.maxY - item.minY; })
                - m_items.begin());
    // Also taken when all boxes fell into one class, so neither child is ever empty. Of 20 items,
    // 12 wide and 8 high, the high ones become a leaf at once and the wide ones are halved into 6
    // and 6.
    if (middle == first || middle == end) {
        // Halve along the wider spread of the centres (twice the centres,
        // which order the same).
        const bool alongX = highX - lowX >= highY - lowY;
        middle = first + (end - first) / 2;
        std::nth_element(m_items.begin() + first, m_items.begin() + middle, m_items.begin() + end,
            [alongX](const Item& a, const Item& b) {
                return alongX ? a.minX + a.maxX < b.minX + b.maxX : a.minY + a.maxY < b.minY + b.maxY;
            });
    }
    Build(first, middle, depth + 1);
    // The first child was appended right after this node, so the size now is where the second will
    // land; it must be read before the next call appends more.
    m_nodes[index].count = 0;
    m_nodes[index].first = static_cast<uint32_t>(m_nodes.size());
    Build(middle, end, depth + 1);
}

void GR_PaintBoxIndex::Add(GR_VectorStroke* stroke)
{
    if (stroke && !stroke->GetBox().IsEmpty())
        m_added.push_back(MakeItem(stroke));
}

void GR_PaintBoxIndex::Query(const GR_Box2d& box, std::vector<GR_VectorStroke*>& out) const
{
    out.clear();
    if (box.IsEmpty())
        return;
    m_found.clear();
    if (!m_nodes.empty()) {
        // An inner node frees one slot and fills two, so the stack grows by at most one per level
        // and the depth limit keeps it within the array.
        uint32_t stack[2 * kMaxDepth + 2];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = m_nodes[stack[--top]];
            if (!Meets(node.minX, node.minY, node.maxX, node.maxY, box))
                continue;
            if (node.count > 0) {
                for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                    const Item& item = m_items[i];
                    if (Meets(item.minX, item.minY, item.maxX, item.maxY, box))
                        m_found.push_back(&item);
                }
                continue;
            }
            const auto at = static_cast<uint32_t>(&node - m_nodes.data());
            stack[top++] = node.first;
            stack[top++] = at + 1;
        }
    }
    for (const Item& item : m_added)
        if (Meets(item.minX, item.minY, item.maxX, item.maxY, box))
            m_found.push_back(&item);
    // Tree order depends on the partitioning, so sorting is what makes the result independent of
    // it.
    std::sort(m_found.begin(), m_found.end(), [](const Item* a, const Item* b) { return a->sequence < b->sequence; });
    out.reserve(m_found.size());
    for (const Item* item : m_found)
        out.push_back(item->stroke);
}

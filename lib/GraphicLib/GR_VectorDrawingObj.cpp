/*
 * Keeps a drawing as a tree of layers, a tree of texts and a hash table holding each distinct
 * stroke path once. New stroke geometry is checked for finite points, put on a grid, straightened
 * and hashed, then looked up in the table or added to it. Stroke and entry refer to each other:
 * the stroke points at its entry, the entry lists its strokes, and an entry goes when its last
 * stroke is released. Inserts into a tree are checked in full before a node is linked, and a root
 * left without children is deleted. Queries and drawing walk the leaves in stacking order, while
 * the intersection test also reads the table directly.
 */
#include "GR_VectorDrawingObj.h"

#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_LeafWalk.h"
#include "GR_RendererAdaptor.h"
#include "GR_SlabPool.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorStroke.h"
#include "UT_Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

template <> const uint16_t CPersistentType<GR_VectorDrawingObj>::s_id = DB_ClassId::GR_VectorDrawingObj;
static CPersistentType<GR_VectorDrawingObj> s_vectorDrawingType(DB_ClassName::GR_VectorDrawingObj);

namespace {

// A power of two, so grid multiples of ordinary size are exact in a double and equal rounded
// coordinates compare equal bit for bit, apart from the sign of zero.
constexpr double kGridStep = 1.0 / 1024.0;

// A path without points passes, since no coordinate fails the test.
bool IsFinite(const GR_BezierPath2d& path)
{
    for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
        const GR_Point2d p = path.GetPoint(i);
        if (!std::isfinite(p.m_x) || !std::isfinite(p.m_y))
            return false;
    }
    return true;
}

// The four corners of a text layer's placed box as a path.
GR_BezierPath2d TextBoxPath(const GR_TextLayer& text)
{
    GR_Point2d corners[4];
    text.getTransfoBox(corners);
    GR_BezierPath2d path;
    for (const GR_Point2d& corner : corners)
        path.Append(corner, true);
    return path;
}

} // namespace

// SharingStrokes relies on different strokes having different sequence numbers: its binary search
// stops at the first stroke not ordered before the one sought, and only that one is compared by
// address.
bool GR_VectorDrawingObj::StrokeLess::operator()(const GR_VectorStroke* a, const GR_VectorStroke* b) const
{
    return a->GetSequence() < b->GetSequence();
}

// Moves between three states: empty, one stroke in m_one, or two and more sorted in m_more. m_one
// and m_more are never both in use once a call returns.
bool GR_VectorDrawingObj::SharingStrokes::insert(GR_VectorStroke* stroke)
{
    if (!m_one && m_more.empty()) {
        m_one = stroke;
        return true;
    }
    if (m_one) {
        if (m_one == stroke)
            return false;
        // Room for both strokes is made while m_one is still set, so a failed allocation leaves
        // the set as it was and the later insert of the second stroke needs no new memory.
        m_more.reserve(2);
        m_more.push_back(m_one);
        m_one = nullptr;
    }
    // With sequence 7 moved over from m_one and 3 coming in, the search returns the start and the
    // list becomes 3, 7.
    auto at = std::lower_bound(m_more.begin(), m_more.end(), stroke, StrokeLess());
    if (at != m_more.end() && *at == stroke)
        return false;
    m_more.insert(at, stroke);
    return true;
}

void GR_VectorDrawingObj::SharingStrokes::erase(GR_VectorStroke* stroke)
{
    if (m_one) {
        if (m_one == stroke)
            m_one = nullptr;
        return;
    }
    auto at = std::lower_bound(m_more.begin(), m_more.end(), stroke, StrokeLess());
    if (at == m_more.end() || *at != stroke)
        return;
    m_more.erase(at);
    // A list holds at least two strokes before an erase, so it can drop to one but not to zero
    // here. The survivor goes back to m_one, which size() and begin() look at first.
    if (m_more.size() == 1) {
        m_one = m_more.front();
        // Swapping with a temporary frees the heap buffer; clear() would keep its capacity.
        std::vector<GR_VectorStroke*>().swap(m_more);
    }
}

GR_VectorDrawingObj::GR_VectorDrawingObj() = default;

GR_VectorDrawingObj::~GR_VectorDrawingObj()
{
    ClearContent();
}

// Tree access ---------------------------------------------------------------

GR_LayerNode* GR_VectorDrawingObj::GetBottomLayerNode() const
{
    // The root is null while the tree is empty and is handed on as it is.
    return GR_NextLeafOf<GR_LayerNode>(m_rootNode);
}

GR_LayerNode* GR_VectorDrawingObj::GetTopLayerNode() const
{
    return GR_PreviousLeafOf<GR_LayerNode>(m_rootNode);
}

GR_TextNode* GR_VectorDrawingObj::GetBottomTextNode() const
{
    return GR_NextLeafOf<GR_TextNode>(m_textRootNode);
}

GR_TextNode* GR_VectorDrawingObj::GetTopTextNode() const
{
    return GR_PreviousLeafOf<GR_TextNode>(m_textRootNode);
}

GR_Layer* GR_VectorDrawingObj::GetBottomLayer() const
{
    GR_LayerNode* node = GetBottomLayerNode();
    // Null means either that there is no layer node or that the bottom node carries no layer.
    return node ? node->m_layer : nullptr;
}

GR_Layer* GR_VectorDrawingObj::GetTopLayer() const
{
    GR_LayerNode* node = GetTopLayerNode();
    return node ? node->m_layer : nullptr;
}

GR_Layer* GR_VectorDrawingObj::GetLayerAt(unsigned int index) const
{
    GR_LayerNode* node = GetBottomLayerNode();
    // Steps upward once per index, so the cost grows with the index. With three layers, index 2
    // gives the top one and index 3 runs off the end to null.
    for (; node && index > 0; --index)
        node = node->GetNextLayerNode();
    return node ? node->m_layer : nullptr;
}

unsigned int GR_VectorDrawingObj::GetLayerCount() const
{
    unsigned int count = 0;
    for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        ++count;
    return count;
}

// Counts nodes, not their content: a text alone is enough, and so is a layer node whose m_layer is
// null.
bool GR_VectorDrawingObj::HasAnyLayer() const
{
    return GetBottomLayerNode() || GetBottomTextNode();
}

UT_Node* GR_VectorDrawingObj::GetNodeAt(const UT_NodePosition& position) const
{
    if (!m_rootNode || position.empty())
        return nullptr;
    return position.GetNode(*m_rootNode);
}

GR_Layer* GR_VectorDrawingObj::GetLayerAt(const UT_NodePosition& position) const
{
    // The cast gives null for a plain group node, for a text standing among the layers and for a
    // position that leads nowhere.
    auto* node = dynamic_cast<GR_LayerNode*>(GetNodeAt(position));
    return node ? node->m_layer : nullptr;
}

UT_Node* GR_VectorDrawingObj::GetTextNodeAt(const UT_NodePosition& position) const
{
    if (!m_textRootNode || position.empty())
        return nullptr;
    return position.GetNode(*m_textRootNode);
}

// Tree changes --------------------------------------------------------------

bool GR_VectorDrawingObj::FitsTree(const UT_Node& node, int depth, TreeKind tree)
{
    // An explicit stack replaces recursion, so a deeply nested subtree cannot exhaust the call
    // stack before the depth limit refuses it.
    std::vector<std::pair<const UT_Node*, int>> pending {{&node, depth}};
    while (!pending.empty()) {
        const auto [at, level] = pending.back();
        pending.pop_back();
        // The root is level 0, so with a limit of 256 the deepest level allowed is 255.
        if (level >= kMaxNodeDepth)
            return false;
        const bool layer = dynamic_cast<const GR_LayerNode*>(at) != nullptr;
        const bool text = dynamic_cast<const GR_TextNode*>(at) != nullptr;
        if (layer || text) {
            // Texts may stand among the layers; layers only in the layer tree.
            const bool ownKind = text || tree != TreeKind::Texts;
            // A content node must be of a kind this tree takes, must have no children and cannot
            // be the root itself.
            if (!ownKind || at->GetFirstChild() || level == 0)
                return false;
        }
        for (const UT_Node* child = at->GetFirstChild(); child; child = child->GetNextSibling())
            pending.emplace_back(child, level + 1);
    }
    return true;
}

// Refuses what a saved drawing could not be read back with.
bool GR_VectorDrawingObj::InsertInto(UT_Node*& root, const UT_NodePosition& position, UT_Node& node, TreeKind tree)
{
    const size_t n = position.size();
    // The size test comes first because n - 1 would wrap around for an empty position. The level
    // is capped at the limit before the cast to int, so a huge position is refused rather than
    // overflowing.
    if (n < 2 || !FitsTree(node, static_cast<int>(std::min<size_t>(n - 1, kMaxNodeDepth)), tree))
        return false;
    // Only the position of a first child under the root may create a missing root. The node has
    // passed FitsTree by now, so a refusal does not leave an empty root behind.
    if (n == 2 && position[1] == 0) {
        if (!root)
            root = new UT_Node;
        root->PreAppendChild(node);
        return true;
    }
    UT_Node* parent = root;
    // Walks the indexes between the root entry and the last one. For position 0, 2, 1 the parent
    // is the root's child 2, and the node goes in after that parent's child 0.
    for (size_t i = 1; parent && i + 1 < n; ++i)
        parent = parent->GetChildAt(position[i]);
    // Layer and text nodes must stay leaves, so neither can become a parent.
    if (!parent || dynamic_cast<GR_LayerNode*>(parent) || dynamic_cast<GR_TextNode*>(parent))
        return false;
    const uint32_t last = position[n - 1];
    if (last == 0) {
        parent->PreAppendChild(node);
        return true;
    }
    // The new node follows the sibling one index lower. An index equal to the child count
    // therefore appends, and a larger one finds no sibling and is refused.
    UT_Node* previous = parent->GetChildAt(last - 1);
    if (!previous)
        return false;
    previous->AddAfter(node);
    return true;
}

// On success the tree owns the node and deletes it later; on false the node was not linked and
// stays with the caller, and the modification flags are not touched.
bool GR_VectorDrawingObj::InsertNodeAt(const UT_NodePosition& position, UT_Node& node)
{
    if (!InsertInto(m_rootNode, position, node, TreeKind::Layers))
        return false;
    UpdateModificationFlags();
    return true;
}

bool GR_VectorDrawingObj::InsertTextNodeAt(const UT_NodePosition& position, UT_Node& node)
{
    if (!InsertInto(m_textRootNode, position, node, TreeKind::Texts))
        return false;
    UpdateModificationFlags();
    return true;
}

// Finds which tree holds the node by comparing its topmost ancestor with both roots, and refuses a
// node from elsewhere, such as one not yet inserted.
bool GR_VectorDrawingObj::Erase(UT_Node* node)
{
    if (!node)
        return false;
    UT_Node* root = node->GetRootnode();
    UT_Node** rootField = nullptr;
    if (m_rootNode && root == m_rootNode)
        rootField = &m_rootNode;
    else if (m_textRootNode && root == m_textRootNode)
        rootField = &m_textRootNode;
    if (!rootField)
        return false;
    UpdateModificationFlags();
    // When the root itself is erased, the field is cleared before the delete, so the check for an
    // emptied tree below does not read freed memory.
    if (node == *rootField)
        *rootField = nullptr;
    delete node;
    // Keeps an empty tree represented by a null root. Only the root is tidied up: a group further
    // down that lost its last child remains.
    if (*rootField && !(*rootField)->GetFirstChild()) {
        delete *rootField;
        *rootField = nullptr;
    }
    return true;
}

// Leaves the path table, the merge code and the modification flags alone; ClearContent deals with
// those.
void GR_VectorDrawingObj::DeleteGraph()
{
    delete m_rootNode;
    m_rootNode = nullptr;
    delete m_textRootNode;
    m_textRootNode = nullptr;
}

void GR_VectorDrawingObj::ClearContent()
{
    UpdateModificationFlags();
    // The trees go first, while the table still exists, so strokes that leave during their
    // deletion can still be released from it. The pivot is kept.
    DeleteGraph();
    DeleteSharedBezierPaths();
    m_mergeCode = 0;
}

void GR_VectorDrawingObj::DeleteSharedBezierPaths()
{
    // A stroke still alive must not release an entry that is gone.
    for (const SharedPathEntry& entry : m_sharedPaths)
        for (GR_VectorStroke* stroke : entry.second) {
            // The entry is about to be deleted, so the pointer to it and the boxes kept beside it
            // are reset together, as Erase does for a single stroke.
            stroke->m_pathEntry = nullptr;
            stroke->m_box = {};
            stroke->m_innerBox = {};
        }
    m_sharedPaths.clear();
}

// Shared path table ---------------------------------------------------------

size_t GR_VectorDrawingObj::SharedPathTable::Hash(const GR_BezierPath2d& path)
{
    // The fields BezierPath2dLessXY compares, but for the degrees (the
    // comparison on a matching hash sees those); adding zero makes -0 hash
    // as +0, which compares equal to it. Grid coordinates differ in their
    // high bits only: every value is spread over the whole word.
    const auto spread = [](uint64_t v) {
        // Each step can be undone, the multipliers being odd, so two different words never become
        // the same one here.
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdull;
        v ^= v >> 33;
        v *= 0xc4ceb9fe1a85ec53ull;
        v ^= v >> 33;
        return v;
    };
    const auto bits = [](double v) {
        v += 0.0;
        uint64_t out = 0;
        // Copying the bytes reads the bit pattern without breaking the aliasing rules.
        std::memcpy(&out, &v, sizeof out);
        return out;
    };
    // The point count fills the high half and the segment count the low half, so paths that differ
    // only in these counts start from different values.
    uint64_t h = spread(uint64_t(path.GetNumPoints()) << 32 | path.GetNumSegments());
    for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
        const GR_Point2d p = path.GetPoint(i);
        // x is mixed in before y is added, so swapping the two coordinates, or two points,
        // normally changes the hash.
        h = spread(h ^ bits(p.m_x)) + bits(p.m_y);
        h = spread(h);
    }
    return static_cast<size_t>(h);
}

namespace {

// Equivalence under BezierPath2dLessXY, without its order.
bool SameContent(const GR_BezierPath2d& a, const GR_BezierPath2d& b)
{
    if (&a == &b)
        return true;
    const unsigned n = a.GetNumPoints();
    if (n != b.GetNumPoints() || a.GetNumSegments() != b.GetNumSegments())
        return false;
    for (unsigned i = 0; i < n; ++i) {
        const GR_Point2d pa = a.GetPoint(i);
        const GR_Point2d pb = b.GetPoint(i);
        // Plain comparison treats -0 and +0 as equal, as the hash does. A NaN would never match
        // even itself, which is one reason such points are kept out of the table.
        if (pa.m_x != pb.m_x || pa.m_y != pb.m_y)
            return false;
    }
    // Degrees are not part of the hash, so paths with the same points but different degrees are
    // told apart only here.
    for (unsigned k = 0; k < a.GetNumSegments(); ++k)
        if (a.GetDegree(k) != b.GetDegree(k))
            return false;
    return true;
}

// A table entry with its path in one block: the table owns both.
struct OwnedPathEntry : GR_VectorDrawingObj::SharedPathEntry
{
    using Pool = GR_SlabPool<sizeof(GR_VectorDrawingObj::SharedPathEntry) + sizeof(GR_BezierPath2d), 8>;

    explicit OwnedPathEntry(GR_BezierPath2d&& taken)
        : path(std::move(taken))
    {
        // The base points into this very object, so an entry must not be copied or moved; the
        // table passes pointers around instead.
        first = &path;
    }
    static void* operator new(size_t size)
    {
        // Only blocks of exactly this size come from the pool. The delete below decides by the
        // same size, so each block returns to where it came from.
        return size == sizeof(OwnedPathEntry) ? Pool::Allocate() : ::operator new(size);
    }
    static void operator delete(void* memory, size_t size) noexcept
    {
        if (size == sizeof(OwnedPathEntry))
            Pool::Release(memory);
        else
            ::operator delete(memory);
    }

    GR_BezierPath2d path;
};

void DeleteEntry(GR_VectorDrawingObj::SharedPathEntry* entry)
{
    // SharedPathEntry has no virtual destructor, so the cast back is needed to destroy the path
    // and reach the pool. It holds because Add creates every entry as an OwnedPathEntry.
    delete static_cast<OwnedPathEntry*>(entry);
}

} // namespace

GR_VectorDrawingObj::SharedPathEntry* GR_VectorDrawingObj::SharedPathTable::Find(
    const GR_BezierPath2d& path, size_t hash) const
{
    // Without slots the mask below would wrap to all ones and index nothing valid.
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    // Probes slot by slot, wrapping at the end: with 16 slots, hash 30 starts at 14 and goes on to
    // 15, then 0. The loop ends because a table at most half full always has an empty slot.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (!slot.entry)
            return nullptr;
        if (slot.hash == hash && SameContent(*slot.entry->first, path))
            return slot.entry;
    }
}

GR_VectorDrawingObj::SharedPathEntry& GR_VectorDrawingObj::SharedPathTable::Add(GR_BezierPath2d&& path, size_t hash)
{
    // Grows before filing, so the table is never more than half full: 16 slots take eight entries,
    // and the ninth needs 18 and doubles the table.
    if (2 * (m_size + 1) > m_slots.size())
        Grow();
    auto entry = std::make_unique<OwnedPathEntry>(std::move(path));
    entry->hash = hash;
    // The mask is taken after a possible Grow, since the slot count may have changed.
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].entry)
        i = (i + 1) & mask;
    m_slots[i] = {hash, entry.get()};
    ++m_size;
    // The slot already refers to the entry, so ownership passes to the table here. Until then the
    // unique_ptr would free it on an exception.
    return *entry.release();
}

void GR_VectorDrawingObj::SharedPathTable::Reserve(size_t count)
{
    // Starts from the present size and doubles, so the length stays a power of two and never
    // shrinks. Asking for 100 entries in an empty table goes from 16 up to 256, as 128 is less
    // than 200.
    size_t capacity = std::max<size_t>(16, m_slots.size());
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > m_slots.size())
        Rehash(capacity);
}

void GR_VectorDrawingObj::SharedPathTable::Grow()
{
    Rehash(std::max<size_t>(16, 2 * m_slots.size()));
}

// Only slots are refiled, using the hash stored in each; the entries keep their addresses, so the
// strokes' pointers remain valid. The capacity must be a power of two with room for every entry.
void GR_VectorDrawingObj::SharedPathTable::Rehash(size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.entry)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].entry)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void GR_VectorDrawingObj::SharedPathTable::Remove(SharedPathEntry* entry)
{
    if (!entry || m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    size_t hole = entry->hash & mask;
    // Looks for the entry by address along its probe run. An empty slot means it is not in this
    // table, and nothing is deleted.
    while (m_slots[hole].entry != entry) {
        if (!m_slots[hole].entry)
            return;
        hole = (hole + 1) & mask;
    }
    // Backward shift: a later slot of the run moves into the hole unless
    // its home lies cyclically after the hole, up to the slot itself.
    for (size_t j = (hole + 1) & mask; m_slots[j].entry; j = (j + 1) & mask) {
        const size_t home = m_slots[j].hash & mask;
        // With the hole at 3 and a slot at 5, a home of 4 stays and a home of 3 moves. The second
        // form covers wrapping: in 16 slots with the hole at 15 and a slot at 1, a home of 0 stays
        // and a home of 15 moves.
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    // Emptying the last hole leaves no gap inside a run, so Find may go on stopping at the first
    // empty slot.
    m_slots[hole] = Slot();
    --m_size;
    DeleteEntry(entry);
}

// Keeps the slot array for reuse. Strokes are not told, so a caller whose strokes live on must
// reset their pointers first, as DeleteSharedBezierPaths does.
void GR_VectorDrawingObj::SharedPathTable::clear()
{
    for (Slot& slot : m_slots) {
        if (!slot.entry)
            continue;
        DeleteEntry(slot.entry);
        slot = Slot();
    }
    m_size = 0;
}

// Entries stay at their addresses, so strokes pointing at them need no update when their table
// changes hands.
void GR_VectorDrawingObj::SharedPathTable::swap(SharedPathTable& other) noexcept
{
    m_slots.swap(other.m_slots);
    std::swap(m_size, other.m_size);
}

void GR_VectorDrawingObj::Insert(GR_VectorStroke* stroke, const GR_StrokeData& data)
{
    // A non-finite point would break the content order of the table; the
    // stroke stays without geometry, which the layer refuses as degenerate.
    if (!IsFinite(data.m_path))
        return;
    InsertOwned(stroke, GR_BezierPath2d(data.m_path));
}

// When a point is not finite, the data's path is left as it was, not moved from.
void GR_VectorDrawingObj::Insert(GR_VectorStroke* stroke, GR_StrokeData&& data)
{
    if (!IsFinite(data.m_path))
        return;
    InsertOwned(stroke, std::move(data.m_path));
}

void GR_VectorDrawingObj::InsertOwned(GR_VectorStroke* stroke, GR_BezierPath2d&& copy)
{
    // Rounding comes first so that straightening sees the final points, and the hash comes last
    // because it must describe the path exactly as stored.
    copy.Round(kGridStep);
    copy.Straighten();
    copy.OptimizeMemory();
    const size_t hash = SharedPathTable::Hash(copy);
    InsertOnGrid(stroke, std::move(copy), hash);
}

// Must prepare a path just as InsertOwned does, or the same geometry would be filed as two entries
// depending on the way it came in. On false, hash is not written.
bool GR_VectorDrawingObj::PutOnGrid(GR_BezierPath2d& path, size_t& hash)
{
    if (!IsFinite(path))
        return false;
    path.Round(kGridStep);
    path.Straighten();
    path.OptimizeMemory();
    hash = SharedPathTable::Hash(path);
    return true;
}

// The stroke must not already have an entry: the old pointer is overwritten without a release, and
// the old entry would keep listing the stroke.
void GR_VectorDrawingObj::InsertOnGrid(GR_VectorStroke* stroke, GR_BezierPath2d&& path, size_t hash)
{
    // When the content is known, the existing entry is shared and the passed path is not moved
    // from.
    SharedPathEntry* entry = m_sharedPaths.Find(path, hash);
    if (!entry)
        entry = &m_sharedPaths.Add(std::move(path), hash);
    stroke->m_pathEntry = entry;
    entry->second.insert(stroke);
}

// Hashes the path as it stands, without rounding, so it expects one already in table form, such as
// the path of another drawing's entry.
GR_VectorDrawingObj::SharedPathEntry& GR_VectorDrawingObj::FindOrAddCopy(const GR_BezierPath2d& path)
{
    const size_t hash = SharedPathTable::Hash(path);
    if (SharedPathEntry* found = m_sharedPaths.Find(path, hash))
        return *found;
    return m_sharedPaths.Add(GR_BezierPath2d(path), hash);
}

void GR_VectorDrawingObj::Copy(GR_VectorStroke* stroke, const GR_VectorStroke* source)
{
    if (!source->m_pathEntry)
        return;
    SharedPathEntry* entry = source->m_pathEntry;
    // Within one drawing the entry is shared directly, with no hashing or comparison. Across
    // drawings an entry of this table is needed, as each table deletes its own.
    if (stroke->GetDrawing() != source->GetDrawing())
        entry = &FindOrAddCopy(*source->m_pathEntry->first);
    stroke->m_pathEntry = entry;
    entry->second.insert(stroke);
}

// Must run while the stroke still reports its old drawing; otherwise it returns at once and the
// old entry keeps the stroke. The boxes stay, since the geometry does not change.
void GR_VectorDrawingObj::Move(GR_VectorStroke* stroke)
{
    GR_VectorDrawingObj* old = stroke->GetDrawing();
    if (old == this || !stroke->m_pathEntry)
        return;
    // The path is found or copied here before the old drawing lets go, because Release may delete
    // the entry it is read from.
    SharedPathEntry& entry = FindOrAddCopy(*stroke->m_pathEntry->first);
    if (old)
        old->Release(stroke);
    stroke->m_pathEntry = &entry;
    entry.second.insert(stroke);
}

void GR_VectorDrawingObj::Erase(GR_VectorStroke* stroke)
{
    Release(stroke);
    stroke->m_pathEntry = nullptr;
    stroke->m_box = {};
    stroke->m_innerBox = {};
}

// Does not clear the stroke's own pointer, which may refer to a deleted entry afterwards. Callers
// must replace it at once, as Erase and Move do.
void GR_VectorDrawingObj::Release(GR_VectorStroke* stroke)
{
    SharedPathEntry* entry = stroke->m_pathEntry;
    if (!entry)
        return;
    entry->second.erase(stroke);
    if (entry->second.empty())
        m_sharedPaths.Remove(entry);
}

// Queries -------------------------------------------------------------------

void GR_VectorDrawingObj::GetAllDataStrokes(std::vector<GR_StrokeData*>& out) const
{
    // Drops the old pointers without deleting what they point to. The objects added below belong
    // to the caller.
    out.clear();
    for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        if (!node->m_layer)
            continue;
        for (const GR_VectorStroke* stroke : *node->m_layer) {
            auto data = std::make_unique<GR_StrokeData>();
            stroke->GetStrokeData(*data);
            out.push_back(data.release());
        }
    }
}

GR_Contour* GR_VectorDrawingObj::FindContainingContour(const GR_Point2d& point) const
{
    for (GR_LayerNode* node = GetTopLayerNode(); node; node = node->GetPreviousLayerNode()) {
        if (!node->m_layer)
            continue;
        GR_Contour* contour = node->m_layer->FindContainingContour(point);
        // A contour without a fill does not block the search, so a filled one in a lower layer can
        // still be found beneath it.
        if (contour && contour->GetInsideColor())
            return contour;
    }
    return nullptr;
}

namespace {

bool IsLayerColorCoherent(const GR_Layer& layer)
{
    for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it) {
        const GR_Contour* contour = *it;
        // Colours are compared by address throughout, so two separate colour objects with equal
        // values count as different.
        const GR_Color* c = contour->GetInsideColor().Get();
        // An outline contour must carry the colour of the contour its component lies in, or none
        // when it has no parent.
        if (contour->IsOutlineContour()) {
            const GR_Contour* parent = contour->GetComponent()->GetParentContour();
            if (c != (parent ? parent->GetInsideColor().Get() : nullptr))
                return false;
        }
        for (const GR_Component* child : contour->GetChildren()) {
            const GR_Contour* outline = child->GetOutlineContour();
            if (outline && outline->GetInsideColor().Get() != c)
                return false;
        }
        bool coherent = true;
        contour->ForEachArrival([&](const GR_StrokeAccess& e) {
            // The flag keeps only the latest result, so the walk has to end on the first false, or
            // a later match would hide the mismatch.
            coherent = e.GetInsideColor().Get() == c;
            return coherent;
        });
        if (!coherent)
            return false;
    }
    return true;
}

} // namespace

bool GR_VectorDrawingObj::IsColorCoherent() const
{
    for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer && !IsLayerColorCoherent(*node->m_layer))
            return false;
    return true;
}

bool GR_VectorDrawingObj::IsColorUsed(const CM_ColorId_t& colorId) const
{
    for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        if (!node->m_layer)
            continue;
        const GR_Layer& layer = *node->m_layer;
        for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it) {
            const UT_SharedPtr<GR_Color> colour = (*it)->GetInsideColor();
            // Compared by colour id here, so separate colour objects with the same id count as the
            // same colour.
            if (colour && colour->GetColorID() == colorId)
                return true;
        }
    }
    return false;
}

GR_Box2d GR_VectorDrawingObj::GetBox() const
{
    GR_Box2d box;
    for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            box.Add(node->m_layer->GetBox());
    for (GR_TextNode* node = GetBottomTextNode(); node; node = node->GetNextTextNode()) {
        if (!node->m_textLayer)
            continue;
        // All four placed corners are added, so the box also covers a text that is rotated.
        GR_Point2d corners[4];
        node->m_textLayer->getTransfoBox(corners);
        for (const GR_Point2d& corner : corners)
            box.AddClosed(corner);
    }
    return box;
}

GR_Box2d GR_VectorDrawingObj::GetDeviceBBox(CGraphicOps&) const
{
    return {};
}

bool GR_VectorDrawingObj::IsIntersecting(const GR_BezierPath2d& path) const
{
    if (path.GetNumPointsOnCurve() == 0)
        return false;
    // Going through the table tests each distinct geometry once, however many strokes share it.
    for (const auto& entry : m_sharedPaths)
        if (entry.first->IsInside(path, GR_Constants::NonZero) || entry.first->IsIntersecting(path, true))
            return true;
    // A path that meets no stroke may still lie inside a fill, so its starting point is tested for
    // that.
    if (FindContainingContour(path.GetFromPoint()))
        return true;
    for (GR_TextNode* node = GetBottomTextNode(); node; node = node->GetNextTextNode()) {
        if (!node->m_textLayer)
            continue;
        const GR_BezierPath2d box = TextBoxPath(*node->m_textLayer);
        if (box.IsInside(path, GR_Constants::NonZero) || box.IsIntersecting(path, true))
            return true;
    }
    return false;
}

void GR_VectorDrawingObj::Draw(CGraphicOps& ops)
{
    GR_RendererAdaptor* adaptor = ops.GetRendererAdaptor();
    // Flattening hands over the layers and then the texts, each from the top down. Otherwise both
    // go from the bottom up, so that later items are drawn over earlier ones and texts over
    // layers.
    if (ops.IsFlattening()) {
        for (GR_LayerNode* node = GetTopLayerNode(); node; node = node->GetPreviousLayerNode())
            adaptor->DrawVector(ops, node->m_layer);
        for (GR_TextNode* node = GetTopTextNode(); node; node = node->GetPreviousTextNode())
            adaptor->DrawText(ops, node->m_textLayer);
    } else {
        for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            adaptor->DrawVector(ops, node->m_layer);
        for (GR_TextNode* node = GetBottomTextNode(); node; node = node->GetNextTextNode())
            adaptor->DrawText(ops, node->m_textLayer);
    }
}

// Uses one colour for everything and goes from the bottom up whether or not the target is
// flattening.
void GR_VectorDrawingObj::DrawOutline(CGraphicOps& ops, VS_RGBA colour)
{
    GR_LayerRenderer renderer;
    for (GR_LayerNode* node = GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        if (!node->m_layer)
            continue;
        for (const GR_VectorStroke* stroke : *node->m_layer)
            renderer.DrawVectorStrokeCenterLine(ops, stroke, colour);
    }
    for (GR_TextNode* node = GetBottomTextNode(); node; node = node->GetNextTextNode())
        renderer.DrawTextLayerOutline(ops, node->m_textLayer, colour);
}

#pragma once

#include "CM_ColorRecoveryInfo.h"
#include "CM_Types.h"
#include "GR_BezierPath2d.h"
#include "GR_DrawingObj.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CPersistentStore;
class GR_Contour;
class GR_Layer;
class GR_LayerNode;
class GR_StrokeData;
class GR_TextNode;
class GR_VectorStroke;
class UT_Node;
class UT_NodePosition;

// A vector drawing: a tree of layers and a tree of text layers, the table of
// bezier paths its strokes share, the pending self-merge code and an
// optional pivot. Only the drawing editor changes it.
class GR_VectorDrawingObj : public GR_DrawingObj
{
public:
    // Orders strokes by creation, never by address.
    struct StrokeLess
    {
        bool operator()(const GR_VectorStroke* a, const GR_VectorStroke* b) const;
    };
    // Orders paths by the paths they point to. Strokes whose paths neither
    // orders before the other share one path of the table.
    struct BezierPath2dLessXY
    {
        bool operator()(const GR_BezierPath2d* a, const GR_BezierPath2d* b) const
        {
            return GR_BezierPath2d::BezierPath2dLessXY()(*a, *b);
        }
    };
    // The strokes of one path in creation order, without repeats. Nearly
    // every path has one stroke, which the entry holds itself; only a path
    // shared by more keeps a list on the heap.
    class SharingStrokes
    {
    public:
        using const_iterator = GR_VectorStroke* const*;

        // False when the stroke was there already.
        bool insert(GR_VectorStroke* stroke);
        void erase(GR_VectorStroke* stroke);
        bool empty() const { return !m_one && m_more.empty(); }
        size_t size() const { return m_one ? 1 : m_more.size(); }
        const_iterator begin() const { return m_one ? &m_one : m_more.data(); }
        const_iterator end() const { return m_one ? &m_one + 1 : m_more.data() + m_more.size(); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }

    private:
        // The only stroke; null when there are none or more than one.
        GR_VectorStroke* m_one = nullptr;
        // Two or more strokes.
        std::vector<GR_VectorStroke*> m_more;
    };
    // One distinct stroke geometry of the drawing and the strokes that use
    // it. The path is owned by the table and never changed in place; the
    // entry stays where it is until it is removed (strokes point at it).
    struct SharedPathEntry
    {
        const GR_BezierPath2d* first = nullptr;
        SharingStrokes second;
        // The content hash the table files the entry under.
        size_t hash = 0;
    };
    // Every distinct stroke geometry of the drawing, found by content. Open
    // addressing over (hash, entry) slots: a look-up reads the slot array and
    // only the entries whose hash matches. Nothing depends on the order of
    // the entries.
    class SharedPathTable
    {
    public:
        class const_iterator
        {
        public:
            const_iterator(const SharedPathTable* table, size_t slot)
                : m_table(table)
                , m_slot(slot)
            {
                Skip();
            }
            const SharedPathEntry& operator*() const { return *m_table->m_slots[m_slot].entry; }
            const SharedPathEntry* operator->() const { return m_table->m_slots[m_slot].entry; }
            const_iterator& operator++()
            {
                ++m_slot;
                Skip();
                return *this;
            }
            bool operator==(const const_iterator& other) const { return m_slot == other.m_slot; }
            bool operator!=(const const_iterator& other) const { return m_slot != other.m_slot; }

        private:
            void Skip()
            {
                while (m_slot < m_table->m_slots.size() && !m_table->m_slots[m_slot].entry)
                    ++m_slot;
            }
            const SharedPathTable* m_table;
            size_t m_slot;
        };

        SharedPathTable() = default;
        SharedPathTable(const SharedPathTable&) = delete;
        SharedPathTable& operator=(const SharedPathTable&) = delete;
        ~SharedPathTable() { clear(); }

        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, m_slots.size()}; }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }

        // The content hash of a path: equal for paths that neither
        // BezierPath2dLessXY orders before the other.
        static size_t Hash(const GR_BezierPath2d& path);
        // The entry with the path's content, or null.
        SharedPathEntry* Find(const GR_BezierPath2d& path, size_t hash) const;
        // Takes over a path whose content is not in the table yet.
        SharedPathEntry& Add(GR_BezierPath2d&& path, size_t hash);
        // Deletes the entry and its path.
        void Remove(SharedPathEntry* entry);
        // Room for `count` entries in all without growing.
        void Reserve(size_t count);
        // Asks for the cache line of the hash's home slot. Only a hint: the
        // address is formed as a number, so that an empty table asks for a
        // line that is never read.
        void Prefetch(size_t hash) const
        {
            const size_t mask = m_slots.size() - 1;
            const auto base = reinterpret_cast<uintptr_t>(m_slots.data());
            __builtin_prefetch(reinterpret_cast<const void*>(base + (hash & mask) * sizeof(Slot)));
        }
        // Deletes every entry and path.
        void clear();
        void swap(SharedPathTable& other) noexcept;

    private:
        struct Slot
        {
            size_t hash = 0;
            SharedPathEntry* entry = nullptr;
        };
        void Grow();
        // Files every entry anew in a table of `capacity` slots.
        void Rehash(size_t capacity);

        // A power of two long, or empty; at most half full.
        std::vector<Slot> m_slots;
        size_t m_size = 0;
    };

    GR_VectorDrawingObj();
    ~GR_VectorDrawingObj() override;

    // Tree access.
    UT_Node* GetRootnode() const { return m_rootNode; }
    const UT_Node* GetConstRootnode() const { return m_rootNode; }
    UT_Node* GetTextRootnode() const { return m_textRootNode; }
    GR_LayerNode* GetBottomLayerNode() const;
    GR_LayerNode* LayerBegin() const { return GetBottomLayerNode(); }
    GR_LayerNode* GetTopLayerNode() const;
    GR_TextNode* GetBottomTextNode() const;
    GR_TextNode* TextLayerBegin() const { return GetBottomTextNode(); }
    GR_TextNode* GetTopTextNode() const;
    GR_Layer* GetBottomLayer() const;
    GR_Layer* GetTopLayer() const;
    // Counted from the bottom; null past the top.
    GR_Layer* GetLayerAt(unsigned int index) const;
    unsigned int GetLayerCount() const;
    bool HasAnyLayer() const;
    UT_Node* GetNodeAt(const UT_NodePosition& position) const;
    GR_Layer* GetLayerAt(const UT_NodePosition& position) const;
    UT_Node* GetTextNodeAt(const UT_NodePosition& position) const;

    // Tree changes. A position lists the root (0), the child indexes down to
    // the parent, and the index the node takes among the parent's children.
    bool InsertNodeAt(const UT_NodePosition& position, UT_Node& node);
    bool InsertTextNodeAt(const UT_NodePosition& position, UT_Node& node);
    bool Erase(UT_Node* node);
    void DeleteGraph();
    void ClearContent();
    void DeleteSharedBezierPaths();

    // The shared path table, used by the strokes themselves.
    void Insert(GR_VectorStroke* stroke, const GR_StrokeData& data);
    // The same, taking over the data's path instead of copying it.
    void Insert(GR_VectorStroke* stroke, GR_StrokeData&& data);
    void Copy(GR_VectorStroke* stroke, const GR_VectorStroke* source);
    void Move(GR_VectorStroke* stroke);
    void Erase(GR_VectorStroke* stroke);
    // Puts a path in the form the table keeps (on the geometry grid, its
    // straight curves made lines) and gives its content hash; false, with
    // the path left as it was, for a path with a point that is not finite,
    // which the table does not take. A batch entering many pieces prepares
    // them first and asks for their slots ahead.
    static bool PutOnGrid(GR_BezierPath2d& path, size_t& hash);
    // Asks for the cache line of the slot a content hash is filed under.
    void PrefetchPath(size_t hash) const { m_sharedPaths.Prefetch(hash); }
    // Enters a path PutOnGrid prepared, with the hash it gave, as the
    // stroke's geometry.
    void InsertOnGrid(GR_VectorStroke* stroke, GR_BezierPath2d&& path, size_t hash);
    const SharedPathTable& GetSharedPaths() const { return m_sharedPaths; }
    // Room in the path table for as many more geometries (a batch about
    // to cut thousands of pieces).
    void ReservePaths(size_t more) { m_sharedPaths.Reserve(m_sharedPaths.size() + more); }

    // Queries.
    void GetAllDataStrokes(std::vector<GR_StrokeData*>& out) const;
    // The innermost filled contour under the point, from the top layer down.
    GR_Contour* FindContainingContour(const GR_Point2d& point) const;
    // Whether the side colours stored on the strokes agree with the faces.
    bool IsColorCoherent() const;
    // Fills only; line styles and text do not count.
    bool IsColorUsed(const CM_ColorId_t& colorId) const;
    GR_Box2d GetBox() const;
    GR_Box2d GetWorldBBox() const override { return GetBox(); }
    GR_Box2d GetDeviceBBox(CGraphicOps& ops) const override;
    bool IsIntersecting(const GR_BezierPath2d& path) const override;
    void Draw(CGraphicOps& ops) override;
    void DrawOutline(CGraphicOps& ops, VS_RGBA colour) override;

    // The record: the current layout on writing, every earlier one on
    // reading. A load replaces the whole content, or, when the record is
    // malformed, raises the storage error and leaves the drawing untouched.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreGraph(CPersistentStore& store) const;
    void StoreNode(CPersistentStore& store, const UT_Node& node) const;
    // Deletes both trees, then reads them. Strokes their layers refuse go
    // to `rejected`: they keep their paths alive for later references of
    // the same store, and the caller deletes them while the layers live.
    void LoadGraph(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected);
    UT_Node* LoadNode(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected);
    // Deepest node nesting a record may hold.
    static constexpr int kMaxNodeDepth = 256;

    uint8_t GetMergeCode() const { return m_mergeCode; }
    void SetMergeCode(uint8_t code) { m_mergeCode = code; }
    bool HasPivot() const { return m_hasPivot; }
    double GetPivotX() const { return m_pivotX; }
    double GetPivotY() const { return m_pivotY; }
    void SetPivot(double x, double y)
    {
        m_hasPivot = true;
        m_pivotX = x;
        m_pivotY = y;
    }
    // No pivot, at (0, 0).
    void ClearPivot()
    {
        m_hasPivot = false;
        m_pivotX = 0.0;
        m_pivotY = 0.0;
    }

private:
    // Which content nodes a tree of the record may hold.
    enum class TreeKind
    {
        Any,
        Layers,
        Texts,
    };
    UT_Node* LoadNode(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected, TreeKind tree, int depth);
    // Whether `node` with its subtree, `depth` levels below the root of a
    // tree, is what the record reads back: plain nodes, and texts (and in
    // the layer tree layers) as leaves, less than kMaxNodeDepth deep.
    static bool FitsTree(const UT_Node& node, int depth, TreeKind tree);
    void LoadBody(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected, CM_ColorRecoveryMap& colours);
    void CollectRecoveryColors(const CPersistentStore& store, CM_ColorRecoveryMap& colours) const;
    // Takes over the trees, paths, merge code and pivot of `other`, which is
    // left empty.
    void TakeContent(GR_VectorDrawingObj& other);

    static bool InsertInto(UT_Node*& root, const UT_NodePosition& position, UT_Node& node, TreeKind tree);
    // The entry of `path`'s content, added with a plain copy when absent.
    SharedPathEntry& FindOrAddCopy(const GR_BezierPath2d& path);
    // Enters the path, put on the grid, as the stroke's geometry.
    void InsertOwned(GR_VectorStroke* stroke, GR_BezierPath2d&& path);
    void Release(GR_VectorStroke* stroke);

    bool m_hasPivot = false;
    double m_pivotX = 0.0;
    double m_pivotY = 0.0;
    UT_Node* m_rootNode = nullptr;
    UT_Node* m_textRootNode = nullptr;
    SharedPathTable m_sharedPaths;
    uint8_t m_mergeCode = 0;
};

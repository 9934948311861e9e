#pragma once

#include "AS_DopeSheetId.h"
#include "SP_Cube.h"
#include "VS_Matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;
class CM_PaletteList;

// The render list of one composed frame: one entry per level that takes part,
// in the order the scene renderer draws them (the first entry is drawn
// first, at the back), the nested lists that effect levels and linked scenes
// fill, the frame's bounding cube and, for the list of a linked scene, the
// palettes and scene its colours resolve through.
class AS_DopeSheetRenderData
{
public:
    // One level in the frame: its composed matrix, colour factors and the
    // keys it is ordered by.
    class LevelInfo
    {
    public:
        LevelInfo();
        LevelInfo(const LevelInfo&) = default;
        LevelInfo& operator=(const LevelInfo&) = default;

        // The rank of the level's kind in the stacking: elements of type 2
        // and parameter groups 0, ordinary elements 1, pegs 2, cameras 3,
        // elements of type 1 4, sound 5, an effect its own field.
        uint32_t CalculatePrimeOrder() const;
        // Whether the level is drawn with depth clipping: pegs, cameras,
        // sound levels and parameter groups; not elements, effects or an
        // entry without a level.
        bool NeedDepthClipping() const;
        // The z translation of the matrix rounded to a multiple of 1/1024,
        // so that nearly equal depths go by tree order.
        float GetRoundedDepth() const;
        // The stacking order: masked entries first (lower nesting first, then
        // tree order); then by prime order; ordinary elements by rounded
        // depth, back to front; last by node index, later nodes first.
        bool operator<(const LevelInfo& other) const;

        // Model to scene.
        VS_Matrix m_matrix;
        // Pegs and elements: the static translation under their parents.
        VS_Matrix m_pegMatrix;
        // A drop shadow's offset in scene space, which the levels it covers
        // carry too.
        VS_Matrix m_shadowMatrix;
        int32_t m_nodeIndex = 0;
        AS_DopeSheetLevelObj* m_level = nullptr;
        // Red, green, blue, alpha; a colour c is drawn as c x mul + add.
        float m_colorMul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_colorAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // An effect or media-link level: the list it covers; any other
        // entry: the list it belongs to. Not owned.
        AS_DopeSheetRenderData* m_nestedData = nullptr;
        // 0 for ordinary entries; below a parameter group inside an effect,
        // the parameter-group nesting (a clip effect's mask has 1).
        int32_t m_maskGroup = 0;
        // Whether a clip mask is drawn visibly.
        bool m_showMask = false;
        bool m_checkMaskDepth = true;
        // An effect entry's prime order: that of the first vector drawing
        // it covers.
        int32_t m_primeOrder = 1;
        int32_t m_frame = 0;
    };

    // The entries, kept in stacking order; an entry that the order cannot
    // tell apart from one already present is not added. Inserting is cheap:
    // the entries are put in order when next read, and the storage is kept
    // for the next frame. A frame inserted like the last one (the same
    // count) has each entry stored where the last order put the entry
    // inserted at its turn; when the keys stand strictly in order there,
    // reading moves nothing.
    class RenderingList
    {
    public:
        using const_iterator = std::vector<LevelInfo>::const_iterator;
        using const_reverse_iterator = std::vector<LevelInfo>::const_reverse_iterator;

        void insert(const LevelInfo& entry);
        // The same for an entry whose level is a drawing element, `element`
        // being what the level's AsLevelElement() gives: its kind is not
        // asked of the level again.
        void insert(const LevelInfo& entry, const AS_BaseLevelElement* element);
        void clear();
        bool empty() const { return m_count == 0; }
        std::size_t size() const;
        const_iterator begin() const;
        const_iterator end() const;
        const_reverse_iterator rbegin() const;
        const_reverse_iterator rend() const;
        // The n-th entry in stacking order.
        const LevelInfo& operator[](std::size_t n) const;
        void reserve(std::size_t n);
        void swap(RenderingList& other);

    private:
        struct SortKey
        {
            int64_t m_group;
            uint32_t m_prime;
            float m_depth;
            int64_t m_node;
            // Where the entry is stored, and its turn among the entries
            // (the entries present before the last reading come first, in
            // their order).
            uint32_t m_slot;
            uint32_t m_turn;
        };
        static SortKey MakeKey(const LevelInfo& entry, uint32_t slot, uint32_t turn);
        // `prime` is the entry's prime order, read only when it is not masked.
        static SortKey MakeKey(const LevelInfo& entry, uint32_t prime, uint32_t slot, uint32_t turn);
        void Store(const LevelInfo& entry, uint32_t prime);
        static bool Less(const SortKey& a, const SortKey& b);
        friend class AS_DopeSheetRenderData::LevelInfo;
        void Order() const;
        // Storage up to `slot`, out of the way of the insertion that rarely
        // needs it.
        [[gnu::noinline, gnu::cold]] void Grow(std::size_t slot);

        // Storage; the first m_count entries are the list's.
        mutable std::vector<LevelInfo> m_entries;
        mutable std::size_t m_count = 0;
        // Each entry's key, where the entry is stored (so, once ordered, in
        // order); as long as the entries.
        mutable std::vector<SortKey> m_keys;
        mutable std::vector<LevelInfo> m_scratch;
        mutable std::vector<SortKey> m_scratchKeys;
        // Where the last order put the entry of each turn, when it named
        // every turn (none dropped as a duplicate); empty otherwise.
        mutable std::vector<uint32_t> m_places;
        mutable bool m_ordered = true;
    };

    AS_DopeSheetRenderData() = default;
    AS_DopeSheetRenderData(const AS_DopeSheetRenderData&) = delete;
    AS_DopeSheetRenderData& operator=(const AS_DopeSheetRenderData&) = delete;
    ~AS_DopeSheetRenderData();

    const RenderingList& GetRenderingList() const { return m_renderingList; }
    RenderingList& GetRenderingList() { return m_renderingList; }
    void Insert(const LevelInfo& entry) { m_renderingList.insert(entry); }
    // An entry whose level is the drawing element `element` (see
    // RenderingList::insert).
    void Insert(const LevelInfo& entry, const AS_BaseLevelElement* element) { m_renderingList.insert(entry, element); }
    // Deletes the nested lists, empties the cube and the entries; the
    // palettes, the scene and the frame stay.
    void Clear();
    // A new list, owned by this one, with this one's palettes, scene and
    // frame.
    AS_DopeSheetRenderData* CreateNestedRenderData();
    // Adds the entries of `other` with `offset` added to their node indices,
    // takes over its nested lists and clears it. Entries that belonged to
    // `other` now belong to this list. Nothing when `other` is this list.
    void Merge(AS_DopeSheetRenderData& other, unsigned offset);
    // The nested lists this one owns.
    std::size_t CountNestedRenderData() const { return m_nestedRenderData.size(); }

    // Extends the cube by the other's corners (an empty cube adds nothing).
    // Inline: every element and peg of a composed frame grows the cube.
    void UpdateBoundingCube(const SP_Cube& cube)
    {
        if (cube.IsEmpty())
            return;
        VS_Vector low;
        VS_Vector high;
        cube.GetMinCorner(low);
        cube.GetMaxCorner(high);
        m_boundingCube.SetFromCorners(low, high);
    }
    void UpdateBoundingCube(const VS_Vector& a, const VS_Vector& b) { m_boundingCube.SetFromCorners(a, b); }
    void GetBoundingCube(SP_Cube& cube) const { cube = m_boundingCube; }

    CM_PaletteList* GetPaletteList() const { return m_paletteList; }
    void SetPaletteList(CM_PaletteList* palettes) { m_paletteList = palettes; }
    const AS_DopeSheetId& GetScene() const { return m_scene; }
    void SetScene(const AS_DopeSheetId& scene) { m_scene = scene; }
    int32_t GetFrame() const { return m_frame; }
    void SetFrame(int32_t frame) { m_frame = frame; }

private:
    std::vector<std::unique_ptr<AS_DopeSheetRenderData>> m_nestedRenderData;
    // Nested lists given up by Clear, emptied, for the next composition to
    // fill again without allocating.
    std::vector<std::unique_ptr<AS_DopeSheetRenderData>> m_spareRenderData;
    RenderingList m_renderingList;
    CM_PaletteList* m_paletteList = nullptr;
    AS_DopeSheetId m_scene;
    SP_Cube m_boundingCube;
    int32_t m_frame = 0;
};

#pragma once

#include "AS_DrawingKey.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "GR_DrawingAccess.h"
#include "UT_Node.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class DT_ToolContext;
class GR_Contour;
class GR_Layer;
class GR_ManipulableObj;
class GR_StrokeData;
class GR_TextLayer;
class GR_VectorStroke;

// What is selected in one vector drawing: per layer the painted zones and
// the lines, and the text layers. Anything inside a group selects the whole
// group. It points into the drawing it was built on and owns nothing, so
// it outlives an edit only through its stored form, the selection record,
// which names layers by node position, strokes by their exact path and
// zones by the ring of strokes around them, and applies only to the drawing
// it was taken from.
class DT_DrawingSelection
{
public:
    using ZoneSet = std::set<GR_Contour*>;
    using LineSet = std::set<GR_VectorStroke*>;
    // Zones, then lines.
    using LayerEntry = std::pair<ZoneSet, LineSet>;
    using LayerMap = std::map<const GR_Layer*, LayerEntry>;
    using TextLayers = std::vector<const GR_TextLayer*>;

    // One zone (the indexes of its boundary ring) or one line (one index).
    struct Region
    {
        std::set<uint32_t> m_indices;
        bool m_line = false;

        friend bool operator<(const Region& a, const Region& b)
        {
            if (a.m_line != b.m_line)
                return !a.m_line;
            return a.m_indices < b.m_indices;
        }
        friend bool operator==(const Region& a, const Region& b) = default;
    };
    using Topography = std::set<Region>;

    // Strokes of the drawing, each once, and the regions over them.
    struct ConstStrokeDataContainer
    {
        std::vector<const GR_VectorStroke*> m_strokes;
        Topography m_topography;
        bool empty() const { return m_strokes.empty() && m_topography.empty(); }
    };
    // Free-standing stroke copies, which belong to whoever fills it.
    struct StrokeDataContainer
    {
        std::vector<GR_StrokeData*> m_strokes;
        Topography m_topography;
    };
    using StrokeDataMap = std::map<UT_NodePosition, StrokeDataContainer>;
    using ConstStrokeDataMap = std::map<UT_NodePosition, ConstStrokeDataContainer>;

    // Where a stored layer position stands now.
    class LayerTranslate
    {
    public:
        virtual ~LayerTranslate() = default;
        virtual UT_NodePosition operator()(const UT_NodePosition& position) const = 0;
    };

    // Attached to a drawing access during an edit, it translates positions
    // taken before the edit; a deleted layer gives the empty position.
    class ChangeListener : public GR_DrawingAccess::GR_ChangeListener, public LayerTranslate
    {
    public:
        UT_NodePosition operator()(const UT_NodePosition& position) const override;
    };

    // True for a stroke with exactly this path.
    struct CompareStrokePts
    {
        explicit CompareStrokePts(const GR_BezierPath2d& path)
            : m_path(path)
        { }
        bool operator()(const GR_VectorStroke* stroke) const;
        const GR_BezierPath2d& m_path;
    };

    DT_DrawingSelection() = default;
    DT_DrawingSelection(const DT_DrawingSelection&) = default;
    DT_DrawingSelection& operator=(const DT_DrawingSelection&) = default;
    virtual ~DT_DrawingSelection() = default;

    // The whole record; true when a layer block or a text was written.
    virtual bool Store(DT_ToolContext& context, CPersistentStore& store) const;
    // Reads a whole record and adds what still matches; false, reading
    // nothing, without a vector drawing. A malformed record is the storage
    // error and adds nothing.
    virtual bool Restore(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate);

    // Every layer and text layer of the node's subtree; true when it held one.
    bool AddToSelection(const UT_Node& node);
    bool AddToSelection(const GR_Layer& layer);
    bool AddToSelection(const GR_TextLayer& textLayer);
    // A picked zone, line (with its chain) or text layer.
    bool AddToSelection(const GR_DrawingAccess& access, GR_ManipulableObj* object);
    bool RemoveFromSelection(const GR_DrawingAccess& access, GR_ManipulableObj* object);
    bool RemoveFromSelection(const GR_TextLayer& textLayer);
    // Hit strokes: lines with their chains and the zones at their ends.
    void AddStrokesToSelection(const GR_DrawingAccess& access, const std::set<GR_VectorStroke*>& strokes);
    // A restored topography, by layer position.
    void AddStrokesToSelection(const GR_DrawingAccess& access, const ConstStrokeDataMap& strokes);
    void Clear();

    bool IsEmpty() const { return m_layers.empty() && m_textLayers.empty(); }
    bool HasText() const { return !m_textLayers.empty(); }
    bool HasContour() const;
    bool HasLineStyle() const;
    bool DetermineIfHasGroups() const;
    static bool IsSelectable(GR_ManipulableObj* object);
    bool IsInSelection(GR_ManipulableObj* object) const;
    bool IsInSelection(GR_VectorStroke* stroke) const;
    // Null when the layer has no entry.
    const LayerEntry* FindLayer(const GR_Layer& layer) const;
    bool FindTextLayer(const GR_TextLayer& textLayer) const;
    // The ancestor that is a direct child of the tree's root (the node
    // itself when not grouped); null without a node.
    static const UT_Node* PrimaryNode(const GR_Layer& layer);
    static const UT_Node* PrimaryNode(const GR_TextLayer& textLayer);
    void GetSelectedPrimaryNodes(std::set<const UT_Node*>& nodes) const;
    unsigned CountPrimaryObjects() const;
    unsigned CountPrimaryTextObjects() const;
    GR_Box2d GetBoundingBox() const;
    // The thickness of the first thick line (0 for a coloured line); false
    // when no such line is selected.
    bool GetLineWidth(unsigned int& width) const;
    const LayerMap& GetLayers() const { return m_layers; }
    const TextLayers& GetTextLayers() const { return m_textLayers; }

    bool GetSelection(const GR_Layer& layer, ConstStrokeDataContainer& container) const;
    void GetSelection(ConstStrokeDataMap& strokes) const;
    static void GetContourStrokes(const GR_Contour& contour, ConstStrokeDataContainer& container);

    void Draw(CGraphicOps& ops) const;

    // The strokes-only record of a map, keyed by the context's current
    // drawing; false for an empty map.
    static bool StoreStrokes(DT_ToolContext& context, CPersistentStore& store, const StrokeDataMap& strokes);
    static bool StoreStrokes(DT_ToolContext& context, CPersistentStore& store, const ConstStrokeDataMap& strokes);
    bool RestoreStrokes(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate);
    static void StoreTopography(CPersistentStore& store, const Topography& topography);
    // A region without indexes is dropped; a bad count is the storage error.
    static void RestoreTopography(CPersistentStore& store, Topography& topography);
    static bool SG_StoreStrokes(CPersistentStore& store, const StrokeDataMap& strokes, const AS_DrawingKey& key);
    static bool SG_StoreStrokes(CPersistentStore& store, const ConstStrokeDataMap& strokes, const AS_DrawingKey& key);

private:
    void AddLayer(const GR_Layer& layer);
    void AddLine(GR_DrawingAccess& access, GR_VectorStroke* stroke, LineSet& lines);
    bool Read(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate, bool withText);

    LayerMap m_layers;
    TextLayers m_textLayers;
};

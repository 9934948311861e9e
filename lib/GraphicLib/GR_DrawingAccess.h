#pragma once

#include "GR_DrawingObjModif.h"
#include "GR_GeometricHashTable.h"
#include "GR_Layer.h"
#include "GR_SlabPool.h"
#include "GR_VectorStroke.h"
#include "UT_Node.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class CGraphicOps;
class GR_Color;
class GR_Component;
class GR_Contour;
class GR_DrawingObj;
class GR_LayerNode;
class GR_LineStyle;
class GR_StrokeData;
class GR_TextLayer;
class GR_TextNode;
class GR_VectorDrawingObj;

// The editor of one vector drawing. Tools, commands and importers change a
// drawing through it in batches: stroke changes are journalled and applied at
// the end of the batch, and listeners hear every change of the layer tree,
// each layer's change event once per batch.
class GR_DrawingAccess
{
public:
    // The colour rule of a batch.
    enum FillType : int32_t
    {
        kNoFill = 0,
        kTopological = 1,
        kNoFill2 = 2,
        kTopologicalVotes = 3,
        kHeuristic = 4,
        kHeuristic2 = 5,
    };

    // A stroke's journal code; 0 means not journalled.
    enum Operation : int32_t
    {
        kNone = 0,
        kInserted = 1,
        kMoved = 2,
        kErased = 3,
        kInsertedErased = 4,
    };

    class GR_Listener
    {
    public:
        class Event
        {
        public:
            enum Type : int32_t
            {
                kCreated = 0,
                kErased = 1,
                kChanged = 2,
                kMoved = 3,
            };

            Event() = default;
            Event(Type type, const UT_NodePosition& position)
                : m_type(type)
                , m_positions {position, UT_NodePosition()}
            { }
            Event(Type type, const UT_NodePosition& from, const UT_NodePosition& to)
                : m_type(type)
                , m_positions {from, to}
            { }

            Type m_type = kChanged;
            // The node's position (for a move, where it was), then where a
            // moved node is now.
            UT_NodePosition m_positions[2];
        };
        using Events = std::vector<Event>;

        GR_Listener();
        GR_Listener(const GR_Listener&) = delete;
        GR_Listener& operator=(const GR_Listener&) = delete;
        virtual ~GR_Listener() = default;
        virtual void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) = 0;

        uint64_t GetSequence() const { return m_sequence; }

        // Listeners in the order they were made, never by address.
        struct SequenceLess
        {
            bool operator()(const GR_Listener* a, const GR_Listener* b) const { return a->m_sequence < b->m_sequence; }
        };

    private:
        uint64_t m_sequence;
    };

    // Records every event except changes, so that positions taken before a
    // batch can be carried through it.
    class GR_ChangeListener : public GR_Listener
    {
    public:
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
        UT_NodePosition WalkPosition(const UT_NodePosition& position, Events::const_iterator first,
            Events::const_iterator last, bool* erased = nullptr) const;
        // Empty when the node was erased.
        UT_NodePosition GetTranslatedLayerPosition(const UT_NodePosition& position) const;
        void GetAllNewLayerPosition(std::set<UT_NodePosition>& out) const;
        // A created group gives a null entry.
        void GetAllNewLayers(const GR_VectorDrawingObj& drawing, std::vector<GR_Layer*>& out) const;
        const Events& GetEvents() const { return m_events; }

        Events m_events;
    };

    // Follows one layer: the last event about its node, and the layer itself
    // until a batch erases it (then null).
    class GR_LayerListener : public GR_Listener
    {
    public:
        explicit GR_LayerListener(GR_Layer& layer)
            : m_lastEvent(Event::kCreated, UT_NodePosition())
            , m_layer(&layer)
        { }
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
        GR_Layer* GetLayer() const { return m_layer; }
        const Event& GetLastEvent() const { return m_lastEvent; }

        Event m_lastEvent;
        GR_Layer* m_layer;
    };

    // Stroke sides by stroke creation order, then head before tail.
    using StrokeAccessLess = GR_StrokeAccess::StrokeAccessLess;
    struct StrokeAccessHash
    {
        size_t operator()(const GR_StrokeAccess& a) const
        {
            return std::hash<const void*>()(a.GetStroke()) ^ static_cast<size_t>(a.GetExtremity());
        }
    };

    using Journal = std::map<GR_VectorStroke*, Operation, GR_VectorStroke::SequenceLess,
        GR_PoolAllocator<std::pair<GR_VectorStroke* const, Operation>>>;
    using LayerSet = GR_GeometricHashTable::LayerSet;

    explicit GR_DrawingAccess(CGraphicOps* ops);
    GR_DrawingAccess(const GR_DrawingAccess&) = delete;
    GR_DrawingAccess& operator=(const GR_DrawingAccess&) = delete;
    virtual ~GR_DrawingAccess();

    // Editor life and context.
    void SetCurrentDrawing(GR_DrawingObj* drawing);
    GR_VectorDrawingObj* GetCurrentDrawing() const { return m_drawing; }
    CGraphicOps* GetGrOps() const { return m_grOps; }
    void SetGrOps(CGraphicOps* ops) { m_grOps = ops; }
    void LoadMatrix() const;
    // The spatial index of the current drawing, brought up to date first;
    // null without a drawing.
    GR_GeometricHashTable* GetGeometricHashTable() const;
    void SelfMergeCurrentDrawing();

    // Batches and the journal.
    void BeginOperations(FillType fill);
    void EndOperations(bool cleanUp);
    bool IsInOperations() const { return m_inOperations; }
    FillType GetFillType() const { return m_fillType; }
    GR_VectorStroke* Insert(const GR_StrokeData& data, GR_Layer* layer);
    void Insert(std::vector<GR_StrokeData*>& data, GR_Layer* layer);
    GR_VectorStroke* Copy(const GR_VectorStroke* stroke, GR_Layer* layer);
    void Move(GR_VectorStroke* stroke, GR_Layer* layer);
    void Erase(GR_VectorStroke* stroke);
    void SetColor(GR_VectorStroke* stroke, UT_SharedPtr<GR_Color>& color, GR_VectorStroke::StrokeSide side);
    void SetLineStyle(GR_VectorStroke* stroke, const GR_LineStyle& style);
    void ExecuteOperations(Journal& journal);
    Operation GetOperation(const GR_VectorStroke* stroke) const;
    const Journal& GetJournal() const { return m_operations; }
    const LayerSet& GetTouchedLayers() const { return m_touchedLayers; }

    // The end-of-batch steps: cutting strokes at their crossings, clean-up
    // of redundant strokes, and the fill colour of every face.

    // One cut of one path; the stroke stands for every stroke sharing it.
    struct Intersection
    {
        GR_Point2d m_point;
        GR_VectorStroke* m_stroke = nullptr;
        // The path parameter of the cut.
        double m_parameter = 0.0;
        // The other path of the crossing is a cutter line.
        bool m_cutByCutter = false;
    };
    // Strokes by creation, then parameter: a path's cuts form one run.
    struct IntersectionLess
    {
        bool operator()(const Intersection& a, const Intersection& b) const
        {
            if (a.m_stroke != b.m_stroke)
                return GR_VectorStroke::SequenceLess()(a.m_stroke, b.m_stroke);
            return a.m_parameter < b.m_parameter;
        }
    };
    // The cuts of one round, gathered in any order and then sorted once by
    // IntersectionLess; of cuts that compare equal, the first gathered stays.
    class Intersections
    {
    public:
        using const_iterator = std::vector<Intersection>::const_iterator;

        void insert(const Intersection& cut)
        {
            m_cuts.push_back(cut);
            m_sorted = false;
        }
        // Orders the cuts and drops the repeated ones.
        void Sort();
        void clear()
        {
            m_cuts.clear();
            m_sorted = true;
        }
        bool empty() const { return m_cuts.empty(); }
        // Repeats count until the next Sort.
        size_t size() const { return m_cuts.size(); }
        const_iterator begin() const { return m_cuts.begin(); }
        const_iterator end() const { return m_cuts.end(); }

    private:
        std::vector<Intersection> m_cuts;
        bool m_sorted = true;
    };

    // One colour's vote count for the face being resolved, per layer the
    // voting strokes came from. Lower layers order first, then colour
    // references by creation; the last element is the topmost layer's.
    struct ColorElement
    {
        GR_Layer* m_layer = nullptr;
        UT_SharedPtr<GR_Color> m_color;
        mutable int m_votes = 0;
        // The layer's place in the drawing's layer order, bottom first.
        int m_layerRank = 0;

        bool operator<(const ColorElement& other) const;
    };

    // Cutting and splitting stop after this many rounds even when rounding
    // keeps finding crossings near path ends; the layer is then accepted as
    // it is.
    static constexpr int kMaxRounds = 16;
    void SetMaxRounds(int rounds) { m_maxRounds = rounds < 1 ? 1 : rounds; }
    // The rounds the last batch took, and whether it stopped at the limit
    // with crossings left uncut.
    int GetLastRounds() const { return m_lastRounds; }
    bool HitRoundLimit() const { return m_hitRoundLimit; }

    void FindIntersections(Journal& journal, Intersections& intersections);
    void SplitStrokes(Intersections& intersections, Journal& journal);
    void CleanUpStrokes(GR_Layer* layer, bool cleanUp);
    // The layer a stroke belonged to before this batch moved it, or for a
    // copy of the eraser's outlines the eraser's layer (its own layer
    // otherwise): colour votes and hidden lines follow it.
    GR_Layer* GetCurrentLayer(const GR_VectorStroke* stroke) const;

    void ResolveColors(GR_Layer* layer);
    void TopologicalResolveColors(GR_Layer* layer);
    void TopologicalResolveColors(GR_Contour* start);
    void HeuristicResolveColors(GR_Layer* layer);
    void InsertColor(GR_Layer* layer, const UT_SharedPtr<GR_Color>& color, int delta);
    bool GetTopColorElement(ColorElement& out) const;
    void SetContourColorAndLineStyle(GR_Contour* contour);
    void CleanUpColors(GR_Layer* layer);
    void CleanUpColors(GR_Component* component);
    void CleanUpColors(GR_Contour* contour);
    const std::set<ColorElement>& GetColorElements() const { return m_colorElements; }

    // Direct colour setting for the paint tools.
    void SetContourColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color);
    void SetContourAndChildrenColor(GR_Contour* contour, UT_SharedPtr<GR_Color>& color);
    static bool IsContourColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color);
    static bool IsContourAndChildrenColorEqual(const GR_Contour* contour, const UT_SharedPtr<GR_Color>& color);

    // Removes a node with its subtree, and any group this leaves empty,
    // telling the listeners of each removal.
    void LowLevelEraseNode(UT_Node* node);

    // Node operations, paste, merge and stroke queries ---------------------
    //
    // Tree changes notify the listeners; stroke changes are journalled. The
    // operations marked "own batch" open and end a batch themselves and are
    // called outside any batch.
    using StrokeSet = GR_GeometricHashTable::StrokeSet;

    // Creating nodes, inside a batch. Null when the position has no place.
    GR_LayerNode* CreateLayerNodeAt(GR_Layer::LayerType type, const UT_NodePosition& position);
    // Just above the node; on top of the drawing without one.
    GR_Layer* CreateLayerAbove(GR_Layer::LayerType type, const UT_Node* node);
    // Just below the node; at the bottom without one.
    GR_Layer* CreateLayerUnder(GR_Layer::LayerType type, const UT_Node* node);
    UT_Node* CreateGroupNodeAt(const UT_NodePosition& position);
    // Text nodes give no events.
    GR_TextNode* CreateTextNodeAt(const UT_NodePosition& position);
    GR_TextLayer* CreateTextLayerAbove(const UT_Node* node);
    // Own batch: the strokes in a new layer above `layer` (on top without
    // one); the data are deleted. Null when the batch left the layer empty.
    GR_Layer* CreateLayerAbove(std::vector<GR_StrokeData*>& data, GR_Layer::LayerType type, const GR_Layer* layer);
    // Own batch: a new empty text layer on top; the argument is not used.
    GR_TextLayer* CreateTextLayerAbove(const GR_TextLayer* layer);

    // Moving and erasing nodes. A move into the moved node's own subtree is
    // refused.
    bool MoveNode(const UT_NodePosition& destination, const UT_NodePosition& source);
    bool MoveTextNode(const UT_NodePosition& destination, const UT_NodePosition& source, UT_NodePosition& result);
    // True for a layer node, whose layer is erased in its own batch.
    bool EraseNodeAt(const UT_NodePosition& position);
    void LowLevelEraseTextNode(UT_Node* node);
    bool EraseTextNodeAt(const UT_NodePosition& position);

    // Whole-layer and whole-drawing edits, each in its own batch.
    void Erase(GR_Layer* layer);
    void Move(const GR_Layer* from, GR_Layer* to);
    void Clear();
    void Merge(LayerSet& layers);
    void Merge();
    // The eraser: the strokes cut every layer they overlap, and their fill
    // decides what becomes of the regions they enclose.
    void EraseStrokes(const std::vector<GR_StrokeData*>& data);
    // EraseStrokes, then deletes the data and empties the vector.
    void Erase(std::vector<GR_StrokeData*>& data);

    // Paste. Afterwards the current drawing shares no colour reference with
    // the source.
    void Paste(const GR_VectorDrawingObj* source);
    // Inside a batch: one node of another drawing with its subtree.
    void PasteNodeAt(const UT_NodePosition& position, const UT_Node& node);
    // Without a batch: the layer tree of the source; text is not copied.
    void PasteOnEmptyDrawing(const GR_VectorDrawingObj* source);
    void PasteNodeAtPriv(const UT_NodePosition& position, const UT_Node& node);

    // Stroke queries.
    // The common type of the layers; 0 when empty or mixed.
    GR_Layer::LayerType GetLayerType(const LayerSet& layers) const;
    // The stroke nearest the point within the distance, with its path
    // parameter.
    bool GetClosestPoint(
        const GR_Point2d& point, double maxDistanceSq, std::pair<GR_VectorStroke*, double>& result) const;
    // The strokes with an end inside the closed path or crossing it; with
    // `testPathStart`, also those whose own path holds the path's start.
    void GetIntersectingVectorStroke(const GR_BezierPath2d& path, StrokeSet& out, bool testPathStart) const;
    // The strokes reachable from `stroke` through joints with an equal line
    // style, not crossing ends made by cutter lines.
    void FindConnectedLineStyles(GR_VectorStroke* stroke, StrokeSet& out);

    // Listeners and events.
    bool AddListener(GR_Listener* listener);
    void RemoveListener(GR_Listener* listener);
    void Notify(const UT_Node& node, const GR_Listener::Event& event);
    void Notify(GR_Layer* layer, GR_Listener::Event::Type type);

private:
    void DestroyStroke(GR_VectorStroke* stroke);
    // Colour resolution and clean-up helpers.
    void RankLayers();
    int LayerRank(const GR_Layer* layer) const;
    bool SidesLookTheSame(const GR_VectorStroke* stroke) const;
    // Drops the layers of a subtree about to be deleted from the index and
    // the touched layers.
    void ForgetLayers(const UT_Node& node);

    GR_VectorDrawingObj* m_drawing = nullptr;
    CGraphicOps* m_grOps;
    mutable GR_GeometricHashTable* m_hashTable = nullptr;
    mutable GR_DrawingObjModif m_modif;
    std::set<GR_Listener*, GR_Listener::SequenceLess> m_listeners;
    FillType m_fillType = kTopological;
    bool m_inOperations = false;
    Journal m_operations;
    LayerSet m_touchedLayers;
    std::set<ColorElement> m_colorElements;
    // The contour of each stroke side of m_contourLayer, at twice the
    // stroke's topology rank plus its extremity.
    std::vector<GR_Contour*> m_contourOfAccess;
    const GR_Layer* m_contourLayer = nullptr;
    // Strokes this batch moved or cut, and the eraser's copies, with the
    // layer they came from.
    std::unordered_map<const GR_VectorStroke*, GR_Layer*> m_cameFrom;
    std::unordered_map<const GR_Layer*, int> m_layerRanks;
    int m_maxRounds = kMaxRounds;
    int m_lastRounds = 0;
    bool m_hitRoundLimit = false;
};

// The colour that covers most of the contour's perimeter, counting the
// strokes that run along its sides; ties go to the later colour reference.
UT_SharedPtr<GR_Color> GetBestContourColor(const GR_Contour* contour);

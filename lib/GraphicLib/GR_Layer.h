#pragma once

#include "CM_Types.h"
#include "GR_Box2d.h"
#include "GR_Joint.h"
#include "GR_VectorStroke.h"
#include "UT_List.h"
#include "VS_Shader.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class GR_Component;
class GR_Contour;
class GR_LayerNode;
class GR_StrokeData;
class GR_VectorDrawingObj;

// One leaf of a drawing's layer tree: strokes in insertion order, which the
// layer owns, and the joints where their ends meet, kept up to date on every
// insertion and erasure.
class GR_Layer
{
public:
    // The operation that created the layer; a tag the model only carries.
    enum LayerType : int32_t
    {
        kDefault = 0,
        kPaintBucket = 1,
        kBrush = 2,
        kPen = 3,
        kRectangle = 4,
        kEllipse = 5,
        kPolyline = 6,
        kStrokeTool = 7,
        kGapClosing = 8,
        kCenterLine = 9,
        kLine = 10,
        kSwfImport = 100,
        kVectorFileImport = 101,
        kVectorisation = 102,
    };

    using StrokeList = UT_List<GR_VectorStroke*>;

    // Joints in the order of their positions, x then y, exactly.
    struct JointLessXY
    {
        bool operator()(const GR_Joint& a, const GR_Joint& b) const;
    };
    // Joints by their exact position, in an open-addressed table of
    // positions and rings: every stroke end looks its joint up, and a tree
    // search over a cut layer's many joints misses the processor cache at
    // every level. Zeros of either sign are one position, and so are two
    // points with NaN at the same place. The table's order is that of its
    // slots; walks that need an order sort by position themselves. Slot
    // numbers and references are valid until the next addition or erasure.
    class JointMap
    {
    public:
        using value_type = std::pair<GR_Point2d, GR_Joint>;
        static constexpr size_t npos = static_cast<size_t>(-1);

        class const_iterator
        {
        public:
            const_iterator(const value_type* at, const value_type* end)
                : m_at(at)
                , m_end(end)
            {
                Skip();
            }
            const value_type& operator*() const { return *m_at; }
            const value_type* operator->() const { return m_at; }
            const_iterator& operator++()
            {
                ++m_at;
                Skip();
                return *this;
            }
            bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

        private:
            void Skip()
            {
                while (m_at != m_end && m_at->second.IsEmpty())
                    ++m_at;
            }
            const value_type* m_at;
            const value_type* m_end;
        };

        static bool Same(const GR_Point2d& a, const GR_Point2d& b)
        {
            return (a.m_x == b.m_x || (a.m_x != a.m_x && b.m_x != b.m_x))
                && (a.m_y == b.m_y || (a.m_y != a.m_y && b.m_y != b.m_y));
        }

        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        const_iterator begin() const { return {m_slots.data(), m_slots.data() + m_slots.size()}; }
        const_iterator end() const { return {m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()}; }
        // The slot of the joint at the position, or npos.
        size_t Find(const GR_Point2d& position) const;
        // The slot of the joint at the position, made with the extremity as
        // its first access when there was none.
        size_t FindOrAdd(
            const GR_Point2d& position, GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity);
        value_type& At(size_t slot) { return m_slots[slot]; }
        const value_type& At(size_t slot) const { return m_slots[slot]; }
        void Erase(size_t slot);
        void clear();

    private:
        size_t Home(const GR_Point2d& position) const;
        void Grow();

        std::vector<value_type> m_slots;
        size_t m_size = 0;
    };

    GR_Layer(GR_VectorDrawingObj* drawing, LayerType type);
    GR_Layer(const GR_Layer&) = delete;
    GR_Layer& operator=(const GR_Layer&) = delete;
    ~GR_Layer();

    GR_VectorDrawingObj* GetDrawing() const { return m_drawing; }
    GR_LayerNode* GetLayerNode() const { return m_layerNode; }
    void SetLayerNode(GR_LayerNode* node) { m_layerNode = node; }
    LayerType GetLayerType() const { return m_layerType; }
    void SetLayerType(LayerType type) { m_layerType = type; }
    uint64_t GetSequence() const { return m_sequence; }

    // The layer record. Loading inserts each stroke read and puts the
    // strokes the layer refuses into `rejected` instead of deleting them.
    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store, std::vector<GR_VectorStroke*>& rejected);

    // False, leaving the stroke to the caller, when it is degenerate;
    // otherwise the layer owns it.
    bool Insert(GR_VectorStroke* stroke);
    // Builds a stroke of this layer from the data; a refused stroke is
    // deleted.
    bool Insert(GR_StrokeData& data);
    // Unlinks the stroke from the list and its joints without deleting it.
    void Erase(GR_VectorStroke* stroke);
    void FreeStrokes();

    const StrokeList& GetStrokes() const { return m_strokes; }
    StrokeList::iterator begin() const { return m_strokes.begin(); }
    StrokeList::iterator end() const { return m_strokes.end(); }
    size_t GetNumStrokes() const { return m_strokes.size(); }

    // A stroke of this layer with the same geometry, found through the ring
    // at the argument's head.
    GR_VectorStroke* FindStroke(const GR_VectorStroke* stroke) const;
    // The union of the boxes of all strokes.
    GR_Box2d GetBox() const;
    GR_Box2d GetLineStyleBox() const;
    // The colour every line of type 3 or 4 shares; UT_Id(-1) when none or
    // when two differ.
    CM_ColorId_t GetLineStyleColor() const;
    VS_CanvasObjId GetCanvasObjId() const;
    void Draw(CGraphicOps& ops) const;

    // Joints.
    void FixJoint(GR_VectorStroke* stroke);
    // Whether some ring may hold two extremities side by side with exactly
    // one tangent: set when an insertion or a removal puts two such side by
    // side, cleared by a walk over every ring that found none.
    bool MayHaveSameTangentEnds() const { return m_sameTangentEnds; }
    void SetNoSameTangentEnds() { m_sameTangentEnds = false; }
    const JointMap& GetJoints() const { return m_joints; }
    // The joint at exactly `position`, or null.
    const GR_Joint* FindJoint(const GR_Point2d& position) const;

    // Contours and components, derived from the strokes on the first query
    // after a change. Pointers to them are valid until the strokes change.
    using ContourIterator = std::vector<GR_Contour*>::const_iterator;
    using ContourReverseIterator = std::vector<GR_Contour*>::const_reverse_iterator;
    using ComponentIterator = std::vector<GR_Component*>::const_iterator;

    // A placement-sweep event: a contour's box corner, or (no contour) the
    // corner of a component to place. Ranks are the tracing order.
    struct TopologyEvent
    {
        GR_Contour* m_contour = nullptr;
        GR_Component* m_component = nullptr;
        uint32_t m_contourRank = 0;
        uint32_t m_componentRank = 0;
    };
    struct TopologyEventLess
    {
        bool operator()(const TopologyEvent& a, const TopologyEvent& b) const
        {
            return a.m_contourRank != b.m_contourRank ? a.m_contourRank < b.m_contourRank
                                                      : a.m_componentRank < b.m_componentRank;
        }
    };

    bool IsTopologyValid() const { return m_topologyValid; }
    void UpdateTopology() const;
    void ResetTopology() const;
    void BuildContoursAndComponents() const;
    void BuildTopology() const;
    void TraverseTopology() const;
    void TraverseTopology(GR_Component* component) const;
    void FreeComponents() const;
    void FreeContours() const;

    ContourIterator GetContourBegin() const;
    ContourIterator GetContourEnd() const;
    ContourReverseIterator GetContourReverseBegin() const;
    ContourReverseIterator GetContourReverseEnd() const;
    unsigned int GetNumContours() const;
    // No update; null past the last contour.
    GR_Contour* GetContourByNdx(unsigned int index) const;
    ComponentIterator GetComponentBegin() const;
    ComponentIterator GetComponentEnd() const;
    ComponentIterator GetTopLevelComponentBegin() const;
    ComponentIterator GetTopLevelComponentEnd() const;
    GR_Contour* FindContour(const GR_StrokeAccess& access) const;
    // The deepest filled-or-not contour, other than an outline, around the
    // point under the non-zero rule.
    GR_Contour* FindContainingContour(const GR_Point2d& point) const;
    GR_Component* FindComponent(const GR_VectorStroke* stroke) const;
    GR_Box2d GetColoredContourBox() const;
    GR_Box2d GetSemiTransparentContourBox(const CGraphicOps& ops) const;

private:
    // A drawing whose load succeeded takes over the layers it read.
    friend class GR_VectorDrawingObj;

    void RemoveFromJoint(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity);

    // Where the contours and components of one rebuild live, in blocks.
    struct TopologyStore;

    GR_VectorDrawingObj* m_drawing;
    GR_LayerNode* m_layerNode = nullptr;
    LayerType m_layerType;
    StrokeList m_strokes;
    JointMap m_joints;
    // The joint the last end went to: a cut stroke's pieces come one after
    // the other, each starting where the one before ends.
    size_t m_lastJoint = JointMap::npos;
    bool m_sameTangentEnds = false;
    mutable bool m_topologyValid = false;
    mutable std::vector<GR_Component*> m_topLevelComponents;
    mutable std::vector<GR_Component*> m_components;
    mutable std::vector<GR_Contour*> m_contours;
    mutable GR_Box2d m_box;
    mutable std::unique_ptr<TopologyStore> m_topologyStore;
    mutable VS_CanvasObjId m_canvasObjId = 0;
    uint64_t m_sequence;
};

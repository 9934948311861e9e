#pragma once

#include "CM_Types.h"
#include "GR_Box2d.h"
#include "GR_Joint.h"
#include "GR_VectorStroke.h"
#include "UT_List.h"
#include "VS_Shader.h"

#include <cstdint>
#include <map>

class CGraphicOps;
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
    using JointMap = std::map<GR_Point2d, GR_Joint, GR_Point2d::PointLessXY>;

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
    const JointMap& GetJoints() const { return m_joints; }
    // The joint at exactly `position`, or null.
    const GR_Joint* FindJoint(const GR_Point2d& position) const;

    bool IsTopologyValid() const { return m_topologyValid; }
    void ResetTopology() const;

private:
    void RemoveFromJoint(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity);

    GR_VectorDrawingObj* m_drawing;
    GR_LayerNode* m_layerNode = nullptr;
    LayerType m_layerType;
    StrokeList m_strokes;
    JointMap m_joints;
    mutable bool m_topologyValid = false;
    mutable VS_CanvasObjId m_canvasObjId = 0;
    uint64_t m_sequence;
};

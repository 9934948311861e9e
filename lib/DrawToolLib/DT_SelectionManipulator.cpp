#include "DT_SelectionManipulator.h"

#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"

DT_SelectionManipulator::DT_SelectionManipulator() = default;

DT_SelectionManipulator::~DT_SelectionManipulator()
{
    m_picking.Flush();
}

bool DT_SelectionManipulator::StoreSelection(CPersistentStore&, const DT_DrawingSelection&, DT_ToolContext&) const
{
    return false;
}

bool DT_SelectionManipulator::RestoreSelection(CPersistentStore&, DT_DrawingSelection&, DT_ToolContext&)
{
    return false;
}

GR_Point2d DT_SelectionManipulator::TransformPoint(const GR_Point2d& point) const
{
    return point;
}

GR_ManipulableObj* DT_SelectionManipulator::GetFrontMostObject(const UT_Point&, DT_ToolContext&, CCanvasObj&)
{
    return nullptr;
}

void DT_SelectionManipulator::FlushPicking()
{
    m_picking.Flush();
}

void DT_SelectionManipulator::GetOriginalStrokes(const DT_DrawingSelection&, StrokeDataMap&) const { }
void DT_SelectionManipulator::GetOriginalStrokes(const DT_DrawingSelection&, const GR_Layer&, StrokeDataMap&) const { }
void DT_SelectionManipulator::GetTransformedStrokes(const DT_DrawingSelection&, StrokeDataMap&) const { }
void DT_SelectionManipulator::GetTransformedStrokes(
    const DT_DrawingSelection&, StrokeDataMap&, const GR_Matrix2x3&) const
{ }
void DT_SelectionManipulator::GetTransformedStrokes(const StrokeDataMap&, StrokeDataMap&) const { }

GR_StrokeData* DT_SelectionManipulator::TransformStroke(const GR_StrokeData& stroke, bool) const
{
    return new GR_StrokeData(stroke);
}

void DT_SelectionManipulator::TransformBezierPath(GR_BezierPath2d& target, const GR_BezierPath2d& source) const
{
    target = source;
}

void DT_SelectionManipulator::TransformTextLayers(
    const DT_DrawingSelection&, const GR_Matrix2x3&, DT_ToolContext&, std::vector<GR_TextLayer*>&) const
{ }

void DT_SelectionManipulator::ClearContainer(StrokeDataMap& strokes)
{
    for (auto& [position, container] : strokes)
        for (GR_StrokeData* copy : container.m_strokes)
            delete copy;
    strokes.clear();
}

void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess&, const DT_DrawingSelection&) { }
void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess&, const DT_DrawingSelection&, const GR_Layer&) { }
void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess&, const DT_DrawingSelection&, const GR_TextLayer&) { }
void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess&, const DT_DrawingSelection::LayerEntry&) { }
void DT_SelectionManipulator::DeleteContour(GR_DrawingAccess&, GR_Contour&) { }

GR_LayerNode* DT_SelectionManipulator::CreateLayerNodeAt(
    const UT_NodePosition&, const GR_Layer&, const DT_DrawingSelection&, GR_DrawingAccess&)
{
    return nullptr;
}

GR_TextNode* DT_SelectionManipulator::CreateTextLayerNodeAt(
    const UT_NodePosition&, const GR_TextLayer&, const DT_DrawingSelection&, GR_DrawingAccess&)
{
    return nullptr;
}

GR_Box2d DT_SelectionManipulator::GetApropriateBoundingBox(const CGraphicOps&, const GR_Box2d& box)
{
    return box;
}

GR_Box2d DT_SelectionManipulator::GetApropriateBoundingBox(const CGraphicOps&, const DT_DrawingSelection& selection)
{
    return selection.GetBoundingBox();
}

void DT_SelectionManipulator::CollectLayer(
    const GR_Layer&, const DT_DrawingSelection::LayerEntry&, DT_DrawingSelection::StrokeDataContainer&, bool) const
{ }

void DT_SelectionManipulator::CollectBoundary(const GR_Contour&, const UT_SharedPtr<GR_Color>&,
    DT_DrawingSelection::StrokeDataContainer&, DT_DrawingSelection::Region&, bool) const
{ }

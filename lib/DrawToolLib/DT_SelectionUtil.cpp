#include "DT_SelectionUtil.h"

#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_ToolContext.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"

GR_Matrix2x3 DT_SelectionUtil::BuildSelectionTransformationMatrix(DT_Selection& selection, const GR_Matrix2x3& m)
{
    const GR_Point2d centre = selection.GetPaintedZoneSelection().GetBoundingBox().GetCenter();
    GR_Matrix2x3 result = GR_Matrix2x3::CreateTranslate(GR_Vector2d {-centre.m_x, -centre.m_y});
    result *= m;
    result *= GR_Matrix2x3::CreateTranslate(GR_Vector2d {centre.m_x, centre.m_y});
    return result;
}

void DT_SelectionUtil::TransformSelection(
    DT_VectorToolContext&, DT_Selection&, const GR_Matrix2x3&, bool, const UT_String&)
{ }
void DT_SelectionUtil::MergeSelectionIntoOneLayer(DT_VectorToolContext&, DT_Selection&) { }
void DT_SelectionUtil::MergeSelectionIntoNLayer(DT_VectorToolContext&, DT_Selection&) { }
bool DT_SelectionUtil::Group(GR_DrawingAccess&, DT_DrawingSelection&, UT_Node*)
{
    return false;
}
bool DT_SelectionUtil::Group(DT_VectorToolContext&, DT_Selection&)
{
    return false;
}
bool DT_SelectionUtil::Ungroup(DT_VectorToolContext&, DT_Selection&)
{
    return false;
}
void DT_SelectionUtil::SendToFront(DT_VectorToolContext&, DT_Selection&) { }
void DT_SelectionUtil::SendToBack(DT_VectorToolContext&, DT_Selection&) { }
void DT_SelectionUtil::UpOneLayer(DT_VectorToolContext&, DT_Selection&) { }
void DT_SelectionUtil::DownOneLayer(DT_VectorToolContext&, DT_Selection&) { }

void Sg_GetAllPrimaryPositions(std::set<UT_NodePosition>& positions, const DT_DrawingSelection& selection)
{
    positions.clear();
    for (const auto& [layer, entry] : selection.GetLayers()) {
        if (!layer->GetLayerNode())
            continue;
        const UT_NodePosition position(layer->GetLayerNode());
        if (position.size() >= 2)
            positions.insert(UT_NodePosition {position[0], position[1]});
    }
}

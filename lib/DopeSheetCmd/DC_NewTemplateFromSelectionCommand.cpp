/*
 * Copies the selected strokes into a temporary drawing, wraps that in a drag object and builds a
 * catalogue template from it. The temporary drawing lives in the current level only until the drag
 * object exists. Checks that can fail without leaving anything behind come first, and the final
 * step is delegated to a new-node command whose reverse is returned as this command's own.
 */
#include "DC_NewTemplateFromSelectionCommand.h"

#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_DrawingToolsLink.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DC_ToolsLink.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DropMode.h"
#include "GR_Box2d.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "GR_VectorDrawingObj.h"
#include "TB_CatalogNode.h"
#include "TB_NewNodeCommand.h"
#include "TB_ZarvexTemplate.h"

#include <memory>

DC_NewTemplateFromSelectionCommand::DC_NewTemplateFromSelectionCommand(CAnimationSetObj* set,
    const AS_DopeSheetId& scene, bool notify, TB_CatalogNode* catalogue, const DT_Selection& selection,
    CGraphicOps* ops, const AS_CellIterator& iterator, const UT_String& name, TB_RightListCtrlIntr* list,
    TB_LeftTreeCtrlIntr* tree, const UT_Rect& viewRect)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_selection(&selection)
    , m_ops(ops)
    , m_catalogue(catalogue)
    , m_name(name)
    , m_list(list)
    , m_tree(tree)
    , m_viewRect(viewRect)
{ }

UT_Command* DC_NewTemplateFromSelectionCommand::Execute()
{
    const DC_ToolsLink* tools = DC_ToolsLink::Get();
    AS_DrawingToolsLink* strokesLink = AS_DrawingToolsLink::Get();
    CDopeSheetObj* scene = GetScene();
    if (!tools || !strokesLink || !scene || !m_catalogue || !m_ops)
        return NothingChanged();
    std::vector<UT_NodePosition> layers;
    unsigned count = 0;
    GR_Box2d box;
    // Fills the layer positions, the stroke count and the bounding box; the box is used below to
    // centre the copy.
    tools->GetPaintedZoneSelection(*m_selection, layers, count, box);
    if (count == 0)
        return NothingChanged();
    InitCellIterator(m_iterator);
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(m_iterator.GetCurrentLevelPtr());
    const int32_t frame = m_iterator.GetCurrentFrame();
    // A negative frame must be ruled out before the conversion to unsigned, which would turn it
    // into a huge frame number.
    AS_DopeSheetDrawingObj* shown = level && frame >= 0 ? level->GetDrawing(unsigned(frame)) : nullptr;
    auto* source = shown ? dynamic_cast<GR_VectorDrawingObj*>(shown->GetDrawingObj()) : nullptr;
    if (!source)
        return NothingChanged();

    // A drawing of the level holds the copy while the drag object is made;
    // it goes again afterwards.
    AS_DopeSheetDrawingObj* drawing = level->CreateDopeSheetDrawingObj();
    if (!drawing)
        return NothingChanged();
    const DopeSheetDrawingId drawingId = drawing->GetDrawingId();
    auto* copy = new GR_VectorDrawingObj;
    drawing->SetDrawingObj(copy);

    GR_Point2d viewCentre;
    m_ops->DeviceToModel(
        GR_Point2d {(m_viewRect.left + m_viewRect.right) / 2.0, (m_viewRect.top + m_viewRect.bottom) / 2.0},
        viewCentre);
    const GR_Point2d boxCentre {(box.m_min.m_x + box.m_max.m_x) / 2, (box.m_min.m_y + box.m_max.m_y) / 2};
    // The shift that brings the middle of the selection to the middle of the view, in model
    // coordinates. A box from (2, 4) to (6, 8) has its centre at (4, 6); with the view centre at
    // (10, 10) the offset is (6, 4).
    const GR_Vector2d offset = viewCentre - boxCentre;

    AS_DrawingToolsLink::StrokesByLayer strokes;
    strokesLink->GetOriginalStrokes(*source, layers, strokes);
    {
        // The block ends the access object's life before the extracted strokes are deleted.
        GR_DrawingAccess access(m_ops);
        access.SetCurrentDrawing(copy);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        AS_DrawingToolsLink::ColorMap colors;
        // Counts only the layers really made, so target positions stay contiguous: if the second
        // of three fails, the third is created at index 1.
        uint32_t n = 0;
        for (auto& [position, data] : strokes) {
            strokesLink->ApplyOffsetToObjects(offset, data, colors);
            const GR_Layer* layer = source->GetLayerAt(position);
            GR_LayerNode* node
                = access.CreateLayerNodeAt(layer ? layer->GetLayerType() : GR_Layer::kDefault, UT_NodePosition {0, n});
            if (!node)
                continue;
            access.Insert(data, node->m_layer);
            ++n;
        }
        access.EndOperations(true);
    }
    AS_DeleteStrokes(strokes);

    // The adapter has to be made while the drawing is still in the level; it is what the naming
    // and the template use after the deletion.
    DD_DrawingDragAdapter drag(scene, level, drawing);
    level->DeleteDrawing(drawingId);
    UT_String levelName;
    bool renameAfter = false;
    const UT_String extension
        = TB_CatalogNode::DetermineFileName(levelName, drag, DD_DropMode(), m_catalogue, renameAfter);
    UT_String name(m_name);
    if (renameAfter) {
        name.append(UT_String("."));
        name.append(extension);
    }
    // Uniqueness is settled last, on the name with its extension, because adding the extension
    // afterwards could produce a name already taken.
    name = m_catalogue->GetUniqName(name);
    auto* item = new TB_ZarvexTemplate(m_catalogue, name, drag);
    TB_NewNodeCommand add(item, m_list, m_tree, m_catalogue->GetGuid(), name, GetSceneId());
    // The local command is gone on return; only its reverse outlives this call.
    return add.Execute();
}

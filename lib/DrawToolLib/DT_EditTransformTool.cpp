/*
 * Lets the user pick a zone filled with a texture or gradient and change the matrix of that fill
 * by dragging handles. A press either grabs a handle or selects a zone, for which SelectContour
 * sets up two sets of handles: m_shown holds the matrix in the drawing, m_dragged the one being
 * tried out. Moves change only m_dragged and the overlay. The release writes the result through
 * ModifySelectionPermenantly as one undo step, and a pasted matrix takes the same way.
 */
#include "DT_EditTransformTool.h"

#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "CM_Color.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DT_DrawingToolManager.h"
#include "DT_SelectionManipulator.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_AnchorData.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_SolidContourData.h"
#include "UT_LoadString.h"

#include <cmath>

namespace {

using Pickable = DT_TransformManipulator::Pickable;

// Serves both as the clipboard name and as the first value in the stored data, where AddFromStore
// checks it. Changing it makes earlier copies unreadable.
const char16_t kTag[] = u"kvo/texturematrix";

enum class HandleKind
{
    kNone,
    kTexture,
    kLinear,
    kRadial,
};

HandleKind KindOf(const DT_TransformManipulator* handles)
{
    if (!handles)
        return HandleKind::kNone;
    if (dynamic_cast<const DT_RadialGradientManipulator*>(handles))
        return HandleKind::kRadial;
    if (dynamic_cast<const DT_LinearGradientManipulator*>(handles))
        return HandleKind::kLinear;
    // Any handles that are neither radial nor linear count as texture handles, so a new
    // manipulator type needs its own test above.
    return HandleKind::kTexture;
}

std::unique_ptr<DT_TransformManipulator> MakeHandles(HandleKind kind, const GR_Matrix2x3& matrix)
{
    switch (kind) {
    case HandleKind::kTexture:
        return std::make_unique<DT_TextureManipulator>(matrix);
    case HandleKind::kLinear:
        return std::make_unique<DT_LinearGradientManipulator>(matrix);
    case HandleKind::kRadial:
        return std::make_unique<DT_RadialGradientManipulator>(matrix);
    default:
        return nullptr;
    }
}

} // namespace

DT_EditTransformTool::DT_EditTransformTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_EditTransformTool::~DT_EditTransformTool() = default;

UT_String DT_EditTransformTool::GetTextureClipboardFormat()
{
    return UT_String(u"Doodlet Texture Mapping 1.0");
}

UT_String DT_EditTransformTool::GetClipboardFormat() const
{
    return GetTextureClipboardFormat();
}

UT_String DT_EditTransformTool::GetCopyClipboardName() const
{
    return UT_String(kTag);
}

const std::vector<UT_String>& DT_EditTransformTool::GetSupportedClipboardNames() const
{
    static const std::vector<UT_String> s_names {UT_String(kTag)};
    return s_names;
}

bool DT_EditTransformTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(FeatureClipboard | FeatureSelection, feature);
}

bool DT_EditTransformTool::SelectionExist() const
{
    return m_shown != nullptr;
}

void DT_EditTransformTool::SetEmptySelection()
{
    ResetTool();
}

void DT_EditTransformTool::ResetTool()
{
    m_zone = nullptr;
    m_shown.reset();
    m_dragged.reset();
    m_dragging = 0;
    m_selection.Clear();
}

void DT_EditTransformTool::DropHandles()
{
    // Unlike ResetTool this leaves m_dragging alone, but without m_shown a later move or release
    // changes nothing.
    m_zone = nullptr;
    m_shown.reset();
    m_dragged.reset();
    // The highlight goes with the zone: it must not outlive the strokes it
    // points at.
    m_selection.Clear();
}

void DT_EditTransformTool::Invalidate() const
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    else if (m_context.m_canvas)
        m_context.m_canvas->Invalidate();
}

void DT_EditTransformTool::SelectContour(GR_Contour* zone)
{
    if (!zone) {
        DropHandles();
        return;
    }
    const UT_SharedPtr<GR_Color> inside = zone->GetInsideColor();
    const CGraphicOps* ops = GetCurrentGrOps();
    HandleKind kind = HandleKind::kNone;
    if (inside && ops) {
        // The kind of handles follows from the zone's inside colour. A plain colour, a missing
        // entry or no graphics leaves kNone, and the handles are dropped.
        const CM_BaseColorObj* entry = ops->GetColor(inside->GetColorID()).m_color;
        if (entry && entry->GetKindOfColor() == 1) {
            kind = HandleKind::kTexture;
        } else if (const auto* colour = dynamic_cast<const CM_Color*>(entry)) {
            if (colour->GetColorType() == CM_Color::kLinearGradient)
                kind = HandleKind::kLinear;
            else if (colour->GetColorType() == CM_Color::kRadialGradient)
                kind = HandleKind::kRadial;
        }
    }
    if (kind == HandleKind::kNone) {
        DropHandles();
        return;
    }
    const GR_Matrix2x3& matrix = inside->GetMatrix();
    // Handles of the right kind are reused and only get the new matrix. Both sets start out equal,
    // which ModifySelectionPermenantly takes to mean that there is nothing to write.
    if (KindOf(m_shown.get()) != kind || !m_dragged) {
        m_shown = MakeHandles(kind, matrix);
        m_dragged = MakeHandles(kind, matrix);
    }
    m_zone = zone;
    m_shown->SetMatrix(matrix);
    m_dragged->SetMatrix(matrix);
}

GR_ManipulableObj* DT_EditTransformTool::GetFrontMostObject(const UT_Point& point)
{
    const UT_Rect area = DT_Picking::AreaAround(point);
    if (!m_picking.Begin(m_context, &area))
        return nullptr;
    // The drawing and the handles go into the same picking pass, so a single lookup can return
    // either a zone or a handle. A null result means the pass could not begin or nothing was hit.
    m_picking.Draw(m_context);
    CCanvasObjAdapter<DT_TransformManipulator> handles(m_shown.get());
    m_picking.DrawObject(handles);
    m_picking.End();
    GR_ManipulableObj* found = m_picking.PickAt(point);
    m_picking.Terminate(m_context);
    return found;
}

void DT_EditTransformTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    GR_ManipulableObj* object = m_context.GetDrawingObj() ? GetFrontMostObject(point) : nullptr;
    if (const auto* handle = dynamic_cast<const GR_AnchorData<Pickable>*>(object); handle && m_shown) {
        // The handle data is copied because the picked object is not to be used after the Flush
        // below.
        m_handle = handle->GetData();
        m_dragging = 1;
        m_pressPoint = point;
    } else if (object && DT_DrawingSelection::IsSelectable(object)) {
        // The old selection goes first. An object that can be selected but is not a solid contour
        // therefore ends with nothing selected.
        ResetTool();
        if (auto* zone = dynamic_cast<GR_SolidContourData*>(object)) {
            m_selection.AddToSelection(SafeCurrentDrawingAccess(m_context), object);
            SelectContour(zone->m_contour);
        }
    } else {
        DropHandles();
    }
    m_picking.Flush();
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

GR_Matrix2x3 DT_EditTransformTool::DragMatrix(const UT_Point& point)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return m_shown->GetMatrix();
    GR_Point2d from;
    GR_Point2d to;
    ops->DeviceToModel(m_pressPoint, from);
    ops->DeviceToModel(point, to);
    // The matrix is worked out from m_shown and the press point, never from the previous move, so
    // rounding does not build up. After a press at x 100 and moves to 110 and 130, the second call
    // covers 100 to 130. The caller must have checked m_shown.
    return m_shown->MoveManipulator(m_handle, from, to);
}

void DT_EditTransformTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_dragging || !m_shown || !m_dragged || !points || count == 0)
        return;
    // Only the newest point matters, since each result replaces the one before.
    const UT_Point& last = points[count - 1];
    // The anchor goes back to the press point before TestDelta, here and on release, so both
    // decide from the same start.
    SetAnchorPoint(m_pressPoint);
    if (!TestDelta(last))
        return;
    m_dragged->SetMatrix(DragMatrix(last));
    CGraphicOps* ops = GetCurrentGrOps();
    if (ops && m_context.m_canvas) {
        CCanvasObjAdapter<DT_TransformManipulator> feedback(m_dragged.get());
        m_context.m_canvas->DrawOverlay(*ops, *ops, feedback, false);
    }
}

void DT_EditTransformTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    SetAnchorPoint(m_pressPoint);
    // A release that fails TestDelta counts as a click and leaves the fill as it was.
    if (m_dragging && m_shown && m_dragged && TestDelta(point)) {
        m_dragged->SetMatrix(DragMatrix(point));
        ModifySelectionPermenantly();
        if (m_shown && m_dragged)
            m_shown->SetMatrix(m_dragged->GetMatrix());
    }
    m_dragging = 0;
    Invalidate();
}

void DT_EditTransformTool::ModifySelectionPermenantly()
{
    if (!m_shown || !m_dragged || !m_zone || m_shown->GetMatrix() == m_dragged->GetMatrix())
        return;
    const UT_SharedPtr<GR_Color> inside = m_zone->GetInsideColor();
    if (!inside)
        return;
    // A new colour with the same id is made instead of changing the old one, which is shared and
    // may be in use elsewhere.
    UT_SharedPtr<GR_Color> colour(new GR_Color(inside->GetColorID(), m_dragged->GetMatrix()));
    GR_Contour* zone = m_zone;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    DT_UndoRedo* undo = SafeUndoRedo(m_context);
    if (undo)
        undo->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_EDIT_TRANSFORM_TOOL"), "DT_Strings"));
    try {
        access.BeginOperations(GR_DrawingAccess::kTopological);
        access.SetContourAndChildrenColor(zone, colour);
        access.EndOperations(true);
    } catch (...) {
        if (undo)
            undo->EndUndo();
        throw;
    }
    if (undo)
        undo->EndUndo();
}

bool DT_EditTransformTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (!key.escapeKey())
        return false;
    ResetTool();
    Invalidate();
    return true;
}

void DT_EditTransformTool::Draw(CGraphicOps& ops)
{
    if (!m_selection.IsEmpty())
        m_selection.Draw(ops);
    if (m_shown)
        m_shown->Draw(ops);
}

RM_CursorManagerInterface::Cursor DT_EditTransformTool::GetCursor(const UT_Point& point)
{
    const CGraphicOps* ops = GetCurrentGrOps();
    if (!m_shown || !ops)
        return RM_CursorManagerInterface::Cursor(2);
    // During a drag the grabbed handle decides the cursor, even if the pointer has slipped off it.
    const DT_TransformManipulator::Id id = m_dragging ? m_handle.GetId() : m_shown->IsOverManipulator(point, *ops);
    switch (id) {
    case 1:
        return RM_CursorManagerInterface::Cursor(3);
    case 2:
        return RM_CursorManagerInterface::Cursor(5);
    case 3:
    case 4:
    case 5: {
        // Taken from m_dragged, so the direction follows the handles as they turn during the drag.
        const double angle = m_dragged ? m_dragged->GetAngleInDegreeForManipulator(id, *ops) : 0.0;
        return RM_CursorManagerInterface::GetClosestDirectionnalCursor(angle);
    }
    case 6:
    case 7:
        return RM_CursorManagerInterface::Cursor(29);
    default:
        return RM_CursorManagerInterface::Cursor(2);
    }
}

void DT_EditTransformTool::SerializeToStore(CPersistentStore& store)
{
    store << UT_String(kTag);
    // A 0 here ends the record; a 1 is followed by six matrix values. AddFromStore has to read
    // them in this same order.
    store << int32_t(m_shown ? 1 : 0);
    if (!m_shown)
        return;
    const GR_Matrix2x3& m = m_shown->GetMatrix();
    store << m.m_xAxis.m_x << m.m_xAxis.m_y << m.m_yAxis.m_x << m.m_yAxis.m_y << m.m_origin.m_x << m.m_origin.m_y;
}

bool DT_EditTransformTool::AddFromStore(CPersistentStore& store)
{
    // A matrix can only be pasted onto a selected zone that has handles.
    if (!m_dragged || !m_shown || !m_zone)
        return false;
    // Filled completely and checked before any member changes, so a short or foreign record leaves
    // the tool as it was.
    GR_Matrix2x3 matrix;
    try {
        UT_String tag;
        store >> tag;
        if (tag != UT_String(kTag))
            return false;
        int32_t present = 0;
        store >> present;
        if (present != 1)
            return false;
        store >> matrix.m_xAxis.m_x >> matrix.m_xAxis.m_y >> matrix.m_yAxis.m_x >> matrix.m_yAxis.m_y
            >> matrix.m_origin.m_x >> matrix.m_origin.m_y;
    } catch (const DB_Exception&) {
        return false;
    }
    // Drags never give a matrix without an inverse; a pasted one must not
    // either.
    if (!DT_IsUsableTransformation(matrix))
        return false;
    // The order matters: ModifySelectionPermenantly does nothing when both matrices are equal, so
    // m_shown may take the new one only after the write.
    m_dragged->SetMatrix(matrix);
    ModifySelectionPermenantly();
    m_shown->SetMatrix(matrix);
    Invalidate();
    return true;
}

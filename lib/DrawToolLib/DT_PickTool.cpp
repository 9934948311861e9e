/*
 * Runs one complete picking pass inside a single button press: the drawing is drawn into a read
 * area of zero rings, the object found there yields a colour id, and that id goes into the current
 * pen. Observers of the pen are then told of the change. The release only repaints the view.
 */
#include "DT_PickTool.h"

#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_StylizedColor.h"
#include "CPenStyle.h"
#include "DT_DrawingToolManager.h"
#include "DT_Picking.h"
#include "DT_ToolContext.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_PenStyleObservable.h"
#include "GR_SolidContourData.h"
#include "GR_StyledStrokeData.h"
#include "GR_VectorStroke.h"
#include "OB_PenStyleUpdateData.h"

DT_PickTool::DT_PickTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_PickTool::~DT_PickTool() = default;

void DT_PickTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    DT_Picking picking;
    // PickAt below asks for the same zero rings, since the pass finds nothing outside this area.
    const UT_Rect area = DT_Picking::AreaAround(point, 0);
    if (!picking.Begin(m_context, &area))
        return;
    picking.Draw(m_context);
    picking.End();
    GR_ManipulableObj* hit = picking.PickAt(point, 0);
    // -1 means no colour: it stays for empty background, a zone without an inside colour or a line
    // without a stroke.
    CM_ColorId_t id(-1);
    if (auto* zone = dynamic_cast<GR_SolidContourData*>(hit)) {
        if (zone->m_contour)
            if (UT_SharedPtr<GR_Color> inside = zone->m_contour->GetInsideColor())
                id = inside->GetColorID();
    } else if (auto* line = dynamic_cast<GR_StyledStrokeData*>(hit)) {
        if (line->m_stroke)
            id = line->m_stroke->GetLineStyle().GetColorID();
    }
    CGraphicOps* ops = GetCurrentGrOps();
    // The id is looked up in the palette so that only a plain CM_Color reaches the pen.
    if (id != CM_ColorId_t(-1) && ops && dynamic_cast<const CM_Color*>(ops->GetColor(id).m_color)) {
        if (CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen()) {
            pen->m_colorId = id;
            GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr,
                OB_PenStyleUpdateData(
                    OB_PenStyleUpdateData::kColorChanged, true, true, OB_PenStyleUpdateData::kSingle, 1));
        }
    }
    picking.Terminate(m_context);
}

void DT_PickTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
}

void DT_PickTool::ResetTool() { }

void DT_PickTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_PickTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(25);
}

bool DT_PickTool::LockedDrawingAware() const
{
    return true;
}

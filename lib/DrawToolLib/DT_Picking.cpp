/*
 * Runs a picking pass on a lazily created canvas and a private copy of the render context. Begin
 * prepares both, the draw methods work on further copies so that one draw cannot alter the context
 * for the next, and PickAt narrows the canvas's answer to a manipulable object or null. The canvas
 * outlives Terminate and is reused until Flush or destruction.
 */
#include "DT_Picking.h"

#include "CCanvasObj.h"
#include "DT_ToolContext.h"
#include "GR_DrawingObj.h"
#include "GR_ManipulableObj.h"
#include "GR_PickingCanvas.h"

DT_Picking::DT_Picking()
    : m_grOps(CGraphicOps::DefaultRenderer())
{ }

DT_Picking::~DT_Picking()
{
    Flush();
}

bool DT_Picking::Begin(DT_ToolContext& context, const UT_Rect* readArea)
{
    if (!context.m_pickingCanvas)
        return false;
    // Without a current context, the one from the previous pass or the default renderer stays in
    // use.
    if (CGraphicOps* ops = context.GetGrOps())
        m_grOps = *ops;
    if (!m_pickingCanvas)
        m_pickingCanvas = std::make_unique<GR_PickingCanvas>();
    if (!m_pickingCanvas->BeginDrawForPicking(context.m_pickingCanvas, m_grOps, readArea))
        return false;
    // Drawing code can ask for this purpose; DT_DrawPoint, for one, draws larger markers under it.
    m_grOps.SetRenderPurpose(CGraphicOps::kDrawingPicking);
    return true;
}

void DT_Picking::Draw(DT_ToolContext& context) const
{
    if (GR_DrawingObj* drawing = context.GetDrawingObj())
        DrawForPicking(*drawing);
}

void DT_Picking::DrawForPicking(GR_DrawingObj& drawing) const
{
    CGraphicOps ops(m_grOps);
    drawing.Draw(ops);
}

void DT_Picking::DrawObject(CCanvasObj& object) const
{
    CGraphicOps ops(m_grOps);
    object.Draw(ops);
}

void DT_Picking::End()
{
    if (m_pickingCanvas)
        m_pickingCanvas->EndDraw();
}

GR_ManipulableObj* DT_Picking::PickAt(const UT_Point& point, int rings) const
{
    if (!m_pickingCanvas)
        return nullptr;
    return dynamic_cast<GR_ManipulableObj*>(m_pickingCanvas->PickAt(point.x, point.y, rings));
}

UT_Rect DT_Picking::AreaAround(const UT_Point& point, int rings)
{
    return GR_PickingCanvas::RingsArea(point.x, point.y, rings);
}

void DT_Picking::Terminate(DT_ToolContext&)
{
    if (m_pickingCanvas)
        m_pickingCanvas->EndPicking();
}

void DT_Picking::Flush()
{
    m_pickingCanvas.reset();
}

/*
 * Draws an element's box as a closed line through the context's builder, provided the frame lies
 * in the element's range. The top and side views share DrawOutline, which takes the column's
 * colour in a display pass, and DrawSelectionBox adds the highlight. Both set a default colour
 * first and put the line width back to 1 at the end, because the builder belongs to the context
 * and is used by later drawing.
 */
#include "SP_ElementDrawingObj.h"

#include "AS_BaseLevelElement.h"
#include "CAnimationSetObj.h"
#include "CGraphicOps.h"
#include "PR_UserColorSettings.h"
#include "VS_Canvas.h"

SP_ElementDrawingObj::SP_ElementDrawingObj(AS_BaseLevelElement* element, const GR_Rect2d& box)
    : m_element(element)
    , m_box(box)
{ }

SP_ElementDrawingObj::~SP_ElementDrawingObj() = default;

bool SP_ElementDrawingObj::Shows(int frame) const
{
    // Both ends count: an element on frames 5 to 10 shows at 5 and at 10 but not at 11. A null
    // element shows nowhere, which also protects the dereference in DrawOutline.
    return m_element && frame >= m_element->FirstFrame() && frame <= m_element->LastFrame();
}

void SP_ElementDrawingObj::DrawOnTopView(CAnimationSetObj* set, CGraphicOps& ops, int frame)
{
    DrawOutline(set, ops, frame);
}

void SP_ElementDrawingObj::DrawOnSideView(CAnimationSetObj* set, CGraphicOps& ops, int frame)
{
    DrawOutline(set, ops, frame);
}

void SP_ElementDrawingObj::DrawOutline(CAnimationSetObj* set, CGraphicOps& ops, int frame)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    if (!builder || !Shows(frame))
        return;
    // The default comes first and stays in force in a picking pass, or when there is no set or no
    // timeline settings; otherwise the column's colour replaces it.
    SetDefaultColor(builder, ops);
    if (m_picking) {
        // The wider line gives the pointer a larger target to hit.
        builder->SetLineWidth(4.0f);
    } else {
        builder->SetLineWidth(3.0f);
        if (PR_UserColorSettings* columns = set ? set->GetTimelineSettings() : nullptr) {
            const PR_UserColorSettings::ColumnSettings column = columns->GetSettingForLevelObj(*m_element);
            ApplyColor(builder, ops, column.m_red, column.m_green, column.m_blue);
        }
    }
    const float x0 = float(m_box.m_x1);
    const float y0 = float(m_box.m_y1);
    const float x1 = float(m_box.m_x2);
    const float y1 = float(m_box.m_y2);
    builder->BeginPolyline();
    builder->AddVertice(VS_Vector(x0, y0, 0.0f));
    builder->AddVertice(VS_Vector(x0, y1, 0.0f));
    builder->AddVertice(VS_Vector(x1, y1, 0.0f));
    builder->AddVertice(VS_Vector(x1, y0, 0.0f));
    // The first corner is repeated to close the box, since a polyline does not join its ends.
    builder->AddVertice(VS_Vector(x0, y0, 0.0f));
    builder->EndObject();
    builder->SetLineWidth(1.0f);
}

void SP_ElementDrawingObj::DrawSelectionBox(CGraphicOps& ops, int frame, bool highlighted)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    if (!builder || !Shows(frame))
        return;
    SetDefaultColor(builder, ops);
    // Both colours pass through the context, so this needs no branch for the picking pass.
    if (highlighted)
        ApplyColor(builder, ops, 200, 200, 200);
    else
        ApplyColor(builder, ops, 64, 64, 220);
    const float x0 = float(m_box.m_x1);
    const float y0 = float(m_box.m_y1);
    const float x1 = float(m_box.m_x2);
    const float y1 = float(m_box.m_y2);
    builder->SetLineWidth(2.0f);
    builder->BeginPolyline();
    builder->AddVertice(VS_Vector(x0, y0, 0.0f));
    builder->AddVertice(VS_Vector(x1, y0, 0.0f));
    builder->AddVertice(VS_Vector(x1, y1, 0.0f));
    builder->AddVertice(VS_Vector(x0, y1, 0.0f));
    builder->AddVertice(VS_Vector(x0, y0, 0.0f));
    builder->EndObject();
    builder->SetLineWidth(1.0f);
}

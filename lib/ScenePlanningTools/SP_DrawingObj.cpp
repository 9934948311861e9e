/*
 * Keeps the picking state of one draw as a stack: MakeBuilder pushes an entry and EndBuilder pops
 * it, ending the pickable if one was begun. Nested pieces therefore end in reverse order, and the
 * destructor unwinds what is left.
 */
#include "SP_DrawingObj.h"

#include "CGraphicOps.h"
#include "GR_PickingColorTransform.h"
#include "SP_PickableObject.h"
#include "VS_Canvas.h"

#include <memory>

SP_DrawingObj::~SP_DrawingObj()
{
    // A draw left by an exception still hands back the picking colours it
    // took, innermost first.
    while (!m_begun.empty()) {
        Begun& begun = m_begun.back();
        if (begun.m_transform)
            begun.m_transform->EndPickableObj(begun.m_context);
        m_begun.pop_back();
    }
}

void SP_DrawingObj::SetColor(VS_CanvasObjBuilder* builder, VS_RGBA colour)
{
    if (builder)
        builder->AddColor(colour);
}

void SP_DrawingObj::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    if (!builder)
        return;
    if (ops.GetRenderPurpose() == CGraphicOps::kDisplay) {
        builder->AddColor(ops.ApplyColor(0ul));
        return;
    }
    // The colour goes through the picking transform, so it depends on which pickable is begun at
    // this moment.
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        builder->AddColor(picking->GetColor(ops.GetColor(CM_ColorId_t(0))));
}

VS_CanvasObjBuilder* SP_DrawingObj::MakeBuilder(CGraphicOps& ops, SP_PickableObject* pickable)
{
    // Owns the pickable from the start, so it is deleted on each path that does not release it to
    // the transform.
    std::unique_ptr<SP_PickableObject> owned(pickable);
    Begun begun;
    GR_PickingColorTransform* picking = m_picking ? ops.GetPickingTransform() : nullptr;
    if (picking && owned) {
        begun.m_context = picking->BeginPickableObj(owned.release());
        begun.m_transform = picking;
    }
    // An entry is pushed even when nothing was begun, so that the matching EndBuilder pops its own
    // entry and not that of an outer piece.
    m_begun.push_back(begun);
    if (!m_picking)
        return nullptr;
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    SetDefaultColor(builder, ops);
    return builder;
}

void SP_DrawingObj::EndBuilder(CGraphicOps&, VS_CanvasObjBuilder*)
{
    if (m_begun.empty())
        return;
    // Taken off the stack before it is ended, so the destructor cannot end it a second time.
    Begun begun = m_begun.back();
    m_begun.pop_back();
    if (begun.m_transform)
        begun.m_transform->EndPickableObj(begun.m_context);
}

void SP_DrawingObj::ApplyColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops, int red, int green, int blue)
{
    if (builder)
        builder->AddColor(ops.ApplyColor(Packed(red, green, blue)));
}

/*
 * Forwards stencil and flatten calls to the attached canvas and does nothing while none is
 * attached. Text layers take another way: they draw themselves with the graphic ops, without the
 * canvas pointer.
 */
#include "GR_RendererAdaptor.h"

#include "GR_TextLayer.h"

#include "VS_Canvas.h"

// The canvas is not owned, so destroying the adaptor leaves it alone.
GR_RendererAdaptor::~GR_RendererAdaptor() = default;

void GR_RendererAdaptor::BeginStencil(bool maskOnly)
{
    if (m_canvas)
        m_canvas->BeginStencil(maskOnly, nullptr, VS_Vector(), VS_Vector());
}

void GR_RendererAdaptor::EndStencil()
{
    if (m_canvas)
        m_canvas->EndStencil();
}

void GR_RendererAdaptor::ClearStencil()
{
    if (m_canvas)
        m_canvas->ClearStencil();
}

void GR_RendererAdaptor::BeginFlatten(CGraphicOps& ops, bool flag)
{
    if (m_canvas)
        m_canvas->BeginFlatten(ops, flag);
}

void GR_RendererAdaptor::EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour)
{
    if (m_canvas)
        m_canvas->EndFlatten(ops, flag, colour);
}

void DrawTextLayer(CGraphicOps& ops, const GR_TextLayer* textLayer)
{
    if (textLayer)
        textLayer->Draw(ops);
}

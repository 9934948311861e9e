#include "GR_RendererAdaptor.h"

#include "GR_Layer.h"

GR_RendererAdaptor::~GR_RendererAdaptor() = default;

void GR_RendererAdaptor::DrawVector(CGraphicOps& ops, const GR_Layer* layer)
{
    if (layer)
        layer->Draw(ops);
}

void GR_RendererAdaptor::DrawImage(CGraphicOps&, BM_QYRBitmap*) { }

void GR_RendererAdaptor::DrawImageBoundingBox(CGraphicOps&, BM_QYRBitmap*, VS_RGBA) { }

void GR_RendererAdaptor::DrawText(CGraphicOps&, const GR_TextLayer*) { }

#pragma once

#include "VS_RGBA.h"

class BM_QYRBitmap;
class CGraphicOps;
class GR_Layer;
class GR_TextLayer;

// What a graphic context draws drawings through. The canvas back ends and
// the renderers derive from it; this base draws vector layers with the
// shared layer renderer and leaves images and text to the back ends.
class GR_RendererAdaptor
{
public:
    GR_RendererAdaptor() = default;
    GR_RendererAdaptor(const GR_RendererAdaptor&) = delete;
    GR_RendererAdaptor& operator=(const GR_RendererAdaptor&) = delete;
    virtual ~GR_RendererAdaptor();

    virtual void DrawVector(CGraphicOps& ops, const GR_Layer* layer);
    virtual void DrawImage(CGraphicOps& ops, BM_QYRBitmap* bitmap);
    virtual void DrawImageBoundingBox(CGraphicOps& ops, BM_QYRBitmap* bitmap, VS_RGBA colour);
    virtual void DrawText(CGraphicOps& ops, const GR_TextLayer* textLayer);
};

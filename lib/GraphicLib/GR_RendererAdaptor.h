#pragma once

#include "VS_RGBA.h"

class BM_QYRBitmap;
class CGraphicOps;
class GR_Layer;
class GR_TextLayer;
class VS_Canvas;

// A text layer through its own display lists (null draws nothing).
void DrawTextLayer(CGraphicOps& ops, const GR_TextLayer* textLayer);

// What a graphic context hands drawings to: it turns vector layers, bitmaps
// and text layers into primitives of the canvas it is attached to.
class GR_RendererAdaptor
{
public:
    GR_RendererAdaptor() = default;
    GR_RendererAdaptor(const GR_RendererAdaptor&) = delete;
    GR_RendererAdaptor& operator=(const GR_RendererAdaptor&) = delete;
    virtual ~GR_RendererAdaptor();

    virtual void StartNewImage() { }
    virtual void FinishImage() { }
    virtual void DrawVector(CGraphicOps& ops, const GR_Layer* layer) = 0;
    virtual void DrawImage(CGraphicOps& ops, BM_QYRBitmap* bitmap) = 0;
    virtual void DrawImageBoundingBox(CGraphicOps& ops, BM_QYRBitmap* bitmap, VS_RGBA colour) = 0;
    virtual void DrawText(CGraphicOps& ops, const GR_TextLayer* textLayer) = 0;
    virtual void BeginStencil(bool maskOnly);
    virtual void EndStencil();
    virtual void ClearStencil();
    virtual void BeginFlatten(CGraphicOps& ops, bool flag);
    virtual void EndFlatten(CGraphicOps& ops, bool flag, const VS_RGBA& colour);

    void Attach(VS_Canvas* canvas) { m_canvas = canvas; }
    VS_Canvas* GetCanvas() const { return m_canvas; }

private:
    VS_Canvas* m_canvas = nullptr;
};

// The default adaptor: vector layers to a layer renderer, bitmaps to an
// image renderer, text layers to themselves. It owns neither renderer.
template <class LayerRenderer, class ImageRenderer> class GR_RendererAdaptorObj : public GR_RendererAdaptor
{
public:
    GR_RendererAdaptorObj(LayerRenderer* layerRenderer, ImageRenderer* imageRenderer)
        : m_layerRenderer(layerRenderer)
        , m_imageRenderer(imageRenderer)
    { }

    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override { m_layerRenderer->Draw(ops, layer); }
    void DrawImage(CGraphicOps& ops, BM_QYRBitmap* bitmap) override { m_imageRenderer->Draw(ops, bitmap); }
    void DrawImageBoundingBox(CGraphicOps& ops, BM_QYRBitmap* bitmap, VS_RGBA colour) override
    {
        m_imageRenderer->DrawBoundingDox(ops, bitmap, colour);
    }
    void DrawText(CGraphicOps& ops, const GR_TextLayer* textLayer) override { DrawTextLayer(ops, textLayer); }

private:
    LayerRenderer* m_layerRenderer;
    ImageRenderer* m_imageRenderer;
};

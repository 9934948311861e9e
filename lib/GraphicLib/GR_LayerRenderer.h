#pragma once

#include "VS_RGBA.h"

class CGraphicOps;
class GR_Layer;
class GR_TextLayer;
class GR_VectorStroke;

// Draws vector layers into a graphic context: strokes, filled contours and
// text outlines. Until the canvas back ends exist there is nothing to draw
// into, so drawing does nothing yet.
class GR_LayerRenderer
{
public:
    GR_LayerRenderer();
    GR_LayerRenderer(const GR_LayerRenderer&) = delete;
    GR_LayerRenderer& operator=(const GR_LayerRenderer&) = delete;
    virtual ~GR_LayerRenderer();

    virtual void Draw(CGraphicOps& ops, const GR_Layer* layer);
    virtual void DrawVectorStrokeCenterLine(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA colour);
    virtual void DrawTextLayerOutline(CGraphicOps& ops, const GR_TextLayer* textLayer, VS_RGBA colour);
};

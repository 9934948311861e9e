#include "GR_LayerRenderer.h"

GR_LayerRenderer::GR_LayerRenderer() = default;

GR_LayerRenderer::~GR_LayerRenderer() = default;

void GR_LayerRenderer::Draw(CGraphicOps&, const GR_Layer*) { }

void GR_LayerRenderer::DrawVectorStrokeCenterLine(CGraphicOps&, const GR_VectorStroke*, VS_RGBA) { }

void GR_LayerRenderer::DrawTextLayerOutline(CGraphicOps&, const GR_TextLayer*, VS_RGBA) { }

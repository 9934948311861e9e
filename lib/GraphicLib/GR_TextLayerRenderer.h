#pragma once

#include "GR_LayerRenderer.h"
#include "GR_ReplayColorTransform.h"

// The renderer of every text layer's glyph drawing: a layer renderer whose
// recordings the text layers keep themselves, one per sampling scale.
class GR_TextLayerRenderer : public GR_LayerRenderer
{
public:
    // A text layer's recording sees the context's colour transform as any
    // recorded layer does.
    using TextColorTransform = GR_ReplayColorTransform;
    using TextColorTransformWithColorId = GR_ReplayColorTransformWithColorId;

    GR_TextLayerRenderer() = default;
    ~GR_TextLayerRenderer() override = default;

    // Created on the first text drawn and kept until exit.
    static GR_TextLayerRenderer& Instance();
};

/*
 * Hands out one shared text layer renderer, built on the first call.
 */
#include "GR_TextLayerRenderer.h"

#include <memory>

GR_TextLayerRenderer& GR_TextLayerRenderer::Instance()
{
    static std::unique_ptr<GR_TextLayerRenderer> renderer;
    if (!renderer)
        renderer = std::make_unique<GR_TextLayerRenderer>();
    return *renderer;
}

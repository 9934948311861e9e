#include "VS_GraphicOpsLink.h"

namespace {

VS_GraphicOpsLink::CanvasOf s_canvasOf = nullptr;
VS_GraphicOpsLink::SetFlattening s_setFlattening = nullptr;

} // namespace

void VS_GraphicOpsLink::Install(CanvasOf canvasOf, SetFlattening setFlattening)
{
    s_canvasOf = canvasOf;
    s_setFlattening = setFlattening;
}

VS_Canvas* VS_GraphicOpsLink::Canvas(CGraphicOps& ops)
{
    return s_canvasOf ? s_canvasOf(ops) : nullptr;
}

void VS_GraphicOpsLink::Flattening(CGraphicOps& ops, bool on)
{
    if (s_setFlattening)
        s_setFlattening(ops, on);
}

#pragma once

class CGraphicOps;
class VS_Canvas;

// The graphic context lives above the canvas layer, which still has to reach
// two things of it: the canvas that replay draws on and the flatten flag
// that flatten groups set. The context installs the two accessors when it
// is constructed; until then replay draws nothing and flatten groups set no
// flag.
struct VS_GraphicOpsLink
{
    using CanvasOf = VS_Canvas* (*)(CGraphicOps&);
    using SetFlattening = void (*)(CGraphicOps&, bool);

    static void Install(CanvasOf canvasOf, SetFlattening setFlattening);
    static VS_Canvas* Canvas(CGraphicOps& ops);
    static void Flattening(CGraphicOps& ops, bool on);
};

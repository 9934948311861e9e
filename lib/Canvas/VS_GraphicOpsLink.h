#pragma once

class CGraphicOps;
class CM_Color;
class VS_Canvas;
struct VS_GradientData;
struct VS_Vector;

// The graphic context and the colour model live above the canvas layer,
// which still has to reach a few things of them: the canvas that replay
// draws on, the flatten flag that flatten groups set, the conversions between
// world and device that keep text a fixed size on screen, and the stops of a
// gradient colour in the palette type a context shows. The context installs
// the accessors when it is constructed; until then replay draws nothing,
// flatten groups set no flag, conversions give the point back and gradients
// have no stops.
struct VS_GraphicOpsLink
{
    using CanvasOf = VS_Canvas* (*)(CGraphicOps&);
    using SetFlattening = void (*)(CGraphicOps&, bool);
    using Convert = void (*)(CGraphicOps&, const VS_Vector&, VS_Vector&);
    // With a null context only the gradient's form is told.
    using GradientOf = void (*)(const CM_Color&, CGraphicOps*, VS_GradientData&);

    static void Install(CanvasOf canvasOf, SetFlattening setFlattening);
    static void InstallGeometry(Convert worldToDevice, Convert deviceToWorld, GradientOf gradientOf);
    static VS_Canvas* Canvas(CGraphicOps& ops);
    static void Flattening(CGraphicOps& ops, bool on);
    static void WorldToDevice(CGraphicOps& ops, const VS_Vector& world, VS_Vector& device);
    static void DeviceToWorld(CGraphicOps& ops, const VS_Vector& device, VS_Vector& world);
    static void Gradient(const CM_Color& colour, CGraphicOps* ops, VS_GradientData& out);
    // The world vector that covers dx, dy device pixels from `position`.
    static void ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& position, int dx, int dy, VS_Vector& world);
};

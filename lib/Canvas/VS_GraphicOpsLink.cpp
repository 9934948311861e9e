/*
 * Forwards each call through one of five function pointers shared by the whole process, so every
 * context goes through the same accessors. The two install calls set separate groups, and each
 * forwarder tests its own pointer, so either group works without the other.
 */
#include "VS_GraphicOpsLink.h"

#include "VS_GradientShader.h"
#include "VS_Vector.h"

namespace {

VS_GraphicOpsLink::CanvasOf s_canvasOf = nullptr;
VS_GraphicOpsLink::SetFlattening s_setFlattening = nullptr;
VS_GraphicOpsLink::Convert s_worldToDevice = nullptr;
VS_GraphicOpsLink::Convert s_deviceToWorld = nullptr;
VS_GraphicOpsLink::GradientOf s_gradientOf = nullptr;

} // namespace

void VS_GraphicOpsLink::Install(CanvasOf canvasOf, SetFlattening setFlattening)
{
    s_canvasOf = canvasOf;
    s_setFlattening = setFlattening;
}

// Replaces all three pointers at once; a null one brings back that call's fallback.
void VS_GraphicOpsLink::InstallGeometry(Convert worldToDevice, Convert deviceToWorld, GradientOf gradientOf)
{
    s_worldToDevice = worldToDevice;
    s_deviceToWorld = deviceToWorld;
    s_gradientOf = gradientOf;
}

VS_Canvas* VS_GraphicOpsLink::Canvas(CGraphicOps& ops)
{
    // Null before installation, so callers must test the result.
    return s_canvasOf ? s_canvasOf(ops) : nullptr;
}

void VS_GraphicOpsLink::Flattening(CGraphicOps& ops, bool on)
{
    if (s_setFlattening)
        s_setFlattening(ops, on);
}

void VS_GraphicOpsLink::WorldToDevice(CGraphicOps& ops, const VS_Vector& world, VS_Vector& device)
{
    if (s_worldToDevice)
        s_worldToDevice(ops, world, device);
    else
        device = world;
}

void VS_GraphicOpsLink::DeviceToWorld(CGraphicOps& ops, const VS_Vector& device, VS_Vector& world)
{
    if (s_deviceToWorld)
        s_deviceToWorld(ops, device, world);
    else
        world = device;
}

void VS_GraphicOpsLink::Gradient(const CM_Color& colour, CGraphicOps* ops, VS_GradientData& out)
{
    // Reset first, so a reused `out` keeps no stops from an earlier colour.
    out = VS_GradientData();
    if (s_gradientOf)
        s_gradientOf(colour, ops, out);
}

void VS_GraphicOpsLink::ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& position, int dx, int dy, VS_Vector& world)
{
    VS_Vector device;
    WorldToDevice(ops, position, device);
    device.m_x += float(dx);
    device.m_y += float(dy);
    VS_Vector back;
    DeviceToWorld(ops, device, back);
    // Subtracting the start leaves an offset, not a point: at two device pixels per world unit, dx
    // = 10 gives x = 5.
    world = back - position;
}

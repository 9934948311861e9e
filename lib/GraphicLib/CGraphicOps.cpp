#include "CGraphicOps.h"

#include "CM_PaletteList.h"
#include "GR_Box2d.h"
#include "GR_RendererAdaptor.h"

CGraphicOps::CGraphicOps(GR_RendererAdaptor* adaptor)
    : m_adaptor(adaptor ? adaptor : DefaultRenderer())
{ }

CGraphicOps::~CGraphicOps() = default;

GR_RendererAdaptor* CGraphicOps::DefaultRenderer()
{
    static GR_RendererAdaptor s_default;
    return &s_default;
}

void CGraphicOps::AttachPalettes(const CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    m_palettes = palettes;
    m_scene = scene;
}

CM_StylizedColor CGraphicOps::GetColor(const CM_ColorId_t& id) const
{
    if (!m_palettes)
        return {};
    return m_palettes->GetColor(m_scene, id);
}

void CGraphicOps::WorldToDevice(const GR_Box2d& world, GR_Box2d& device) const
{
    device = GR_Box2d();
    if (world.IsEmpty())
        return;
    device.AddClosed(m_worldToDevice.Transform(world.m_min));
    device.AddClosed(m_worldToDevice.Transform(world.m_max));
    device.AddClosed(m_worldToDevice.Transform(GR_Point2d(world.m_min.m_x, world.m_max.m_y)));
    device.AddClosed(m_worldToDevice.Transform(GR_Point2d(world.m_max.m_x, world.m_min.m_y)));
}

GR_GraphicOpsColorTransform* CGraphicOps::SetColorTransform(GR_GraphicOpsColorTransform* transform)
{
    GR_GraphicOpsColorTransform* previous = m_colorTransform;
    m_colorTransform = transform;
    return previous;
}

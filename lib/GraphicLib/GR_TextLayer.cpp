#include "GR_TextLayer.h"

GR_TextLayer::GR_TextLayer() = default;

GR_TextLayer::GR_TextLayer(const GR_TextLayer& other)
    : m_transform(other.m_transform)
{ }

GR_TextLayer& GR_TextLayer::operator=(const GR_TextLayer& other)
{
    m_transform = other.m_transform;
    return *this;
}

GR_TextLayer::~GR_TextLayer() = default;

void GR_TextLayer::cleanUp() { }

GR_Box2d GR_TextLayer::getPlainBox() const
{
    GR_Box2d box;
    box.AddClosed({0.0, 0.0});
    box.AddClosed({0.0, 100.0});
    return box;
}

void GR_TextLayer::getTransfoBox(GR_Point2d corners[4]) const
{
    const GR_Box2d box = getPlainBox();
    corners[0] = m_transform.Transform(box.m_min);
    corners[1] = m_transform.Transform(GR_Point2d(box.m_max.m_x, box.m_min.m_y));
    corners[2] = m_transform.Transform(box.m_max);
    corners[3] = m_transform.Transform(GR_Point2d(box.m_min.m_x, box.m_max.m_y));
}

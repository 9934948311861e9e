#include "GR_TextLayer.h"

// Stand-ins until the layout lays the text out: an empty block, no lines.

bool GR_TextLayer::TextCursor::getMaxLineWidth(
    float& width, const GR_Matrix2x3*, int, BlockFormatStyle_, int, int, int, int) const
{
    width = 0.0f;
    return false;
}

float GR_TextLayer::widestLineWidth() const
{
    float width = 0.0f;
    if (!getTraversalCursor().getMaxLineWidth(
            width, nullptr, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing))
        return 0.0f;
    return width;
}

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

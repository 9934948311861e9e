/*
 * Builds a filled box or a rectangular frame as a single triangle strip at the centre's z, working
 * from half extents.
 */
#include "VU_Rectangle.h"

#include "VS_CanvasObjBuilder.h"

namespace {

void AddBox(VS_CanvasObjBuilder* b, const VS_Vector& c, float w, float h)
{
    // The corners zigzag row by row, as a strip needs; going round the perimeter would not cover
    // the box.
    b->AddVertice(VS_Vector(c.m_x - w, c.m_y - h, c.m_z));
    b->AddVertice(VS_Vector(c.m_x + w, c.m_y - h, c.m_z));
    b->AddVertice(VS_Vector(c.m_x - w, c.m_y + h, c.m_z));
    b->AddVertice(VS_Vector(c.m_x + w, c.m_y + h, c.m_z));
}

} // namespace

void VU_Rectangle::BuildFilledBoxZ(VS_CanvasObjBuilder* b, const VS_Vector& centre, float width, float height)
{
    b->BeginTriangleStrip();
    AddBox(b, centre, width / 2.0f, height / 2.0f);
    b->EndObject();
}

void VU_Rectangle::BuildThickZ(VS_CanvasObjBuilder* b, const VS_Vector& c, float width, float height, float thickness)
{
    const float w = width / 2.0f, h = height / 2.0f, t = thickness / 2.0f;
    b->BeginTriangleStrip();
    // With width 10, height 6 and thickness 8, t = 4 exceeds h = 3, so a solid 18 by 14 box is
    // drawn.
    if (t > h || t > w) {
        AddBox(b, c, w + t, h + t);
    } else {
        const float ow = w + t, oh = h + t, iw = w - t, ih = h - t;
        // Signs for each corner; the first is repeated to close the frame.
        const float corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
        for (const auto& k : corners) {
            b->AddVertice(VS_Vector(c.m_x + k[0] * iw, c.m_y + k[1] * ih, c.m_z));
            b->AddVertice(VS_Vector(c.m_x + k[0] * ow, c.m_y + k[1] * oh, c.m_z));
        }
    }
    b->EndObject();
}

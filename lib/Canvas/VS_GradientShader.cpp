/*
 * Paints a colour gradient as triangles with a colour at each vertex, leaving the blending between
 * them to the canvas. Draw reads the gradient afresh each time, recolours its own copy if a
 * transform is given, and passes it to the linear or radial routine. Linear gradients run along x
 * as one strip; radial ones are a disc and rings around the origin, wide enough to cover the given
 * rectangle. GetStencilRegion tells how far that geometry may reach, so it has to change together
 * with the drawing routines.
 */
#include "VS_GradientShader.h"

#include "VS_Canvas.h"
#include "VS_ColorTransform.h"
#include "VS_GraphicOpsLink.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQuarter = 64;

struct QuarterTable
{
    QuarterTable()
    {
        for (int i = 0; i < kQuarter; ++i) {
            // Steps of pi / 128, about 1.4 degrees, so 64 entries run from 0 to just short of a
            // quarter turn; the other quarters come from changing signs.
            const double a = i * M_PI / 128.0;
            m_cos[i] = float(std::cos(a));
            m_sin[i] = float(std::sin(a));
        }
    }
    float m_cos[kQuarter];
    float m_sin[kQuarter];
};

const QuarterTable& Table()
{
    static const QuarterTable s_table;
    return s_table;
}

// The 256 directions in drawing order: a quarter each of (cos, sin) rising,
// (-cos, sin) falling, (-cos, -sin) rising and (cos, -sin) falling.
template <class Visit> void ForEachDirection(Visit visit)
{
    const QuarterTable& t = Table();
    for (int i = 0; i < kQuarter; ++i)
        visit(t.m_cos[i], t.m_sin[i]);
    for (int i = kQuarter - 1; i >= 0; --i)
        visit(-t.m_cos[i], t.m_sin[i]);
    for (int i = 0; i < kQuarter; ++i)
        visit(-t.m_cos[i], -t.m_sin[i]);
    // Ends at index 0, which is the direction (1, 0) again, so a ring of these directions closes
    // on its starting point.
    for (int i = kQuarter - 1; i >= 0; --i)
        visit(t.m_cos[i], -t.m_sin[i]);
}

float RadialExtent(const VS_Vector& min, const VS_Vector& max)
{
    // The farthest corner from the origin decides the radius. For min (-3, -4) and max (1, 2) in
    // the plane z = 0 that is min itself, giving 5.
    const VS_Vector corners[4] = {max, min, VS_Vector(max.m_x, min.m_y, min.m_z), VS_Vector(min.m_x, max.m_y, min.m_z)};
    float r = 0.0f;
    for (const VS_Vector& c : corners)
        r = std::max(r, c.Magnitude());
    return r;
}

void Vertex(VS_CanvasObjBuilder* b, VS_RGBA colour, const VS_Vector& v)
{
    b->AddColor(colour);
    b->AddVertice(v);
}

void DrawLinear(VS_CanvasObjBuilder* b, const VS_GradientData& g, const VS_Vector& min, const VS_Vector& max)
{
    b->BeginTriangleStrip();
    VS_RGBA c = g.m_start;
    // Fills the part left of position 0 with a pair of vertices in the start colour. With min x =
    // -1, max x = 2 and stops at 0 and 1, the strip has pairs at x = -1, 0, 1 and 2.
    if (min.m_x < 0.0f) {
        Vertex(b, c, min);
        Vertex(b, c, VS_Vector(min.m_x, max.m_y, 0.0f));
    }
    float lastX = min.m_x;
    // Every stop is emitted, even one outside the rectangle, so the strip can be wider than min to
    // max. Stops must come in rising order for the strip not to fold back.
    for (const VS_GradientData::Stop& stop : g.m_stops) {
        const float p = float(stop.m_position);
        Vertex(b, stop.m_colour, VS_Vector(p, min.m_y, 0.0f));
        Vertex(b, stop.m_colour, VS_Vector(p, max.m_y, 0.0f));
        c = stop.m_colour;
        lastX = p;
    }
    // Beyond the last stop its colour continues unchanged to the right edge.
    if (max.m_x > lastX) {
        Vertex(b, c, VS_Vector(max.m_x, min.m_y, 0.0f));
        Vertex(b, c, max);
    }
    b->EndObject();
}

void DrawRadial(VS_CanvasObjBuilder* b, const VS_GradientData& g, const VS_Vector& min, const VS_Vector& max)
{
    const float r = RadialExtent(min, max);
    if (g.m_stops.empty())
        return;
    float previous = float(g.m_stops.front().m_position);
    VS_RGBA previousColour = g.m_stops.front().m_colour;
    // Inside the first stop the disc has that stop's single colour. A first stop at 0 needs no
    // disc, as the first ring then starts at the centre.
    if (previous > 0.0f) {
        if (!(r > previous)) {
            VS_GradientShader::DrawCircle(b, 0.0f, r, previousColour, previousColour);
            return;
        }
        VS_GradientShader::DrawCircle(b, 0.0f, previous, previousColour, previousColour);
    }
    // Each ring starts at the radius and colour where the one before ended. With stops at 0, 0.5
    // and 1 and r = 0.8, the rings are 0 to 0.5 and 0.5 to 0.8, and the loop ends there.
    for (size_t i = 1; i < g.m_stops.size(); ++i) {
        const float p = float(g.m_stops[i].m_position);
        const VS_RGBA c = g.m_stops[i].m_colour;
        if (!(r > p)) {
            VS_GradientShader::DrawCircle(b, previous, r, previousColour, c);
            return;
        }
        VS_GradientShader::DrawCircle(b, previous, p, previousColour, c);
        previous = p;
        previousColour = c;
    }
    if (r > previous)
        VS_GradientShader::DrawCircle(b, previous, r, previousColour, previousColour);
}

} // namespace

VS_GradientShader::VS_GradientShader(CM_Color* colour)
    : m_colour(colour)
{ }

void VS_GradientShader::DrawCircle(
    VS_CanvasObjBuilder* b, float inner, float outer, VS_RGBA innerColour, VS_RGBA outerColour)
{
    // With no hole a fan around the centre is enough; a strip would make every second triangle
    // empty, its inner points all being the same.
    if (inner == 0.0f) {
        b->BeginTriangleFan();
        Vertex(b, innerColour, VS_Vector());
        ForEachDirection([&](float c, float s) { Vertex(b, outerColour, VS_Vector(outer * c, outer * s, 0.0f)); });
        b->EndObject();
        return;
    }
    b->BeginTriangleStrip();
    ForEachDirection([&](float c, float s) {
        Vertex(b, innerColour, VS_Vector(inner * c, inner * s, 0.0f));
        Vertex(b, outerColour, VS_Vector(outer * c, outer * s, 0.0f));
    });
    Vertex(b, innerColour, VS_Vector(inner, 0.0f, 0.0f));
    Vertex(b, outerColour, VS_Vector(outer, 0.0f, 0.0f));
    b->EndObject();
}

void VS_GradientShader::DrawGradient(
    VS_CanvasObjBuilder* builder, const VS_GradientData& gradient, const VS_Vector& min, const VS_Vector& max)
{
    // Type 1 is linear and any other value radial; GetStencilRegion makes the same distinction.
    if (gradient.m_type == 1)
        DrawLinear(builder, gradient, min, max);
    else
        DrawRadial(builder, gradient, min, max);
}

void VS_GradientShader::Draw(
    CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector& min, const VS_Vector& max, unsigned char)
{
    VS_Canvas* canvas = VS_GraphicOpsLink::Canvas(ops);
    if (!canvas || !m_colour)
        return;
    VS_GradientData gradient;
    VS_GraphicOpsLink::Gradient(*m_colour, &ops, gradient);
    // Only the local copy is recoloured, so the colour object keeps its own values for the next
    // draw.
    if (transform) {
        gradient.m_start = transform->ApplyColorTransform(gradient.m_start);
        for (VS_GradientData::Stop& stop : gradient.m_stops)
            stop.m_colour = transform->ApplyColorTransform(stop.m_colour);
    }
    // The stops give colours at vertices only; smooth shading blends between them and is switched
    // off again afterwards.
    canvas->SetSmoothShading(true);
    DrawGradient(canvas, gradient, min, max);
    canvas->SetSmoothShading(false);
}

bool VS_GradientShader::GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& lo, VS_Vector& hi) const
{
    VS_GradientData gradient;
    if (m_colour)
        VS_GraphicOpsLink::Gradient(*m_colour, nullptr, gradient);
    if (gradient.m_type == 1) {
        lo = min;
        hi = max;
        // The strip reaches stops outside the rectangle, so x is widened to take in 0 to 1: a
        // range of 0.2 to 0.7 becomes 0 to 1, while -0.5 to 2 stays as it is.
        if (min.m_x > 0.0f)
            lo.m_x = 0.0f;
        if (max.m_x < 1.0f)
            hi.m_x = 1.0f;
        return true;
    }
    // The same radius that DrawRadial uses, so the square around the origin encloses the whole
    // disc.
    const float r = RadialExtent(min, max);
    lo = VS_Vector(-r, -r, 0.0f);
    hi = VS_Vector(r, r, 0.0f);
    return true;
}

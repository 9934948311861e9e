#pragma once

#include "SR_BitMapCanvas.h"
#include "SR_Layer.h"
#include "SR_Options.h"
#include "SR_Polygon.h"
#include "SR_Sampling.h"
#include "SR_Shader.h"

#include <initializer_list>
#include <memory>
#include <utility>

// Small builders for the scan conversion and composition tests.
namespace SR_Test {

inline SR_Colour Premultiplied(float r, float g, float b, float a)
{
    return SR_Colour(SR_ColourNonPreMul(r, g, b, a));
}

// A polygon of one outline through the points, with a constant colour.
inline SR_Polygon* MakePolygon(
    std::initializer_list<std::pair<float, float>> points, const SR_Colour& colour, bool mirrored = false)
{
    auto* polygon = new SR_Polygon(mirrored, new SR_ConstantShader(colour));
    polygon->OpenOutline();
    for (const auto& [x, y] : points)
        polygon->Add(x, y);
    polygon->CloseOutline();
    return polygon;
}

// A rectangle running clockwise on the image.
inline SR_Polygon* MakeRect(float x0, float y0, float x1, float y1, const SR_Colour& colour)
{
    return MakePolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

inline SR_DrawingLayer* LayerOf(std::initializer_list<SR_Polygon*> polygons)
{
    auto* layer = new SR_DrawingLayer;
    for (SR_Polygon* polygon : polygons)
        layer->Polygons().Add(polygon);
    return layer;
}

struct RenderFlags
{
    bool exact = true;
    bool antialias = true;
    SR_Options options;
};

// Renders the container into the canvas row by row, as the adaptor does.
inline void Render(SR_LayerContainer& root, SR_BitMapCanvas& canvas, const RenderFlags& flags = {})
{
    root.Prepare(&canvas, flags.options);
    SR_TSP_MemoryPool* pool = flags.exact ? SR_Sampling::CreatePool(int(canvas.Width())) : nullptr;
    {
        SR_Sampling sampling(int(canvas.Width()), 0, flags.exact, flags.antialias, pool);
        for (int row = 0; row < int(canvas.Height()); ++row) {
            sampling.Reset(row);
            root.Shade(sampling);
            canvas.Compose(flags.options, row, sampling);
        }
    }
    SR_Sampling::DeletePool(pool);
}

} // namespace SR_Test

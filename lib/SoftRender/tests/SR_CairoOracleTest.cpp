/*
 * Draws the same black shapes on white with this renderer and with cairo and compares the two
 * images pixel by pixel, with cairo as an independent reference. Both sides turn a shape into a
 * list of grey levels, row by row from the top, so equal indices mean equal pixels. Without cairo
 * the file compiles to nothing.
 */
#include "SR_PolyLine.h"
#include "SR_TestRender.h"

#include <gtest/gtest.h>

#ifdef PELLAR_HAVE_CAIRO
#include <cairo.h>
#endif

#include <cmath>
#include <vector>

#ifdef PELLAR_HAVE_CAIRO

using namespace SR_Test;

namespace {

constexpr int kSize = 64;

struct Shape
{
    const char* name;
    std::vector<std::pair<float, float>> points; // clockwise on the image
    float halfWidth; // 0: a filled polygon, otherwise a stroke through the points
};

std::vector<std::pair<float, float>> Circle(float cx, float cy, float r, int n)
{
    std::vector<std::pair<float, float>> points;
    // With y pointing down, a growing angle runs clockwise on the image, as the shapes require.
    // The start is not repeated at the end.
    for (int i = 0; i < n; ++i)
        points.emplace_back(
            cx + r * std::cos(2.0f * float(M_PI) * i / n), cy + r * std::sin(2.0f * float(M_PI) * i / n));
    return points;
}

// The grey level of every pixel: black shapes on white, ours and cairo's.
std::vector<int> Ours(const Shape& s)
{
    BM_PixelMap<BM_PixelRgba32> map(kSize, kSize);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(map);
    canvas.SetBackground({255, 255, 255, 255});
    canvas.BeginDraw(false, true, false);
    SR_LayerContainer root;
    auto* layer = new SR_DrawingLayer;
    if (s.halfWidth > 0.0f) {
        auto* line = new SR_PolyLine(s.halfWidth, nullptr);
        for (const auto& [x, y] : s.points)
            line->Add({x, y});
        layer->PolyLines(0, Premultiplied(0, 0, 0, 1)).Add(line);
    } else {
        auto* polygon = new SR_Polygon(false, new SR_ConstantShader(Premultiplied(0, 0, 0, 1)));
        for (const auto& [x, y] : s.points)
            polygon->Add(x, y);
        layer->Polygons().Add(polygon);
    }
    root.Add(layer);
    Render(root, canvas);
    // Black on white gives equal red, green and blue, so one channel is enough.
    std::vector<int> grey;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            grey.push_back(map.GetPixelAt(unsigned(x), unsigned(y))->g);
    return grey;
}

std::vector<int> Cairo(const Shape& s)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, s.points[0].first, s.points[0].second);
    for (std::size_t i = 1; i < s.points.size(); ++i)
        cairo_line_to(cr, s.points[i].first, s.points[i].second);
    if (s.halfWidth > 0.0f) {
        // Cairo takes the full width, so a half width of 3.2 becomes 6.4. Round caps and joins are
        // set because cairo's defaults are butt caps and mitred joins.
        cairo_set_line_width(cr, 2.0 * s.halfWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    // Cairo may hold back drawing, so it must be flushed before its memory is read.
    cairo_surface_flush(surface);
    std::vector<int> grey;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are stride bytes apart, which may be more than 4 x 64. The pixels must be copied before
    // the surface is destroyed, as the data belongs to it.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            grey.push_back(data[y * stride + 4 * x + 1]);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return grey;
}

} // namespace

TEST(CairoOracle, ShapesAgreeWithinAFewLevels)
{
    const Shape shapes[] = {
        {"triangle", {{5.3f, 4.1f}, {58.7f, 20.2f}, {12.9f, 57.6f}}, 0.0f},
        {"circle", Circle(32.0f, 32.0f, 25.3f, 90), 0.0f},
        {"thin sliver", {{2.0f, 30.0f}, {62.0f, 31.5f}, {2.0f, 31.0f}}, 0.0f},
        {"stroke with joins", {{6.0f, 10.0f}, {50.0f, 14.0f}, {20.0f, 40.0f}, {58.0f, 56.0f}}, 3.2f},
        {"hairline", {{3.0f, 60.5f}, {61.0f, 3.5f}}, 0.5f},
    };
    for (const Shape& s : shapes) {
        const std::vector<int> ours = Ours(s), cairo = Cairo(s);
        double sum = 0.0;
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int d = std::abs(ours[i] - cairo[i]);
            sum += d;
            worst = std::max(worst, d);
        }
        // The mean runs over all 64 x 64 = 4096 pixels, untouched ones included, so the
        // differences must add up to less than 4096 levels. It catches a small error spread
        // widely, the check on the worst pixel a large one in a single place.
        EXPECT_LT(sum / double(ours.size()), 1.0) << s.name;
        // Each side may be a sixteenth of a pixel off along an edge (16
        // levels). Caps and joins are polygons of int(w) steps, not circles:
        // a pixel at their rim may differ by a third.
        EXPECT_LE(worst, s.halfWidth > 0.0f ? 96 : 32) << s.name;
    }
}

#endif

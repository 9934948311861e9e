// Renders a tree of layers built from arbitrary bytes: polygons of several
// outlines and polylines of any width, with points that may be huge, not
// finite or repeated, self-crossing or mirrored; constant and gradient
// shaders with any matrices and stops; stencil and flatten groups, open or
// closed in any order; exact or dithered transparency, with or without
// anti-aliasing and alpha output. Every pixel's gathered coverage must stay
// within one pixel (alpha in 0..1, finite channels), and rendering the same
// tree twice after a reset of the dither counter must give the same bytes.
//
// Where cairo is present, the same bytes also make one simple polygon (no two
// edges meet but neighbours at their common point, turned clockwise on the
// image), drawn black on white by both: a pixel that no edge passes through
// must agree within 4 levels, and every edge through a pixel may add 48
// (sub-sample rounding on both sides: 1/16 and 1/15 of a pixel an edge).
#include "SR_BitMapCanvas.h"
#include "SR_GradientShader.h"
#include "SR_Layer.h"
#include "SR_Options.h"
#include "SR_Sampling.h"
#include "SR_SamplingMask.h"

#ifdef PELLAR_HAVE_CAIRO
#include <cairo.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Owned and persistent: the images stay in memory. A bitmap that may be
// swapped out goes to the disk cache each time its last reference goes,
// which would make every input cost several file writes.
constexpr BM_PixelMap<BM_PixelRgba32>::OwnerPersData kInMemory {true, true};

class Bytes
{
public:
    Bytes(const uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }

    template <class T> T Take()
    {
        T value {};
        const std::size_t n = std::min(sizeof value, m_size - m_at);
        if (n == 0)
            return value;
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    uint8_t Byte() { return Take<uint8_t>(); }
    bool Done() const { return m_at >= m_size; }
    // Mostly coordinates around the image, sometimes any bit pattern or an
    // extreme value.
    float Coordinate()
    {
        const uint8_t kind = Byte();
        if (kind < 8)
            return Take<float>();
        if (kind < 12) {
            static const float kExtreme[] = {1e30f, -1e30f, 3e38f, -3e38f};
            return kExtreme[kind - 8];
        }
        return (int(kind) - 100) / 4.0f + Byte() / 1024.0f;
    }
    double Number()
    {
        const uint8_t kind = Byte();
        if (kind < 32)
            return Take<double>();
        return (int(kind) - 144) / 16.0;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

SR_Colour ColourOf(Bytes& bytes)
{
    const float alpha = bytes.Byte() / 255.0f;
    return SR_Colour(SR_ColourNonPreMul(bytes.Byte(), bytes.Byte(), bytes.Byte(), alpha));
}

SR_Shader* ShaderOf(Bytes& bytes)
{
    if (bytes.Byte() % 4 != 0)
        return new SR_ConstantShader(ColourOf(bytes));
    const GR_Matrix2x3 texture(
        {bytes.Number(), bytes.Number()}, {bytes.Number(), bytes.Number()}, {bytes.Number(), bytes.Number()});
    std::vector<SR_GradientShader::ColourPos> stops;
    const int count = 2 + bytes.Byte() % 3;
    for (int i = 0; i < count; ++i) {
        const float alpha = bytes.Byte() / 255.0f;
        stops.push_back({SR_ColourNonPreMul(bytes.Byte(), bytes.Byte(), bytes.Byte(), alpha), float(bytes.Number())});
    }
    const bool radial = bytes.Byte() & 1;
    if (count == 2)
        return new SR_GradientShaderDual(texture, SR_Matrix(), stops, radial);
    return new SR_GradientShaderMultiple(texture, SR_Matrix(), stops, radial);
}

struct Tree
{
    SR_LayerContainer m_root;
    std::vector<SR_LayerContainer*> m_open;
    std::vector<std::unique_ptr<SR_Layer>> m_unclosed;

    SR_LayerContainer& Top() { return m_open.empty() ? m_root : *m_open.back(); }
    void Open(SR_LayerContainer* group, SR_Layer* layer)
    {
        m_open.push_back(group);
        m_unclosed.emplace_back(layer);
    }
    void Close()
    {
        if (m_open.empty())
            return;
        if (auto* stencil = dynamic_cast<SR_StencilLayer*>(m_open.back()); stencil && stencil->IsBuildingMask()) {
            stencil->EndStencil();
            return;
        }
        m_open.pop_back();
        SR_Layer* layer = m_unclosed.back().release();
        m_unclosed.pop_back();
        Top().Add(layer);
    }
};

void Build(Bytes& bytes, Tree& tree)
{
    for (int op = 0; op < 48 && !bytes.Done(); ++op) {
        switch (bytes.Byte() % 8) {
        case 0:
        case 1:
        case 2: {
            auto* layer = new SR_DrawingLayer;
            auto* polygon = new SR_Polygon(bytes.Byte() & 1, ShaderOf(bytes));
            const int outlines = 1 + bytes.Byte() % 3;
            for (int o = 0; o < outlines; ++o) {
                polygon->OpenOutline();
                const int points = bytes.Byte() % 24;
                for (int p = 0; p < points; ++p) {
                    const float x = bytes.Coordinate();
                    polygon->Add(x, bytes.Coordinate());
                }
                polygon->CloseOutline();
            }
            layer->Polygons().Add(polygon);
            tree.Top().Add(layer);
            break;
        }
        case 3:
        case 4: {
            auto* layer = new SR_DrawingLayer;
            const int lines = 1 + bytes.Byte() % 3;
            for (int l = 0; l < lines; ++l) {
                const SR_Colour colour = ColourOf(bytes);
                auto* line = new SR_PolyLine(bytes.Byte() < 16 ? bytes.Coordinate() : bytes.Byte() / 16.0f, nullptr);
                const int points = bytes.Byte() % 16;
                for (int p = 0; p < points; ++p) {
                    const float x = bytes.Coordinate();
                    line->Add({x, bytes.Coordinate()});
                }
                layer->PolyLines(bytes.Byte() % 3, colour).Add(line);
            }
            tree.Top().Add(layer);
            break;
        }
        case 5: {
            auto* stencil = new SR_StencilLayer;
            tree.Open(stencil, stencil);
            break;
        }
        case 6: {
            auto* flatten = new SR_FlattenLayer;
            tree.Open(flatten, flatten);
            break;
        }
        default:
            tree.Close();
            break;
        }
    }
}

void Check(const SR_Sampling& sampling)
{
    for (int i = 0; i < sampling.Width(); ++i) {
        const SR_SamplingMask& mask = sampling.Pixel(i).m_mask;
        if (mask.m_state < 0 || mask.m_state > 2 || (mask.IsPartial() && mask.Area() > 256))
            std::abort();
        const SR_Colour c = sampling.ColourOf(i);
        for (float v : {c.m_red, c.m_green, c.m_blue, c.m_alpha})
            if (!std::isfinite(v))
                std::abort();
        // Coverage never adds up beyond the whole pixel.
        if (c.m_alpha < -1e-3f || c.m_alpha > 1.0f + 1e-3f)
            std::abort();
    }
}

std::vector<uint8_t> Render(
    SR_LayerContainer& root, unsigned width, unsigned height, bool exact, bool antialias, const SR_Options& options)
{
    BM_PixelMap<BM_PixelRgba32> map(width, height, kInMemory);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(map);
    canvas.SetBackground({40, 80, 120, 160});
    canvas.BeginDraw(false, true, false);
    ResetNewOrder();
    root.Prepare(&canvas, options);
    SR_TSP_MemoryPool* pool = exact ? SR_Sampling::CreatePool(int(width)) : nullptr;
    {
        SR_Sampling sampling(int(width), 0, exact, antialias, pool);
        for (int row = 0; row < int(height); ++row) {
            sampling.Reset(row);
            root.Shade(sampling);
            Check(sampling);
            canvas.Compose(options, row, sampling);
        }
    }
    SR_Sampling::DeletePool(pool);
    const uint8_t* start = map.GetBufferStart();
    return std::vector<uint8_t>(start, start + std::size_t(map.GetBytesPerRow()) * height);
}

#ifdef PELLAR_HAVE_CAIRO

struct Point
{
    double x;
    double y;
};

double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool OnSegment(const Point& p, const Point& a, const Point& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
        && p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd have a point in common.
bool Meet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && OnSegment(a, c, d)) || (d2 == 0 && OnSegment(b, c, d)) || (d3 == 0 && OnSegment(c, a, b))
        || (d4 == 0 && OnSegment(d, a, b));
}

// A simple polygon: edges meet only their neighbours, and only at their
// common point (no spikes folding back along the previous edge).
bool IsSimple(const std::vector<Point>& points)
{
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        if (a.x == b.x && a.y == b.y)
            return false;
        for (std::size_t j = i + 1; j < n; ++j) {
            const Point& c = points[j];
            const Point& d = points[(j + 1) % n];
            const bool before = j == i + 1, after = (j + 1) % n == i;
            if (before || after) {
                // Neighbours share one point; they must not overlap beyond it.
                const Point& shared = before ? b : a;
                const Point& other = before ? d : c;
                const Point& own = before ? a : b;
                if (Cross(shared, own, other) == 0
                    && (other.x - shared.x) * (own.x - shared.x) + (other.y - shared.y) * (own.y - shared.y) > 0)
                    return false;
                continue;
            }
            if (Meet(a, b, c, d))
                return false;
        }
    }
    return true;
}

// Whether segment ab passes through the square of pixel (x, y), borders
// included (Liang and Barsky's clipping).
bool Crosses(const Point& a, const Point& b, int x, int y)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x - x, x + 1 - a.x, a.y - y, y + 1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

void CompareWithCairo(const uint8_t* data, std::size_t size)
{
    constexpr int kSize = 24;
    Bytes bytes(data, size);
    std::vector<Point> points(3 + bytes.Byte() % 6);
    // Quarter pixels within the image and a pixel beyond it.
    for (Point& p : points) {
        p.x = (bytes.Byte() % (4 * kSize + 9)) / 4.0 - 1.0;
        p.y = (bytes.Byte() % (4 * kSize + 9)) / 4.0 - 1.0;
    }
    if (!IsSimple(points))
        return;
    double area = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i)
        area += Cross({0.0, 0.0}, points[i], points[(i + 1) % points.size()]);
    if (area < 0.0)
        std::reverse(points.begin(), points.end());

    BM_PixelMap<BM_PixelRgba32> map(kSize, kSize, kInMemory);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(map);
    canvas.SetBackground({255, 255, 255, 255});
    canvas.BeginDraw(false, true, false);
    SR_LayerContainer root;
    auto* layer = new SR_DrawingLayer;
    auto* polygon = new SR_Polygon(false, new SR_ConstantShader(SR_Colour(SR_ColourNonPreMul(0, 0, 0, 1.0f))));
    for (const Point& p : points)
        polygon->Add(float(p.x), float(p.y));
    layer->Polygons().Add(polygon);
    root.Add(layer);
    SR_Options options;
    root.Prepare(&canvas, options);
    SR_TSP_MemoryPool* pool = SR_Sampling::CreatePool(kSize);
    {
        SR_Sampling sampling(kSize, 0, true, true, pool);
        for (int row = 0; row < kSize; ++row) {
            sampling.Reset(row);
            root.Shade(sampling);
            canvas.Compose(options, row, sampling);
        }
    }
    SR_Sampling::DeletePool(pool);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    const unsigned char* cairoData = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int edges = 0;
            for (std::size_t i = 0; i < points.size(); ++i)
                edges += Crosses(points[i], points[(i + 1) % points.size()], x, y);
            const int ours = map.GetPixelAt(unsigned(x), unsigned(y))->g;
            const int theirs = cairoData[y * stride + 4 * x + 1];
            if (std::abs(ours - theirs) > 4 + 48 * edges)
                std::abort();
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Bytes bytes(data, size);
    const unsigned width = 1 + bytes.Byte() % 48;
    const unsigned height = 1 + bytes.Byte() % 32;
    const uint8_t flags = bytes.Byte();
    SR_Options options;
    options.m_edgeAntiAliasing = flags & 4;
    options.m_alphaOutput = flags & 8;
    Tree tree;
    Build(bytes, tree);
    const std::vector<uint8_t> first = Render(tree.m_root, width, height, flags & 1, flags & 2, options);
    const std::vector<uint8_t> second = Render(tree.m_root, width, height, flags & 1, flags & 2, options);
    if (first != second)
        std::abort();
#ifdef PELLAR_HAVE_CAIRO
    CompareWithCairo(data, size);
#endif
    return 0;
}

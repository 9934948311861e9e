// Renders a tree of layers built from arbitrary bytes: polygons of several
// outlines and polylines of any width, with points that may be huge, not
// finite or repeated, self-crossing or mirrored; constant and gradient
// shaders with any matrices and stops; stencil and flatten groups, open or
// closed in any order; exact or dithered transparency, with or without
// anti-aliasing and alpha output. Every pixel's gathered coverage must stay
// within one pixel (alpha in 0..1, finite channels), and rendering the same
// tree twice after a reset of the dither counter must give the same bytes.
#include "SR_BitMapCanvas.h"
#include "SR_GradientShader.h"
#include "SR_Layer.h"
#include "SR_Options.h"
#include "SR_Sampling.h"
#include "SR_SamplingMask.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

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
    BM_PixelMap<BM_PixelRgba32> map(width, height);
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
    return 0;
}

// Builds software-renderer shaders from arbitrary bytes and shades them at
// points the bytes choose: screen and texture matrices of any doubles
// (singular, infinite, not a number), gradient stops at any positions
// (equal, unsorted, infinite) and small bitmaps of every pixel format, with
// and without level annotations, tiled or not, filtered or not, under a
// budget that evicts. Every colour must be finite with its alpha in 0..1,
// no bitmap may be read outside its pixels, and a run of pixels shaded in
// one call must give what they give one by one.
#include "SR_BitMapShader.h"
#include "SR_GradientShader.h"
#include "SR_TextureManager.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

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
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    uint8_t Byte() { return Take<uint8_t>(); }
    // Mostly plain numbers, sometimes any bit pattern.
    double Number()
    {
        const uint8_t kind = Byte();
        if (kind < 64)
            return Take<double>();
        return (int(kind) - 160) / 16.0;
    }
    // A colour-transform term in the renderer's units.
    float Term() { return (int(Byte()) - 128) / 64.0f; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void Check(const SR_Colour& c)
{
    if (!std::isfinite(c.m_red) || !std::isfinite(c.m_green) || !std::isfinite(c.m_blue)
        || !(c.m_alpha >= 0.0f && c.m_alpha <= 1.0f + 1e-5f))
        std::abort();
}

template <class P> std::unique_ptr<BM_Bitmap> Map(Bytes& in, unsigned width, unsigned height)
{
    auto map = std::make_unique<BM_PixelMap<P>>(width, height);
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* bytes = map->GetBufferStart();
    for (unsigned i = 0; i < map->GetPixelDataSize(); ++i)
        bytes[i] = in.Byte();
    return map;
}

std::unique_ptr<BM_Bitmap> Bitmap(Bytes& in)
{
    const unsigned width = 1 + in.Byte() % 48;
    const unsigned height = 1 + in.Byte() % 48;
    std::unique_ptr<BM_Bitmap> bitmap;
    switch (in.Byte() % 12) {
    case 0:
        bitmap = Map<BM_PixelBgra32>(in, width, height);
        break;
    case 1:
        bitmap = Map<BM_PixelRgba32>(in, width, height);
        break;
    case 2:
        bitmap = Map<BM_PixelArgb32>(in, width, height);
        break;
    case 3:
        bitmap = Map<BM_PixelGbar32>(in, width, height);
        break;
    case 4:
        bitmap = Map<BM_PixelBgr24>(in, width, height);
        break;
    case 5:
        bitmap = Map<BM_PixelRgb24>(in, width, height);
        break;
    case 6:
        bitmap = Map<BM_PixelBgra16>(in, width, height);
        break;
    case 7:
        bitmap = Map<BM_PixelArgb16>(in, width, height);
        break;
    case 8:
        bitmap = Map<BM_PixelGray8>(in, width, height);
        break;
    case 9:
        bitmap = Map<BM_Pixel8>(in, width, height);
        break;
    case 10:
        bitmap = Map<BM_PixelHsva32>(in, width, height);
        break;
    default:
        bitmap = Map<BM_Pixel4>(in, width, height);
        break;
    }
    const uint8_t levels = in.Byte();
    if (levels & 1) {
        const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, in.Byte());
        bitmap->AppendAnnotation(&minimum);
    }
    if (levels & 2) {
        const BM_PixelValueAnnotation maximum(kMaximumPixelValueAnnotation, in.Byte());
        bitmap->AppendAnnotation(&maximum);
    }
    return bitmap;
}

void ShadeAll(SR_Shader& shader, Bytes& in)
{
    for (int row = 0; row < 4; ++row) {
        shader.Lock();
        for (int i = 0; i < 16; ++i) {
            SR_Colour c;
            shader.Shade({in.Number(), in.Number()}, c);
            Check(c);
        }
        shader.Unlock();
    }
    // A run of pixels in one call gives what they give one by one.
    const GR_Point2d first {in.Number(), in.Number()};
    const int count = in.Byte() + 1;
    const std::size_t n = std::size_t(count);
    std::vector<SR_Colour> span(n), pixels(n);
    shader.Lock();
    shader.ShadeSpan(first, count, span.data());
    shader.Unlock();
    shader.Lock();
    for (int i = 0; i < count; ++i)
        shader.Shade({first.m_x + i, first.m_y}, pixels[std::size_t(i)]);
    shader.Unlock();
    if (std::memcmp(span.data(), pixels.data(), n * sizeof(SR_Colour)) != 0)
        std::abort();
}

void ApplyTransforms(SR_Shader& shader, Bytes& in)
{
    const uint8_t which = in.Byte();
    if (which & 1)
        shader.SetAdditiveColourTransform(in.Term() * 255, in.Term() * 255, in.Term() * 255, in.Term());
    if (which & 2)
        shader.SetMultiplicativeColourTransform(in.Term(), in.Term(), in.Term(), in.Term());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool s_cache = [] {
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 32);
        return true;
    }();
    (void)s_cache;

    Bytes in(data, size);
    SR_Matrix screen;
    for (auto& row : screen.m)
        for (double& e : row)
            e = in.Number();
    const GR_Matrix2x3 texture({in.Number(), in.Number()}, {in.Number(), in.Number()}, {in.Number(), in.Number()});
    const uint8_t kind = in.Byte();

    if (kind % 2 == 0) {
        std::vector<SR_GradientShader::ColourPos> stops(in.Byte() % 10);
        for (auto& stop : stops) {
            stop.m_colour = SR_ColourNonPreMul(VS_RGBA(in.Byte(), in.Byte(), in.Byte(), in.Byte()));
            stop.m_position = float(in.Number());
        }
        const bool radial = kind & 2;
        std::unique_ptr<SR_Shader> shader;
        if (kind & 4)
            shader = std::make_unique<SR_GradientShaderDual>(texture, screen, stops, radial);
        else
            shader = std::make_unique<SR_GradientShaderMultiple>(texture, screen, stops, radial);
        ApplyTransforms(*shader, in);
        ShadeAll(*shader, in);
        return 0;
    }

    SR_TextureManager manager;
    manager.AdjustMemory(in.Byte() * uint64_t(64));
    std::vector<std::unique_ptr<BM_Bitmap>> bitmaps;
    std::vector<std::unique_ptr<SR_BitMapShader>> shaders;
    for (int i = 0, count = 1 + in.Byte() % 3; i < count; ++i) {
        bitmaps.push_back(Bitmap(in));
        const uint8_t flags = in.Byte();
        // A few keys, so that textures are shared and found again with
        // another bitmap.
        const SR_TextureKey key {uint64_t(flags >> 4 & 1) << 33, UT_Id(flags >> 5)};
        shaders.push_back(std::make_unique<SR_BitMapShader>(
            texture, screen, key, bitmaps.back().get(), flags & 1, flags & 2, &manager));
        ApplyTransforms(*shaders.back(), in);
        if (flags & 4)
            manager.ClearUnused();
    }
    for (auto& shader : shaders)
        ShadeAll(*shader, in);
    shaders.clear();
    manager.ClearUnused();
    return 0;
}

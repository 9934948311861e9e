/*
 * Supplies what shaders share: filling spans pixel by pixel, mapping pixels into texture space and
 * applying a colour transform. Constructors and transform setters settle the map, the factors and
 * the transparency flag beforehand, so shading only reads them. A separate process-wide switch
 * tells callers whether to take AVX2 paths.
 */
#include "SR_Shader.h"

#include <algorithm>

namespace {

bool HasAvx2()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

bool& UseAvx2Flag()
{
    static bool use = HasAvx2();
    return use;
}

} // namespace

bool SR_UseAvx2()
{
    return UseAvx2Flag();
}

void SR_SetUseAvx2(bool use)
{
    UseAvx2Flag() = use && HasAvx2();
}

SR_Shader::~SR_Shader() = default;

void SR_Shader::ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const
{
    for (int i = 0; i < count; ++i)
        Shade({first.m_x + i, first.m_y}, colours[i]);
}

SR_ConstantShader::SR_ConstantShader(const SR_Colour& colour)
    : m_colour(colour)
{
    m_mayBeTransparent = colour.m_alpha < 1.0f;
}

void SR_ConstantShader::ShadeSpan(const GR_Point2d&, int count, SR_Colour* colours) const
{
    // A negative count writes nothing, as in the base class loop.
    std::fill_n(colours, std::max(count, 0), m_colour);
}

SR_TextureSpaceDependentShader::SR_TextureSpaceDependentShader(const GR_Matrix2x3& texture, const SR_Matrix& screen)
    : m_screen(screen)
    , m_texture(texture)
{
    // Without a perspective part the two maps are one affine map: no divide
    // for every pixel.
    const auto& m = screen.m;
    // Compared exactly, so even a tiny perspective term keeps the two-step path.
    m_affine = m[0][3] == 0.0 && m[1][3] == 0.0 && m[3][3] == 1.0;
    if (m_affine) {
        // The axes go through as vectors and the origin as a point, so the texture translation
        // enters once.
        const GR_Vector2d x = texture.Transform(GR_Vector2d(m[0][0], m[0][1]));
        const GR_Vector2d y = texture.Transform(GR_Vector2d(m[1][0], m[1][1]));
        m_pixelToTexture = GR_Matrix2x3(x, y, texture.Transform(GR_Point2d(m[3][0], m[3][1])));
    }
}

void SR_TextureSpaceDependentShader::SetAdditiveColourTransform(float red, float green, float blue, float alpha)
{
    m_colourTransform = true;
    m_addRed = red;
    m_addGreen = green;
    m_addBlue = blue;
    m_addAlpha = alpha;
    // Raised but not lowered here: an offset of 0 keeps transparency found earlier.
    if (alpha != 0.0f)
        m_mayBeTransparent = true;
}

void SR_TextureSpaceDependentShader::SetMultiplicativeColourTransform(float red, float green, float blue, float alpha)
{
    m_colourTransform = true;
    m_mulRed = red;
    m_mulGreen = green;
    m_mulBlue = blue;
    m_mulAlpha = alpha;
    if (alpha != 1.0f)
        m_mayBeTransparent = true;
}

void SR_TextureSpaceDependentShader::TransformWithFactors(const SR_ColourNonPreMul& c, SR_Colour& out) const
{
    // Factor first, then offset: alpha 0.5 with factor 0.5 and offset 0.25 gives 0.5.
    const float a = c.m_alpha * m_mulAlpha + m_addAlpha;
    // Also takes a NaN alpha as nothing.
    if (!(a > 0.0f)) {
        out = SR_Colour();
        return;
    }
    const float scale = a >= 1.0f ? 1.0f : a;
    // Offsets are added before premultiplying: red 100, factor 0.5, offset 20 and scale 0.5 give
    // 35.
    out.m_red = (c.m_red * m_mulRed + m_addRed) * scale;
    out.m_green = (c.m_green * m_mulGreen + m_addGreen) * scale;
    out.m_blue = (c.m_blue * m_mulBlue + m_addBlue) * scale;
    out.m_alpha = scale;
}

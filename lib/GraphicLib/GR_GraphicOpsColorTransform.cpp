/*
 * Recolours RGBA values by a factor and an offset per channel, or by shifting saturation and
 * brightness in HSV. The GetColor overloads and the range overload feed single colours to
 * ApplyColorTransform, whose base form is just ApplyLinear. The HSV variants pass through
 * PackedRgb and FromHsv, which carry alpha around the conversion unchanged.
 */
#include "GR_GraphicOpsColorTransform.h"

#include "CM_Color.h"
#include "UT_ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t LinearChannel(uint8_t x, float factor, float offset)
{
    const float y = float(x) * factor + offset;
    // A NaN factor or offset gives 0, as a value below the range does.
    if (!(y >= 0.0f))
        return 0;
    if (y > 255.0f)
        return 255;
    // The fraction is dropped, not rounded: 101 at factor 0.5 gives 50.5, stored as 50. The checks
    // above keep this conversion within the range of uint8_t.
    return uint8_t(y);
}

uint32_t PackedRgb(VS_RGBA c)
{
    return uint32_t(c.m_red) | uint32_t(c.m_green) << 8 | uint32_t(c.m_blue) << 16;
}

// Amounts are public and may come from preferences: saturation and value
// are kept in [0, 1] (NaN as 0), where the conversion is defined. Amounts
// from 0 to 1 never leave it.
float UnitRange(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

VS_RGBA FromHsv(HSV hsv, uint8_t alpha)
{
    hsv.saturation = UnitRange(hsv.saturation);
    hsv.value = UnitRange(hsv.value);
    uint32_t rgb = 0;
    HSVtoRGB(hsv, rgb);
    VS_RGBA result(rgb);
    result.m_alpha = alpha;
    return result;
}

// Less saturated by the amount, brighter by it, no brighter than 0.9.
VS_RGBA Washed(VS_RGBA color, float amount)
{
    HSV hsv;
    RGBtoHSV(PackedRgb(color), hsv);
    // With amount 0.25, saturation 0.8 becomes 0.6 and value 0.5 becomes 0.75. A value already
    // above 0.9 is lowered to 0.9, even at amount 0.
    hsv.saturation *= 1.0f - amount;
    hsv.value += amount;
    if (hsv.value > 0.9f)
        hsv.value = 0.9f;
    return FromHsv(hsv, color.m_alpha);
}

} // namespace

GR_GraphicOpsColorTransform::~GR_GraphicOpsColorTransform() = default;

const CM_BaseColorObj* GR_GraphicOpsColorTransform::GetColorObj(const CM_ColorId_t&)
{
    return nullptr;
}

VS_RGBA GR_GraphicOpsColorTransform::GetColor(const CM_StylizedColor& color)
{
    // The cast also gives null for a null pointer, so a missing colour and one of another kind
    // both end in the zero colour, untransformed.
    if (const auto* solid = dynamic_cast<const CM_Color*>(color.m_color))
        return ApplyColorTransform(VS_RGBA(solid->GetColor(color.m_style)));
    return VS_RGBA(uint32_t(0));
}

VS_RGBA GR_GraphicOpsColorTransform::GetColor(int value)
{
    return ApplyColorTransform(VS_RGBA(uint32_t(value)));
}

VS_RGBA GR_GraphicOpsColorTransform::ApplyColorTransform(VS_RGBA color) const
{
    return ApplyLinear(color);
}

void GR_GraphicOpsColorTransform::ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) const
{
    if (IsIdentityColorTransform()) {
        std::copy(first, last, out);
        return;
    }
    for (; first != last; ++first, ++out)
        *out = ApplyColorTransform(*first);
}

VS_RGBA GR_GraphicOpsColorTransform::ApplyColorTransform(CM_ColorId_t&, VS_RGBA color)
{
    return ApplyColorTransform(color);
}

bool GR_GraphicOpsColorTransform::IsIdentityColorTransform() const
{
    // Neutral factors and offsets are not enough, since the HSV variants change colours even with
    // them.
    return IsNormalColorTransform() && m_redAdd == 0.0f && m_greenAdd == 0.0f && m_blueAdd == 0.0f && m_alphaAdd == 0.0f
        && m_redMult == 1.0f && m_greenMult == 1.0f && m_blueMult == 1.0f && m_alphaMult == 1.0f;
}

GR_GraphicOpsColorTransform::Parameters GR_GraphicOpsColorTransform::CurrentParameters() const
{
    return {{m_redMult, m_greenMult, m_blueMult, m_alphaMult, m_redAdd, m_greenAdd, m_blueAdd, m_alphaAdd}};
}

VS_RGBA GR_GraphicOpsColorTransform::ApplyLinear(VS_RGBA color) const
{
    const Parameters parameters = CurrentParameters();
    // Comparing the parameters too means a changed factor or offset needs no explicit reset of the
    // cache. A const call writes these members, so threads sharing one object need outside
    // locking.
    if (m_cacheValid && m_cacheInput == color && m_cacheParameters == parameters)
        return m_cacheOutput;
    const VS_RGBA result(LinearChannel(color.m_red, m_redMult, m_redAdd),
        LinearChannel(color.m_green, m_greenMult, m_greenAdd), LinearChannel(color.m_blue, m_blueMult, m_blueAdd),
        LinearChannel(color.m_alpha, m_alphaMult, m_alphaAdd));
    m_cacheInput = color;
    m_cacheOutput = result;
    m_cacheParameters = parameters;
    m_cacheValid = true;
    return result;
}

VS_RGBA GR_GraphicOpsWashColorTransform::ApplyColorTransform(VS_RGBA color) const
{
    return Washed(color, m_amount);
}

GR_GraphicOpsHiliteColorTransform::GR_GraphicOpsHiliteColorTransform(float amount)
    : m_amount(std::clamp(amount, 0.0f, 1.0f))
{ }

VS_RGBA GR_GraphicOpsHiliteColorTransform::ApplyColorTransform(VS_RGBA color) const
{
    const VS_RGBA linear = ApplyLinear(color);
    HSV hsv;
    RGBtoHSV(PackedRgb(linear), hsv);
    // Near-greys keep their saturation, so no faint hue is amplified. At amount 0.5, saturation
    // 0.4 becomes 0.7 and value 0.6 becomes 0.8, while an already bright 0.9 drops to 0.75 to stay
    // distinguishable.
    if (hsv.saturation >= 0.1f)
        hsv.saturation += (1.0f - hsv.saturation) * m_amount;
    if (hsv.value < 0.85f)
        hsv.value += (1.0f - hsv.value) * m_amount;
    else
        hsv.value -= 0.15f;
    // Alpha moves halfway to opaque whatever the amount: 100 becomes 177.
    return FromHsv(hsv, uint8_t(float(linear.m_alpha) + float(255 - linear.m_alpha) * 0.5f));
}

VS_RGBA GR_GraphicOpsColorWashColorTransform::ApplyColorTransform(VS_RGBA color) const
{
    // The incoming colour contributes only its alpha; the wash colour's own alpha is replaced
    // below.
    const uint8_t alpha = ApplyLinear(color).m_alpha;
    VS_RGBA washed = Washed(ApplyLinear(VS_RGBA(m_washColor)), m_amount);
    washed.m_alpha = alpha;
    return washed;
}

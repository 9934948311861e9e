#include "CM_Tint.h"

#include "CM_Color.h"
#include "UT_ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace {

// A channel computed in single precision, truncated toward zero and kept
// within 0 to 255. Checked before the conversion, so that any amount (even
// a huge or undefined one) gives a channel.
uint8_t ClampChannel(float v)
{
    if (!(v >= 0.0f))
        return 0;
    if (v >= 256.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// Truncation toward zero, saturated at the limits of int32_t.
int32_t TruncateToInt(float v)
{
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

float ClampFraction(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return std::min(v, 1.0f);
}

// The destination's markers of its style take new colours computed from the
// source's markers of the source style, pair by pair in order.
template <class Recolour>
void TintEntry(const CM_StylizedColor& source, const CM_StylizedColor& destination, bool flag, Recolour recolour)
{
    const auto* from = dynamic_cast<const CM_Color*>(source.m_color);
    // The palette being tinted hands its own entries in; only the lookup
    // result type is const.
    auto* to = const_cast<CM_Color*>(dynamic_cast<const CM_Color*>(destination.m_color));
    if (!from || !to)
        return;
    // Copies: the source may be the destination itself.
    const CM_GradientValue sourceMarkers = from->GetVersion(source.m_style);
    const CM_GradientValue targetMarkers = to->GetVersion(destination.m_style);
    const size_t count = std::min(sourceMarkers.size(), targetMarkers.size());
    for (size_t i = 0; i < count; ++i) {
        CM_GradientData marker = targetMarkers[i];
        marker.m_color = recolour(sourceMarkers[i].m_color);
        to->ModifyColorMarker(destination.m_style, marker, flag);
    }
}

} // namespace

uint8_t Blend(uint8_t tintChannel, uint8_t channel, int32_t percentage)
{
    const float p = static_cast<float>(percentage);
    const float a = static_cast<float>(tintChannel) * p / 100.0f;
    const float b = static_cast<float>(channel) * (100.0f - p) / 100.0f;
    // Each part alone may pass 255 for percentages outside 0 to 100; capping
    // at 256 keeps the conversion defined and the sum's answer the same.
    const auto part = [](float v) { return v < 0.0f ? 0u : static_cast<uint32_t>(std::min(v, 256.0f)); };
    const uint32_t sum = part(a) + part(b);
    return sum >= 256 ? 255 : static_cast<uint8_t>(sum);
}

CM_TintBlendFunc::CM_TintBlendFunc(const CM_Rgba& colour, int32_t percentage, bool flag)
    : m_color(colour)
    , m_percentage(percentage)
    , m_flag(flag)
{ }

CM_Rgba CM_TintBlendFunc::GetRgbaColor(const CM_Rgba& c) const
{
    return CM_Rgba(Blend(m_color.m_red, c.m_red, m_percentage), Blend(m_color.m_green, c.m_green, m_percentage),
        Blend(m_color.m_blue, c.m_blue, m_percentage), Blend(m_color.m_alpha, c.m_alpha, m_percentage));
}

void CM_TintBlendFunc::operator()(const CM_StylizedColor& source, const CM_StylizedColor& destination) const
{
    TintEntry(source, destination, m_flag, [this](const CM_Rgba& c) { return GetRgbaColor(c); });
}

CM_TintOffsetFunc::CM_TintOffsetFunc(const CM_TintOffsetParam& param, bool flag)
    : CM_TintOffsetParam(param)
    , m_flag(flag)
{ }

void CM_TintOffsetFunc::GetRgbaColor(CM_Rgba& colour) const
{
    const float k = m_amount;
    const auto shift = [k](int32_t offset, uint8_t channel) {
        return ClampChannel(static_cast<float>(offset) * k + static_cast<float>(channel));
    };
    if (m_mode == kRgb) {
        colour.m_red = shift(m_rgb.m_red, colour.m_red);
        colour.m_green = shift(m_rgb.m_green, colour.m_green);
        colour.m_blue = shift(m_rgb.m_blue, colour.m_blue);
    } else {
        HSV hsv;
        RGBtoHSV(colour.Packed() & 0xFFFFFFu, hsv);
        // The remainder by 361, not 360, is deliberate: palettes tinted so
        // far got exactly these colours, and the same settings must go on
        // giving them. A hue of 360 is the colour of hue 0.
        int32_t hue = TruncateToInt(m_hsv.m_hue * k + hsv.hue) % 361;
        if (hue < 0)
            hue += 360;
        hsv.hue = static_cast<float>(hue);
        hsv.saturation = ClampFraction(m_hsv.m_saturation * k + hsv.saturation);
        hsv.value = ClampFraction(m_hsv.m_value * k + hsv.value);
        uint32_t rgb = 0;
        HSVtoRGB(hsv, rgb);
        colour.m_red = static_cast<uint8_t>(rgb & 0xFFu);
        colour.m_green = static_cast<uint8_t>((rgb >> 8) & 0xFFu);
        colour.m_blue = static_cast<uint8_t>((rgb >> 16) & 0xFFu);
    }
    colour.m_alpha = shift(m_alphaOffset, colour.m_alpha);
}

void CM_TintOffsetFunc::operator()(const CM_StylizedColor& source, const CM_StylizedColor& destination) const
{
    TintEntry(source, destination, m_flag, [this](const CM_Rgba& c) {
        CM_Rgba result = c;
        GetRgbaColor(result);
        return result;
    });
}

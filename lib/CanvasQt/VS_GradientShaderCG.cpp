/*
 * Builds the gradient anew on each draw: the link samples the colour's stops, the transform
 * recolours them one by one, and the canvas paints the result.
 */
#include "VS_GradientShaderCG.h"

#include "VS_CanvasCG.h"
#include "VS_ColorTransform.h"
#include "VS_GraphicOpsLink.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

VS_GradientShaderCG::VS_GradientShaderCG(CM_Color* colour)
    : VS_GradientShader(colour)
{ }

void VS_GradientShaderCG::Draw(
    CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector&, const VS_Vector&, unsigned char)
{
    // A canvas of another back end casts to null; the draw then ends early and leaves the dirty
    // flag as it was.
    auto* canvas = dynamic_cast<VS_CanvasCG*>(VS_GraphicOpsLink::Canvas(ops));
    if (!canvas || !GetColor())
        return;
    VS_GradientData data;
    VS_GraphicOpsLink::Gradient(*GetColor(), &ops, data);
    m_linear = data.m_type == 1;
    QLinearGradient linear(0.0, 0.0, 1.0, 0.0);
    QRadialGradient radial(0.0, 0.0, 1.0);
    QGradient& gradient = m_linear ? static_cast<QGradient&>(linear) : static_cast<QGradient&>(radial);
    gradient.setSpread(QGradient::PadSpread);
    const auto colourAt = [&](double position, VS_RGBA c) {
        // std::clamp would let NaN through, so such stops are dropped first; finite ones are
        // pulled in, 1.2 to 1.
        if (!std::isfinite(position))
            return;
        if (transform)
            c = transform->ApplyColorTransform(c);
        gradient.setColorAt(std::clamp(position, 0.0, 1.0), QColor(c.m_red, c.m_green, c.m_blue, c.m_alpha));
    };
    // setColorAt replaces a stop at an equal position, so a listed stop at 0 wins over this start
    // colour.
    colourAt(0.0, data.m_start);
    for (const VS_GradientData::Stop& stop : data.m_stops)
        colourAt(stop.m_position, stop.m_colour);
    canvas->DrawGradient(gradient);
    SetColorDirty(false);
}

#pragma once

// Swatches drawn the plain way, one drawPoint per pixel, column by column and
// each column top to bottom: what the scan-line drawing must reproduce pixel
// for pixel, and the peer its speed is measured against.

#include "CM_Color.h"
#include "UT_ColorConversion.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <cmath>

namespace cmtest {

inline QColor ReferenceOverChecker(int x, int y, const CM_Rgba& colour)
{
    const uint32_t background = (x / 4 + y / 4) % 2 == 0 ? 0xFFFFFFu : 0xD2D2D2u;
    uint32_t result = 0;
    BlendColor(background, colour, result);
    return QColor(int(result & 0xFF), int((result >> 8) & 0xFF), int((result >> 16) & 0xFF));
}

inline void ReferenceSolid(const QRect& rect, QPainter& painter, const CM_Rgba& colour)
{
    for (int x = 0; x < rect.width(); ++x)
        for (int y = 0; y < rect.height(); ++y) {
            painter.setPen(y <= rect.height() / 2 ? QColor(colour.m_red, colour.m_green, colour.m_blue)
                                                  : ReferenceOverChecker(x, y, colour));
            painter.drawPoint(rect.left() + x, rect.top() + y);
        }
}

inline void ReferenceGradient(
    const QRect& rect, QPainter& painter, const CM_Color& colour, const CM_StyleId& style, bool radial)
{
    const int w = rect.width();
    const int h = rect.height();
    const int cx = int(w * 0.5);
    const int cy = int(h * 0.5);
    const double r = std::sqrt(double(cx * cx + cy * cy));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            double t = 0.0;
            if (radial && r > 0.0)
                t = std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy))) / r;
            else if (!radial && w > 1)
                t = double(x) / double(w - 1);
            painter.setPen(ReferenceOverChecker(x, y, colour.GetColor(style, t)));
            painter.drawPoint(rect.left() + x, rect.top() + y);
        }
}

} // namespace cmtest

#include "GUT_PenStyleRender.h"

#include "CPenStyle.h"
#include "PL_DeviceContext.h"
#include "UT_Rect.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

QColor Unpacked(unsigned long colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The rectangle inset so that a disc in it covers `size` per cent of `rect`
// in each direction.
QRect Inset(const UT_Rect& rect, const UT_Point& origin, uint64_t size)
{
    const double factor = (100.0 - static_cast<double>(size)) / 100.0;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int dx = static_cast<int>(std::ceil(width * factor / 2.0));
    const int dy = static_cast<int>(std::ceil(height * factor / 2.0));
    return QRect(rect.left + origin.x + dx, rect.top + origin.y + dy, width - 2 * dx, height - 2 * dy);
}

} // namespace

void GUT_PenStyleRender::DrawInEditor(
    const PL_DeviceContext& context, UT_Rect& rect, unsigned long outerColour, unsigned long innerColour) const
{
    QPainter* painter = context.GetPainter();
    if (!painter)
        return;
    uint64_t outer = m_style.m_maxSize;
    uint64_t inner = m_style.m_usePressure ? m_style.m_minSize : m_style.m_maxSize;
    if (outer > 100 || inner > 100) {
        // A pen without width has nothing to scale by.
        inner = outer > 0 ? inner * 100 / outer : 100;
        outer = 100;
    }
    // A minimum above the maximum would reach past the rectangle.
    inner = std::min<uint64_t>(inner, 100);
    outer = std::max<uint64_t>(outer, 8);

    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::black));
    painter->setBrush(Unpacked(outerColour));
    painter->drawEllipse(Inset(rect, context.GetOrigin(), outer));
    painter->setPen(QPen(Unpacked(innerColour)));
    painter->setBrush(Unpacked(innerColour));
    painter->drawEllipse(Inset(rect, context.GetOrigin(), inner));
    painter->setPen(pen);
    painter->setBrush(brush);
}

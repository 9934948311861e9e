/*
 * Measures the text first, then either centres it whole or paints the dots at the right and the
 * beginning of the text in the space left of them. Both overloads take the same steps, one through
 * QPainter and one through QStyle.
 */
#include "GUT_DrawText.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>

namespace {

const QString& Ellipsis()
{
    static const QString dots = QStringLiteral("...");
    return dots;
}

} // namespace

void GUT_DrawText::DrawCenteredTextWithElipsis(QPainter& painter, const QRect& rect, const QString& text)
{
    if (text.isEmpty())
        return;
    // The measured width is what the text needs and may exceed the rectangle, which is how an
    // overlong text is noticed.
    if (painter.boundingRect(rect, Qt::AlignCenter, text).width() <= rect.width()) {
        painter.drawText(rect, Qt::AlignCenter, text);
        return;
    }
    const int dotsWidth = painter.boundingRect(rect, Qt::AlignCenter, Ellipsis()).width();
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, Ellipsis());
    QRect shortened = rect;
    // With a right edge at 99 and dots 12 wide, the text ends at 87 and does not run under the
    // dots.
    shortened.setRight(rect.right() - dotsWidth);
    painter.drawText(shortened, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void GUT_DrawText::DrawCenteredTextWithElipsis(const QStyle& style, QPainter& painter, const QRect& rect,
    const QPalette& palette, bool enabled, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    if (style.itemTextRect(metrics, rect, Qt::AlignCenter, enabled, text).width() <= rect.width()) {
        style.drawItemText(&painter, rect, Qt::AlignCenter, palette, enabled, text);
        return;
    }
    const int dotsWidth = style.itemTextRect(metrics, rect, Qt::AlignCenter, enabled, Ellipsis()).width();
    style.drawItemText(&painter, rect, Qt::AlignRight | Qt::AlignVCenter, palette, enabled, Ellipsis());
    QRect shortened = rect;
    shortened.setRight(rect.right() - dotsWidth);
    // The style draws without clipping to the rectangle.
    painter.save();
    // Intersecting keeps any clip the caller has set; restore() then brings that clip back.
    painter.setClipRect(shortened, Qt::IntersectClip);
    style.drawItemText(&painter, shortened, Qt::AlignLeft | Qt::AlignVCenter, palette, enabled, text);
    painter.restore();
}

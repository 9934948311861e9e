/*
 * Draws a vertical red pointer and moves it without repainting what lies beneath. Each draw can
 * put back the strip saved at the last position, saves the pixels at the new one when the painter
 * is on a pixmap, then paints the pointer over them. The strip and m_lastX carry this from one
 * call to the next, so they must describe the same place.
 */
#include "SE_PlaybackPointerDisplay.h"

#include "PL_DeviceContext.h"
#include "UT_Point.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kSePointerRed = 0x0000FF;

// The pixmap a painter draws on; null for other devices (a widget), from
// which nothing can be read back.
QPixmap* sePointerPixmapOf(QPainter* painter)
{
    if (!painter || !painter->device() || painter->device()->devType() != QInternal::Pixmap)
        return nullptr;
    return static_cast<QPixmap*>(painter->device());
}

} // namespace

SE_PlaybackPointerDisplay::SE_PlaybackPointerDisplay(bool withHead)
    : m_withHead(withHead)
{ }

SE_PlaybackPointerDisplay::~SE_PlaybackPointerDisplay()
{
    delete m_savedStrip;
}

void SE_PlaybackPointerDisplay::DrawPointer(PL_DeviceContext& dc, int32_t top, int32_t bottom, int32_t x, bool restore)
{
    QPainter* painter = dc.GetPainter();
    if (!painter)
        return;
    const int32_t half = HalfWidth();
    // The strip spans x - half to x + half: 7 columns with the head, 3 without.
    const int32_t stripWidth = 2 * half + 1;
    const int32_t h = bottom - top;
    if (!m_savedStrip)
        // A pane shorter than its margins still gets a strip of one row.
        m_savedStrip = new QPixmap(stripWidth, std::max(h, 1));
    const UT_Point origin = dc.GetOrigin();
    // Restoring precedes saving; otherwise, when the two places overlap, the strip would pick up
    // the old pointer. An m_lastX of -1 means nothing has been drawn yet.
    if (restore && m_lastX != -1)
        painter->drawPixmap(int(int64_t(m_lastX) - half + origin.x), int(int64_t(top) + origin.y), *m_savedStrip);
    if (QPixmap* source = sePointerPixmapOf(painter)) {
        QPainter strip(m_savedStrip);
        // Source mode replaces the strip's old pixels outright instead of blending with them.
        strip.setCompositionMode(QPainter::CompositionMode_Source);
        strip.drawPixmap(QPoint(0, 0), *source,
            QRect(int(int64_t(x) - half + origin.x), int(int64_t(top) + origin.y), m_savedStrip->width(),
                m_savedStrip->height()));
    }
    dc.ChangePen(kSePointerRed, 1);
    if (m_withHead) {
        dc.ChangeBrush(kSePointerRed);
        dc.FillPolygon({UT_Point(x - half, top), UT_Point(x - half, top + 20), UT_Point(x, top + half + 20),
            UT_Point(x + half, top + 20), UT_Point(x + half, top)});
    }
    dc.MoveTo(UT_Point(x, top));
    dc.LineTo(UT_Point(x, bottom - 1));
    m_lastX = x;
}

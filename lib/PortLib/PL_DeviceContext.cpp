/*
 * Draws through a QPainter in integer coordinates. Each drawing method adds the origin in 64-bit
 * arithmetic, so the sum cannot overflow, and then clips, clamps or refuses what falls outside the
 * coordinate range. The painter is either borrowed, through the constructor or SetPainter, or made
 * and owned by Create, and EndOwnedPainter runs before each change. Without a painter, drawing
 * does nothing. Pen, brush and font live in the painter and go with it, while the origin and pen
 * position live here and survive a change.
 */
#include "PL_DeviceContext.h"

#include "PL_Bitmap.h"
#include "PL_Window.h"
#include "UT_Rect.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kMin = PL_DeviceContext::kMinCoordinate;
constexpr int32_t kMax = PL_DeviceContext::kMaxCoordinate;

// Red is the lowest byte: 0x000000FF is pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor ColorOf(uint32_t packed)
{
    return QColor(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF), 255);
}

bool InRange(int64_t x, int64_t y)
{
    return x >= kMin && x <= kMax && y >= kMin && y <= kMax;
}

int32_t Clamp(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMin, kMax));
}

struct End
{
    int64_t x;
    int64_t y;
};

// Moves the ends along the line into [kMin, kMax] on one axis; false when the
// segment lies wholly outside. `along` picks the axis.
bool ClipAxis(End& a, End& b, bool alongX)
{
    auto key = [alongX](const End& e) { return alongX ? e.x : e.y; };
    auto other = [alongX](End& e) -> int64_t& { return alongX ? e.y : e.x; };
    auto main = [alongX](End& e) -> int64_t& { return alongX ? e.x : e.y; };
    End* low = &a;
    End* high = &b;
    if (key(*low) > key(*high))
        std::swap(low, high);
    // Past this test, an end outside the range has its partner on the other side of that limit, so
    // d1 - d0 below is not zero when it divides.
    if ((key(*low) < kMin && key(*high) < kMin) || (key(*low) > kMax && key(*high) > kMax))
        return false;
    // Both cuts use the original ends, even after one has moved. From (0, 0) to (32766, 100) along
    // x, the high end moves to x 16383 and y 100 * 16383 / 32766 = 50.
    const double d0 = double(key(*low));
    const double d1 = double(key(*high));
    const double o0 = double(other(*low));
    const double o1 = double(other(*high));
    if (key(*low) < kMin) {
        other(*low) = static_cast<int64_t>(o0 + (o1 - o0) * (double(kMin) - d0) / (d1 - d0));
        main(*low) = kMin;
    }
    if (key(*high) > kMax) {
        other(*high) = static_cast<int64_t>(o0 + (o1 - o0) * (double(kMax) - d0) / (d1 - d0));
        main(*high) = kMax;
    }
    return true;
}

} // namespace

PL_DeviceContext::PL_DeviceContext(QPainter* painter)
    : m_painter(painter)
{ }

PL_DeviceContext::~PL_DeviceContext()
{
    EndOwnedPainter();
}

void PL_DeviceContext::EndOwnedPainter()
{
    if (m_ownsPainter && m_painter) {
        if (m_painter->isActive())
            m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownsPainter = false;
}

void PL_DeviceContext::Create(const PL_Window& window)
{
    // Qt allows one active painter per device, so the old one must end before a new one starts on
    // the same device. With no device the context is left without a painter.
    EndOwnedPainter();
    if (QPaintDevice* device = window.GetPaintDevice()) {
        m_painter = new QPainter(device);
        m_ownsPainter = true;
    }
}

void PL_DeviceContext::Create(const PL_Bitmap& bitmap)
{
    EndOwnedPainter();
    // The context takes no share of the bitmap, so some handle must keep the pixmap alive until
    // the painter ends.
    if (QPixmap* pixmap = bitmap.GetQPixmap()) {
        m_painter = new QPainter(pixmap);
        m_ownsPainter = true;
    }
}

void PL_DeviceContext::SetPainter(QPainter* painter)
{
    // This also clears the ownership flag, so the borrowed painter is not deleted later.
    EndOwnedPainter();
    m_painter = painter;
}

void PL_DeviceContext::LineTo(const UT_Point& point)
{
    End a {int64_t(m_penPosition.x) + m_origin.x, int64_t(m_penPosition.y) + m_origin.y};
    End b {int64_t(point.x) + m_origin.x, int64_t(point.y) + m_origin.y};
    // Must follow the computation of `a`, which still needs the old pen position.
    m_penPosition = point;
    // The x pass may leave y out of range; the y pass then interpolates between x values already
    // in range, so they stay there.
    if (!m_painter || !ClipAxis(a, b, true) || !ClipAxis(a, b, false))
        return;
    QPainterPath path(QPointF(double(a.x), double(a.y)));
    path.lineTo(double(b.x), double(b.y));
    m_painter->strokePath(path, m_painter->pen());
}

void PL_DeviceContext::FrameRect(const UT_Rect& rect)
{
    if (!m_painter)
        return;
    const int32_t l = Clamp(int64_t(rect.left) + m_origin.x), t = Clamp(int64_t(rect.top) + m_origin.y);
    const int32_t r = Clamp(int64_t(rect.right) + m_origin.x), b = Clamp(int64_t(rect.bottom) + m_origin.y);
    const QBrush brush = m_painter->brush();
    m_painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the width given: 10 to 19 passes 9 and marks
    // ten columns.
    m_painter->drawRect(l, t, r - l, b - t);
    m_painter->setBrush(brush);
}

void PL_DeviceContext::FillRect(const UT_Rect& rect)
{
    if (!m_painter)
        return;
    const int32_t l = Clamp(int64_t(rect.left) + m_origin.x), t = Clamp(int64_t(rect.top) + m_origin.y);
    const int32_t r = Clamp(int64_t(rect.right) + m_origin.x), b = Clamp(int64_t(rect.bottom) + m_origin.y);
    // A QRect made from two points includes both: 0 to 9 fills ten columns.
    m_painter->fillRect(QRect(QPoint(l, t), QPoint(r, b)), m_painter->brush());
}

void PL_DeviceContext::FillPolygon(const std::vector<UT_Point>& points)
{
    if (!m_painter || points.empty())
        return;
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t x = int64_t(points[i].x) + m_origin.x;
        const int64_t y = int64_t(points[i].y) + m_origin.y;
        if (!InRange(x, y))
            return;
        if (i == 0)
            path.moveTo(double(x), double(y));
        else
            path.lineTo(double(x), double(y));
    }
    // The brush fills the path as if closed, by the odd-even rule, but the pen draws no edge from
    // the last point back to the first.
    m_painter->drawPath(path);
}

void PL_DeviceContext::DrawPoint(const UT_Point& point, uint32_t colour)
{
    const int64_t x = int64_t(point.x) + m_origin.x;
    const int64_t y = int64_t(point.y) + m_origin.y;
    if (!m_painter || !InRange(x, y))
        return;
    const QPen previous = m_painter->pen();
    m_painter->setPen(QPen(ColorOf(colour), 1));
    m_painter->drawPoint(int(x), int(y));
    m_painter->setPen(previous);
}

void PL_DeviceContext::DrawText(const UT_String& text, const UT_Point& point, uint32_t)
{
    const int64_t x = int64_t(point.x) + m_origin.x;
    const int64_t y = int64_t(point.y) + m_origin.y;
    if (!m_painter || !InRange(x, y))
        return;
    // The point is the left end of the baseline, not the top left corner of the text.
    m_painter->drawText(QPoint(int(x), int(y)), text.ToQString());
}

void PL_DeviceContext::ChangePen(uint32_t colour, unsigned width)
{
    // Width 0 gives Qt's cosmetic pen, one pixel wide under any transform.
    if (m_painter)
        m_painter->setPen(QPen(QBrush(ColorOf(colour)), double(width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void PL_DeviceContext::ChangeBrush(uint32_t colour)
{
    if (m_painter)
        m_painter->setBrush(QBrush(ColorOf(colour)));
}

void PL_DeviceContext::GetFontInfo(int& height, int& descent) const
{
    // The outputs keep their old values here, so callers should set them beforehand.
    if (!m_painter)
        return;
    const QFontMetrics metrics(m_painter->font());
    height = metrics.height();
    descent = metrics.descent();
}

int PL_DeviceContext::GetTextSize(const UT_String& text) const
{
    return m_painter ? QFontMetrics(m_painter->font()).horizontalAdvance(text.ToQString()) : 0;
}

bool PL_DeviceContext::GetClipRect(UT_Rect& rect) const
{
    if (!m_painter)
        return false;
    const QRect viewport = m_painter->viewport();
    if (viewport.right() < viewport.left() || viewport.bottom() < viewport.top())
        return false;
    // Turns device coordinates back into the caller's. The right and bottom are the last pixels
    // inside: a viewport 100 wide at 0 with origin 10 gives -10 to 89.
    rect = UT_Rect(viewport.left() - m_origin.x, viewport.top() - m_origin.y, viewport.right() - m_origin.x,
        viewport.bottom() - m_origin.y);
    return true;
}

bool PL_DeviceContext::RectIsVisible(const UT_Rect& rect) const
{
    if (!m_painter)
        return false;
    const int32_t l = Clamp(int64_t(rect.left) + m_origin.x), t = Clamp(int64_t(rect.top) + m_origin.y);
    const int32_t r = Clamp(int64_t(rect.right) + m_origin.x), b = Clamp(int64_t(rect.bottom) + m_origin.y);
    return m_painter->viewport().intersects(QRect(QPoint(l, t), QPoint(r, b)));
}

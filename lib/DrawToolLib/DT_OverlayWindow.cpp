/*
 * Keeps the rubber band, the lasso and the text caret as plain state shown on a layer above the
 * drawing, or draws them straight onto the view's canvas when there is no layer. With a surface,
 * the draw and erase calls change that state and ask for a repaint of the touched pixels; the
 * surface later calls Paint, which shows whatever the state holds by then. A change therefore has
 * to reach both the state and Repaint, and an old area must be reported before it is overwritten.
 * Whether m_surface is set decides the route.
 */
#include "DT_OverlayWindow.h"

#include "CGraphicOps.h"
#include "GR_Point2d.h"
#include "VS_Canvas.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <algorithm>

namespace {

// A static inside the function is built on first use, so installing a factory does not depend on
// the order in which globals are initialised.
DT_OverlayWindow::SurfaceFactory& InstalledFactory()
{
    static DT_OverlayWindow::SurfaceFactory s_factory;
    return s_factory;
}

// The overlay's colours: a translucent blue band with a stronger outline,
// the lasso in the outline's blue, a black caret.
const QColor kBandFill(0, 0, 255, 56);
const QColor kBandLine(0, 0, 255, 153);

// The alpha comes from the argument and the colour's own is ignored, so an opaque palette colour
// can serve for a translucent fill.
VS_RGBA ToRGBA(const QColor& colour, int alpha)
{
    return VS_RGBA(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()), uint8_t(alpha));
}

VS_Vector ToModel(CGraphicOps& ops, int x, int y)
{
    GR_Point2d model;
    ops.DeviceToModel(UT_Point(x, y), model);
    return VS_Vector(float(model.m_x), float(model.m_y), 0.0f);
}

// Draws on the view's canvas when there is no surface; false when the
// canvas cannot draw now.
template <class Body> void DrawOnCanvas(const CGraphicOps& ops, Body body)
{
    // The body takes a non-const CGraphicOps while ops is const, hence the copy. If BeginDraw
    // refuses, the body is skipped and EndDraw is not called, which keeps the two paired.
    CGraphicOps copy(ops);
    VS_Canvas* canvas = copy.GetVisualBuilder();
    if (!canvas || !canvas->BeginDraw(true, false, false))
        return;
    body(copy, *canvas);
    canvas->EndDraw(true);
}

// Sorts the corners, as a drag may run in either direction. A QRect made from two points includes
// both of them: x from 30 to 10 gives left 10, right 30 and width 21.
QRect BandRect(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

} // namespace

DT_OverlaySurface::~DT_OverlaySurface() = default;

void DT_OverlayWindow::SetSurfaceFactory(SurfaceFactory factory)
{
    InstalledFactory() = std::move(factory);
}

DT_OverlayWindow::DT_OverlayWindow(QWidget* host)
    : m_host(host)
{
    CreateOverlayWindow();
}

DT_OverlayWindow::~DT_OverlayWindow()
{
    // Releases the surface while the band, lasso and caret still exist, since it was handed a
    // reference to this object and paints from them.
    DestroyOverlayWindow();
}

void DT_OverlayWindow::CreateOverlayWindow()
{
    // With no host or no factory m_surface stays null after this, which sends later drawing to the
    // canvas.
    m_surface.reset();
    if (m_host && InstalledFactory())
        m_surface = InstalledFactory()(*this, m_host);
}

void DT_OverlayWindow::RecreateOverlayWindow()
{
    if (m_surface && m_surface->GetSize() == m_surface->GetHostSize())
        return;
    if (m_surface)
        m_surface->FollowHost();
    else
        CreateOverlayWindow();
}

void DT_OverlayWindow::DestroyOverlayWindow()
{
    m_surface.reset();
}

void DT_OverlayWindow::SetCursorWidget(QObject* widget)
{
    // Dropping the old connections first stops a replaced widget from reporting here, and keeps a
    // widget that is set twice from being connected twice.
    if (m_cursorWidget)
        disconnect(m_cursorWidget, nullptr, this, nullptr);
    m_cursorWidget = widget;
    if (widget)
        connect(widget, &QObject::destroyed, this, &DT_OverlayWindow::OnCursorDestroyed);
}

void DT_OverlayWindow::Clear()
{
    if (m_cursorWidget)
        m_cursorWidget->setProperty("visible", false);
    // The areas are taken from the band and the runs, so they must be reported before that state
    // is dropped.
    if (m_hasBand)
        Repaint(m_band.adjusted(-1, -1, 1, 1));
    m_hasBand = false;
    for (const QPolygon& run : m_lasso)
        Repaint(run.boundingRect().adjusted(-1, -1, 1, 1));
    m_lasso.clear();
}

void DT_OverlayWindow::Repaint(const QRect& area)
{
    if (m_surface)
        m_surface->Repaint(area);
}

void DT_OverlayWindow::DrawSelectRect(const CGraphicOps& ops, int x1, int y1, int x2, int y2, bool)
{
    if (m_surface) {
        // The old rectangle is repainted as well as the new one, because the band may have shrunk
        // or moved away from it. The extra pixel on each side leaves room for the outline.
        if (m_hasBand)
            Repaint(m_band.adjusted(-1, -1, 1, 1));
        m_band = BandRect(x1, y1, x2, y2);
        m_hasBand = true;
        Repaint(m_band.adjusted(-1, -1, 1, 1));
        return;
    }
    DrawOnCanvas(ops, [&](CGraphicOps& model, VS_Canvas& canvas) {
        const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
        // Zigzag order, as a triangle strip needs: triangles 0-1-2 and 1-2-3 fill the rectangle.
        // The outline has to walk round the edge instead, hence 0, 1, 3, 2, 0.
        const VS_Vector corners[4]
            = {ToModel(model, x1, y1), ToModel(model, x1, y2), ToModel(model, x2, y1), ToModel(model, x2, y2)};
        canvas.BeginTriangleStrip();
        canvas.AddColor(ToRGBA(highlight.darker(120), 50));
        for (const VS_Vector& corner : corners)
            canvas.AddVertice(corner);
        canvas.EndObject();
        canvas.BeginPolyline();
        canvas.AddColor(ToRGBA(highlight, 255));
        for (int i : {0, 1, 3, 2, 0})
            canvas.AddVertice(corners[i]);
        canvas.EndObject();
    });
}

void DT_OverlayWindow::EraseSelectRect(const CGraphicOps&, int x1, int y1, int x2, int y2, bool)
{
    if (!m_surface)
        return;
    const QRect area = BandRect(x1, y1, x2, y2).adjusted(-1, -1, 1, 1);
    // The band is dropped when the erased area covers it completely. One that reaches outside
    // stays, and the repaint below shows it again.
    if (m_hasBand && area.contains(m_band))
        m_hasBand = false;
    Repaint(area);
}

void DT_OverlayWindow::DrawLassoPath(const CGraphicOps& ops, const std::vector<UT_Point>& points, int count, bool)
{
    if (points.size() <= 1 || count <= 0)
        return;
    // Limits count to the segments that exist. With 5 points, a count of 2 starts at index 2 and
    // takes points 2, 3 and 4; a count of 10 becomes 4 and starts at 0.
    const size_t segments = std::min(size_t(count), points.size() - 1);
    const size_t first = points.size() - segments - 1;
    if (m_surface) {
        QPolygon run;
        for (size_t i = first; i < points.size(); ++i)
            run << QPoint(points[i].x, points[i].y);
        m_lasso.push_back(run);
        Repaint(run.boundingRect().adjusted(-1, -1, 1, 1));
        return;
    }
    DrawOnCanvas(ops, [&](CGraphicOps& model, VS_Canvas& canvas) {
        const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
        canvas.BeginPolyline();
        canvas.AddColor(ToRGBA(highlight.lighter(120), 255));
        for (size_t i = first; i < points.size(); ++i)
            canvas.AddVertice(ToModel(model, points[i].x, points[i].y));
        canvas.EndObject();
    });
}

void DT_OverlayWindow::DrawTextCursor(const CGraphicOps& ops, const UT_Point& a, const UT_Point& b)
{
    if (m_surface) {
        RecreateOverlayWindow();
        // The previous caret's area is repainted before m_caret is replaced. A caret given from
        // bottom to top would make a rectangle of negative height, so it is normalized first.
        if (m_hasCaret)
            Repaint(QRect(m_caret.p1(), m_caret.p2()).normalized().adjusted(-1, -1, 1, 1));
        m_caret = QLine(a.x, a.y, b.x, b.y);
        m_hasCaret = true;
        Repaint(QRect(m_caret.p1(), m_caret.p2()).normalized().adjusted(-1, -1, 1, 1));
        return;
    }
    DrawOnCanvas(ops, [&](CGraphicOps& model, VS_Canvas& canvas) {
        canvas.SetLineWidth(1.0f);
        canvas.BeginLineList();
        canvas.AddColor(VS_RGBA(0, 0, 0, 255));
        canvas.AddVertice(ToModel(model, a.x, a.y));
        canvas.AddVertice(ToModel(model, b.x, b.y));
        canvas.EndObject();
    });
}

void DT_OverlayWindow::EraseTextCursor(const CGraphicOps&, const UT_Point&, const UT_Point&)
{
    if (m_surface) {
        RecreateOverlayWindow();
        m_hasCaret = false;
        // Repaints the whole surface plus a pixel all round, so the result does not depend on the
        // points passed in.
        const QSize size = m_surface->GetSize();
        Repaint(QRect(QPoint(-1, -1), QSize(size.width() + 2, size.height() + 2)));
        return;
    }
    if (m_cursorWidget)
        m_cursorWidget->setProperty("visible", false);
}

void DT_OverlayWindow::Paint(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_hasBand) {
        painter.setPen(QPen(kBandLine, 1.0));
        painter.setBrush(kBandFill);
        // Takes back the pixel that QRect counts for its inclusive edge: a band from 10 to 30 has
        // width 21 and is drawn 20 wide, so its outline falls on 10 and 30.
        painter.drawRect(QRectF(m_band.x(), m_band.y(), m_band.width() - 1, m_band.height() - 1));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kBandLine, 1.0));
    for (const QPolygon& run : m_lasso)
        painter.drawPolyline(run);
    if (m_hasCaret) {
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawLine(m_caret);
    }
}

void DT_OverlayWindow::OnCursorDestroyed(QObject* object)
{
    // The comparison keeps a newer widget from being forgotten when the signal comes from another
    // object.
    if (object == m_cursorWidget)
        m_cursorWidget = nullptr;
}

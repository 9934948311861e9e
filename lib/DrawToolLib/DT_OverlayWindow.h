#pragma once

#include "UT_Point.h"

#include <QLine>
#include <QObject>
#include <QPolygon>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class CGraphicOps;
class QPainter;
class QWidget;

// What shows an overlay on screen: a transparent layer over the host
// widget that paints the overlay's content and lets every mouse event
// through. Made by the factory the program installs.
class DT_OverlaySurface
{
public:
    virtual ~DT_OverlaySurface();
    // Schedules a repaint of the area (device pixels of the host).
    virtual void Repaint(const QRect& area) = 0;
    virtual QSize GetSize() const = 0;
    virtual QSize GetHostSize() const = 0;
    // Takes the host's size again.
    virtual void FollowHost() = 0;
};

// The transparent layer over a canvas widget into which the tools draw
// rubber bands, lassos and the text caret without repainting the drawing
// below. The canvas view creates it over its widget and clears it before
// each repaint. All coordinates are device pixels of the host widget.
//
// Without a surface (no factory installed, or no host) the band, the lasso
// and the caret are drawn straight onto the view's canvas instead.
class DT_OverlayWindow : public QObject
{
    Q_OBJECT

public:
    using SurfaceFactory = std::function<std::unique_ptr<DT_OverlaySurface>(DT_OverlayWindow&, QWidget* host)>;
    // Installed once at start-up by the program's user interface.
    static void SetSurfaceFactory(SurfaceFactory factory);

    explicit DT_OverlayWindow(QWidget* host);
    ~DT_OverlayWindow() override;

    QWidget* GetHost() const { return m_host; }
    DT_OverlaySurface* GetSurface() const { return m_surface.get(); }

    void CreateOverlayWindow();
    // Follows the host's size.
    void RecreateOverlayWindow();
    void DestroyOverlayWindow();
    // Before the canvas repaints: hides the cursor widget and drops the band
    // and the lasso (the caret stays until erased).
    void Clear();
    // A widget hidden by Clear; forgotten when it is destroyed.
    void SetCursorWidget(QObject* widget);

    void DrawSelectRect(const CGraphicOps& ops, int x1, int y1, int x2, int y2, bool flush);
    // Clears the band's rectangle grown by one pixel on every side.
    void EraseSelectRect(const CGraphicOps& ops, int x1, int y1, int x2, int y2, bool flush);
    // The last `count` segments of the lasso.
    void DrawLassoPath(const CGraphicOps& ops, const std::vector<UT_Point>& points, int count, bool flush);
    void DrawTextCursor(const CGraphicOps& ops, const UT_Point& a, const UT_Point& b);
    void EraseTextCursor(const CGraphicOps& ops, const UT_Point& a, const UT_Point& b);

    // Paints what the overlay shows; the surface calls it.
    void Paint(QPainter& painter) const;
    // What is shown now, for the surface and for tests.
    bool HasBand() const { return m_hasBand; }
    const QRect& GetBand() const { return m_band; }
    const std::vector<QPolygon>& GetLassoRuns() const { return m_lasso; }
    bool HasCaret() const { return m_hasCaret; }

public Q_SLOTS:
    void OnCursorDestroyed(QObject* object);

private:
    void Repaint(const QRect& area);

    QWidget* m_host = nullptr;
    // Held as the object whose destruction it watches.
    QObject* m_cursorWidget = nullptr;
    std::unique_ptr<DT_OverlaySurface> m_surface;
    bool m_hasBand = false;
    QRect m_band;
    // The lasso as drawn, a run of segments per draw.
    std::vector<QPolygon> m_lasso;
    bool m_hasCaret = false;
    QLine m_caret;
};

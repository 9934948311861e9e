#pragma once

#include "UT_Point.h"

#include <QObject>

#include <vector>

class CGraphicOps;
class QWidget;

// The transparent layer over a canvas widget into which the tools draw
// rubber bands, lassos and the text caret without repainting the drawing
// below. The canvas view creates it over its widget and clears it before
// each repaint. All coordinates are device pixels of the host widget.
class DT_OverlayWindow : public QObject
{
    Q_OBJECT

public:
    explicit DT_OverlayWindow(QWidget* host);
    ~DT_OverlayWindow() override;

    QWidget* GetHost() const { return m_host; }

    void CreateOverlayWindow();
    // Follows the host's size.
    void RecreateOverlayWindow();
    void DestroyOverlayWindow();
    void Clear();

    void DrawSelectRect(const CGraphicOps& ops, int x1, int y1, int x2, int y2, bool flush);
    void EraseSelectRect(const CGraphicOps& ops, int x1, int y1, int x2, int y2, bool flush);
    // The last `count` segments of the lasso.
    void DrawLassoPath(const CGraphicOps& ops, const std::vector<UT_Point>& points, int count, bool flush);
    void DrawTextCursor(const CGraphicOps& ops, const UT_Point& a, const UT_Point& b);
    void EraseTextCursor(const CGraphicOps& ops, const UT_Point& a, const UT_Point& b);

public Q_SLOTS:
    void OnCursorDestroyed(QObject* object);

private:
    QWidget* m_host = nullptr;
    // Held as the object whose destruction it watches.
    QObject* m_cursorWidget = nullptr;
};

#include "DT_OverlayWindow.h"

// TODO(DT_OverlayWindow): the overlay itself (a transparent child widget
// over the host painting the band, lasso and caret); until then the drawing
// operations draw nothing.

DT_OverlayWindow::DT_OverlayWindow(QWidget* host)
    : m_host(host)
{
    CreateOverlayWindow();
}

DT_OverlayWindow::~DT_OverlayWindow()
{
    DestroyOverlayWindow();
}

void DT_OverlayWindow::CreateOverlayWindow() { }

void DT_OverlayWindow::RecreateOverlayWindow() { }

void DT_OverlayWindow::DestroyOverlayWindow() { }

void DT_OverlayWindow::Clear() { }

void DT_OverlayWindow::DrawSelectRect(const CGraphicOps&, int, int, int, int, bool) { }

void DT_OverlayWindow::EraseSelectRect(const CGraphicOps&, int, int, int, int, bool) { }

void DT_OverlayWindow::DrawLassoPath(const CGraphicOps&, const std::vector<UT_Point>&, int, bool) { }

void DT_OverlayWindow::DrawTextCursor(const CGraphicOps&, const UT_Point&, const UT_Point&) { }

void DT_OverlayWindow::EraseTextCursor(const CGraphicOps&, const UT_Point&, const UT_Point&) { }

void DT_OverlayWindow::OnCursorDestroyed(QObject* object)
{
    if (object == m_cursorWidget)
        m_cursorWidget = nullptr;
}

#pragma once

#include "DT_OverlayWindow.h"

#include <QWidget>

// The on-screen form of a canvas view's overlay: a transparent child widget
// laid over the whole host, above its other children, that lets every mouse
// event through to the canvas and follows the host's size.
class DT_OverlayWidget : public QWidget, public DT_OverlaySurface
{
public:
    DT_OverlayWidget(DT_OverlayWindow& overlay, QWidget* host);
    ~DT_OverlayWidget() override;

    void Repaint(const QRect& area) override;
    QSize GetSize() const override { return size(); }
    QSize GetHostSize() const override;
    void FollowHost() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DT_OverlayWindow& m_overlay;
    QWidget* m_host;
};

// Makes every overlay window show itself through a DT_OverlayWidget; called
// once at start-up.
void DT_InstallOverlayWidget();

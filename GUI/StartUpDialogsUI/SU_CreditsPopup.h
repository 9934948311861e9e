#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class QTimer;

// A borderless popup in which the long credits picture scrolls upwards
// through a window cut out of the background picture, one step every
// 25 ms, and wraps round. Dragging moves the picture with the mouse; after
// the release it keeps the speed and direction of the last move until the
// next press sets the speed back to 1 pixel a tick.
class SU_CreditsPopup : public QWidget
{
    Q_OBJECT

public:
    explicit SU_CreditsPopup(QWidget* parent);

    // Starts again from just below the window and shows the popup.
    void Popup();

    int ScrollPosition() const { return m_scrollPos; }
    int Step() const { return m_step; }
    const QRect& ClipRect() const { return m_clip; }
    bool IsDragging() const { return m_dragging; }
    QTimer* Timer() const { return m_timer; }

public Q_SLOTS:
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Below the top of the picture's full height the picture starts again at
    // the bottom, and the other way round.
    void Wrap();

    QPixmap m_credits;
    QPixmap m_background;
    int m_scrollPos = 0;
    int m_step = 1;
    QRect m_clip;
    bool m_dragging = false;
    int m_lastMouseY = 0;
    QTimer* m_timer = nullptr;
};

/*
 * Puts a canvas overlay on screen as a transparent child of the host widget. An event filter on
 * the host keeps the child at the host's size and on top, while painting is handed back to the
 * overlay window. The factory installed at the end makes such a widget for a given overlay and
 * host.
 */
#include "DT_OverlayWidget.h"

#include <QEvent>
#include <QPainter>

DT_OverlayWidget::DT_OverlayWidget(DT_OverlayWindow& overlay, QWidget* host)
    : QWidget(host)
    , m_overlay(overlay)
    , m_host(host)
{
    setObjectName(QStringLiteral("DT_OverlayWindow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    FollowHost();
    // The host must not be null here, although the other methods allow for it.
    host->installEventFilter(this);
    raise();
    show();
}

DT_OverlayWidget::~DT_OverlayWidget()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

void DT_OverlayWidget::Repaint(const QRect& area)
{
    update(area);
}

QSize DT_OverlayWidget::GetHostSize() const
{
    return m_host ? m_host->size() : size();
}

void DT_OverlayWidget::FollowHost()
{
    if (m_host)
        setGeometry(m_host->rect());
}

void DT_OverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_overlay.Paint(painter);
}

bool DT_OverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        FollowHost();
    else if (watched == m_host && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

void DT_InstallOverlayWidget()
{
    DT_OverlayWindow::SetSurfaceFactory(
        [](DT_OverlayWindow& overlay, QWidget* host) -> std::unique_ptr<DT_OverlaySurface> {
            return std::make_unique<DT_OverlayWidget>(overlay, host);
        });
}

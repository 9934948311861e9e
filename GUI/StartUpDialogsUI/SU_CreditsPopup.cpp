/*
 * Scrolls a tall picture behind a fixed clip rectangle. The constructor works out the geometry
 * from the two pictures; after that the timer and the mouse both change m_scrollPos, the picture's
 * top edge in widget coordinates, and paintEvent draws it there. While m_dragging is set the timer
 * stands aside, so the two never move the picture at once.
 */
#include "SU_CreditsPopup.h"

#include "RM_RenderResource.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>

namespace {

int ClipMargin()
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_ConfigKey::kCreditsMargin) : 0;
}

} // namespace

SU_CreditsPopup::SU_CreditsPopup(QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_credits(RM_RenderResource::RM_LoadPixmap(UT_String(u"kvo_credits.png")))
    , m_background(RM_RenderResource::RM_LoadPixmap(UT_String(u"CreditsBG.png")))
{
    const int margin = ClipMargin();
    // Centres the credits: a background 400 wide and credits 300 wide give 200 - 150 = 50.
    const int left = m_background.width() / 2 - m_credits.width() / 2;
    // QRect counts both corner points as inside, hence the - 1: left 50 and width 300 end at 349.
    m_clip = QRect(QPoint(left, margin), QPoint(left + m_credits.width() - 1, m_background.height() - margin - 1));
    setFixedSize(m_background.size());
    // A null pixmap has no corner pixel to read.
    if (!m_background.isNull()) {
        QPalette palette = this->palette();
        const QColor corner = m_background.toImage().pixelColor(0, 0);
        palette.setBrush(QPalette::Window, QBrush(corner, m_background));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &SU_CreditsPopup::OnTimer);
    m_timer->start(25);
}

void SU_CreditsPopup::Popup()
{
    m_dragging = false;
    m_step = 1;
    m_scrollPos = height();
    // A popup is a window of its own, so move() needs global coordinates; subtracting half its
    // size centres it over the parent.
    if (QWidget* over = parentWidget())
        move(over->mapToGlobal(over->rect().center()) - rect().center());
    show();
}

void SU_CreditsPopup::Wrap()
{
    if (m_scrollPos < -m_credits.height())
        m_scrollPos = height();
    else if (m_scrollPos > height())
        m_scrollPos = -m_credits.height();
}

void SU_CreditsPopup::OnTimer()
{
    if (m_dragging)
        return;
    // With credits 1000 high and a window 300 high, the position runs from 300 to -1001 at step 1;
    // the next tick only jumps back to 300.
    if (m_scrollPos < -m_credits.height())
        m_scrollPos = height();
    else if (m_scrollPos > height())
        m_scrollPos = -m_credits.height();
    else
        m_scrollPos -= m_step;
    update();
}

void SU_CreditsPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(m_clip);
    painter.drawPixmap(m_clip.left(), m_scrollPos, m_credits);
}

void SU_CreditsPopup::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_lastMouseY = event->position().toPoint().y();
    // Keeps the direction but drops the speed: -7 becomes -1, and 0 becomes 1.
    m_step = m_step >= 0 ? 1 : -1;
}

void SU_CreditsPopup::mouseMoveEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    // Positive when the mouse moves up: from 120 to 112 gives 8, which lifts the picture by 8 and
    // leaves an upward speed of 8.
    const int d = m_lastMouseY - y;
    m_step = d;
    m_scrollPos -= d;
    Wrap();
    m_lastMouseY = y;
    update();
}

void SU_CreditsPopup::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

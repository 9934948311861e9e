/*
 * A button that paints itself from the swatch state it inherits, with selection, hover and press
 * each changing only how it is drawn. Clicks are left to QAbstractButton, while a double-click
 * adds a signal of its own.
 */
#include "CUI_FavoriteColor.h"

#include <QMouseEvent>
#include <QPainter>

CUI_FavoriteColor::CUI_FavoriteColor(QWidget* parent, const char* name)
    : QAbstractButton(parent)
{
    setObjectName(QString::fromUtf8(name));
}

void CUI_FavoriteColor::InitColor(const CM_Rgba& colour)
{
    SetColor(QColor(colour.m_red, colour.m_green, colour.m_blue, 255));
}

CM_Rgba CUI_FavoriteColor::GetColor() const
{
    // A pot that was never given a colour reads as opaque black, since an invalid QColor has zero
    // channels.
    return CM_Rgba(static_cast<uint8_t>(m_color.red()), static_cast<uint8_t>(m_color.green()),
        static_cast<uint8_t>(m_color.blue()), 255);
}

void CUI_FavoriteColor::Activated()
{
    // QAbstractButton::click() does nothing while the pot is disabled.
    click();
}

void CUI_FavoriteColor::Update()
{
    // Without a background the pot keeps its present size instead of shrinking to nothing.
    if (!m_backgroundImage.isNull()) {
        resize(m_backgroundImage.size());
        setMinimumSize(m_backgroundImage.size());
    }
    update();
}

QSize CUI_FavoriteColor::Size() const
{
    return size();
}

void CUI_FavoriteColor::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    Update();
}

void CUI_FavoriteColor::SetSelectedBackgroundImage(const QPixmap& image)
{
    m_selectedBackgroundImage = image;
}

void CUI_FavoriteColor::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    QAbstractButton::mousePressEvent(event);
}

void CUI_FavoriteColor::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void CUI_FavoriteColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's default passes the double-click on to mousePressEvent, so the pot is drawn pressed
    // for it too.
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleclicked();
}

void CUI_FavoriteColor::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    QAbstractButton::enterEvent(event);
}

void CUI_FavoriteColor::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QAbstractButton::leaveEvent(event);
}

void CUI_FavoriteColor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Hover shrinks the pot to 0.95, a press to 0.95, both together to 0.90.
    double scale = m_hovered ? 0.95 : 1.0;
    if (m_pressed)
        scale -= 0.05;
    painter.scale(scale, scale);
    // Moves the shrunken images towards the middle. A 50 pixel pot at 0.90 gives (50 - 45) * 0.5 =
    // 2.5, cut to 2.
    const QPoint at(
        static_cast<int>((width() - width() * scale) * 0.5), static_cast<int>((height() - height() * scale) * 0.5));
    painter.drawPixmap(at, m_colorImage);
    painter.drawPixmap(at, m_selected ? m_selectedBackgroundImage : m_backgroundImage);
}

/*
 * Swaps the button's icon between its images as the pointer enters or leaves and as the checked
 * state changes.
 */
#include "VYX_Button.h"

#include <QIcon>

VYX_Button::VYX_Button(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QPushButton(parent)
{
    setObjectName(name);
    if (flags)
        setWindowFlags(flags);
}

VYX_Button::~VYX_Button() = default;

// The active image comes first, then the mouse-over image, then the normal one. A checked button
// without an active image still shows the mouse-over image while hovered.
void VYX_Button::toggled(bool checked)
{
    if (checked && !m_activeImage.isNull())
        setIcon(QIcon(m_activeImage));
    else if (m_hovered && !m_overImage.isNull())
        setIcon(QIcon(m_overImage));
    else
        setIcon(QIcon(m_normalImage));
}

void VYX_Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_EMIT DoubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void VYX_Button::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    if (!m_overImage.isNull() && !isChecked())
        setIcon(QIcon(m_overImage));
}

void VYX_Button::leaveEvent(QEvent*)
{
    m_hovered = false;
    if (!m_overImage.isNull() && !isChecked())
        setIcon(QIcon(m_normalImage));
}

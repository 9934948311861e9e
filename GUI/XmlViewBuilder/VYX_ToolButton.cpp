#include "VYX_ToolButton.h"

VYX_ToolButton::VYX_ToolButton(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QToolButton(parent)
{
    setObjectName(name);
    if (flags)
        setWindowFlags(flags);
}

void VYX_ToolButton::setIcons(const QIcon& icon)
{
    m_savedIcon = icon;
    setIcon(icon);
}

void VYX_ToolButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    if (!isChecked())
        setIcon(QIcon(icon().pixmap(size(), QIcon::Active, QIcon::Off)));
}

void VYX_ToolButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    setIcon(m_savedIcon);
}

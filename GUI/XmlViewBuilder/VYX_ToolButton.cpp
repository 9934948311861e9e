/*
 * Swaps the button's icon as the pointer enters and leaves, and composes the tool tip from the tip
 * text and the action's shortcut. Leaving restores the icon last given to setIcons, so an icon set
 * in another way lasts until the pointer next leaves.
 */
#include "VYX_ToolButton.h"

#include <QAction>
#include <QHelpEvent>
#include <QKeySequence>
#include <QToolTip>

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
    // The Active pixmap becomes the Normal image of a new icon, so it shows whatever mode the
    // style asks for. A checked button keeps its On image.
    if (!isChecked())
        setIcon(QIcon(icon().pixmap(iconSize(), QIcon::Active, QIcon::Off)));
}

void VYX_ToolButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    setIcon(m_savedIcon);
}

QString VYX_ToolButton::toolTipText() const
{
    const QString tip = toolTip();
    const QAction* action = defaultAction();
    const QString keys = action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
    const QString named = QStringLiteral("(") + keys + QLatin1Char(')');
    // Looks for the key in brackets, not the bare key: "Paint" holds a P but not "(P)", so it
    // becomes "Paint (P)".
    if (keys.isEmpty() || tip.contains(named))
        return tip;
    if (tip.isEmpty())
        return keys;
    return tip + QLatin1Char(' ') + named;
}

// The shortcut is read when the tip shows: the user may have changed it
// since the button was built.
bool VYX_ToolButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString text = toolTipText();
        if (text.isEmpty()) {
            // An ignored event can travel on to the parent widget, which may have a tip of its
            // own.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
        }
        // Handled in both cases, so QToolButton does not show the plain tip without the shortcut.
        return true;
    }
    return QToolButton::event(event);
}

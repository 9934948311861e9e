#pragma once

#include <QIcon>
#include <QToolButton>

class QEvent;

// A skinned tool button that shows the active-mode image of its icon while
// the pointer is over it and its saved icon once the pointer leaves. Bound
// to an action, its tool tip names the action's current shortcut.
class VYX_ToolButton : public QToolButton
{
    Q_OBJECT
public:
    VYX_ToolButton(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});

    // Saves the icon and shows it.
    void setIcons(const QIcon& icon);
    const QIcon& savedIcon() const { return m_savedIcon; }

    // The button's tool tip, followed by the shortcut of its action in
    // brackets when the action has one and the tip does not already say it.
    QString toolTipText() const;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
    QIcon m_savedIcon;
};

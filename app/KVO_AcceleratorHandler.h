#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QApplication;
class QKeyEvent;
class QWidget;

// Turns every key press anywhere in the application into the action whose
// shortcut it is, unless the application says shortcuts must not run now
// (text typing, a modal window...). It is the only place shortcuts run: the
// toolkit's own shortcut matching is kept off for the keys of the action
// table, so a key that a text field should get reaches it.
class KVO_AcceleratorHandler : public QObject
{
    Q_OBJECT

public:
    KVO_AcceleratorHandler(QWidget* menuBar, QApplication* application);

    bool eventFilter(QObject* object, QEvent* event) override;

    // The shortcut a key press stands for, from the modifiers the event
    // carries (never the live keyboard, which may have changed since):
    // "Ctrl", "Alt", "Shift", "Meta" and the key, joined with "+". Empty for
    // a modifier key alone.
    static QKeySequence SequenceOf(const QKeyEvent& event);

private:
    bool HasAction(const QKeySequence& sequence) const;

    QPointer<QWidget> m_menuBar;
};

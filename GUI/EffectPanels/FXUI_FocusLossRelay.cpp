/*
 * Filters the line edit's events, emits lostFocus on FocusOut and passes each event on to the base
 * filter.
 */
#include "FXUI_FocusLossRelay.h"

#include <QEvent>
#include <QLineEdit>

FXUI_FocusLossRelay::FXUI_FocusLossRelay(QLineEdit* edit)
    : QObject(edit)
{
    edit->installEventFilter(this);
}

bool FXUI_FocusLossRelay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        Q_EMIT lostFocus();
    return QObject::eventFilter(watched, event);
}

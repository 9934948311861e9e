/*
 * Keeps Return in the field in two steps while no modal widget is active: event() claims it before
 * shortcuts are matched, then keyPressEvent() stops it from passing to the parent.
 */
#include "GUT_LineEdit.h"

#include <QApplication>
#include <QKeyEvent>

GUT_LineEdit::GUT_LineEdit(QWidget* parent, const QString& name)
    : QLineEdit(parent)
{
    setObjectName(name);
}

GUT_LineEdit::GUT_LineEdit(const QString& text, QWidget* parent, const char* name)
    : QLineEdit(text, parent)
{
    setObjectName(QString::fromUtf8(name));
    selectAll();
}

void GUT_LineEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class goes first because it can leave Return ignored, undoing an earlier accept.
    QLineEdit::keyPressEvent(event);
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && !QApplication::activeModalWidget())
        event->accept();
}

bool GUT_LineEdit::event(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || QApplication::activeModalWidget())
        return QLineEdit::event(event);
    QLineEdit::event(event);
    // An accepted ShortcutOverride makes Qt deliver the key as a normal key press instead of
    // triggering a shortcut.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
        event->accept();
    return true;
}

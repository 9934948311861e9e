/*
 * Creates a line edit under its parent and names it for Qt's object lookup.
 */
#include "VYX_LineEdit.h"

VYX_LineEdit::VYX_LineEdit(QWidget* parent, const QString& name)
    : QLineEdit(parent)
{
    setObjectName(name);
}

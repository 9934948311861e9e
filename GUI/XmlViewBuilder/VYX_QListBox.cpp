/*
 * Creates a named list widget and opens the protected viewport margins to callers as one equal
 * margin.
 */
#include "VYX_QListBox.h"

VYX_QListBox::VYX_QListBox(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QListWidget(parent)
{
    setObjectName(name);
    if (flags)
        setWindowFlags(flags);
}

void VYX_QListBox::setMargin(int margin)
{
    setViewportMargins(margin, margin, margin, margin);
}

/*
 * Creates a named tree widget and opens the protected viewport margins to callers as one equal
 * margin.
 */
#include "VYX_QListView.h"

VYX_QListView::VYX_QListView(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QTreeWidget(parent)
{
    setObjectName(name);
    if (flags)
        setWindowFlags(flags);
}

void VYX_QListView::setMargin(int margin)
{
    setViewportMargins(margin, margin, margin, margin);
}

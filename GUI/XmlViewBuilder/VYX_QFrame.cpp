/*
 * Creates a frame with its window flags and names it for Qt's object lookup.
 */
#include "VYX_QFrame.h"

VYX_QFrame::VYX_QFrame(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    setObjectName(name);
}

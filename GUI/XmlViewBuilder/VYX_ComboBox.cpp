/*
 * Gives a plain combo box its parent and object name.
 */
#include "VYX_ComboBox.h"

VYX_ComboBox::VYX_ComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent)
{
    setObjectName(name);
}

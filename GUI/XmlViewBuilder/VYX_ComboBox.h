#pragma once

#include <QComboBox>

// The combo box of a "combobox" element; the owner fills it.
class VYX_ComboBox : public QComboBox
{
    Q_OBJECT
public:
    VYX_ComboBox(QWidget* parent, const QString& name);
};

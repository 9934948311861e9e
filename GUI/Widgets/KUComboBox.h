#pragma once

#include <QComboBox>

// The combo box of the forms. It always shows its text field; a box that is
// not editable makes that field read-only, so the user picks from the list
// but cannot type.
class KUComboBox : public QComboBox
{
    Q_OBJECT

public:
    KUComboBox(bool editable, QWidget* parent, const char* name);

    bool IsTextEditable() const { return m_editable; }
    // Installs `edit`, made read-only first when the box is not editable.
    // QComboBox::setLineEdit is not virtual: callers go through this class.
    void setLineEdit(QLineEdit* edit);

private:
    bool m_editable;
};

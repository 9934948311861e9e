/*
 * Makes the box editable in both modes, because a QComboBox has a line edit only then, and locks
 * that field where typing is unwanted.
 */
#include "KUComboBox.h"

#include <QLineEdit>

KUComboBox::KUComboBox(bool editable, QWidget* parent, const char* name)
    : QComboBox(parent)
    , m_editable(editable)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setEditable(true);
    if (!m_editable && lineEdit())
        lineEdit()->setReadOnly(true);
}

void KUComboBox::setLineEdit(QLineEdit* edit)
{
    if (edit && !m_editable)
        edit->setReadOnly(true);
    QComboBox::setLineEdit(edit);
}

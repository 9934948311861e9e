/*
 * Lets the user enter a frame number and pick a point type, starting from the frame passed in. The
 * constructor loads the form, finds the two fields by name and fills them; Accept copies them back
 * to the members that the getters return. A field absent from the form is skipped.
 */
#include "AddControlPointDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QLineEdit>

AddControlPointDlg::AddControlPointDlg(QWidget* parent, double frame)
    : UI_DialogController(parent, "AddControlPointDlg")
    , m_frame(frame)
{
    LoadDialog("forms/AddControlPointDlg.ui", parent, true);
    m_frameEdit = Dialog()->findChild<QLineEdit*>(QStringLiteral("frame"));
    m_typeCombo = Dialog()->findChild<QComboBox*>(QStringLiteral("type"));
    if (m_frameEdit) {
        // Accepts 1 to 10000000 with up to two decimals, so 12.25 fits and 12.255 does not. The
        // edit owns the validator, and standard notation rules out input such as 1e3.
        auto* validator = new QDoubleValidator(1.0, 10000000.0, 2, m_frameEdit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        m_frameEdit->setValidator(validator);
        m_frameEdit->setText(QString::number(frame, 'g', 6));
    }
    if (m_typeCombo)
        m_typeCombo->setCurrentIndex(m_type);
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

AddControlPointDlg::~AddControlPointDlg() = default;

void AddControlPointDlg::Accept()
{
    // The values are stored before the base class accepts, so they are ready when the dialog
    // reports its result.
    m_frame = m_frameEdit ? m_frameEdit->text().toDouble() : 0.0;
    m_type = m_typeCombo ? m_typeCombo->currentIndex() : 0;
    UI_DialogController::Accept();
}

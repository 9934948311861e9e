/*
 * Connects the controls of a loaded form to plain getters and setters, and checks the entries
 * before OK is let through. A caller fills in the fields, attaches a scene, runs the dialog and
 * reads the fields back once it is accepted. A control not found in the form leaves its pointer
 * null, and the getters then return fixed fallbacks.
 */
#include "CAddLevelDlg.h"

#include "CDopeSheetObj.h"
#include "DS_DialogSupport.h"
#include "PL_FileUtils.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>

CAddLevelDlg::CAddLevelDlg(QWidget* parent)
    : UI_DialogController(nullptr, "Add Level Dialog")
{
    // The form has to be loaded before the lookups below, which match controls by object name;
    // renaming one in the form alone leaves its pointer null.
    LoadDialog("forms/DS_AddLevelDlg.ui", parent, true);
    m_typeComboBox = Dialog()->findChild<QComboBox*>(QStringLiteral("m_typeComboBox"));
    m_nameEdit = Dialog()->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
    m_numberEdit = Dialog()->findChild<QSpinBox*>(QStringLiteral("m_numberEdit"));
    if (m_nameEdit)
        m_nameEdit->setValidator(DS_MakeNameValidator(m_nameEdit));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

void CAddLevelDlg::SetType(int type)
{
    if (m_typeComboBox)
        m_typeComboBox->setCurrentIndex(type);
}

int CAddLevelDlg::GetType() const
{
    // Without the combo box this is -1, the same value Qt gives when no entry is selected.
    return m_typeComboBox ? m_typeComboBox->currentIndex() : -1;
}

void CAddLevelDlg::SetNumber(int number)
{
    DS_SetSpinValue(m_numberEdit, number);
}

int CAddLevelDlg::GetNumber() const
{
    return m_numberEdit ? m_numberEdit->value() : 0;
}

void CAddLevelDlg::SetName(const UT_String& name)
{
    if (m_nameEdit)
        m_nameEdit->setText(name.ToQString());
}

UT_String CAddLevelDlg::GetName() const
{
    return m_nameEdit ? UT_String(m_nameEdit->text()) : UT_String();
}

// Only the first failing check warns, and the base Accept is then not reached. With 100 elements
// and an empty name, just the limit is reported.
void CAddLevelDlg::Accept()
{
    const UT_String name = DS_TrimmedText(m_nameEdit);
    if (GetNumber() > kMaxElements)
        DS_DialogWarning(UT_String("IDS_ELEMENT_FIELD_LIMIT"));
    else if (name.empty())
        DS_DialogWarning(UT_String("IDS_ELEMENT_NAME_0"));
    else if (!ValidateKVOName(name))
        DS_DialogWarning(UT_String("IDS_INVALID_CHAR"));
    else if (m_scene && m_scene->CheckLevelName(name))
        DS_DialogWarning(UT_String("IDS_RENAME_ELEMENT_ERROR"));
    else
        UI_DialogController::Accept();
}

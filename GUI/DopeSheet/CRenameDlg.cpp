/*
 * Runs the element rename form and guards its OK button. SetName supplies both the field's text
 * and the name Accept compares with, and Attach supplies the scene to search; with no scene
 * attached the check for a name in use is skipped.
 */
#include "CRenameDlg.h"

#include "CDopeSheetObj.h"
#include "DS_DialogSupport.h"
#include "PL_FileUtils.h"

#include <QDialog>
#include <QLineEdit>

CRenameDlg::CRenameDlg(UT_String& title, QWidget* parent)
    : UI_DialogController(nullptr, "Rename Dialog")
{
    LoadDialog("forms/DS_RenameDlg.ui", parent, true);
    Dialog()->setWindowTitle(title.ToQString());
    m_nameEdit = Dialog()->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
    if (m_nameEdit)
        m_nameEdit->setValidator(DS_MakeNameValidator(m_nameEdit));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

void CRenameDlg::SetName(const UT_String& name)
{
    m_currentName = name;
    if (!m_nameEdit)
        return;
    m_nameEdit->setText(name.ToQString());
    m_nameEdit->selectAll();
}

UT_String CRenameDlg::GetName() const
{
    return m_nameEdit ? UT_String(m_nameEdit->text()) : UT_String();
}

void CRenameDlg::Accept()
{
    const UT_String name = DS_TrimmedText(m_nameEdit);
    // With current name "Hair", typing "hair" compares equal and skips the scene lookup, while
    // "Head" differs and is looked up.
    if (UT_CompareNoCase(name, m_currentName) != 0 && m_scene && m_scene->CheckLevelName(name))
        DS_DialogWarning(UT_String("IDS_RENAME_ELEMENT_ERROR"));
    else if (!ValidateKVOName(name))
        DS_DialogWarning(UT_String("IDS_INVALID_CHAR"));
    else if (name.empty())
        DS_DialogWarning(UT_String("IDS_CELL_NAME_0"));
    else
        UI_DialogController::Accept();
}

/*
 * Loads the rename form, puts a validator on its name field and checks the text again on OK. The
 * caller sets the name first and reads it with GetName afterwards; without the field GetName gives
 * an empty string.
 */
#include "CRenameCellDlg.h"

#include "DS_DialogSupport.h"
#include "PL_FileUtils.h"
#include "UT_LoadString.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

CRenameCellDlg::CRenameCellDlg(bool drawingMode, QWidget* parent)
    : UI_DialogController(nullptr, "Rename Cell Dialog")
{
    LoadDialog("forms/DS_RenameCellDlg.ui", parent, true);
    m_nameLabel = Dialog()->findChild<QLabel*>(QStringLiteral("m_nameLabel"));
    m_nameEdit = Dialog()->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
    if (m_nameEdit)
        m_nameEdit->setValidator(DS_MakeNameValidator(m_nameEdit));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    // The form's own title and label stand for drawings; they are replaced only for images, so
    // this has to follow LoadDialog and the label lookup.
    if (!drawingMode) {
        Dialog()->setWindowTitle(UT_LoadString(UT_String("IDS_DS_RENAME_IMAGE_NO_DOT"), "DS_Strings").ToQString());
        if (m_nameLabel)
            m_nameLabel->setText(UT_LoadString(UT_String("IDS_DS_IMAGE_NAME"), "DS_Strings").ToQString());
    }
}

void CRenameCellDlg::SetName(const UT_String& name)
{
    if (!m_nameEdit)
        return;
    m_nameEdit->setText(name.ToQString());
    m_nameEdit->selectAll();
}

UT_String CRenameCellDlg::GetName() const
{
    return m_nameEdit ? UT_String(m_nameEdit->text()) : UT_String();
}

void CRenameCellDlg::Accept()
{
    // Only the last branch reaches the base class's Accept; after either warning the name has not
    // been accepted.
    const UT_String name = DS_TrimmedText(m_nameEdit);
    if (!ValidateKVOName(name))
        DS_DialogWarning(UT_String("IDS_INVALID_CHAR"));
    else if (name.empty())
        DS_DialogWarning(UT_String("IDS_CELL_NAME_0"));
    else
        UI_DialogController::Accept();
}

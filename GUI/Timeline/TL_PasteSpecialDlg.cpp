/*
 * Builds a modal dialog with OK and Cancel, and answers the dialog interface by forwarding its
 * calls to QDialog.
 */
#include "TL_PasteSpecialDlg.h"

#include "UT_LoadString.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TL_PasteSpecialDlg::TL_PasteSpecialDlg(TL_PasteSpecialDlgIntr::Config config, QWidget* parent)
    : QDialog(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("TL_PasteSpecialDlg"));
    // Matters for Show(): exec() is modal in any case, show() needs this set.
    setModal(true);
    setWindowTitle(UT_LoadString(UT_String(u"IDS_TL_PASTE_SPECIAL"), "TL_Strings").ToQString());
    // The dialog is the parent of the button box, so Qt deletes the box with it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (new QVBoxLayout(this))->addWidget(buttons);
}

int TL_PasteSpecialDlg::Exec()
{
    return exec();
}

int TL_PasteSpecialDlg::Result() const
{
    // After OK this is QDialog::Accepted, after Cancel QDialog::Rejected.
    return result();
}

void TL_PasteSpecialDlg::Show()
{
    show();
}

void TL_PasteSpecialDlg::Hide()
{
    hide();
}

bool TL_PasteSpecialDlg::IsVisible()
{
    return isVisible();
}

#include "CPasteSpecialDlg.h"

#include "UT_LoadString.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CPasteSpecialDlg::CPasteSpecialDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPasteSpecialDlg"));
    setModal(true);
    setWindowTitle(UT_LoadString(UT_String(u"IDS_SUI_PASTE_SPECIAL"), "SceneUI_Strings").ToQString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (new QVBoxLayout(this))->addWidget(buttons);
}

int CPasteSpecialDlg::Exec()
{
    return exec();
}

int CPasteSpecialDlg::Result() const
{
    return result();
}

void CPasteSpecialDlg::Show()
{
    show();
}

void CPasteSpecialDlg::Hide()
{
    hide();
}

bool CPasteSpecialDlg::IsVisible()
{
    return isVisible();
}

/*
 * Sets up the font panel's frame; FinishCreate does nothing yet.
 */
#include "FUI_FontTabDlg.h"

FUI_FontTabDlg::FUI_FontTabDlg(QWidget* parent, const char* name)
    : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
}

void FUI_FontTabDlg::FinishCreate() { }

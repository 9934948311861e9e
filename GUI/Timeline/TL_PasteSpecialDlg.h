#pragma once

// moc cannot parse the standard headers the drop mode pulls in.
#ifndef Q_MOC_RUN
#include "TL_PasteSpecialDlgIntr.h"
#endif

#include <QDialog>

// The exposure sheet's paste-special dialog.
// TODO(Timeline): the choices of what to paste and how; until they exist
// the dialog offers only OK and Cancel.
class TL_PasteSpecialDlg : public QDialog, public TL_PasteSpecialDlgIntr
{
    Q_OBJECT

public:
    TL_PasteSpecialDlg(TL_PasteSpecialDlgIntr::Config config, QWidget* parent);

    Config GetConfig() const { return m_config; }
    int Exec() override;
    int Result() const override;
    void Show() override;
    void Hide() override;
    bool IsVisible() override;
    // TODO(Timeline): the check boxes that show and choose the mode; until
    // they exist the dialog gives back the mode it was shown.
    void SetDropMode(const DD_DropMode& mode) override { m_mode = mode; }
    DD_DropMode GetDropMode() const override { return m_mode; }

private:
    Config m_config;
    DD_DropMode m_mode;
};

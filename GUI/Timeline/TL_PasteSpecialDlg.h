#pragma once

#include "TL_PasteSpecialDlgIntr.h"

#include <QDialog>

// The exposure sheet's paste-special dialog.
// TODO(Timeline): the choices of what to paste and how; until they exist
// the dialog offers only OK and Cancel.
class TL_PasteSpecialDlg : public QDialog, public TL_PasteSpecialDlgIntr
{
    Q_OBJECT

public:
    TL_PasteSpecialDlg(TL_PasteSpecialDlgIntr::Config config, QWidget* parent);

    Config GetConfig() const override { return m_config; }
    int Exec() override;
    int Result() const override;
    void Show() override;
    void Hide() override;
    bool IsVisible() override;

private:
    Config m_config;
};

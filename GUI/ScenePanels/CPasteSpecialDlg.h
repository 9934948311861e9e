#pragma once

#include "UT_Command.h"

#include <QDialog>

// The scene-planning paste-special dialog for motion-path points.
// TODO(ScenePanels): the choices of how the points are pasted; until they
// exist the dialog offers only OK and Cancel.
class CPasteSpecialDlg : public QDialog, public UT_Dialog
{
    Q_OBJECT

public:
    explicit CPasteSpecialDlg(QWidget* parent);

    int Exec() override;
    int Result() const override;
    void Show() override;
    void Hide() override;
    bool IsVisible() override;
};

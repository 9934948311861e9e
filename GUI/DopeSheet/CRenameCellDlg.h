#pragma once

#include "UI_DialogController.h"

class QLabel;
class QLineEdit;
class QWidget;

// Asks for a cell's new name; for cells of image levels (`drawingMode`
// false) it speaks of an image name.
class CRenameCellDlg : public UI_DialogController
{
public:
    CRenameCellDlg(bool drawingMode, QWidget* parent);

    // Sets the name and selects it.
    void SetName(const UT_String& name);
    UT_String GetName() const;

protected:
    void Accept() override;

private:
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};

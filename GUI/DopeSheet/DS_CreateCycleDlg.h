#pragma once

#include "UI_DialogController.h"

class QSpinBox;
class QWidget;

// Asks how many times (2 to 100) the selected cells repeat.
class DS_CreateCycleDlg : public UI_DialogController
{
public:
    explicit DS_CreateCycleDlg(QWidget* parent);

    int GetCycle() const;

private:
    QSpinBox* m_cycleEdit = nullptr;
};

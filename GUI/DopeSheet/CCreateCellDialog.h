#pragma once

#include "UI_DialogController.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QWidget;

// Asks how many cells (1 to 999) to create, before or after the current
// one, whether named and whether in every element. Creating in every
// element makes unnamed cells, and switching that off brings the named box
// back as it was.
class CCreateCellDialog : public UI_DialogController
{
public:
    CCreateCellDialog(bool namedAllowed, QWidget* parent);

    // Sets the number and selects it.
    void SetNumber(int number);
    int GetNumber() const;
    void SetBefore(bool before);
    bool GetBefore() const;
    bool GetInAllElements() const;
    bool GetNamed() const;

    void OnInAllElementsToggled(bool on);

private:
    QSpinBox* m_numberEdit = nullptr;
    QCheckBox* m_namedCheckBox = nullptr;
    QCheckBox* m_inAllElementsCheckBox = nullptr;
    QRadioButton* m_beforeButton = nullptr;
    QRadioButton* m_afterButton = nullptr;
    QGroupBox* m_buttonGroup1 = nullptr;
    QButtonGroup* m_placeGroup = nullptr;
    bool m_namedAllowed = false;
    bool m_namedBefore = false;
};

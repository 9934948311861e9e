#pragma once

#include "UI_DialogController.h"

class CDopeSheetObj;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

// Asks for the kind, the name and the number (at most 99) of elements to
// add. The kinds are listed as vector drawing, image, sound, peg, camera,
// media link, colour-transform effect and clip effect (indices 0 to 7).
class CAddLevelDlg : public UI_DialogController
{
public:
    static constexpr int kMaxElements = 99;

    explicit CAddLevelDlg(QWidget* parent);

    void SetType(int type);
    int GetType() const;
    void SetNumber(int number);
    int GetNumber() const;
    void SetName(const UT_String& name);
    UT_String GetName() const;
    // The scene whose element names may not be taken again.
    void Attach(CDopeSheetObj* scene) { m_scene = scene; }

protected:
    void Accept() override;

private:
    QComboBox* m_typeComboBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QSpinBox* m_numberEdit = nullptr;
    CDopeSheetObj* m_scene = nullptr;
};

#pragma once

#include "UI_DialogController.h"

class CDopeSheetObj;
class QLineEdit;
class QWidget;

// Asks for an element's new name. A name another element of the attached
// scene bears is refused, but changing only the case of the current name
// is always allowed.
class CRenameDlg : public UI_DialogController
{
public:
    CRenameDlg(UT_String& title, QWidget* parent);

    // Remembers the current name and selects it in the field.
    void SetName(const UT_String& name);
    UT_String GetName() const;
    void Attach(CDopeSheetObj* scene) { m_scene = scene; }

protected:
    void Accept() override;

private:
    QLineEdit* m_nameEdit = nullptr;
    UT_String m_currentName;
    CDopeSheetObj* m_scene = nullptr;
};

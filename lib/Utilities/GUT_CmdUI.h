#pragma once

#include "UT_String.h"

#include <QMetaType>

// The state of one command as its update slot reports it. Made empty
// (disabled, unchecked, no text) for every validation; the chain of command
// enables it as soon as it finds an object that handles the command.
class GUT_CmdUI
{
public:
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // The button shows `check`; the menu item shows it only when
    // `alsoInMenu` is true as well.
    void SetCheck(bool check, bool alsoInMenu)
    {
        m_checked = check;
        m_menuChecked = check && alsoInMenu;
    }
    // A non-empty text replaces the command's displayed text.
    void SetText(const UT_String& text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    bool IsMenuChecked() const { return m_menuChecked; }
    const UT_String& GetText() const { return m_text; }

private:
    UT_String m_text;
    bool m_enabled = false;
    bool m_checked = false;
    bool m_menuChecked = false;
};

Q_DECLARE_METATYPE(GUT_CmdUI*)

#pragma once

#include "TL_MenuItem.h"
#include "UT_String.h"

// An entry that runs an application action (when it names one) or reports
// its command id to the window's ExecuteMenuCommand.
class TL_SimpleMenuItem : public TL_MenuItem
{
public:
    explicit TL_SimpleMenuItem(const UT_String& actionName = UT_String());
    ~TL_SimpleMenuItem() override;

    int m_commandId = -1;
    UT_String m_actionName;
    UT_String m_text;
    bool m_checked = false;
};

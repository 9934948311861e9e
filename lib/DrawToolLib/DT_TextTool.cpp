#include "DT_TextTool.h"

bool DT_TextTool::OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String&)
{
    return OnKeyDown(key, autoRepeat);
}

bool DT_TextTool::IsTyping() const
{
    return false;
}

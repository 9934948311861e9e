#pragma once

#include "CDrawTool.h"

// The text tool as the manager sees it: it takes key presses with their
// text, also on a locked drawing, and may be typing.
// TODO(DrawToolLib): the text tool itself (caret, typing, the text-layer
// swap command).
class DT_TextTool : public CDrawTool
{
public:
    using CDrawTool::CDrawTool;
    using CDrawTool::OnKeyDown;

    // The base hands the key on without its text.
    virtual bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text);
    // Whether the user is typing into a text layer now.
    virtual bool IsTyping() const;
};

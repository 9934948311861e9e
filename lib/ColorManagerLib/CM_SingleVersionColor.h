#pragma once

#include "CM_Color.h"

// A working colour with exactly one value of its own, under its own style:
// what colour pickers, colour pots and colour commands pass around.
class CM_SingleVersionColor
{
public:
    // A new style; the colour is made with it and holds an empty value.
    CM_SingleVersionColor(const UT_String& name, CM_Color::enColorType type, long long id, bool keepId);
    // A working copy of `source`'s value of `style`, with a new colour id.
    CM_SingleVersionColor(const CM_Color& source, const CM_StyleId& style);
    virtual ~CM_SingleVersionColor();

    // Takes the other's value and colour type; the own style, name and id stay.
    void ModifyColor(const CM_SingleVersionColor& other);

    const CM_StyleId& GetStyle() const { return m_style; }
    CM_Color& GetColor() { return m_color; }
    const CM_Color& GetColor() const { return m_color; }

private:
    CM_StyleId m_style;
    CM_Color m_color;
};

/*
 * Keeps a colour and the one style its value is stored under in step.
 */
#include "CM_SingleVersionColor.h"

// m_style must stay declared before m_color, whose construction uses it.
CM_SingleVersionColor::CM_SingleVersionColor(
    const UT_String& name, CM_Color::enColorType type, long long id, bool keepId)
    : m_color(m_style, name, type, id, keepId)
{ }

CM_SingleVersionColor::CM_SingleVersionColor(const CM_Color& source, const CM_StyleId& style)
    : m_style(style)
    , m_color(style, source.GetName(), source.GetColorType(), -1, false)
{
    m_color.ModifyColor(style, style, source);
    // Drops values under other styles, leaving the copied one.
    m_color.RemoveValuesExcept(style);
}

CM_SingleVersionColor::~CM_SingleVersionColor() = default;

void CM_SingleVersionColor::ModifyColor(const CM_SingleVersionColor& other)
{
    m_color.ModifyColor(m_style, other.m_style, other.m_color);
}

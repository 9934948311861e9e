#pragma once

#include "CM_Types.h"

class CM_BaseColorObj;

// The result of a colour lookup: the entry (not owned; null when nothing
// was found) and the style whose value is to be shown.
struct CM_StylizedColor
{
    const CM_BaseColorObj* m_color = nullptr;
    CM_StyleId m_style;
};

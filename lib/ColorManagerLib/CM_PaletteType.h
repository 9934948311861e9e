#pragma once

#include "CM_Types.h"
#include "UT_String.h"

#include <cstdint>

class CPersistentStore;

// One palette type (flavour): a complete set of values, one in every colour
// of the palette, kept under `m_style`.
struct CM_PaletteType
{
    // Number 0, no name, a new unique style.
    CM_PaletteType() = default;
    CM_PaletteType(uint32_t number, const UT_String& name, const CM_StyleId& style)
        : m_number(number)
        , m_name(name)
        , m_style(style)
    { }

    // Position in the palette's list of types.
    uint32_t m_number = 0;
    UT_String m_name;
    CM_StyleId m_style;
};

// Number and name, then the style for files of version 55 and later.
CPersistentStore& operator<<(CPersistentStore& store, const CM_PaletteType& type);
CPersistentStore& operator>>(CPersistentStore& store, CM_PaletteType& type);

#pragma once

#include "UT_Id.h"

// A colour object's id; palettes use the same type for their palette id.
// UT_Id(-1) names the built-in "NoColor" and, in a recovery record, a colour
// that has no id of its own yet.
using CM_ColorId_t = UT_Id;
// A palette type's id: the key of the values of that type in every colour.
using CM_StyleId = UT_Id;

#include <cstdint>

// A counter that every change able to alter a colour look-up raises: colours
// added to or removed from palettes, palette types, palettes added or
// removed, scene choices. Caches of look-ups are valid while it stands.
struct CM_ModelGeneration
{
    static uint64_t s_value;
    static void Bump() { ++s_value; }
};

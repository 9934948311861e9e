#pragma once

#include "UT_LoadString.h"

// A text of the scene model's own table.
inline UT_String AS_LoadString(const char* id)
{
    return UT_LoadString(UT_String(id), "AS_Strings");
}

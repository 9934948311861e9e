#pragma once

#include "UT_LoadString.h"

// A text of the import library's string table.
inline UT_String IM_LoadString(const char* id)
{
    return UT_LoadString(UT_String(id), "IM_Strings");
}

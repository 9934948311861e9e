#pragma once

#include "UT_String.h"

#include <string_view>

// Text of old files (version 40 and below, except 31) in Mac OS Roman: each
// byte is one character.
UT_String DB_MacRomanToString(std::string_view bytes);

#pragma once

#include <string>
#include <string_view>

#include "UT_String.h"

// The file-system form of names and paths. File names on Linux are bytes;
// only those that are well-formed UTF-8 can be named by a UT_String, so both
// directions are strict: nothing that fails to round-trip is ever passed on.
namespace PL_PathEncoding {

// False for an unpaired surrogate or a NUL unit, which no path may hold.
bool ToUtf8(std::u16string_view text, std::string& out);

// False for malformed, overlong or surrogate sequences, code points above
// U+10FFFF and NUL bytes.
bool FromUtf8(std::string_view bytes, UT_String& out);

// For messages only: each malformed byte becomes U+FFFD.
UT_String FromUtf8Lossy(std::string_view bytes);

// An ASCII text as a UT_String.
UT_String FromAscii(std::string_view ascii);

} // namespace PL_PathEncoding

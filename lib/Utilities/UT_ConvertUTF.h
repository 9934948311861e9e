#pragma once

#include <cstdint>

// The conversion routines of the classic ConvertUTF sample code (first
// edition, 1994-1996), kept rule for rule because stored texts and callers
// depend on how they treat malformed input: nothing is validated, a
// continuation byte standing alone is the character of the same value, lead
// bytes 0xF8 to 0xFF take four or five trailing bytes, and values above
// U+10FFFF become U+FFFD.
//
// Each routine advances *sourceStart and *targetStart past what it consumed
// and produced. A character cut short by sourceEnd, or one that does not fit
// before targetEnd, is left whole in the source for the next call. Units
// between the final *targetStart and targetEnd may have been overwritten.

using UTF8 = std::uint8_t;
using UTF16 = char16_t;
using UCS4 = std::uint32_t;

enum ConversionResult : int
{
    conversionOK = 0,
    sourceExhausted = 1,
    targetExhausted = 2,
};

ConversionResult ConvertUTF16toUTF8(
    const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, const UTF8* targetEnd);
ConversionResult ConvertUTF8toUTF16(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, const UTF16* targetEnd);
// Copy the ASCII characters at the start of the source, the same units or
// bytes the conversions above give them, and stop before the first other
// character or where the target ends.
void CopyAsciiUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, const UTF16* targetEnd);
void CopyAsciiUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, const UTF8* targetEnd);
ConversionResult ConvertUCS4toUTF8(
    const UCS4** sourceStart, const UCS4* sourceEnd, UTF8** targetStart, const UTF8* targetEnd);
ConversionResult ConvertUTF8toUCS4(
    const UTF8** sourceStart, const UTF8* sourceEnd, UCS4** targetStart, const UCS4* targetEnd);

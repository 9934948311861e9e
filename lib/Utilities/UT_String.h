#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QString;

// One UTF-16 code unit.
using UT_Char = char16_t;

// The one text type of the program: a string of UTF-16 code units. It has
// every operation of std::u16string; its length counts code units, so a
// character outside the Basic Multilingual Plane takes two.
class UT_String : public std::u16string
{
public:
    using std::u16string::u16string;

    UT_String() = default;
    UT_String(const std::u16string& s)
        : std::u16string(s)
    { }
    UT_String(std::u16string&& s) noexcept
        : std::u16string(std::move(s))
    { }
    UT_String(std::u16string_view s)
        : std::u16string(s)
    { }
    UT_String(const UT_String& s, size_type pos, size_type count);

    // A NUL-terminated UTF-8 text (null reads as empty). Malformed input never
    // fails; it decodes by the legacy rules of UT_ConvertUTF.h (a lone
    // continuation byte is the character of the same value; a sequence cut
    // short by the end is dropped). Nothing past the NUL is ever read.
    UT_String(const char* utf8);
    // A NUL-terminated array of UTF-16 units, unchanged (null reads as empty).
    UT_String(const UT_Char* units);
    UT_String(const unsigned short* units);
    UT_String(const QString& s);

    UT_String(const UT_String&) = default;
    UT_String(UT_String&&) noexcept = default;
    UT_String& operator=(const UT_String&) = default;
    UT_String& operator=(UT_String&&) noexcept = default;

    // Throws std::out_of_range "UT_String::substr pos out of range" when pos
    // lies past the end (the (s, pos, count) constructor does the same).
    UT_String substr(size_type pos = 0, size_type count = npos) const;

    UT_String& TrimLeft(const UT_Char* set);
    UT_String& TrimLeft(const unsigned short* set);
    UT_String& TrimLeft(const UT_String& set);
    // Space, tab and line feed; a carriage return is not trimmed.
    UT_String& TrimLeft();
    UT_String& TrimRight(const UT_Char* set);
    UT_String& TrimRight(const unsigned short* set);
    UT_String& TrimRight(const UT_String& set);
    UT_String& TrimRight();

    // Locale-independent full case mappings (the result may change length).
    UT_String upper() const;
    UT_String lower() const;

    // -1, 0 or 1 by case-folded code units, without locale rules.
    int compare_nocase(const UT_String& other) const;

    // Surrogate pairs become one four-byte character; an unpaired surrogate
    // becomes the three-byte form of its own value.
    std::string utf8() const;
    QString ToQString() const;

    // The units as a NUL-terminated array of unsigned 16-bit values.
    const unsigned short* units() const { return reinterpret_cast<const unsigned short*>(c_str()); }
};

UT_String operator+(const UT_String& a, const UT_String& b);
UT_String operator+(const UT_String& a, const UT_Char* b);
UT_String operator+(const UT_Char* a, const UT_String& b);
UT_String operator+(const UT_String& a, UT_Char b);

template <> struct std::hash<UT_String>
{
    std::size_t operator()(const UT_String& s) const noexcept { return std::hash<std::u16string> {}(s); }
};

// The system 8-bit encoding (UTF-8 here). Characters it cannot hold (with
// UTF-8: unpaired surrogates) become one "?" byte each when encoding. Bytes
// that are not valid UTF-8 decode to U+FFFD; an initial byte-order mark is
// kept as a character.
void UT_A2W(const char* text, UT_String& out);
UT_String UT_A2W(const char* text);
void UT_S2W(const std::string& text, UT_String& out);
UT_String UT_S2W(const std::string& text);
void UT_W2S(const UT_String& s, std::string& out);
std::string UT_W2S(const UT_String& s);

// Locale-aware comparisons by the user's current locale: -1, 0 or 1.
int UT_Compare(const UT_String& a, const UT_String& b);
int UT_CompareNoCase(const UT_String& a, const UT_String& b);

// Numbers read in the manner of atoi/atof from the low byte of each unit,
// whatever the process locale; text without a number gives 0. UT_W2Int
// saturates at INT32_MIN/INT32_MAX; UT_W2Float gives +-infinity on overflow,
// as strtod does. A comma also serves as decimal separator.
int32_t UT_W2Int(const UT_String& s);
double UT_W2Float(const UT_String& s);

namespace UT_Encoding {
// Which 8-bit encoding plays the system encoding. UTF-8 on this platform;
// tests switch to Latin-1 to exercise the loss byte.
enum class SystemEncoding
{
    Utf8,
    Latin1
};
void SetSystemEncoding(SystemEncoding encoding);
SystemEncoding GetSystemEncoding();
} // namespace UT_Encoding

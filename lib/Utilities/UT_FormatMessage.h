#pragma once

#include "UT_String.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One value handed to UT_FormatMessage, kept with its kind so that every
// conversion of the format can be checked against what was really passed.
// Texts are held by reference: the argument must outlive the call, which it
// does when it is written in the call itself.
class UT_FormatArg
{
public:
    enum class Kind : uint8_t
    {
        None,
        Signed,
        Unsigned,
        Floating,
        Bytes, // text in the system 8-bit encoding
        Units, // UTF-16 text
    };

    constexpr UT_FormatArg() = default;

    template <std::signed_integral T>
    constexpr UT_FormatArg(T value)
        : m_kind(Kind::Signed)
        , m_signed(value)
    { }
    template <std::unsigned_integral T>
    constexpr UT_FormatArg(T value)
        : m_kind(Kind::Unsigned)
        , m_unsigned(value)
    { }
    template <std::floating_point T>
    constexpr UT_FormatArg(T value)
        : m_kind(Kind::Floating)
        , m_floating(static_cast<double>(value))
    { }

    // A NUL-terminated byte text; null formats as "(null)".
    UT_FormatArg(const char* text);
    UT_FormatArg(const std::string& text)
        : m_kind(Kind::Bytes)
        , m_bytes(text.data())
        , m_length(text.size())
    { }
    UT_FormatArg(std::string_view text)
        : m_kind(Kind::Bytes)
        , m_bytes(text.data())
        , m_length(text.size())
    { }

    // A NUL-terminated array of UTF-16 units; null formats as "(null)".
    UT_FormatArg(const UT_Char* units);
    UT_FormatArg(const unsigned short* units);
    UT_FormatArg(const UT_String& text)
        : m_kind(Kind::Units)
        , m_units(text.data())
        , m_length(text.size())
    { }
    UT_FormatArg(const std::u16string& text)
        : m_kind(Kind::Units)
        , m_units(text.data())
        , m_length(text.size())
    { }
    UT_FormatArg(std::u16string_view text)
        : m_kind(Kind::Units)
        , m_units(text.data())
        , m_length(text.size())
    { }

    Kind kind() const { return m_kind; }
    bool IsInteger() const { return m_kind == Kind::Signed || m_kind == Kind::Unsigned; }
    bool IsText() const { return m_kind == Kind::Bytes || m_kind == Kind::Units; }

    // The value as 64 bits, whatever its own width (integers only).
    uint64_t Bits() const { return m_kind == Kind::Signed ? static_cast<uint64_t>(m_signed) : m_unsigned; }
    // Integers and floating values as a double.
    double AsDouble() const;
    // Texts as UTF-16; bytes are decoded from the system encoding.
    UT_String AsText() const;

private:
    Kind m_kind = Kind::None;
    int64_t m_signed = 0;
    uint64_t m_unsigned = 0;
    double m_floating = 0.0;
    const char* m_bytes = nullptr;
    const UT_Char* m_units = nullptr;
    const unsigned short* m_ushortUnits = nullptr;
    std::size_t m_length = 0;
};

// Fills `format` with `args` (count of them) in the manner of printf; see
// UT_FormatMessage below for the conversions.
UT_String UT_FormatMessageArgs(std::u16string_view format, const UT_FormatArg* args, std::size_t count);

// printf-style formatting into a new UT_String, with the arguments' types
// checked at run time instead of trusted:
//   %d %i        32-bit signed          %lu %u   32-bit unsigned
//   %lx %x %X    32-bit hexadecimal     %qd %lld 64-bit signed (%qu %qx: unsigned)
//   %f %F        double, precision as given or from an int ("%.*f"), default 6
//   %s %S        text: a byte text in the system encoding or UTF-16 units
//   %%           a percent sign
// Flags "-", "0", "+", " " and "#", field widths and precisions (also "*")
// work as in printf. Numbers never carry grouping and always use "." as the
// decimal separator, whatever the locale. The 32-bit conversions take the
// low 32 bits of any integer argument, as the 32-bit original did.
//
// A format is often a translated text, so a mismatch is handled, never
// trusted: a conversion whose argument is missing or of the wrong kind (a
// number for %s, a text or a double for %d, a width or precision "*" that is
// no integer), an unknown conversion, or a width or precision above 1000 is
// copied into the result as it stands. A mismatched argument is still used
// up, so that the following conversions keep their own arguments; an unknown
// conversion uses none. Arguments left over are ignored. An integer passed to
// %f is formatted as its value; either kind of text may go to %s or %S.
template <class... Args> UT_String UT_FormatMessage(const UT_String& format, const Args&... args)
{
    const UT_FormatArg list[sizeof...(Args) + 1] = {UT_FormatArg(args)...};
    return UT_FormatMessageArgs(format, list, sizeof...(Args));
}

// `format` is NUL-terminated UTF-16 (null gives an empty result).
template <class... Args> UT_String UT_FormatMessage(const UT_Char* format, const Args&... args)
{
    const UT_FormatArg list[sizeof...(Args) + 1] = {UT_FormatArg(args)...};
    return UT_FormatMessageArgs(format ? std::u16string_view(format) : std::u16string_view(), list, sizeof...(Args));
}

template <class... Args> UT_String UT_FormatMessage(const unsigned short* format, const Args&... args)
{
    const UT_FormatArg list[sizeof...(Args) + 1] = {UT_FormatArg(args)...};
    const UT_String units = format ? UT_String(format) : UT_String();
    return UT_FormatMessageArgs(units, list, sizeof...(Args));
}

// `format` is NUL-terminated UTF-8 (null gives an empty result).
template <class... Args> UT_String UT_FormatMessage(const char* format, const Args&... args)
{
    const UT_FormatArg list[sizeof...(Args) + 1] = {UT_FormatArg(args)...};
    const UT_String units = format ? UT_String(format) : UT_String();
    return UT_FormatMessageArgs(units, list, sizeof...(Args));
}

/*
 * Builds a UTF-16 text from a printf-like format and an array of typed arguments.
 * UT_FormatMessageArgs copies plain text and hands each percent sign to ParseSpec, which fills a
 * Spec; Convert then takes the arguments in order and passes them to the integer, floating or text
 * writer. Each argument carries its own kind, so a conversion is checked against what was really
 * passed. A conversion that cannot be done stays in the result as written, and formatting goes on
 * behind it.
 */
#include "UT_FormatMessage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Wider fields or precisions only come from a broken or hostile format;
// refusing them keeps the result small.
constexpr int kMaxFieldSize = 1000;

// Shown for a text argument whose pointer is null.
constexpr char16_t kNull[] = u"(null)";

// One parsed conversion. Widths and precisions given as "*" are only flagged by ParseSpec; Convert
// fills in their values from the arguments.
struct Spec
{
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    int width = 0;
    bool starWidth = false;
    int precision = -1; // -1: none given
    bool starPrecision = false;
    bool wide = false; // the 64-bit length modifiers "q" and "ll"
    char16_t conversion = 0;
};

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a decimal number; false when it exceeds the field limit.
bool ReadNumber(std::u16string_view format, std::size_t& pos, int& value)
{
    // No digits at all is a success with 0, so "%d" has width 0 and "%.f" precision 0. Testing the
    // limit after each digit stops the value at 10009 at most, far from overflow.
    value = 0;
    while (pos < format.size() && IsDigit(format[pos])) {
        value = value * 10 + (format[pos] - u'0');
        ++pos;
        if (value > kMaxFieldSize)
            return false;
    }
    return true;
}

// Parses the conversion that starts after the "%" at `pos`. On success `pos`
// is just past the conversion character.
bool ParseSpec(std::u16string_view format, std::size_t& pos, Spec& spec)
{
    // Flags may come in any order and repeat. A zero is taken as a flag here, before the width is
    // read: "%08d" means zero padding and width 8.
    for (; pos < format.size(); ++pos) {
        const char16_t c = format[pos];
        if (c == u'-')
            spec.left = true;
        else if (c == u'0')
            spec.zero = true;
        else if (c == u'+')
            spec.plus = true;
        else if (c == u' ')
            spec.space = true;
        else if (c == u'#')
            spec.alternate = true;
        else
            break;
    }
    if (pos < format.size() && format[pos] == u'*') {
        spec.starWidth = true;
        ++pos;
    } else if (!ReadNumber(format, pos, spec.width)) {
        return false;
    }
    if (pos < format.size() && format[pos] == u'.') {
        ++pos;
        if (pos < format.size() && format[pos] == u'*') {
            spec.starPrecision = true;
            ++pos;
        } else if (!ReadNumber(format, pos, spec.precision)) {
            return false;
        }
    }
    if (pos < format.size() && format[pos] == u'q') {
        spec.wide = true;
        ++pos;
    } else if (pos + 1 < format.size() && format[pos] == u'l' && format[pos + 1] == u'l') {
        spec.wide = true;
        pos += 2;
    } else if (pos < format.size() && format[pos] == u'l') {
        // A single "l" is accepted without effect, so "%ld" takes 32 bits just like "%d".
        ++pos;
    }
    if (pos >= format.size())
        return false;
    spec.conversion = format[pos++];
    switch (spec.conversion) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
        return true;
    case u'f':
    case u'F':
    case u's':
    case u'S':
        // The 64-bit modifiers have no meaning for floating or text conversions, which makes
        // "%lls" malformed.
        return !spec.wide;
    default:
        return false;
    }
}

void AppendAscii(UT_String& out, std::string_view text)
{
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Lays out sign or prefix, zero padding and body within the field width.
void AppendField(UT_String& out, const Spec& spec, std::string_view prefix, std::string_view body, bool zeroPad)
{
    // Zeros go between sign and digits, blanks outside both. For -42 in width 6 with zero padding,
    // 3 characters are used and 3 zeros added, giving "-00042".
    const std::size_t used = prefix.size() + body.size();
    const std::size_t pad = static_cast<std::size_t>(spec.width) > used ? spec.width - used : 0;
    if (!spec.left && !zeroPad)
        out.append(pad, u' ');
    AppendAscii(out, prefix);
    if (!spec.left && zeroPad)
        out.append(pad, u'0');
    AppendAscii(out, body);
    if (spec.left)
        out.append(pad, u' ');
}

void AppendInteger(UT_String& out, const Spec& spec, uint64_t bits)
{
    const bool isSigned = spec.conversion == u'd' || spec.conversion == u'i';
    bool negative = false;
    uint64_t magnitude = 0;
    if (isSigned) {
        // Without a 64-bit modifier only the low 32 bits count, whatever the argument's size. The
        // bits 0xFFFFFFFF print as -1 with "d" and as 4294967295 with "u".
        const int64_t value
            = spec.wide ? static_cast<int64_t>(bits) : static_cast<int32_t>(static_cast<uint32_t>(bits));
        negative = value < 0;
        // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
        // magnitude does not fit in int64_t.
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
        magnitude = spec.wide ? bits : static_cast<uint32_t>(bits);
    }
    const bool hex = spec.conversion == u'x' || spec.conversion == u'X';

    // A 64-bit value needs at most 20 decimal digits, so the conversion cannot run out of room.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude, hex ? 16 : 10);
    std::string body(digits, result.ptr);
    if (spec.conversion == u'X') {
        for (char& c : body)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    }
    // For integers the precision is the least number of digits: 5 with precision 3 becomes "005".
    // Zero with precision 0 prints no digits, though sign and padding still apply.
    if (spec.precision >= 0) {
        if (spec.precision == 0 && magnitude == 0)
            body.clear();
        else if (body.size() < static_cast<std::size_t>(spec.precision))
            body.insert(0, spec.precision - body.size(), '0');
    }

    std::string prefix;
    if (negative)
        prefix = "-";
    else if (isSigned && spec.plus)
        prefix = "+";
    else if (isSigned && spec.space)
        prefix = " ";
    if (hex && spec.alternate && magnitude != 0)
        prefix = spec.conversion == u'X' ? "0X" : "0x";

    // As in printf, a given precision or left alignment switches zero padding off.
    AppendField(out, spec, prefix, body, spec.zero && !spec.left && spec.precision < 0);
}

void AppendFloating(UT_String& out, const Spec& spec, double value)
{
    const bool upper = spec.conversion == u'F';
    const int precision = spec.precision >= 0 ? spec.precision : 6;
    // The sign bit is read instead of comparing with zero, so that -0.0 keeps its minus sign.
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    std::string body;
    const bool finite = std::isfinite(magnitude);
    if (!finite) {
        body = std::isnan(magnitude) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    } else {
        // 309 integer digits at most, the point, and the precision.
        char digits[kMaxFieldSize + 400];
        auto result = std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, precision);
        body.assign(digits, result.ptr);
        if (spec.alternate && precision == 0)
            body.push_back('.');
    }

    std::string prefix;
    if (negative)
        prefix = "-";
    else if (spec.plus)
        prefix = "+";
    else if (spec.space)
        prefix = " ";

    // Infinity and NaN are padded with blanks even under the zero flag.
    AppendField(out, spec, prefix, body, finite && spec.zero && !spec.left);
}

void AppendText(UT_String& out, const Spec& spec, const UT_String& text)
{
    // Precision and width count UTF-16 units, so a character outside the basic plane counts as
    // two.
    std::size_t length = text.size();
    if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < length) {
        length = spec.precision;
        // Never keep half of a surrogate pair.
        if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            --length;
    }
    const std::size_t pad = static_cast<std::size_t>(spec.width) > length ? spec.width - length : 0;
    if (!spec.left)
        out.append(pad, u' ');
    out.append(text, 0, length);
    if (spec.left)
        out.append(pad, u' ');
}

// The argument of a "*", or nothing when it is missing, no integer or too big.
std::optional<int> StarValue(const UT_FormatArg* args, std::size_t count, std::size_t& next)
{
    if (next >= count)
        return std::nullopt;
    const UT_FormatArg& arg = args[next++];
    if (!arg.IsInteger())
        return std::nullopt;
    // An unsigned value above INT64_MAX is capped before the cast; it would otherwise turn
    // negative and might pass the range test below.
    const int64_t value = arg.kind() == UT_FormatArg::Kind::Signed
        ? static_cast<int64_t>(arg.Bits())
        : static_cast<int64_t>(std::min<uint64_t>(arg.Bits(), INT64_MAX));
    if (value < -kMaxFieldSize || value > kMaxFieldSize)
        return std::nullopt;
    return static_cast<int>(value);
}

// Formats one parsed conversion; false when its arguments do not fit it.
bool Convert(UT_String& out, Spec spec, const UT_FormatArg* args, std::size_t count, std::size_t& next)
{
    // A failed "*" does not return at once, so the remaining arguments of this conversion are
    // still taken and the next conversion starts at its own.
    bool fits = true;
    if (spec.starWidth) {
        const auto width = StarValue(args, count, next);
        fits = width.has_value();
        if (fits && *width < 0) {
            // A negative width means left alignment: -8 acts like the "-" flag with width 8.
            spec.left = true;
            spec.width = -*width;
        } else if (fits) {
            spec.width = *width;
        }
    }
    if (spec.starPrecision) {
        const auto precision = StarValue(args, count, next);
        fits = fits && precision.has_value();
        // A negative precision counts as none given, so "f" falls back to six decimals.
        if (precision)
            spec.precision = *precision < 0 ? -1 : *precision;
    }
    if (next >= count)
        return false;
    const UT_FormatArg& arg = args[next++];
    if (!fits)
        return false;

    switch (spec.conversion) {
    case u'f':
    case u'F':
        // Integers are accepted for floating conversions and widened by AsDouble; the reverse is
        // refused below.
        if (arg.kind() != UT_FormatArg::Kind::Floating && !arg.IsInteger())
            return false;
        AppendFloating(out, spec, arg.AsDouble());
        return true;
    case u's':
    case u'S':
        if (!arg.IsText())
            return false;
        AppendText(out, spec, arg.AsText());
        return true;
    // ParseSpec lets only d, i, u, x and X through besides the cases above.
    default:
        if (!arg.IsInteger())
            return false;
        AppendInteger(out, spec, arg.Bits());
        return true;
    }
}

std::size_t UnitCount(const unsigned short* units)
{
    std::size_t n = 0;
    while (units[n] != 0)
        ++n;
    return n;
}

} // namespace

// Only the pointer and the measured length are kept, so the text must outlive the argument. A null
// pointer stays null for AsText to recognise.
UT_FormatArg::UT_FormatArg(const char* text)
    : m_kind(Kind::Bytes)
    , m_bytes(text)
    , m_length(text ? std::strlen(text) : 0)
{ }

UT_FormatArg::UT_FormatArg(const UT_Char* units)
    : m_kind(Kind::Units)
    , m_units(units)
    , m_length(units ? std::char_traits<char16_t>::length(units) : 0)
{ }

UT_FormatArg::UT_FormatArg(const unsigned short* units)
    : m_kind(Kind::Units)
    , m_ushortUnits(units)
    , m_length(units ? UnitCount(units) : 0)
{ }

// Integers beyond 2^53 may be rounded, and text kinds give 0.
double UT_FormatArg::AsDouble() const
{
    switch (m_kind) {
    case Kind::Floating:
        return m_floating;
    case Kind::Signed:
        return static_cast<double>(m_signed);
    case Kind::Unsigned:
        return static_cast<double>(m_unsigned);
    default:
        return 0.0;
    }
}

UT_String UT_FormatArg::AsText() const
{
    if (m_kind == Kind::Bytes) {
        if (!m_bytes)
            return UT_String(kNull);
        return UT_S2W(std::string(m_bytes, m_length));
    }
    // Numeric kinds have no text form here and give an empty string.
    if (m_kind != Kind::Units)
        return UT_String();
    if (m_units)
        return UT_String(std::u16string_view(m_units, m_length));
    if (m_ushortUnits) {
        UT_String text;
        text.reserve(m_length);
        for (std::size_t i = 0; i < m_length; ++i)
            text.push_back(static_cast<char16_t>(m_ushortUnits[i]));
        return text;
    }
    return UT_String(kNull);
}

UT_String UT_FormatMessageArgs(std::u16string_view format, const UT_FormatArg* args, std::size_t count)
{
    UT_String out;
    // A guess of 16 units per argument to limit reallocation; longer results still grow the
    // string.
    out.reserve(format.size() + 16 * count);
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find(u'%', pos);
        if (percent == std::u16string_view::npos) {
            out.append(format.substr(pos));
            break;
        }
        out.append(format.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos < format.size() && format[pos] == u'%') {
            out.push_back(u'%');
            ++pos;
            continue;
        }
        Spec spec;
        if (!ParseSpec(format, pos, spec)) {
            // Unknown or malformed: the text stays, and no argument is used.
            out.push_back(u'%');
            // ParseSpec may have moved on before it failed, so the scan restarts right after the
            // percent sign. In "%z %d" the "%z " is copied as text and "%d" still gets the first
            // argument.
            pos = percent + 1;
            continue;
        }
        // Remembers the length so that a failed conversion can be cut back before its own text is
        // put in: "%d" without an argument stays "%d".
        const std::size_t mark = out.size();
        if (!Convert(out, spec, args, count, next)) {
            out.resize(mark);
            out.append(format.substr(percent, pos - percent));
        }
    }
    return out;
}

/*
 * Formats values for display and splits the unit word off typed text, for the numeric fields that
 * derive from it.
 */
#include "GUT_NumericalData.h"

#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <cmath>
#include <cstdint>

GUT_NumericalData::~GUT_NumericalData() = default;

UT_String GUT_NumericalData::FormatFloatValue(double value) const
{
    if (!std::isfinite(value))
        return UT_FormatMessage(u"%f", value);
    const double hundredths = std::trunc(std::fabs(value) * 100.0 + 0.4999);
    // Beyond 64-bit hundredths every double is a whole number anyway.
    if (hundredths >= 9.0e18)
        return UT_FormatMessage(u"%.0f", value);
    // Rounding worked on the magnitude, so the sign returns here: -1.5 becomes -150, whose
    // remainder -50 selects one decimal. A tiny value such as -0.001 becomes 0 and shows without a
    // minus sign.
    const int64_t n = static_cast<int64_t>(hundredths) * (value < 0 ? -1 : 1);
    const int64_t fraction = n % 100;
    if (fraction == 0)
        return UT_FormatMessage(u"%lld", n / 100);
    return UT_FormatMessage(fraction % 10 == 0 ? u"%.1f" : u"%.2f", static_cast<double>(n) / 100.0);
}

bool GUT_NumericalData::GetUnitStringEntered(const UT_String& text, UT_String& unit) const
{
    auto isSpace = [](UT_Char c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    auto isLetter = [](UT_Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    unit.clear();
    size_t start = 0;
    // "12.5 mm" stops at the space and yields "mm"; "1e5" stops at the letter and yields "e5".
    while (start < text.size() && !isSpace(text[start]) && !isLetter(text[start]))
        ++start;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    if (start < text.size())
        unit = text.substr(start);
    return true;
}

UT_String GUT_NumericalData::LoadText(const char* id)
{
    return UT_LoadString(UT_String(id), "GUT_Strings");
}

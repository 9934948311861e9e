/*
 * Reads a plain number from typed text and prints it with as few decimals as its rounded value
 * needs.
 */
#include "GUT_Number.h"

#include "UT_FormatMessage.h"

#include <cmath>

GUT_Number::~GUT_Number() = default;

void GUT_Number::InputValue(const UT_String& text)
{
    const double value = UT_W2Float(text);
    if (std::isfinite(value))
        SetValue(value);
}

UT_String GUT_Number::OutputValue() const
{
    const double value = GetValue();
    if (GetUnit() == kInteger)
        return UT_FormatMessage(u"%.0f ", value);
    const double magnitude = std::fabs(value);
    // The roundings are compared in hundredths: 2.5 gives 250, 250 and 300, so one decimal is
    // shown; 2.999 gives 300 each time and shows "3 ".
    const double hundredths = std::round(magnitude * 100.0);
    const double tenths = std::round(magnitude * 10.0) * 10.0;
    const double whole = std::round(magnitude) * 100.0;
    if (hundredths == whole)
        return UT_FormatMessage(u"%.0f ", value);
    if (hundredths == tenths)
        return UT_FormatMessage(u"%.1f ", value);
    return UT_FormatMessage(u"%.2f ", value);
}

UT_String GUT_Number::GetUnitString() const
{
    return UT_String();
}

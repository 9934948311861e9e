/*
 * Turns typed text into an angle and back into text. InputValue() splits off the unit, matches it
 * against the loaded keywords and stores the number in that unit; OutputValue() formats it in the
 * display unit.
 */
#include "GUT_Angle.h"

#include <cmath>

// Both arrays are indexed by the unit's enumerator, so degrees must stay before radians.
GUT_Angle::GUT_Angle()
    : m_unitTexts {LoadText("IDS_GUT_OUTPUT_DEG"), LoadText("IDS_GUT_OUTPUT_RAD")}
    , m_keywords {LoadText("IDS_GUT_INPUT_DEG"), LoadText("IDS_GUT_INPUT_RAD")}
{ }

GUT_Angle::~GUT_Angle() = default;

namespace {

// The typed unit in capitals holds the keyword's first len(typed) units.
bool MatchesKeyword(const UT_String& unit, const UT_String& keyword)
{
    const UT_String typed = unit.upper();
    // With a keyword DEG, "de" searches for DE, while "degrees" is longer than the keyword and so
    // must contain all of DEG.
    return typed.find(keyword.substr(0, typed.size())) != UT_String::npos;
}

} // namespace

bool GUT_Angle::IsUnit(UT_String& unit, UT_Angle::Units u) const
{
    if (u != kDegrees && u != kRadians)
        return false;
    return MatchesKeyword(unit, m_keywords[u]);
}

void GUT_Angle::InputValue(const UT_String& text)
{
    UT_String unit;
    GetUnitStringEntered(text, unit);
    Units valueUnit = GetUnit();
    if (!unit.empty()) {
        if (IsUnit(unit, kDegrees))
            valueUnit = kDegrees;
        else if (IsUnit(unit, kRadians))
            valueUnit = kRadians;
        else
            return;
    }
    const UT_Angle before = *this;
    SetValue(UT_W2Float(text), valueUnit);
    // Converting to the display unit can overflow too, so the result is tested there and the
    // former angle put back.
    if (!std::isfinite(GetValue(GetUnit())))
        static_cast<UT_Angle&>(*this) = before;
}

UT_String GUT_Angle::OutputValue() const
{
    UT_String text = FormatFloatValue(GetValue(GetUnit()));
    if (IsUnitShown()) {
        text += u' ';
        text += GetUnitString();
    }
    return text;
}

UT_String GUT_Angle::GetUnitString() const
{
    const Units unit = GetUnit();
    return unit == kDegrees || unit == kRadians ? m_unitTexts[unit] : UT_String();
}

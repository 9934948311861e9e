/*
 * Converts between typed text and a coordinate that may be shown as a signed number or as a
 * magnitude with a direction letter. InputValue() tries the plain units first and then the
 * direction of the field's own axis, using IsUnit() for both. OutputValue() goes the other way and
 * turns the sign into a letter. The text arrays are indexed by unit, so their order has to follow
 * the enumerators.
 */
#include "GUT_Coordinate.h"

#include "UT_MessageHandler.h"

#include <cmath>

GUT_Coordinate::GUT_Coordinate()
    : m_unitTexts {LoadText("IDS_GUT_OUTPUT_CM"), LoadText("IDS_GUT_OUTPUT_INCH"), LoadText("IDS_GUT_OUTPUT_WU")}
    , m_directions {{LoadText("IDS_GUT_OUTPUT_E"), LoadText("IDS_GUT_OUTPUT_W")},
          {LoadText("IDS_GUT_OUTPUT_N"), LoadText("IDS_GUT_OUTPUT_S")},
          {LoadText("IDS_GUT_OUTPUT_F"), LoadText("IDS_GUT_OUTPUT_B")}}
    , m_keywords {LoadText("IDS_GUT_INPUT_CM"), LoadText("IDS_GUT_INPUT_INCH"), LoadText("IDS_GUT_INPUT_WU"),
          LoadText("IDS_GUT_INPUT_EW"), LoadText("IDS_GUT_INPUT_NS"), LoadText("IDS_GUT_INPUT_FB")}
{ }

GUT_Coordinate::~GUT_Coordinate() = default;

namespace {

bool IsDirection(UT_Coordinate::Units u)
{
    return u == UT_Coordinate::kEastWestFields || u == UT_Coordinate::kNorthSouthFields
        || u == UT_Coordinate::kFrontBackFields;
}

} // namespace

bool GUT_Coordinate::IsUnit(UT_String& unit, UT_Coordinate::Units u, bool& negative) const
{
    negative = false;
    if (u < kCentimeters || u > kFrontBackFields)
        return false;
    const UT_String typed = unit.upper();
    const UT_String& keyword = m_keywords[u];
    switch (u) {
    case kCentimeters:
    case kInches:
        // Any beginning of the keyword matches, and a longer text matches if it contains the whole
        // keyword.
        return typed.find(keyword.substr(0, typed.size())) != UT_String::npos;
    case kWorldUnits:
        // Exactly two characters are required, so a single letter is never read as world units.
        return typed.size() == 2 && typed.find(keyword) != UT_String::npos;
    case kEastWestFields:
    case kNorthSouthFields:
        if (typed.size() != 1 || keyword.find(typed[0]) == UT_String::npos)
            return false;
        // The second character of the keyword is the negative letter: with EW, "w" is negative and
        // "e" positive.
        negative = keyword.size() > 1 && typed[0] == keyword[1];
        return true;
    case kFrontBackFields:
        if (typed.empty() || typed.size() > 2 || keyword.find(typed[0]) == UT_String::npos)
            return false;
        // One letter is compared with the keyword's second character, two letters with its third
        // and fourth. With a keyword FBBK, both "b" and "bk" are negative.
        if (typed.size() == 1)
            negative = keyword.size() > 1 && typed[0] == keyword[1];
        else
            negative = keyword.size() == 4 && typed == keyword.substr(2).upper();
        return true;
    }
    return false;
}

void GUT_Coordinate::InputValue(const UT_String& text)
{
    UT_String unit;
    GetUnitStringEntered(text, unit);
    double number = UT_W2Float(text);
    Units valueUnit = GetUnit();
    if (!unit.empty()) {
        bool negative = false;
        bool known = false;
        // Plain units go first, so a text that fits both a plain unit and a direction is read as
        // the plain unit.
        for (Units u : {kCentimeters, kInches, kWorldUnits}) {
            if (IsUnit(unit, u, negative)) {
                valueUnit = u;
                known = true;
                break;
            }
        }
        for (Units u : {kEastWestFields, kNorthSouthFields, kFrontBackFields}) {
            if (known)
                break;
            // Only the axis on display is accepted: a north or south letter in an east/west field
            // is not taken as a direction. The negative letter flips the typed sign, so -5 with it
            // is stored as 5.
            if (u == GetUnit() && IsUnit(unit, u, negative)) {
                valueUnit = u;
                known = true;
                if (negative)
                    number = -number;
            }
        }
        if (!known) {
            UT_WarningMessage(LoadText("IDS_GUT_UNKNOWN_FORMAT"));
            return;
        }
    }
    const UT_Coordinate before = *this;
    SetValue(number, valueUnit);
    // Tested in the display unit, because the conversion may overflow even when the typed number
    // did not.
    if (!std::isfinite(GetValue(GetUnit())))
        static_cast<UT_Coordinate&>(*this) = before;
}

UT_String GUT_Coordinate::OutputValue() const
{
    const Units unit = GetUnit();
    const double value = GetValue(unit);
    if (!IsUnitShown())
        return FormatFloatValue(value);
    UT_String text;
    if (IsDirection(unit)) {
        double shown = value;
        // A value of -0.004 is formatted as 0.01 with the negative letter, so it cannot look like
        // zero; an exact 0 stays 0 and takes the positive letter.
        if (shown != 0.0 && std::fabs(shown) < 0.01)
            shown = std::copysign(0.01, shown);
        text = FormatFloatValue(std::fabs(shown));
        text += u' ';
        // The first index counts axes from east/west, the second picks the letter from the
        // unchanged value's sign.
        text += m_directions[unit - kEastWestFields][value >= 0.0 ? 0 : 1];
    } else {
        text = FormatFloatValue(value);
        text += u' ';
        text += GetUnitString();
    }
    return text;
}

UT_String GUT_Coordinate::GetUnitString() const
{
    const Units unit = GetUnit();
    return unit >= kCentimeters && unit <= kWorldUnits ? m_unitTexts[unit] : UT_String();
}

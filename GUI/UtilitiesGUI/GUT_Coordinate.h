#pragma once

#include "GUT_NumericalData.h"
#include "UT_Coordinate.h"

// A coordinate field's value: shown in its display unit, typed in
// centimetres, inches or world units, or, in a field that shows a direction,
// as a number with that axis's direction letter. The unit words come from
// "GUT_Strings" in the language of the moment the field is made.
class GUT_Coordinate : public UT_Coordinate, public GUT_NumericalData
{
public:
    GUT_Coordinate();
    ~GUT_Coordinate() override;

    // No unit reads the number in the display unit. A unit that names no
    // unit this field takes warns ("IDS_GUT_UNKNOWN_FORMAT") and leaves the
    // value unchanged; so does a number too large to hold, silently.
    void InputValue(const UT_String& text) override;
    // In a direction field with units shown, the magnitude and the
    // direction letter; a value too small to show reads 0.01.
    UT_String OutputValue() const override;
    // Empty for the direction units, which show letters instead.
    UT_String GetUnitString() const override;

    // Whether the typed `unit` names `u`; `negative` tells that it names
    // the negative direction of a direction unit.
    bool IsUnit(UT_String& unit, UT_Coordinate::Units u, bool& negative) const;

private:
    UT_String m_unitTexts[3];
    // Positive and negative direction texts of units 3 to 5.
    UT_String m_directions[3][2];
    UT_String m_keywords[6];
};

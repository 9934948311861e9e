#pragma once

#include "GUT_NumericalData.h"
#include "UT_Angle.h"

// An angle field's value: shown in its display unit, typed in degrees or
// radians. The unit words come from "GUT_Strings" in the language of the
// moment the field is made.
class GUT_Angle : public UT_Angle, public GUT_NumericalData
{
public:
    GUT_Angle();
    ~GUT_Angle() override;

    // No unit reads the number in the display unit; a degree or radian
    // word (any beginning of it, any letter case) in that unit. Any other
    // unit, or a number too large to hold, is ignored without a message.
    void InputValue(const UT_String& text) override;
    UT_String OutputValue() const override;
    UT_String GetUnitString() const override;

    // Whether the typed `unit` names `u`: any beginning of its keyword in any
    // letter case, or a text that holds the whole keyword.
    bool IsUnit(UT_String& unit, UT_Angle::Units u) const;

private:
    UT_String m_unitTexts[2];
    UT_String m_keywords[2];
};

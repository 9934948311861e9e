#pragma once

#include "UT_String.h"

// The text side of the value fields of the property panels: formats a value
// for display and reads what the user typed, with an optional unit word.
class GUT_NumericalData
{
public:
    virtual ~GUT_NumericalData();

    // Reads typed text into the value; text the field cannot use leaves the
    // value as it was.
    virtual void InputValue(const UT_String& text) = 0;
    virtual UT_String OutputValue() const = 0;
    virtual UT_String GetUnitString() const = 0;

    // Whether OutputValue appends the unit or direction text.
    void ShowUnit(bool show) { m_showUnit = show; }
    bool IsUnitShown() const { return m_showUnit; }

    // Up to two decimals, none when they are zero: hundredths are rounded by
    // adding 0.4999, so an exact half goes down (0.125 shows 0.12).
    UT_String FormatFloatValue(double value) const;
    // `unit` receives what follows the number: the text from its first
    // white space or ASCII letter on, without leading white space; empty
    // when nothing is there. Always true.
    bool GetUnitStringEntered(const UT_String& text, UT_String& unit) const;

protected:
    // Texts of the table "GUT_Strings".
    static UT_String LoadText(const char* id);

private:
    bool m_showUnit = false;
};

#pragma once

#include "GUT_NumericalData.h"
#include "UT_Number.h"

// A plain number field's value: unit 0 shows whole numbers, every other
// unit up to two decimals. Typed units are not read.
class GUT_Number : public UT_Number, public GUT_NumericalData
{
public:
    ~GUT_Number() override;

    // A number too large to hold leaves the value unchanged.
    void InputValue(const UT_String& text) override;
    // Always ends with a space.
    UT_String OutputValue() const override;
    UT_String GetUnitString() const override;
};

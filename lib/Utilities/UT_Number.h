#pragma once

#include <cstdint>

// A plain number with a display unit; unit 0 is a whole number (shown
// without decimals by the number edit field).
class UT_Number
{
public:
    enum Units : int32_t
    {
        kInteger = 0,
    };

    virtual ~UT_Number() = default;

    void SetValue(double value) { m_value = value; }
    void SetUnit(Units unit) { m_unit = unit; }
    double GetValue() const { return m_value; }
    Units GetUnit() const { return m_unit; }

private:
    double m_value = 0.0;
    Units m_unit = kInteger;
};

#pragma once

#include <cstdint>

// An angle in the unit it was given in, readable in any angle unit. The edit
// fields of the GUI derive from it and add parsing and formatting.
class UT_Angle
{
public:
    enum Units : int32_t
    {
        kDegrees = 0,
        kRadians = 1,
    };

    UT_Angle();
    virtual ~UT_Angle();

    void SetValue(double value, Units unit);
    // One multiplication by the table factor, no rounding.
    double GetValue(Units unit) const;
    void SetUnit(Units unit) { m_unit = unit; }
    Units GetUnit() const { return m_unit; }

private:
    double m_value = 0.0;
    Units m_unit = kDegrees;
    Units m_valueUnit = kDegrees;
    double m_conversion[2][2];
};

#include "UT_Angle.h"

UT_Angle::UT_Angle()
    // The degree factor is the 15-digit decimal constant stored files and
    // panels were built with, not the double nearest to pi / 180.
    : m_conversion {{1.0, 0.0174532925199433}, {57.29577951308232, 1.0}}
{ }

UT_Angle::~UT_Angle() = default;

void UT_Angle::SetValue(double value, Units unit)
{
    m_value = value;
    m_valueUnit = unit;
}

double UT_Angle::GetValue(Units unit) const
{
    return m_value * m_conversion[m_valueUnit][unit];
}

#include "UT_Coordinate.h"

#include <cmath>

namespace {

// World units per east-west field, computed in single precision as the
// stored scenes were.
double EastWestFieldWorldUnits()
{
    const float f = UT_COORDINATE_WORLD_SIZE / 24.0f;
    return static_cast<double>(f);
}

// World units per front-back field: the camera distance of a 24-field at a
// half-angle of 0.261903 radians, over twelve.
double FrontBackFieldWorldUnits()
{
    return (static_cast<double>(UT_COORDINATE_WORLD_SIZE) / 2.0) / std::tan(0.261903) / 12.0;
}

} // namespace

UT_Coordinate::UT_Coordinate()
{
    const double F = EastWestFieldWorldUnits();
    const double D = FrontBackFieldWorldUnits();
    const double E = D / (2.0 * F);

    m_fieldScales[0] = 0.5;
    m_fieldScales[1] = 0.375;
    m_fieldScales[2] = E;
    m_fieldScales[3] = F;
    m_fieldScales[4] = 0.75 * F;
    m_fieldScales[5] = D;

    // Cross-axis field cells are never asked for; 0 keeps them harmless.
    const double table[6][6] = {
        {1.0, 1.0 / 2.54, F / 1.27, 2.0 / 2.54, 1.0 / 0.9525, 1.0 / (2.54 * E)},
        {2.54, 1.0, F / 0.5, 2.0, 1.0 / 0.375, 1.0 / E},
        {2.54 / (2.0 * F), 1.0 / (2.0 * F), 1.0, 1.0 / F, 1.0 / (0.75 * F), 1.0 / D},
        {1.27, 0.5, F, 1.0, 0.0, 0.0},
        {0.9525, 0.375, 0.75 * F, 0.0, 1.0, 0.0},
        {2.54 * E, E, D, 0.0, 0.0, 1.0},
    };
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
            m_conversion[from][to] = table[from][to];
}

UT_Coordinate::~UT_Coordinate() = default;

void UT_Coordinate::SetValue(double value, Units unit)
{
    m_value = value;
    m_valueUnit = unit;
}

double UT_Coordinate::GetValue(Units unit) const
{
    return m_value * m_conversion[m_valueUnit][unit];
}

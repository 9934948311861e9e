#pragma once

#include <cstdint>

// The width of a 24-field in world units.
inline constexpr float UT_COORDINATE_WORLD_SIZE = 5000.0f;
inline constexpr float UT_COORDINATE_24_FIELD_SIZE = UT_COORDINATE_WORLD_SIZE;

// A length or position in the unit it was given in, readable in any
// coordinate unit. A field unit converts only to the physical units and to
// its own axis; the cross-axis cells are never read.
class UT_Coordinate
{
public:
    enum Units : int32_t
    {
        kCentimeters = 0,
        kInches = 1,
        kWorldUnits = 2,
        kEastWestFields = 3,
        kNorthSouthFields = 4,
        kFrontBackFields = 5,
    };

    UT_Coordinate();
    virtual ~UT_Coordinate();

    void SetValue(double value, Units unit);
    // One multiplication by the table factor, no rounding.
    double GetValue(Units unit) const;
    void SetUnit(Units unit) { m_unit = unit; }
    Units GetUnit() const { return m_unit; }

private:
    double m_value = 0.0;
    Units m_unit = kCentimeters;
    Units m_valueUnit = kCentimeters;
    double m_fieldScales[6];
    double m_conversion[6][6];
};

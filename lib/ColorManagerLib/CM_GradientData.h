#pragma once

#include "CM_Rgba.h"

#include <cstdint>
#include <vector>

class CPersistentStore;

// One marker of a colour value: a colour at a position along the gradient.
struct CM_GradientData
{
    CM_GradientData() = default;
    // The marker id is handed out when the marker joins a colour.
    CM_GradientData(double position, const CM_Rgba& colour)
        : m_position(position)
        , m_color(colour)
    { }

    double m_position = 0.0;
    CM_Rgba m_color = CM_Rgba(0, 0, 0, 255);
    // Unique among the markers of one value.
    int32_t m_markerId = 0;
};

// The value of one style of a colour: its markers in ascending position.
using CM_GradientValue = std::vector<CM_GradientData>;

// Four bytes: red, green, blue, alpha.
CPersistentStore& operator<<(CPersistentStore& store, const CM_Rgba& colour);
CPersistentStore& operator>>(CPersistentStore& store, CM_Rgba& colour);
// 16 bytes: position, colour, marker id.
CPersistentStore& operator<<(CPersistentStore& store, const CM_GradientData& marker);
CPersistentStore& operator>>(CPersistentStore& store, CM_GradientData& marker);

// A marker count (unsigned 32-bit), then the markers.
void CM_StoreValue(CPersistentStore& store, const CM_GradientValue& value);
void CM_LoadValue(CPersistentStore& store, CM_GradientValue& value);

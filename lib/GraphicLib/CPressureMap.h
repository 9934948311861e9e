#pragma once

#include <vector>

// Pen pressure along a recorded stroke: a piecewise-linear curve of
// (pressure, position) samples in the order the freehand tools append them,
// positions increasing.
class CPressureMap
{
public:
    struct CPressureMapElement
    {
        float m_pressure;
        float m_position;
    };

    // A new position adds a sample; the same position keeps the larger
    // pressure. A first sample at full pressure (what a mouse gives) takes
    // the pressure of the first real reading below it.
    void Append(float pressure, float position);
    // Copies the second pressure into the first (a lone sample of 0 becomes
    // 1), then runs `passes` box filters of width 2 x radius + 1 over the
    // pressures, the ends repeated beyond the map.
    void Smooth(int passes, int radius);
    // The pressure at `position`, linear between samples, the first one
    // below 0 and the last one from the last position on; 1 for an empty
    // map. `hint` is the segment found last time (-1 for none) and is
    // updated, so that sampling along the stroke costs little.
    float GetPressureAt(float position, int& hint) const;
    float GetPressureAt(float position) const;

    const std::vector<CPressureMapElement>& GetElements() const { return m_elements; }

private:
    std::vector<CPressureMapElement> m_elements;
    float m_lastPosition = 0.0f;
};

#include "VS_Vector.h"

#include <cmath>

float VS_Vector::Magnitude() const
{
    return std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z);
}

VS_Vector VS_Vector::Normalize() const
{
    const float magnitude = Magnitude();
    if (magnitude == 0.0f)
        return {};
    return {m_x / magnitude, m_y / magnitude, m_z / magnitude};
}

VS_Vector VS_Vector::operator*(float factor) const
{
    // An infinite component times 0 would give NaN; the zero factor means
    // "no length" and must give the zero vector.
    if (factor == 0.0f)
        return {};
    return {m_x * factor, m_y * factor, m_z * factor};
}

VS_Vector VS_Vector::operator/(float divisor) const
{
    if (divisor == 0.0f)
        return {};
    return {m_x / divisor, m_y / divisor, m_z / divisor};
}

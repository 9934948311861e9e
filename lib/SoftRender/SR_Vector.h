/*
 * Plain value types for 2D and 3D coordinates, zero by default, with the little arithmetic they
 * need.
 */
#pragma once

#include <cmath>

// The small vectors of the software renderer.
struct SR_Vector
{
    float m_x = 0.0f;
    float m_y = 0.0f;

    float Length() const { return std::sqrt(m_x * m_x + m_y * m_y); }
    void Normalize()
    {
        const float length = Length();
        // A zero vector stays zero instead of being divided by zero.
        if (length != 0.0f) {
            m_x /= length;
            m_y /= length;
        }
    }
};

struct SR_Point
{
    float m_x = 0.0f;
    float m_y = 0.0f;
};

struct SR_Vector3D
{
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;

    // Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1), and swapping the arguments flips the
    // sign.
    static SR_Vector3D CrossProduct(const SR_Vector3D& a, const SR_Vector3D& b)
    {
        return {a.m_y * b.m_z - b.m_y * a.m_z, a.m_z * b.m_x - b.m_z * a.m_x, a.m_x * b.m_y - a.m_y * b.m_x};
    }
    SR_Vector3D operator-(const SR_Vector3D& o) const { return {m_x - o.m_x, m_y - o.m_y, m_z - o.m_z}; }
};

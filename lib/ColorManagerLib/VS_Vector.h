#pragma once

// A canvas vector of three 32-bit floats. Its arithmetic stays in single
// precision on purpose: handle constraints compare magnitudes computed this
// way, and doubles would change which handles count as equal.
struct VS_Vector
{
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;

    constexpr VS_Vector() = default;
    constexpr VS_Vector(float x, float y, float z)
        : m_x(x)
        , m_y(y)
        , m_z(z)
    { }

    float Magnitude() const;
    // The zero vector for a zero vector.
    VS_Vector Normalize() const;
    VS_Vector operator*(float factor) const;

    friend constexpr bool operator==(const VS_Vector&, const VS_Vector&) = default;
};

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
    // A zero factor or divisor gives the zero vector, whatever the components.
    VS_Vector operator*(float factor) const;
    VS_Vector operator/(float divisor) const;
    constexpr VS_Vector operator-() const { return {-m_x, -m_y, -m_z}; }
    constexpr VS_Vector operator+(const VS_Vector& o) const { return {m_x + o.m_x, m_y + o.m_y, m_z + o.m_z}; }
    constexpr VS_Vector operator-(const VS_Vector& o) const { return {m_x - o.m_x, m_y - o.m_y, m_z - o.m_z}; }

    friend constexpr bool operator==(const VS_Vector&, const VS_Vector&) = default;
};

constexpr float DotProduct(const VS_Vector& a, const VS_Vector& b)
{
    return a.m_x * b.m_x + a.m_y * b.m_y + a.m_z * b.m_z;
}

constexpr VS_Vector CrossProduct(const VS_Vector& a, const VS_Vector& b)
{
    return {a.m_y * b.m_z - b.m_y * a.m_z, a.m_z * b.m_x - b.m_z * a.m_x, a.m_x * b.m_y - a.m_y * b.m_x};
}

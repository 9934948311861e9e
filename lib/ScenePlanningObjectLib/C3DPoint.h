#pragma once

class CPersistentStore;

// A point of a motion path: x and y across the scene, z the depth.
class C3DPoint
{
public:
    C3DPoint() = default;
    C3DPoint(float x, float y, float z)
        : m_x(x)
        , m_y(y)
        , m_z(z)
    { }

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetZ() const { return m_z; }
    void SetX(float x) { m_x = x; }
    void SetY(float y) { m_y = y; }
    void SetZ(float z) { m_z = z; }
    void SetPoint(float x, float y, float z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }
    void SetPoint(const C3DPoint& other) { *this = other; }
    void Offset(const C3DPoint& other)
    {
        m_x += other.m_x;
        m_y += other.m_y;
        m_z += other.m_z;
    }
    void Subtract(const C3DPoint& other)
    {
        m_x -= other.m_x;
        m_y -= other.m_y;
        m_z -= other.m_z;
    }
    // The differences are taken in float, squared and summed in double.
    double Distance(const C3DPoint* other) const;
    // this = a (1 - s) + b s per component.
    void Interpolate(const C3DPoint* a, const C3DPoint* b, double s);

    bool operator==(const C3DPoint& other) const = default;

    void Store(CPersistentStore& store) const;
    // A non-finite coordinate is damage.
    void Load(CPersistentStore& store);

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
};

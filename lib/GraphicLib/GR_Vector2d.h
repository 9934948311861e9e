#pragma once

struct GR_Point2d;
struct UT_Point;

// A vector of the drawing plane, in drawing units (y pointing up).
struct GR_Vector2d
{
    double m_x = 0.0;
    double m_y = 0.0;

    constexpr GR_Vector2d() = default;
    constexpr GR_Vector2d(double x, double y)
        : m_x(x)
        , m_y(y)
    { }

    constexpr double Cross(const GR_Vector2d& o) const { return m_x * o.m_y - m_y * o.m_x; }
    constexpr double Dot(const GR_Vector2d& o) const { return m_x * o.m_x + m_y * o.m_y; }
    constexpr bool IsZero() const { return m_x == 0.0 && m_y == 0.0; }

    double GetLength() const;
    // A zero vector stays zero.
    GR_Vector2d& SetLength(double length);
    // (0, 0) for a zero vector.
    GR_Vector2d GetNormalizedVector() const;
    GR_Vector2d& Normalize();
    // Exactly 0 for the zero vector.
    double GetRadian() const;
    GR_Vector2d& SetRadian(double angle);
    GR_Vector2d GetRotatedVector(double angle) const;
    GR_Vector2d& Rotate(double angle);
    // 0 when either vector is zero.
    double GetSin(const GR_Vector2d& other) const;
    double GetCos(const GR_Vector2d& other) const;
    // 0 when onto is zero.
    double GetProjectedRatio(const GR_Vector2d& onto) const;
    GR_Vector2d GetProjectedVector(const GR_Vector2d& onto) const;
    GR_Vector2d& Project(const GR_Vector2d& onto);
    // Exact tests: a zero vector is aligned and anti-aligned with everything.
    bool IsAligned(const GR_Vector2d& o) const { return Cross(o) == 0.0 && Dot(o) >= 0.0; }
    bool IsAntiAligned(const GR_Vector2d& o) const { return Cross(o) == 0.0 && Dot(o) <= 0.0; }

    GR_Point2d GetPoint() const;
    void RoundToUTPoint(UT_Point& out) const;

    constexpr GR_Vector2d operator+(const GR_Vector2d& o) const { return {m_x + o.m_x, m_y + o.m_y}; }
    constexpr GR_Vector2d operator-(const GR_Vector2d& o) const { return {m_x - o.m_x, m_y - o.m_y}; }
    constexpr GR_Vector2d operator-() const { return {-m_x, -m_y}; }
    constexpr GR_Vector2d operator*(double f) const { return {m_x * f, m_y * f}; }
    constexpr GR_Vector2d operator/(double f) const { return {m_x / f, m_y / f}; }
    constexpr GR_Vector2d& operator+=(const GR_Vector2d& o)
    {
        m_x += o.m_x;
        m_y += o.m_y;
        return *this;
    }
    constexpr GR_Vector2d& operator-=(const GR_Vector2d& o)
    {
        m_x -= o.m_x;
        m_y -= o.m_y;
        return *this;
    }
    constexpr GR_Vector2d& operator*=(double f)
    {
        m_x *= f;
        m_y *= f;
        return *this;
    }
    constexpr bool operator==(const GR_Vector2d&) const = default;

    // a.y < b.y, or equal y and a.x < b.x.
    struct VectorLessYX
    {
        bool operator()(const GR_Vector2d& a, const GR_Vector2d& b) const
        {
            return a.m_y < b.m_y || (a.m_y == b.m_y && a.m_x < b.m_x);
        }
    };
    // Strict order by angle in (-pi, pi] from the positive x axis, computed
    // without trigonometry. Zero vectors are not ordered meaningfully.
    struct VectorLessSignedAngle
    {
        bool operator()(const GR_Vector2d& a, const GR_Vector2d& b) const;
    };
    // True when b lies strictly inside the counter-clockwise sweep from a
    // to c.
    struct VectorInBetweenAngle
    {
        // Inline: the fans of thick lines test every direction with it.
        bool operator()(const GR_Vector2d& a, const GR_Vector2d& b, const GR_Vector2d& c) const;
    };
};

inline bool GR_Vector2d::VectorInBetweenAngle::operator()(
    const GR_Vector2d& a, const GR_Vector2d& b, const GR_Vector2d& c) const
{
    if (b.IsZero())
        return false;
    if (a.IsZero() || c.IsZero())
        return true;
    const double ab = a.Cross(b);
    const double ac = a.Cross(c);
    const double bc = b.Cross(c);
    if (ab < 0.0)
        return ac >= 0.0 ? false : bc > 0.0;
    if (ab > 0.0)
        return ac < 0.0 ? true : bc > 0.0;
    if (ac < 0.0)
        return true;
    if (ac > 0.0)
        return bc > 0.0;
    return c.Dot(a) > 0.0 ? false : b.Dot(a) > 0.0;
}

constexpr GR_Vector2d operator*(double f, const GR_Vector2d& v)
{
    return v * f;
}

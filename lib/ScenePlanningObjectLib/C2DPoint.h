#pragma once

class CPersistentStore;

// A point of a one-dimensional curve: EW is the frame, NS the value.
class C2DPoint
{
public:
    C2DPoint() = default;
    C2DPoint(double ew, double ns)
        : m_EW(ew)
        , m_NS(ns)
    { }

    double GetEW() const { return m_EW; }
    double GetNS() const { return m_NS; }
    void SetEW(double ew) { m_EW = ew; }
    void SetNS(double ns) { m_NS = ns; }
    void SetPoint(double ew, double ns)
    {
        m_EW = ew;
        m_NS = ns;
    }
    // this = (1 - t) a + t b, component by component.
    void Interpolate(const C2DPoint& a, const C2DPoint& b, double t)
    {
        m_EW = (1.0 - t) * a.m_EW + t * b.m_EW;
        m_NS = (1.0 - t) * a.m_NS + t * b.m_NS;
    }

    bool operator==(const C2DPoint& other) const = default;

    // Stored as two 32-bit floats; a non-finite coordinate read is damage.
    void Load(CPersistentStore& store);
    void Store(CPersistentStore& store) const;

private:
    double m_EW = 0.0;
    double m_NS = 0.0;
};

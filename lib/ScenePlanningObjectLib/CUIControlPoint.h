#pragma once

#include "C2DPoint.h"

#include <cstdint>

class CPersistentStore;

// A Bezier handle of a key: a (frame, value) position and the id that names
// it within its curve (2i for key i's left handle, 2i + 1 for its right).
class CUIControlPoint
{
public:
    CUIControlPoint() = default;
    virtual ~CUIControlPoint();
    CUIControlPoint(const CUIControlPoint&) = default;
    CUIControlPoint& operator=(const CUIControlPoint&) = default;

    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;

    const C2DPoint& GetPoint() const { return m_point; }
    C2DPoint& GetPoint() { return m_point; }
    double GetEW() const { return m_point.GetEW(); }
    double GetNS() const { return m_point.GetNS(); }
    void SetEW(double ew) { m_point.SetEW(ew); }
    void SetNS(double ns) { m_point.SetNS(ns); }
    void SetPoint(double ew, double ns) { m_point.SetPoint(ew, ns); }

    int16_t GetControlPointID() const { return m_id; }
    void SetControlPointID(int16_t id) { m_id = id; }

private:
    C2DPoint m_point;
    int16_t m_id = 0;
};

#pragma once

#include "C2DPoint.h"
#include "SP_AnimationRevision.h"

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
    CUIControlPoint& operator=(const CUIControlPoint& other)
    {
        SP_AnimationRevision::Raise();
        m_point = other.m_point;
        m_id = other.m_id;
        return *this;
    }

    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;

    const C2DPoint& GetPoint() const { return m_point; }
    // Handed out writable: the animation counts as changed.
    C2DPoint& GetPoint()
    {
        SP_AnimationRevision::Raise();
        return m_point;
    }
    double GetEW() const { return m_point.GetEW(); }
    double GetNS() const { return m_point.GetNS(); }
    void SetEW(double ew)
    {
        SP_AnimationRevision::Raise();
        m_point.SetEW(ew);
    }
    void SetNS(double ns)
    {
        SP_AnimationRevision::Raise();
        m_point.SetNS(ns);
    }
    void SetPoint(double ew, double ns)
    {
        SP_AnimationRevision::Raise();
        m_point.SetPoint(ew, ns);
    }

    int16_t GetControlPointID() const { return m_id; }
    void SetControlPointID(int16_t id)
    {
        SP_AnimationRevision::Raise();
        m_id = id;
    }

private:
    C2DPoint m_point;
    int16_t m_id = 0;
};

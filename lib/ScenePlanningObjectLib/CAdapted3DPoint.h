#pragma once

#include "CFunctionPoint.h"
#include "SP_AnimationRevision.h"

#include <vector>

// One key of a motion path seen along one axis: its frame and the axis
// value of its position. It has no Bezier handles: its one control point
// stands on the key and cannot be moved on its own.
class CAdapted3DPoint : public CFunctionPoint
{
public:
    CAdapted3DPoint()
        : m_controlPoints(1)
    { }
    // A mirror of a path key along one axis.
    CAdapted3DPoint(double frame, double value, int16_t number, bool constant)
        : CFunctionPoint(frame, value, number, constant)
        , m_controlPoints(1)
    { }
    CAdapted3DPoint(const CAdapted3DPoint& other) = default;
    // The key's frame and value, point mode, point number, flags and the
    // control point.
    CAdapted3DPoint& operator=(const CAdapted3DPoint& other)
    {
        CFunctionPoint::operator=(other);
        m_controlPoints = other.m_controlPoints;
        return *this;
    }

    CFunctionPoint* Clone() const override { return new CAdapted3DPoint(*this); }
    int16_t GetRightControlPointID() const override { return -1; }
    int16_t GetLeftControlPointID() const override { return -1; }
    void SetLeftControlPointID(int16_t) override { }
    void SetRightControlPointID(int16_t) override { }
    CUIControlPoint* GetRightControlPoint() override
    {
        SP_AnimationRevision::Raise();
        return &m_controlPoints.front();
    }
    CUIControlPoint* GetLeftControlPoint() override
    {
        SP_AnimationRevision::Raise();
        return &m_controlPoints.front();
    }
    std::vector<CUIControlPoint>* GetUIControlPoints() override
    {
        SP_AnimationRevision::Raise();
        return &m_controlPoints;
    }
    // The handle stays where the key is, whatever is asked.
    C2DPoint ValidateControlPointMove(CUIControlPoint*, double, double) override { return GetPoint(); }

protected:
    const CUIControlPoint* RightHandle() const override { return &m_controlPoints.front(); }
    const CUIControlPoint* LeftHandle() const override { return &m_controlPoints.front(); }

private:
    // Always exactly one.
    std::vector<CUIControlPoint> m_controlPoints;
};

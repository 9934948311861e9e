#pragma once

#include "CFunctionPoint.h"
#include "SP_AnimationRevision.h"

// A key of a Bezier-spline curve with its two handles: the left one shapes
// the segment before the key, the right one the segment after it.
class CSplinePoint : public CFunctionPoint
{
public:
    CSplinePoint() = default;
    CSplinePoint(const CSplinePoint& other) = default;
    CSplinePoint& operator=(const CSplinePoint& other);

    CFunctionPoint* Clone() const override { return new CSplinePoint(*this); }
    int16_t GetRightControlPointID() const override { return m_right.GetControlPointID(); }
    int16_t GetLeftControlPointID() const override { return m_left.GetControlPointID(); }
    void SetLeftControlPointID(int16_t id) override { m_left.SetControlPointID(id); }
    void SetRightControlPointID(int16_t id) override { m_right.SetControlPointID(id); }
    CUIControlPoint* GetRightControlPoint() override
    {
        SP_AnimationRevision::Raise();
        return &m_right;
    }
    CUIControlPoint* GetLeftControlPoint() override
    {
        SP_AnimationRevision::Raise();
        return &m_left;
    }
    using CFunctionPoint::GetLeftControlPoint;
    using CFunctionPoint::GetRightControlPoint;
    // Both handles move with the key in time; in value they scale when
    // valueScale is not 1, else they move by valueDelta.
    void Offset(double frameDelta, double valueDelta, double valueScale) override;
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    // Places the handles along the tangent, one frame long at most.
    void SetKeyPointValue(double frame, double value, const C2DPoint& tangent) override;

    void SetLeftControlPoint(const CUIControlPoint& handle) { m_left = handle; }
    void SetRightControlPoint(const CUIControlPoint& handle) { m_right = handle; }
    CUIControlPoint& Left()
    {
        SP_AnimationRevision::Raise();
        return m_left;
    }
    CUIControlPoint& Right()
    {
        SP_AnimationRevision::Raise();
        return m_right;
    }
    const CUIControlPoint& Left() const { return m_left; }
    const CUIControlPoint& Right() const { return m_right; }

protected:
    const CUIControlPoint* RightHandle() const override { return &m_right; }
    const CUIControlPoint* LeftHandle() const override { return &m_left; }

private:
    CUIControlPoint m_right;
    CUIControlPoint m_left;
};

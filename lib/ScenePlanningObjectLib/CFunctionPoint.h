#pragma once

#include "C2DPoint.h"
#include "CUIControlPoint.h"
#include "SP_AnimationRevision.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPersistentStore;

// A key of a one-dimensional curve: a frame (EW) and a value (NS). The base
// implements a key without handles; the spline key adds two.
class CFunctionPoint
{
public:
    CFunctionPoint() = default;
    virtual ~CFunctionPoint();

    virtual int32_t GetSize() const;
    virtual CFunctionPoint* Clone() const = 0;
    virtual int16_t GetRightControlPointID() const { return 0; }
    virtual int16_t GetLeftControlPointID() const { return 0; }
    virtual void SetLeftControlPointID(int16_t) { }
    virtual void SetRightControlPointID(int16_t) { }
    // The handles handed out writable: the animation counts as changed.
    virtual CUIControlPoint* GetRightControlPoint() { return nullptr; }
    virtual CUIControlPoint* GetLeftControlPoint() { return nullptr; }
    virtual std::vector<CUIControlPoint>* GetUIControlPoints() { return nullptr; }
    virtual C2DPoint ValidateControlPointMove(CUIControlPoint*, double, double) { return {}; }
    // Copies the key fields (not the handles) from a key of any kind.
    virtual void Convert(const CFunctionPoint& other);
    // frame += frameDelta; value += valueDelta, or value *= valueScale when
    // valueDelta is 0.
    virtual void Offset(double frameDelta, double valueDelta, double valueScale);
    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;
    virtual void SetKeyPointValue(double frame, double value, const C2DPoint& tangent);

    const CUIControlPoint* GetRightControlPoint() const { return RightHandle(); }
    const CUIControlPoint* GetLeftControlPoint() const { return LeftHandle(); }

    const C2DPoint& GetPoint() const { return m_point; }
    double GetFrame() const { return m_point.GetEW(); }
    double GetValue() const { return m_point.GetNS(); }
    void SetFrame(double frame)
    {
        SP_AnimationRevision::Raise();
        m_point.SetEW(frame);
    }
    void SetValue(double value)
    {
        SP_AnimationRevision::Raise();
        m_point.SetNS(value);
    }
    void SetPoint(double frame, double value)
    {
        SP_AnimationRevision::Raise();
        m_point.SetPoint(frame, value);
    }

    int16_t GetPointMode() const { return m_pointMode; }
    void SetPointMode(int16_t mode)
    {
        SP_AnimationRevision::Raise();
        m_pointMode = mode;
    }
    int16_t GetPointNumber() const { return m_pointNumber; }
    void SetPointNumber(int16_t number)
    {
        SP_AnimationRevision::Raise();
        m_pointNumber = number;
    }
    bool IsConstantKeyFrame() const { return m_constant; }
    void SetConstantKeyFrame(bool on)
    {
        SP_AnimationRevision::Raise();
        m_constant = on;
    }

protected:
    // A key made with its fields (a mirror of another curve's key).
    CFunctionPoint(double frame, double value, int16_t number, bool constant)
        : m_point(frame, value)
        , m_pointNumber(number)
        , m_constant(constant)
    { }
    CFunctionPoint(const CFunctionPoint& other);
    // The handles for reading.
    virtual const CUIControlPoint* RightHandle() const { return nullptr; }
    virtual const CUIControlPoint* LeftHandle() const { return nullptr; }
    CFunctionPoint& operator=(const CFunctionPoint& other);

private:
    C2DPoint m_point;
    std::unique_ptr<std::vector<CUIControlPoint>> m_extraHandles;
    int16_t m_pointMode = 0;
    int16_t m_pointNumber = 0;
    uint8_t m_reserved = 0;
    bool m_constant = false;
};

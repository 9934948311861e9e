/*
 * Adds the three spline parameters to a motion path key; the constructors take them from the scene
 * preferences or from explicit arguments. Each setter raises the shared animation revision before
 * it writes, so that a check made under an earlier revision no longer counts as current.
 */
#pragma once

#include "C3DFunctionPoint.h"
#include "SP_AnimationRevision.h"

// A key of the Kochanek-Bartels motion path with its tension, continuity
// and bias.
class CCatmullPoint : public C3DFunctionPoint
{
public:
    // Tension, continuity and bias from the "Scene" preferences.
    CCatmullPoint();
    CCatmullPoint(bool lockedInSpace, bool lockedInTime);
    CCatmullPoint(bool lockedInSpace, bool lockedInTime, float tension, float continuity, float bias);
    CCatmullPoint(const CCatmullPoint&) = default;
    CCatmullPoint& operator=(const CCatmullPoint&) = default;

    // Goes through the copy constructor, so code that holds only a base pointer still gets the
    // parameters along with the key.
    C3DFunctionPoint* Clone() const override { return new CCatmullPoint(*this); }
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    float GetTension() const { return m_tension; }
    float GetContinuity() const { return m_continuity; }
    float GetBias() const { return m_bias; }
    void SetTension(float t)
    {
        SP_AnimationRevision::Raise();
        m_tension = t;
    }
    void SetContinuity(float c)
    {
        SP_AnimationRevision::Raise();
        m_continuity = c;
    }
    void SetBias(float b)
    {
        SP_AnimationRevision::Raise();
        m_bias = b;
    }

private:
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
};

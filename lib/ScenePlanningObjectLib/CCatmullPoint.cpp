/*
 * Builds motion path keys and saves them, adding three floats to what C3DFunctionPoint stores.
 * Load and Store must keep the same order: the base part first, then tension, continuity and bias.
 */
#include "CCatmullPoint.h"

#include "CPersistentStore.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"

#include <cmath>

CCatmullPoint::CCatmullPoint()
    : CCatmullPoint(false, false)
{ }

CCatmullPoint::CCatmullPoint(bool lockedInSpace, bool lockedInTime)
    : C3DFunctionPoint(lockedInSpace, lockedInTime)
    , m_tension(SPO_ScenePreferences::Tension())
    , m_continuity(SPO_ScenePreferences::Continuity())
    , m_bias(SPO_ScenePreferences::Bias())
{ }

CCatmullPoint::CCatmullPoint(bool lockedInSpace, bool lockedInTime, float tension, float continuity, float bias)
    : C3DFunctionPoint(lockedInSpace, lockedInTime)
    , m_tension(tension)
    , m_continuity(continuity)
    , m_bias(bias)
{ }

void CCatmullPoint::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    C3DFunctionPoint::Load(store);
    float t = 0.0f;
    float c = 0.0f;
    float b = 0.0f;
    store >> t >> c >> b;
    // The values are read into locals and tested together, so a NaN or infinity is reported before
    // it can reach the members and, through them, the spline.
    if (!std::isfinite(t) || !std::isfinite(c) || !std::isfinite(b))
        store.ThrowUnexpectedData();
    m_tension = t;
    m_continuity = c;
    m_bias = b;
}

void CCatmullPoint::Store(CPersistentStore& store) const
{
    C3DFunctionPoint::Store(store);
    store << m_tension << m_continuity << m_bias;
}

/*
 * Copies, shifts and serialises the plain fields of a curve key. Assignment goes through the
 * virtual Convert, and changes raise the animation revision. Load and Store must keep the same
 * field order and version test, or later data is read from the wrong place.
 */
#include "CFunctionPoint.h"

#include "CPersistentStore.h"
#include "SP_AnimationRevision.h"

CFunctionPoint::~CFunctionPoint() = default;

// The extra handles are not copied; the new key starts without them.
CFunctionPoint::CFunctionPoint(const CFunctionPoint& other)
    : m_point(other.m_point)
    , m_pointMode(other.m_pointMode)
    , m_pointNumber(other.m_pointNumber)
    , m_reserved(other.m_reserved)
    , m_constant(other.m_constant)
{ }

CFunctionPoint& CFunctionPoint::operator=(const CFunctionPoint& other)
{
    SP_AnimationRevision::Raise();
    if (this != &other)
        Convert(other);
    return *this;
}

int32_t CFunctionPoint::GetSize() const
{
    // Two extra handles, for instance, give 32 + 48 = 80.
    return 32 + 24 * (m_extraHandles ? static_cast<int32_t>(m_extraHandles->size()) : 0);
}

void CFunctionPoint::Convert(const CFunctionPoint& other)
{
    SP_AnimationRevision::Raise();
    m_point = other.m_point;
    m_pointMode = other.m_pointMode;
    m_pointNumber = other.m_pointNumber;
    m_reserved = other.m_reserved;
    m_constant = other.m_constant;
}

void CFunctionPoint::Offset(double frameDelta, double valueDelta, double valueScale)
{
    SP_AnimationRevision::Raise();
    m_point.SetEW(m_point.GetEW() + frameDelta);
    // A nonzero delta makes the scale count for nothing; the two are not combined.
    if (valueDelta != 0.0)
        m_point.SetNS(m_point.GetNS() + valueDelta);
    else
        m_point.SetNS(m_point.GetNS() * valueScale);
}

void CFunctionPoint::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    m_point.Load(store);
    store >> m_pointMode >> m_pointNumber;
    if (store.GetFileVersion() >= 53) {
        bool constant = false;
        store >> constant;
        m_constant = constant;
    } else {
        // Older data has no such flag, so nothing is read for it.
        m_constant = false;
    }
}

void CFunctionPoint::Store(CPersistentStore& store) const
{
    m_point.Store(store);
    store << m_pointMode << m_pointNumber;
    if (store.GetFileVersion() >= 53)
        store << m_constant;
}

void CFunctionPoint::SetKeyPointValue(double frame, double value, const C2DPoint&)
{
    SP_AnimationRevision::Raise();
    m_point.SetPoint(frame, value);
}

/*
 * Clones motion path keys and reads and writes them, with Load and Store keeping one field order.
 */
#include "C3DFunctionPoint.h"

#include "CPersistentStore.h"
#include "SP_AnimationRevision.h"

#include <cmath>

C3DFunctionPoint::~C3DFunctionPoint() = default;

C3DFunctionPoint* C3DFunctionPoint::Clone() const
{
    return new C3DFunctionPoint(*this);
}

void C3DFunctionPoint::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    m_position.Load(store);
    double frame = 0.0;
    store >> m_pointNumber >> frame >> m_lockedInSpace >> m_lockedInTime;
    // A NaN frame would break the ordering by frame, so it never reaches m_frame.
    if (!std::isfinite(frame))
        store.ThrowUnexpectedData();
    m_frame = frame;
    m_constant = false;
    // Older files carry no hold flag, so it stays false; Store tests the same version.
    if (store.GetFileVersion() >= 53)
        store >> m_constant;
}

void C3DFunctionPoint::Store(CPersistentStore& store) const
{
    m_position.Store(store);
    store << m_pointNumber << m_frame << m_lockedInSpace << m_lockedInTime;
    if (store.GetFileVersion() >= 53)
        store << m_constant;
}

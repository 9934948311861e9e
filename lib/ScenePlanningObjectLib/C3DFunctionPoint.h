#pragma once

#include "C3DPoint.h"
#include "SP_AnimationRevision.h"

#include <cstdint>

class CPersistentStore;

// A key of a motion path: where the path is, at which frame, and whether
// that frame is fixed (locked in time), whether the path holds still after
// it (constant) and whether the tools keep it in place (locked in space).
class C3DFunctionPoint
{
public:
    C3DFunctionPoint() = default;
    C3DFunctionPoint(bool lockedInSpace, bool lockedInTime)
        : m_lockedInTime(lockedInTime)
        , m_lockedInSpace(lockedInSpace)
    { }
    C3DFunctionPoint(const C3DFunctionPoint&) = default;
    C3DFunctionPoint& operator=(const C3DFunctionPoint& other)
    {
        SP_AnimationRevision::Raise();
        m_position = other.m_position;
        m_frame = other.m_frame;
        m_constant = other.m_constant;
        m_pointNumber = other.m_pointNumber;
        m_lockedInTime = other.m_lockedInTime;
        m_lockedInSpace = other.m_lockedInSpace;
        return *this;
    }
    virtual ~C3DFunctionPoint();

    // A new point of the same class with every field copied.
    virtual C3DFunctionPoint* Clone() const;
    virtual void Load(CPersistentStore& store);
    virtual void Store(CPersistentStore& store) const;

    int16_t GetPointNumber() const { return m_pointNumber; }
    void SetPointNumber(int16_t number)
    {
        SP_AnimationRevision::Raise();
        m_pointNumber = number;
    }
    bool GetLockedInTime() const { return m_lockedInTime; }
    void SetLockInTime(bool lock)
    {
        SP_AnimationRevision::Raise();
        m_lockedInTime = lock;
    }
    bool GetLockedInSpace() const { return m_lockedInSpace; }
    void SetLockInSpace(bool lock)
    {
        SP_AnimationRevision::Raise();
        m_lockedInSpace = lock;
    }

    // Written only through a key handed out writable (the path's key list
    // or key lookups), which counts the animation as changed.
    C3DPoint m_position;
    double m_frame = 0.0;
    bool m_constant = false;

private:
    int16_t m_pointNumber = 0;
    bool m_lockedInTime = false;
    bool m_lockedInSpace = false;
};

#pragma once

#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CFunctionBase.h"
#include "CFunctionPoint.h"
#include "TL_PegSymbol.h"

#include <cstddef>

// Walks the keys of one animation curve frame by frame, from a first frame
// on, and tells how each frame stands on the curve (no key, interpolated,
// key). Each step costs constant time: the cursor keeps its place in the
// key list. The curve must not change while a cursor walks it.
class TL_FrameTypeCursor2D
{
public:
    // A null curve has no keys.
    TL_FrameTypeCursor2D(const CFunctionBase* curve, int firstFrame);

    // The type of the current frame; then the next frame becomes current.
    // Inline: the layer list steps five cursors a frame for every peg.
    TL_PegSymbol::FrameType NextSymbol();

private:
    void Pass() { m_last = m_keys[m_next++].get(); }

    const CFunctionBase::PointList& m_keys;
    size_t m_next = 0;
    const CFunctionPoint* m_last = nullptr;
    int m_frame;
};

// The same over a motion path, where only points locked in time are keys.
class TL_FrameTypeCursor3D
{
public:
    // A null path has no keys.
    TL_FrameTypeCursor3D(const C3DFunction* path, int firstFrame);

    TL_PegSymbol::FrameType NextSymbol();

private:
    void Pass()
    {
        m_last = m_keys[m_next++].get();
        SkipFreePoints();
    }
    void SkipFreePoints()
    {
        while (m_next < m_keys.size() && !m_keys[m_next]->GetLockedInTime())
            ++m_next;
    }

    const C3DFunction::PointList& m_keys;
    size_t m_next = 0;
    const C3DFunctionPoint* m_last = nullptr;
    int m_frame;
};

// How a frame stands after a key passed at `lastFrame`. Past the last key
// the value is held, whether or not that key is constant.
inline TL_PegSymbol::FrameType TL_FrameTypeAfterKey(double lastFrame, bool lastConstant, bool keysRemain, int frame)
{
    if (lastFrame == double(frame))
        return TL_PegSymbol::kKey;
    return lastConstant || !keysRemain ? TL_PegSymbol::kNoKey : TL_PegSymbol::kInterpolated;
}

inline TL_PegSymbol::FrameType TL_FrameTypeCursor2D::NextSymbol()
{
    if (!m_last && m_next >= m_keys.size())
        return TL_PegSymbol::kNoKey;
    if (m_next < m_keys.size() && m_keys[m_next]->GetFrame() <= double(m_frame))
        Pass();
    TL_PegSymbol::FrameType type = TL_PegSymbol::kNoKey;
    if (m_last)
        type = TL_FrameTypeAfterKey(m_last->GetFrame(), m_last->IsConstantKeyFrame(), m_next < m_keys.size(), m_frame);
    ++m_frame;
    return type;
}

inline TL_PegSymbol::FrameType TL_FrameTypeCursor3D::NextSymbol()
{
    if (!m_last && m_next >= m_keys.size())
        return TL_PegSymbol::kNoKey;
    if (m_next < m_keys.size() && m_keys[m_next]->m_frame <= double(m_frame))
        Pass();
    TL_PegSymbol::FrameType type = TL_PegSymbol::kNoKey;
    if (m_last)
        type = TL_FrameTypeAfterKey(m_last->m_frame, m_last->m_constant, m_next < m_keys.size(), m_frame);
    ++m_frame;
    return type;
}

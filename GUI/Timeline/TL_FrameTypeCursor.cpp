#include "TL_FrameTypeCursor.h"

#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CFunctionBase.h"
#include "CFunctionPoint.h"

namespace {

const CFunctionBase::PointList& tlcKeys(const CFunctionBase* curve)
{
    static const CFunctionBase::PointList s_none;
    return curve ? curve->GetPointList() : s_none;
}

const C3DFunction::PointList& tlcKeys(const C3DFunction* path)
{
    static const C3DFunction::PointList s_none;
    return path ? path->GetPointList() : s_none;
}

// How `frame` stands after a key passed at `lastFrame`. Past the last key
// the value is held, whether or not that key is constant.
TL_PegSymbol::FrameType tlcTypeAfter(double lastFrame, bool lastConstant, bool keysRemain, int frame)
{
    if (lastFrame == double(frame))
        return TL_PegSymbol::kKey;
    return lastConstant || !keysRemain ? TL_PegSymbol::kNoKey : TL_PegSymbol::kInterpolated;
}

} // namespace

TL_FrameTypeCursor2D::TL_FrameTypeCursor2D(const CFunctionBase* curve, int firstFrame)
    : m_keys(tlcKeys(curve))
    , m_frame(firstFrame)
{
    while (m_next < m_keys.size() && m_keys[m_next]->GetFrame() <= double(firstFrame))
        Pass();
}

void TL_FrameTypeCursor2D::Pass()
{
    m_last = m_keys[m_next++].get();
}

TL_PegSymbol::FrameType TL_FrameTypeCursor2D::NextSymbol()
{
    if (!m_last && m_next >= m_keys.size())
        return TL_PegSymbol::kNoKey;
    if (m_next < m_keys.size() && m_keys[m_next]->GetFrame() <= double(m_frame))
        Pass();
    TL_PegSymbol::FrameType type = TL_PegSymbol::kNoKey;
    if (m_last) {
        type = tlcTypeAfter(m_last->GetFrame(), m_last->IsConstantKeyFrame(), m_next < m_keys.size(), m_frame);
        if (type == TL_PegSymbol::kKey && m_next >= m_keys.size())
            m_last = nullptr;
    }
    ++m_frame;
    return type;
}

TL_FrameTypeCursor3D::TL_FrameTypeCursor3D(const C3DFunction* path, int firstFrame)
    : m_keys(tlcKeys(path))
    , m_frame(firstFrame)
{
    SkipFreePoints();
    while (m_next < m_keys.size() && m_keys[m_next]->m_frame <= double(firstFrame))
        Pass();
}

void TL_FrameTypeCursor3D::SkipFreePoints()
{
    while (m_next < m_keys.size() && !m_keys[m_next]->GetLockedInTime())
        ++m_next;
}

void TL_FrameTypeCursor3D::Pass()
{
    m_last = m_keys[m_next++].get();
    SkipFreePoints();
}

TL_PegSymbol::FrameType TL_FrameTypeCursor3D::NextSymbol()
{
    if (!m_last && m_next >= m_keys.size())
        return TL_PegSymbol::kNoKey;
    if (m_next < m_keys.size() && m_keys[m_next]->m_frame <= double(m_frame))
        Pass();
    TL_PegSymbol::FrameType type = TL_PegSymbol::kNoKey;
    if (m_last) {
        type = tlcTypeAfter(m_last->m_frame, m_last->m_constant, m_next < m_keys.size(), m_frame);
        if (type == TL_PegSymbol::kKey && m_next >= m_keys.size())
            m_last = nullptr;
    }
    ++m_frame;
    return type;
}

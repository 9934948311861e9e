/*
 * Sets the cursors up on a curve's or path's key list, with the keys up to the first frame already
 * passed, so that NextSymbol can go on from there.
 */
#include "TL_FrameTypeCursor.h"

#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CFunctionBase.h"
#include "CFunctionPoint.h"

namespace {

const CFunctionBase::PointList& tlcKeys(const CFunctionBase* curve)
{
    // Static because the cursor keeps a reference to the list, which a local one would leave
    // dangling.
    static const CFunctionBase::PointList s_none;
    return curve ? curve->GetPointList() : s_none;
}

const C3DFunction::PointList& tlcKeys(const C3DFunction* path)
{
    static const C3DFunction::PointList s_none;
    return path ? path->GetPointList() : s_none;
}

} // namespace

TL_FrameTypeCursor2D::TL_FrameTypeCursor2D(const CFunctionBase* curve, int firstFrame)
    : m_keys(tlcKeys(curve))
    , m_frame(firstFrame)
{
    // With keys at 1, 5 and 9 and first frame 6, m_last ends on 5 and m_next points at 9.
    while (m_next < m_keys.size() && m_keys[m_next]->GetFrame() <= double(firstFrame))
        Pass();
}

TL_FrameTypeCursor3D::TL_FrameTypeCursor3D(const C3DFunction* path, int firstFrame)
    : m_keys(tlcKeys(path))
    , m_frame(firstFrame)
{
    // Pass skips free points only after the one it takes, so those at the head must go first.
    SkipFreePoints();
    while (m_next < m_keys.size() && m_keys[m_next]->m_frame <= double(firstFrame))
        Pass();
}

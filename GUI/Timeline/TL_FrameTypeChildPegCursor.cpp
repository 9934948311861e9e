/*
 * Merges the keys of all pegs below one peg into a single answer per frame. The constructor scans
 * the composition order once and sets up five cursors for each child peg; NextSymbol then steps
 * them in lockstep.
 */
#include "TL_FrameTypeChildPegCursor.h"

#include "AS_CompositionOrder.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_PegLevelBase.h"

TL_FrameTypeChildPegCursor::TL_FrameTypeChildPegCursor(AS_CompositionOrder* order, AS_DopeSheetLevelObj* peg)
{
    // The cast of a null peg gives null, so one test below covers both a missing peg and a level
    // that is no peg.
    auto* parent = dynamic_cast<AS_PegLevelBase*>(peg);
    const int position = order && peg ? order->GetIdxFromLevelId(peg->GetLevelId()) : -1;
    if (!parent || position < 0)
        return;
    AllChildScanner scanner(order, position);
    for (int child = order->GetNextChild(scanner); child >= 0; child = order->GetNextChild(scanner)) {
        auto* childPeg = dynamic_cast<AS_PegLevelBase*>(order->GetLevelPtr(child));
        if (!childPeg)
            continue;
        // The parent's start expressed in the child's own frames: a parent starting at 10 and a
        // child at 4 give 6. It is negative when the child starts later.
        const int first = parent->GetStartFrame() - childPeg->GetStartFrame();
        m_paths.emplace_back(childPeg->GetPegMotionPath(), first);
        for (const CFunctionBase* curve : {childPeg->GetPegRotationAngle(), childPeg->GetPegSkewingAngle(),
                 childPeg->GetPegScaleEW(), childPeg->GetPegScaleNS()})
            m_curves.emplace_back(curve, first);
    }
}

TL_FrameTypeChildPegCursor::~TL_FrameTypeChildPegCursor() = default;

TL_PegSymbol::FrameType TL_FrameTypeChildPegCursor::NextSymbol()
{
    // Every cursor steps, key or not, so that all stay on the same frame.
    bool key = false;
    // The call stands to the left of ||, as short-circuiting would otherwise skip it once a key
    // was found.
    for (TL_FrameTypeCursor3D& path : m_paths)
        key = path.NextSymbol() == TL_PegSymbol::kKey || key;
    for (TL_FrameTypeCursor2D& curve : m_curves)
        key = curve.NextSymbol() == TL_PegSymbol::kKey || key;
    return key ? TL_PegSymbol::kKey : TL_PegSymbol::kNoKey;
}

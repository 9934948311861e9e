#pragma once

#include "TL_FrameTypeCursor.h"

#include <vector>

class AS_CompositionOrder;
class AS_DopeSheetLevelObj;

// Walks the keys of every peg below a peg in the scene's level tree, frame
// by frame in the peg's time: a frame is a key when any curve of any of
// those pegs has a key on it.
class TL_FrameTypeChildPegCursor
{
public:
    // A null order or peg, or a peg outside the order, has no child pegs.
    TL_FrameTypeChildPegCursor(AS_CompositionOrder* order, AS_DopeSheetLevelObj* peg);
    ~TL_FrameTypeChildPegCursor();

    // kKey or kNoKey; then the next frame becomes current.
    TL_PegSymbol::FrameType NextSymbol();

private:
    std::vector<TL_FrameTypeCursor3D> m_paths;
    std::vector<TL_FrameTypeCursor2D> m_curves;
};

#pragma once

#include "C3DFunction.h"
#include "CFunctionBase.h"
#include "TL_PegSymbol.h"

#include <cstddef>

class C3DFunctionPoint;
class CFunctionPoint;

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
    TL_PegSymbol::FrameType NextSymbol();

private:
    void Pass();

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
    void Pass();
    void SkipFreePoints();

    const C3DFunction::PointList& m_keys;
    size_t m_next = 0;
    const C3DFunctionPoint* m_last = nullptr;
    int m_frame;
};

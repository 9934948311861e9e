#pragma once

#include "TL_FrameSymbol.h"

// The key mark of peg rows. It carries what each of the peg's curves does
// at the frame; only keys of the peg's own curves draw a mark (keys of its
// child pegs only tell the shared instances apart).
class TL_PegSymbol : public TL_FrameSymbol
{
public:
    // How a frame stands on a curve.
    enum FrameType : int
    {
        // No key at or before the frame, or the value is held from a
        // constant key.
        kNoKey = 0,
        // Between a key that is not constant and the next one.
        kInterpolated = 1,
        kKey = 2,
    };

    TL_PegSymbol() = default;
    TL_PegSymbol(FrameType motion, FrameType rotationAndSkew, FrameType scale, FrameType childPegs);
    // The four types and the selected and enabled flags.
    TL_PegSymbol(const TL_PegSymbol& other);
    TL_PegSymbol& operator=(const TL_PegSymbol& other);
    ~TL_PegSymbol() override;

    // The key bitmaps come from the window's implementation: without a
    // window nothing is drawn.
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipLeft, int clipTop, int width, int height) override;

    FrameType GetMotionType() const { return m_motion; }
    FrameType GetRotationAndSkewType() const { return m_rotationAndSkew; }
    FrameType GetScaleType() const { return m_scale; }
    FrameType GetChildPegsType() const { return m_childPegs; }
    // A key of the peg's own curves lies on the frame.
    bool HasOwnKey() const;

private:
    FrameType m_motion = kNoKey;
    FrameType m_rotationAndSkew = kNoKey;
    FrameType m_scale = kNoKey;
    FrameType m_childPegs = kNoKey;
};

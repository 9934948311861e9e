#pragma once

#include "TL_FrameSymbol.h"

// The key mark of effect rows: a block, white when selected.
class TL_KeyFrameSymbol : public TL_FrameSymbol
{
public:
    ~TL_KeyFrameSymbol() override;
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipLeft, int clipTop, int width, int height) override;
};

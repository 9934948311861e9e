#pragma once

#include "TL_FrameSymbol.h"

// The drawing marks of element rows: where a new drawing begins, and where
// the drawing of the frame before goes on.
class TL_DrawingSymbol : public TL_FrameSymbol
{
public:
    enum Kind : int
    {
        kNone = 0,
        kNewDrawing = 1,
        kRepeatedDrawing = 2,
    };

    explicit TL_DrawingSymbol(Kind kind = kNone);
    ~TL_DrawingSymbol() override;

    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipLeft, int clipTop, int width, int height) override;
    Kind GetKind() const { return m_kind; }
    void SetKind(Kind kind) { m_kind = kind; }

private:
    Kind m_kind;
};

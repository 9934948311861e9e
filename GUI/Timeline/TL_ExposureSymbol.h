#pragma once

#include "TL_GenericVisualControl.h"

// The bracket of one frame of an exposure run, drawn only while visible
// (nothing sets it: element rows keep their brackets hidden).
class TL_ExposureSymbol : public TL_GenericVisualControl
{
public:
    enum SymbolType : int
    {
        kNone = 0,
        kInner = 1,
        kFirst = 2,
        kLast = 3,
        kSingle = 4,
    };

    explicit TL_ExposureSymbol(SymbolType type = kNone);
    // The type and the visible flag.
    TL_ExposureSymbol(const TL_ExposureSymbol& other);
    ~TL_ExposureSymbol() override;

    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipLeft, int clipTop, int width, int height) override;
    SymbolType GetSymbolType() const { return m_type; }
    bool IsVisible() const { return m_visible; }

private:
    bool m_visible = false;
    SymbolType m_type;
};

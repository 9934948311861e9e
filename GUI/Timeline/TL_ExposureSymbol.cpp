/*
 * Draws the white bracket of one frame of an exposure run, choosing the strokes by the symbol's
 * type.
 */
#include "TL_ExposureSymbol.h"

#include "TL_GraphicToolbox.h"

TL_ExposureSymbol::TL_ExposureSymbol(SymbolType type)
    : m_type(type)
{ }

// The base is built afresh, so a copy starts without a parent and at position and size 0.
TL_ExposureSymbol::TL_ExposureSymbol(const TL_ExposureSymbol& other)
    : TL_GenericVisualControl()
    , m_visible(other.m_visible)
    , m_type(other.m_type)
{ }

TL_ExposureSymbol::~TL_ExposureSymbol() = default;

void TL_ExposureSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height)
{
    // The range test relies on kInner to kSingle being consecutive; kNone falls outside it.
    if (!m_visible || m_type < kInner || m_type > kSingle)
        return;
    constexpr uint32_t kWhite = 0xFFFFFF;
    const int left = x + GetPositionX();
    const int top = y + GetPositionY();
    const int right = left + width - 1;
    const int bottom = top + height;
    toolbox->DrawLine(left, top, right, top, kWhite, 1);
    toolbox->DrawLine(left, bottom, right, bottom, kWhite, 1);
    // Inner and first frames get only a 3-pixel hook at the lower right, since the run goes on;
    // last and single frames get a full right side.
    if (m_type == kInner || m_type == kFirst)
        toolbox->DrawLine(right, bottom - 3, right, bottom, kWhite, 1);
    if (m_type == kFirst || m_type == kSingle)
        toolbox->DrawLine(left, top, left, bottom, kWhite, 1);
    if (m_type == kLast || m_type == kSingle)
        toolbox->DrawLine(right, top, right, bottom, kWhite, 1);
}

#pragma once

class CPenStyle;
class PL_DeviceContext;
class UT_Rect;

// The preview of a pen style in the pen-style editor: a disc of the
// largest width and, inside it, one of the width at no pressure, both as
// shares of the rectangle (a width of 100 or more fills it).
class GUT_PenStyleRender
{
public:
    // The pen style stays the caller's and must outlive this object.
    explicit GUT_PenStyleRender(const CPenStyle& style)
        : m_style(style)
    { }

    // Colours packed red in the lowest byte, then green, then blue. The
    // outer disc has a black outline.
    void DrawInEditor(
        const PL_DeviceContext& context, UT_Rect& rect, unsigned long outerColour, unsigned long innerColour) const;

private:
    const CPenStyle& m_style;
};

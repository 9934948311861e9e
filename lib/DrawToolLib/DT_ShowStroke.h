#pragma once

class CGraphicOps;

// The wash-mode display of the current drawing's strokes.
// TODO(DrawToolLib): build the stroke display from the drawing; for now it
// draws nothing.
class DT_ShowStroke
{
public:
    void Build(CGraphicOps&) { m_built = true; }
    void Draw(CGraphicOps&, bool, bool) { }
    bool IsBuilt() const { return m_built; }

private:
    bool m_built = false;
};

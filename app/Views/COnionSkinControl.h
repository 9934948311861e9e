#pragma once

class CCanvas;
class CGraphicOps;

// Draws the drawings before and after the current one of the current level,
// behind it, each paler the farther it is: the farthest on each side first.
// Nothing is kept between paints; every draw reads the onion-skin counts,
// the preferences and the global cell iterator again.
class COnionSkinControl
{
public:
    virtual ~COnionSkinControl();
    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    // Leaves the context's colour transform as it found it.
    void Draw(CGraphicOps& ops);

    // The wash of the drawing `distance` drawings away from the current one.
    static float WashAmount(int distance) { return float(distance) * 0.125f + 0.6f; }

private:
    CCanvas* m_canvas = nullptr;
};

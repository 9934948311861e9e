#pragma once

class CCanvas;
class CGraphicOps;

// Draws the other levels of the current frame behind the current drawing
// (the auto light table): washed while editing, as they are during
// playback.
class CAutoLightTableControl
{
public:
    virtual ~CAutoLightTableControl();
    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    // Leaves the context's colour transform as it found it.
    void Draw(CGraphicOps& ops);

    static constexpr float kWash = 0.6f;

private:
    CCanvas* m_canvas = nullptr;
};

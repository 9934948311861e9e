#pragma once

class CGraphicOps;
class VS_Canvas;

// Points a graphic context at another canvas for a while and gives it its
// previous canvas back at Detach or at the end of the scope.
class GR_GraphicOpsCanvas
{
public:
    GR_GraphicOpsCanvas() = default;
    GR_GraphicOpsCanvas(CGraphicOps& ops, VS_Canvas* canvas);
    GR_GraphicOpsCanvas(const GR_GraphicOpsCanvas&) = delete;
    GR_GraphicOpsCanvas& operator=(const GR_GraphicOpsCanvas&) = delete;
    ~GR_GraphicOpsCanvas();

    // Nothing when a canvas is already held.
    void Attach(CGraphicOps& ops, VS_Canvas* canvas);
    void Detach();

private:
    CGraphicOps* m_ops = nullptr;
    VS_Canvas* m_canvas = nullptr;
    VS_Canvas* m_previous = nullptr;
};

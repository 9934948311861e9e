#pragma once

class AS_CellIterator;
class CDopeSheetObj;
class GR_RendererAdaptor;
class VL_View;
class VS_Canvas;

// Renders one frame of a scene, as a view model sees it, into a canvas:
// the scene's frame is composed into a render list and drawn through the
// renderer adaptor, which draws into the canvas.
class MMX_FrameRenderer
{
public:
    // The canvas is made `width` by `height` at that depth and the adaptor
    // draws into it; none of them is owned. False, and nothing renders, when
    // one is missing, a size is 0 or the canvas cannot be made.
    bool Setup(bool alpha, unsigned width, unsigned height, VS_Canvas* canvas, VL_View* view,
        GR_RendererAdaptor* adaptor, int bitsPerPixel);
    void SetRenderScene(const CDopeSheetObj* scene) { m_scene = scene; }
    // Renders the iterator's current frame of the scene, seen through the
    // scene's current camera.
    void Render(const AS_CellIterator& iterator);

private:
    const CDopeSheetObj* m_scene = nullptr;
    VS_Canvas* m_canvas = nullptr;
    VL_View* m_view = nullptr;
    GR_RendererAdaptor* m_adaptor = nullptr;
    unsigned m_width = 0;
    unsigned m_height = 0;
    bool m_ready = false;
};

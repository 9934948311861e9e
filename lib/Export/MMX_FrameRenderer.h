#pragma once

#include <memory>
#include <utility>

class AS_CellIterator;
class AS_SPCompositionOrder;
class CDopeSheetObj;
class CGraphicOps;
class GR_RendererAdaptor;
class VL_View;
class VS_Canvas;

// Turns frames of one scene into pixels outside the editor views (movie
// export, sample images, previews and thumbnails). Drawing mode draws the
// exposure-sheet columns one over the other; scene mode composes the frame
// through the scene's current camera as the camera view does. The graphic
// context, the view and the copy of the level tree persist from frame to
// frame, so only the composition is made afresh per frame.
class MMX_FrameRenderer
{
public:
    MMX_FrameRenderer();
    ~MMX_FrameRenderer();
    MMX_FrameRenderer(const MMX_FrameRenderer&) = delete;
    MMX_FrameRenderer& operator=(const MMX_FrameRenderer&) = delete;

    // Makes the canvas `width` by `height` at that depth and chooses the
    // mode. Without a view the renderer makes its own (a camera view in
    // scene mode, a drawing view spanning the whole drawing space
    // otherwise); without an adaptor the default renderer draws. The first
    // call's graphic context and adaptor stay for later calls, which resize
    // or rebind. False, and nothing renders, without a canvas or when it
    // cannot be made at that size.
    bool Setup(bool sceneMode, unsigned width, unsigned height, VS_Canvas* canvas, VL_View* view,
        GR_RendererAdaptor* adaptor, int depth);
    // Null releases the scene. A new scene sets the canvas background to
    // the scene's colour made fully transparent.
    void SetRenderScene(const CDopeSheetObj* scene);
    const CDopeSheetObj* GetRenderScene() const { return m_scene; }

    void Render(int frame);
    // Scene mode renders the cursor's frame; drawing mode draws the cursor's
    // selected levels at its frame with its current level on top.
    void Render(const AS_CellIterator& cursor);

    // Width and height of the canvas; 0 and 0 without one.
    std::pair<unsigned, unsigned> GetCanvasSize() const;
    bool IsSceneMode() const { return m_sceneMode; }
    VL_View* GetView() const { return m_view; }
    // The level tree scene mode composes from; null in drawing mode.
    const AS_SPCompositionOrder* GetCompositionOrder() const { return m_order.get(); }

private:
    // Palettes and canvas bound; false when there is nothing to draw on.
    bool Ready() const;
    void ReleaseOrder();
    void RenderColumns(int frame);
    void RenderThroughCamera(int frame);

    VL_View* m_view = nullptr;
    std::unique_ptr<VL_View> m_ownedView;
    std::unique_ptr<CGraphicOps> m_ops;
    VS_Canvas* m_canvas = nullptr;
    const CDopeSheetObj* m_scene = nullptr;
    std::unique_ptr<AS_SPCompositionOrder> m_order;
    bool m_sceneMode = false;
    bool m_ready = false;
};

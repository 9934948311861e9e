#pragma once

#include "AS_SceneExportIterator.h"
#include "MMX_FrameRenderer.h"

#include <memory>

class SR_BitMapRenderer;
class VL_View;
class VS_Canvas;

// Renders frame n of an export sequence that runs through one or more
// scenes, one after the other, into a canvas: the frames a movie export
// pulls one by one.
class MMX_BitmapExporter
{
public:
    // Scene-planning sequences are seen through a camera view of the
    // exporter's own; others through the given view, or a drawing view of
    // the exporter's own that spans the whole drawing space.
    MMX_BitmapExporter(
        SR_BitMapRenderer* adaptor, VS_Canvas* canvas, const AS_SceneExportIterator& sequence, VL_View* view);
    virtual ~MMX_BitmapExporter();
    MMX_BitmapExporter(const MMX_BitmapExporter&) = delete;
    MMX_BitmapExporter& operator=(const MMX_BitmapExporter&) = delete;

    // False past the last frame of the sequence, for a negative index and
    // when the canvas could not be set up.
    bool RenderFrame(int index);
    // Frame 0 of the current scene of the sequence's project, through a
    // camera view.
    static void GetSampleImage(const AS_SceneExportIterator& sequence, SR_BitMapRenderer* adaptor, VS_Canvas* canvas);

    MMX_FrameRenderer& GetFrameRenderer() { return m_renderer; }

private:
    SR_BitMapRenderer* m_adaptor;
    VS_Canvas* m_canvas;
    std::unique_ptr<VL_View> m_ownedView;
    AS_SceneExportIterator m_sequence;
    MMX_FrameRenderer m_renderer;
    bool m_ready = false;
};

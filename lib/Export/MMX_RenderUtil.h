#pragma once

class AS_DopeSheetDrawingObj;
class AS_MediaObj;
class CDopeSheetObj;
class GR_RendererAdaptor;
class MMX_FrameRenderer;
class VS_Canvas;
struct VS_RGBA;

// Pictures of single drawings and of linked animations for thumbnails and
// previews.
// TODO(Export): the least versions the exposure sheet's thumbnails need;
// the export work completes them.
class MMX_RenderUtil
{
public:
    // Clears the canvas (already made, its window set) to the background and
    // draws the drawing's content centred and scaled to fill it, colours from
    // the scene's palettes. The framed area is the drawing's box, a little
    // larger with `enlarge`; with `fitCamera` and sized cell thumbnails it
    // takes the aspect of the scene's camera. A drawing without content
    // leaves the canvas cleared.
    static void RenderDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
        const VS_RGBA& background, GR_RendererAdaptor* renderer, bool fitCamera, bool enlarge);
    // Renders frame `frame` of the media's animation with the frame renderer
    // (already set up); false when the media has no loaded animation or the
    // frame lies outside it.
    static bool RenderMedia(MMX_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame);
};

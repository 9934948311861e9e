#pragma once

#include <cstdint>

class AS_DopeSheetDrawingObj;
class AS_MediaObj;
class CDopeSheetObj;
class GR_RendererAdaptor;
class MMX_FrameRenderer;
class VS_Canvas;
struct VS_RGBA;

// Pictures of single drawings and of linked animations for thumbnails,
// previews and the library.
class MMX_RenderUtil
{
public:
    // The world box a drawing picture shows and the view's field size (the
    // world units across the canvas's shorter side).
    struct Framing
    {
        double m_left = 0.0;
        double m_bottom = 0.0;
        double m_right = 0.0;
        double m_top = 0.0;
        int32_t m_fieldSize = 0;
    };

    // With `cameraField` (and sized cell thumbnails configured) the scene's
    // camera field, 5000 units across its wider side; otherwise the
    // drawing's box, 100 units larger on every side with `margin`. Null
    // scene or drawing give the field of a square camera and an empty box.
    static Framing FrameDrawing(
        AS_DopeSheetDrawingObj* drawing, const CDopeSheetObj* scene, bool cameraField, bool margin);

    // Clears the canvas (already made, its window set) to the background and
    // draws the drawing centred in its framing, colours from the scene's
    // palettes. A drawing without content leaves the canvas cleared.
    static void RenderDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
        const VS_RGBA& background, GR_RendererAdaptor* adaptor, bool cameraField, bool margin);
    // Renders frame `frame` of the media's animation with the frame renderer
    // (already set up) through the animation's default camera sized to the
    // canvas; the camera and the animation's current camera are put back.
    // False when the media has no animation or the frame lies outside it.
    static bool RenderMedia(MMX_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame);
    // An animation of one drawing level is drawn as that level's drawing at
    // the frame, anything else as a scene through RenderMedia.
    static bool RenderMediaAsSceneOrDrawing(VS_Canvas* canvas, const VS_RGBA& background, GR_RendererAdaptor* adaptor,
        MMX_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame, bool cameraField, bool margin);
};

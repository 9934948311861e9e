/*
 * Maps a running frame number over a series of scenes to one scene and a frame within it, and has
 * MMX_FrameRenderer draw that frame. The constructor picks the view and sizes the canvas once;
 * when that fails, RenderFrame refuses every index. GetSampleImage needs no exporter object and
 * uses a renderer and a camera view that last only for the call.
 */
#include "MMX_BitmapExporter.h"

#include "AS_CellIterator.h"
#include "CAnimationSetObj.h"
#include "SR_BitMapRenderer.h"
#include "UT_Coordinate.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VS_Canvas.h"

#include <cstdint>

MMX_BitmapExporter::MMX_BitmapExporter(
    SR_BitMapRenderer* adaptor, VS_Canvas* canvas, const AS_SceneExportIterator& sequence, VL_View* view)
    : m_adaptor(adaptor)
    , m_canvas(canvas)
    , m_sequence(sequence)
{
    const bool sceneMode = m_sequence.InScenePlanning();
    if (sceneMode) {
        m_ownedView = std::make_unique<VL_CameraView>(VL_CameraView::kFront, 1.0f);
    } else if (!view) {
        auto drawingView = std::make_unique<VL_DrawingView>();
        drawingView->SetWorldSize(int32_t(UT_COORDINATE_WORLD_SIZE));
        m_ownedView = std::move(drawingView);
    }
    if (m_ownedView)
        view = m_ownedView.get();
    unsigned width = 0;
    unsigned height = 0;
    // A null canvas leaves the size at 0 by 0, which Setup turns down.
    if (canvas)
        canvas->GetDimension(width, height);
    m_ready = m_renderer.Setup(sceneMode, width, height, canvas, view, adaptor, 32);
}

MMX_BitmapExporter::~MMX_BitmapExporter() = default;

bool MMX_BitmapExporter::RenderFrame(int index)
{
    if (!m_ready || index < 0)
        return false;
    // Walked on a copy each time: the sequence hands each scene out once.
    AS_SceneExportIterator scenes = m_sequence;
    AS_CellIterator cursor;
    int64_t left = index;
    while (scenes.GetNextIterator(cursor)) {
        const int64_t top = cursor.GetTopFrame();
        const int64_t bottom = cursor.GetBottomFrame();
        // With scenes of frames 0 to 9 and 5 to 14, index 12 passes the first scene and leaves 2,
        // which is frame 2 + 5 = 7 of the second.
        if (left + top <= bottom) {
            // The scene has to be set before Render. Doing so for each frame is cheap, since the
            // renderer returns at once when the scene is unchanged.
            m_renderer.SetRenderScene(cursor.GetDopeSheet());
            cursor.SetCurrentFrame(int32_t(left + top));
            m_renderer.Render(cursor);
            return true;
        }
        // A scene of no frames (bottom before top) takes none.
        if (bottom >= top)
            left -= bottom - top + 1;
    }
    return false;
}

void MMX_BitmapExporter::GetSampleImage(
    const AS_SceneExportIterator& sequence, SR_BitMapRenderer* adaptor, VS_Canvas* canvas)
{
    const CAnimationSetObj* set = sequence.GetAnimationSet();
    if (!set || !canvas)
        return;
    VL_CameraView view(VL_CameraView::kFront, 1.0f);
    MMX_FrameRenderer renderer;
    unsigned width = 0;
    unsigned height = 0;
    canvas->GetDimension(width, height);
    if (!renderer.Setup(true, width, height, canvas, &view, adaptor, 32))
        return;
    // Without a current scene this sets null, and Render then draws nothing.
    renderer.SetRenderScene(set->GetCurrentDopeSheet());
    renderer.Render(0);
}

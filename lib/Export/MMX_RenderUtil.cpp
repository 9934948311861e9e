/*
 * Renders a picture in one of two ways: a single drawing straight through the graphics operations,
 * or a whole scene through the frame renderer. RenderMediaAsSceneOrDrawing picks the way from the
 * scene's visible levels. RenderDrawing takes its view from FrameDrawing, while RenderMedia lends
 * the scene's default camera the canvas size for one render. Scope objects put the cameras back
 * and release the scene, also when a render throws.
 */
#include "MMX_RenderUtil.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_MediaObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "GR_Box2d.h"
#include "GR_DrawingObj.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_RendererAdaptor.h"
#include "MMX_FrameRenderer.h"
#include "PR_Config.h"
#include "UT_ConfigKeys.h"
#include "VL_DrawingView.h"
#include "VS_Canvas.h"
#include "VS_RGBA.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the camera field's wider side.
constexpr double kRenderUtilHalfField = 2500.0;
constexpr double kRenderUtilMargin = 100.0;

// A field size the view can divide by: at least one unit, at most what
// 32 bits hold.
int32_t RenderUtilFieldSize(double size)
{
    const double up = std::ceil(size);
    // The test is negated so that NaN, which fails every such comparison, gives 1 just as zero and
    // negative sizes do.
    if (!(up >= 1.0))
        return 1;
    // Clamped before the cast, since converting a double beyond the range of int32_t is undefined.
    return up >= double(INT32_MAX) ? INT32_MAX : int32_t(up);
}

// Puts the media's animation back as it was: its current camera, and the
// default camera's size.
class RenderUtilCameraSwap
{
public:
    // The old camera and sizes are read in the initialiser list, before the body overwrites them.
    // Scene and camera are only borrowed and have to outlive this object.
    RenderUtilCameraSwap(CDopeSheetObj& scene, AS_CameraLevelObj& camera, double width, double height)
        : m_scene(scene)
        , m_camera(camera)
        , m_current(scene.GetCurrentCamera())
        , m_width(camera.GetWidth())
        , m_height(camera.GetHeight())
    {
        m_scene.SetCurrentCamera(&m_camera);
        m_camera.SetWidth(width);
        m_camera.SetHeight(height);
    }
    ~RenderUtilCameraSwap()
    {
        m_camera.SetWidth(m_width);
        m_camera.SetHeight(m_height);
        m_scene.SetCurrentCamera(m_current);
    }
    RenderUtilCameraSwap(const RenderUtilCameraSwap&) = delete;
    RenderUtilCameraSwap& operator=(const RenderUtilCameraSwap&) = delete;

private:
    CDopeSheetObj& m_scene;
    AS_CameraLevelObj& m_camera;
    // May be null; a scene that had no current camera then gets null back.
    AS_CameraLevelObj* m_current;
    double m_width;
    double m_height;
};

// Releases the render scene however the render ends.
class RenderUtilSceneScope
{
public:
    RenderUtilSceneScope(MMX_FrameRenderer& renderer, const CDopeSheetObj* scene)
        : m_renderer(renderer)
    {
        m_renderer.SetRenderScene(scene);
    }
    ~RenderUtilSceneScope() { m_renderer.SetRenderScene(nullptr); }
    RenderUtilSceneScope(const RenderUtilSceneScope&) = delete;
    RenderUtilSceneScope& operator=(const RenderUtilSceneScope&) = delete;

private:
    MMX_FrameRenderer& m_renderer;
};

} // namespace

MMX_RenderUtil::Framing MMX_RenderUtil::FrameDrawing(
    AS_DopeSheetDrawingObj* drawing, const CDopeSheetObj* scene, bool cameraField, bool margin)
{
    Framing framing;
    if (cameraField && PR_ConfigBool(UT_ConfigKey::kSizedCellThumbnails, true)) {
        const AS_CameraLevelObj* camera = nullptr;
        // The current camera goes before the default one; with neither, the field stays a square
        // of 5000 x 5000.
        if (scene)
            camera = scene->GetCurrentCamera() ? scene->GetCurrentCamera() : scene->GetDefaultCamera();
        double halfWidth = kRenderUtilHalfField;
        double halfHeight = kRenderUtilHalfField;
        // A camera without a size frames as none.
        if (camera && camera->GetWidth() > 0.0 && camera->GetHeight() > 0.0) {
            // The wider side keeps 2500 and the other shrinks. A 1920 x 1080 camera has a ratio of
            // about 1.78, so the half height is 1406.25 and the field size 2812.5, rounded up to
            // 2813. A 1000 x 2000 camera gets a half width of 1250.
            const double ratio = camera->GetWidth() / camera->GetHeight();
            if (ratio > 1.0)
                halfHeight = kRenderUtilHalfField / ratio;
            else
                halfWidth = kRenderUtilHalfField * ratio;
        }
        framing = {-halfWidth, -halfHeight, halfWidth, halfHeight, RenderUtilFieldSize(2.0 * halfHeight)};
        return framing;
    }
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    GR_Box2d box = content ? content->GetWorldBBox() : GR_Box2d();
    if (box.IsEmpty()) {
        // With nothing to frame the box stays at zero, and a size of 1 still gives the view
        // something to divide by.
        framing.m_fieldSize = 1;
        return framing;
    }
    // Comes after the test for an empty box, so that a drawing without content does not turn into
    // a box made of margin alone.
    if (margin)
        box.Enlarge(kRenderUtilMargin);
    // The longer side sets the size, so that the whole box fits: 300 x 100 gives 300.
    framing = {box.m_min.m_x, box.m_min.m_y, box.m_max.m_x, box.m_max.m_y,
        RenderUtilFieldSize(std::max(box.GetWidth(), box.GetHeight()))};
    return framing;
}

void MMX_RenderUtil::RenderDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
    const VS_RGBA& background, GR_RendererAdaptor* adaptor, bool cameraField, bool margin)
{
    if (!canvas)
        return;
    canvas->SetBackground(background);
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    unsigned width = 0;
    unsigned height = 0;
    canvas->GetDimension(width, height);
    if (!content || width == 0 || height == 0) {
        // A canvas with nothing to show still gets a clearing pass, so no earlier picture stays on
        // it. EndDraw is called only after a BeginDraw that succeeded.
        if (canvas->BeginDraw(false, true, false))
            canvas->EndDraw(true);
        return;
    }
    CGraphicOps ops(adaptor ? adaptor : CGraphicOps::DefaultRenderer());
    VL_DrawingView view;
    if (scene)
        ops.AttachPalettes(scene->GetPalList(), scene->GetId());
    ops.SetWindowCoord(0, 0, int(width), int(height));
    // Paired with RestoreGraphicState at the end; an early return added in between would have to
    // restore the state too.
    canvas->SaveGraphicState();
    const Framing framing = FrameDrawing(drawing, scene, cameraField, margin);
    view.SetWorldSize(framing.m_fieldSize);
    // The view looks at the middle of the box: a left of -100 and a right of 300 give 100.
    view.SetCenter((framing.m_left + framing.m_right) / 2.0, (framing.m_bottom + framing.m_top) / 2.0);
    view.SetAspectRatio(double(width) / double(height));
    {
        // The view is set up while the canvas is bound, and the inner block ends the binding
        // before the graphic state is restored.
        GR_GraphicOpsCanvas bound(ops, canvas);
        view.SetupGraphicOps(ops, 0);
        if (canvas->BeginDraw(false, true, false)) {
            GR_RendererAdaptor* drawer = ops.GetRendererAdaptor();
            // The renderer's image opens after BeginDraw and finishes before EndDraw, so the
            // content is drawn inside the canvas's own pass.
            drawer->StartNewImage();
            content->Draw(ops);
            drawer->FinishImage();
            canvas->EndDraw(true);
        }
    }
    canvas->RestoreGraphicState();
}

bool MMX_RenderUtil::RenderMedia(MMX_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame)
{
    AS_CellIterator cursor;
    if (!media || !media->GetCellIterator(cursor) || !cursor.GetDopeSheet())
        return false;
    // A negative length counts as 0, as the cast would otherwise make it a huge limit. Valid
    // frames run from 0 to the length less one.
    if (frame >= unsigned(std::max(media->GetLength(), 0)))
        return false;
    CDopeSheetObj& scene = *cursor.GetDopeSheet();
    // Runs before the default camera is asked for; without a current animation set the scene is
    // used as it stands.
    if (const CAnimationSetObj* set = CAnimationSetObj::s_pAS)
        scene.AddDefaultLevels(set->GetSceneWidth(), set->GetSceneHeight());
    const auto [width, height] = renderer.GetCanvasSize();
    AS_CameraLevelObj* camera = scene.GetDefaultCamera();
    // With no default camera there is nothing to resize or put back, so only the scene scope is
    // needed.
    if (!camera) {
        RenderUtilSceneScope bound(renderer, &scene);
        renderer.Render(int(frame));
        return true;
    }
    // Declared before the scene scope and so destroyed after it: the renderer lets go of the scene
    // before the cameras change back.
    RenderUtilCameraSwap swap(scene, *camera, double(width), double(height));
    RenderUtilSceneScope bound(renderer, &scene);
    renderer.Render(int(frame));
    return true;
}

bool MMX_RenderUtil::RenderMediaAsSceneOrDrawing(VS_Canvas* canvas, const VS_RGBA& background,
    GR_RendererAdaptor* adaptor, MMX_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame, bool cameraField,
    bool margin)
{
    AS_CellIterator cursor;
    if (!media || !media->GetCellIterator(cursor) || !cursor.GetDopeSheet())
        return false;
    CDopeSheetObj* scene = cursor.GetDopeSheet();
    const AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    if (order && order->GetVisibleSize(AS_COVisIdx::kAllGroup) == 1) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(AS_COVisIdx::kAllGroup, 0));
        // The cast gives null for a level of another kind, and the scene path below takes over.
        if (level) {
            // If the level has no drawing at the frame, the canvas is only cleared and the result
            // is still true.
            RenderDrawing(level->GetDrawing(frame), scene, canvas, background, adaptor, cameraField, margin);
            return true;
        }
    }
    return RenderMedia(renderer, media, frame);
}

/*
 * Draws single frames of a scene into a canvas, either by painting the exposure-sheet columns
 * directly or by composing the levels for a camera. Setup has to come before SetRenderScene,
 * because the latter reads the mode and the canvas that Setup stores. Both Render overloads do
 * nothing until the two have succeeded. They then bind palettes and canvas, begin an image, draw,
 * and finish the image before ending the canvas drawing. In scene mode the view borrows a pointer
 * to the composition order owned here, which ReleaseOrder takes back.
 */
#include "MMX_FrameRenderer.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_DopeSheetRenderer.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_RendererAdaptor.h"
#include "UT_Coordinate.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VS_Canvas.h"

#include <vector>

MMX_FrameRenderer::MMX_FrameRenderer() = default;

// The view may be the caller's and gone already: it is not touched here.
MMX_FrameRenderer::~MMX_FrameRenderer() = default;

// The view's pointer is cleared before the copy is freed, and only if it still points at this
// copy, so an order set by someone else is left alone. As this touches the view, a view passed to
// Setup has to be alive whenever the scene is changed.
void MMX_FrameRenderer::ReleaseOrder()
{
    // A caller's view must not keep pointing at the copy.
    if (m_view && m_order && m_view->m_compositionOrder == m_order.get())
        m_view->m_compositionOrder = nullptr;
    m_order.reset();
}

bool MMX_FrameRenderer::Setup(bool sceneMode, unsigned width, unsigned height, VS_Canvas* canvas, VL_View* view,
    GR_RendererAdaptor* adaptor, int depth)
{
    // Stays false through each early return below, so a failed Setup also stops a renderer that
    // worked before.
    m_ready = false;
    m_canvas = canvas;
    m_sceneMode = sceneMode;
    if (!m_ops)
        m_ops = std::make_unique<CGraphicOps>(adaptor ? adaptor : CGraphicOps::DefaultRenderer());
    m_ownedView.reset();
    m_view = view;
    if (!m_view) {
        if (sceneMode) {
            m_ownedView = std::make_unique<VL_CameraView>(VL_CameraView::kFront, 1.0f);
        } else {
            auto drawingView = std::make_unique<VL_DrawingView>();
            drawingView->SetWorldSize(int32_t(UT_COORDINATE_WORLD_SIZE));
            m_ownedView = std::move(drawingView);
        }
        m_view = m_ownedView.get();
    }
    // A canvas of no size has no aspect ratio: nothing renders into it.
    if (!canvas || width == 0 || height == 0 || depth <= 0)
        return false;
    if (!canvas->Create(width, height, unsigned(depth)))
        return false;
    canvas->SetWindowPos(0, 0, width, height);
    m_ops->SetRenderMode(!sceneMode);
    m_ops->SetWindowCoord(0, 0, int(width), int(height));
    m_ops->SetView(m_view, m_view->GetViewType(), m_view->GetGrabberMatrix());
    // The pixel proportions apply at first, for example 1920 / 1080 = 1.78. In scene mode a camera
    // with a height replaces them at each frame.
    m_view->SetAspectRatio(double(float(width) / float(height)));
    m_ready = true;
    return true;
}

void MMX_FrameRenderer::SetRenderScene(const CDopeSheetObj* scene)
{
    // Setting the same scene again changes nothing: neither the canvas background nor the copied
    // order is refreshed. To pick up changes in the scene, set null first and then the scene.
    if (scene == m_scene)
        return;
    ReleaseOrder();
    m_scene = scene;
    if (!scene)
        return;
    if (m_canvas) {
        VS_RGBA background = scene->GetBackgroundColor();
        background.m_alpha = 0;
        m_canvas->SetBackground(background);
    }
    if (m_sceneMode && scene->GetSPCompositionOrder()) {
        // The export shows every level the scene shows, whatever the user
        // left out of the camera view's composition.
        m_order = std::make_unique<AS_SPCompositionOrder>(*scene->GetSPCompositionOrder());
        for (int i = 0; i < m_order->GetSize(); ++i)
            m_order->SetConsidered(i, true);
    }
}

std::pair<unsigned, unsigned> MMX_FrameRenderer::GetCanvasSize() const
{
    unsigned width = 0;
    unsigned height = 0;
    if (m_canvas)
        m_canvas->GetDimension(width, height);
    return {width, height};
}

bool MMX_FrameRenderer::Ready() const
{
    return m_ready && m_scene && m_canvas && m_ops;
}

void MMX_FrameRenderer::Render(int frame)
{
    if (!Ready())
        return;
    m_ops->AttachPalettes(m_scene->GetPalList(), m_scene->GetId());
    GR_GraphicOpsCanvas bound(*m_ops, m_canvas);
    // When drawing cannot begin, the return comes before StartNewImage, so no image is left open.
    // From here on, the image is finished and the drawing ended on every normal path.
    if (!m_canvas->BeginDraw(false, true, false))
        return;
    GR_RendererAdaptor* adaptor = m_ops->GetRendererAdaptor();
    adaptor->StartNewImage();
    if (m_sceneMode)
        RenderThroughCamera(frame);
    else
        RenderColumns(frame);
    adaptor->FinishImage();
    m_canvas->EndDraw(true);
}

void MMX_FrameRenderer::RenderColumns(int frame)
{
    m_view->SetupGraphicOps(*m_ops, frame);
    const AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
    // A scene without an order draws no columns, yet Render still finishes the empty image.
    if (!order)
        return;
    // Later columns cover earlier ones, as in the exposure sheet.
    const int columns = order->GetVisibleSize(AS_COVisIdx::kColumnGroup);
    for (int i = 0; i < columns; ++i)
        if (AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, i))
            level->Draw(*m_ops, frame);
}

void MMX_FrameRenderer::RenderThroughCamera(int frame)
{
    AS_CameraLevelObj* camera = m_scene->GetCurrentCamera();
    m_view->SetCamera(camera);
    // The test avoids dividing by zero. Without a camera, or with one of no height, the view keeps
    // the ratio it last had, which may come from an earlier frame's camera.
    if (camera && camera->GetHeight() != 0.0)
        m_view->SetAspectRatio(double(float(camera->GetWidth()) / float(camera->GetHeight())));
    AS_DopeSheetRenderData data;
    // Only SetRenderScene in scene mode makes the order. If the scene has none, the render data
    // stays empty and is still passed on to the renderer.
    if (m_order) {
        AS_DopeSheetCompositor compositor;
        compositor.Compose(&data, m_order.get(), frame, DopeSheetLevelId(-1), camera, false, false, false, true,
            VL_ViewType::kCameraView);
    }
    // The view gets its camera, the bounds of the composed frame and the order before it sets up
    // the graphic context. The bounds can change from frame to frame, so this is repeated for each
    // one.
    data.GetBoundingCube(m_view->m_sceneCube);
    m_view->m_compositionOrder = m_order.get();
    m_view->SetupGraphicOps(*m_ops, frame);
    AS_DopeSheetRenderer renderer;
    renderer.Draw(*m_ops, data, nullptr);
}

// Scene mode uses only the frame number of the cursor and draws the scene given to SetRenderScene.
// Drawing mode takes the levels from the cursor itself, so the cursor should belong to that same
// scene, as RenderFrame of MMX_BitmapExporter ensures.
void MMX_FrameRenderer::Render(const AS_CellIterator& cursor)
{
    if (!Ready())
        return;
    if (m_sceneMode) {
        Render(int(cursor.GetCurrentFrame()));
        return;
    }
    const CDopeSheetObj* cursorScene = cursor.GetDopeSheet();
    m_ops->AttachPalettes(m_scene->GetPalList(), cursorScene ? cursorScene->GetId() : m_scene->GetId());
    GR_GraphicOpsCanvas bound(*m_ops, m_canvas);
    if (!m_canvas->BeginDraw(false, true, false))
        return;
    GR_RendererAdaptor* adaptor = m_ops->GetRendererAdaptor();
    adaptor->StartNewImage();
    const int frame = cursor.GetCurrentFrame();
    m_view->SetupGraphicOps(*m_ops, frame);
    // Walked on a copy: the caller's cursor stays where it is.
    AS_CellIterator walk(cursor);
    // The levels are gathered first because the walk starts with the one that belongs on top. A
    // walk of A, B, C is drawn as C, B, A. If the cursor has no current level, there is no walk
    // and no level is drawn.
    std::vector<AS_DopeSheetLevelObj*> levels;
    if (AS_DopeSheetLevelObj* current = walk.GetCurrentLevelPtr()) {
        levels.push_back(current);
        while (walk.NextLevel())
            if (AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr())
                levels.push_back(level);
    }
    // The cursor's own level is drawn last, over the others.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        (*it)->Draw(*m_ops, frame);
    adaptor->FinishImage();
    m_canvas->EndDraw(true);
}

#include "MMX_RenderUtil.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_MediaObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "GR_DrawingObj.h"
#include "GR_RendererAdaptor.h"
#include "MMX_FrameRenderer.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "VL_DrawingView.h"
#include "VS_Canvas.h"
#include "VS_RGBA.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The margin `enlarge` adds on each side, as a share of the box.
constexpr double kEnlargeMargin = 0.05;

bool SizedThumbnails()
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(UT_ConfigKey::kSizedCellThumbnails);
}

// The box widened or heightened around its centre to the aspect.
void FitAspect(double aspect, double& width, double& height)
{
    if (aspect <= 0.0 || width <= 0.0 || height <= 0.0)
        return;
    if (width / height < aspect)
        width = height * aspect;
    else
        height = width / aspect;
}

} // namespace

void MMX_RenderUtil::RenderDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
    const VS_RGBA& background, GR_RendererAdaptor* renderer, bool fitCamera, bool enlarge)
{
    if (!canvas || !renderer)
        return;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    canvas->GetWindowPos(x, y, width, height);
    canvas->SetBackground(background);
    renderer->Attach(canvas);
    canvas->BeginDraw(false, true, false);
    renderer->StartNewImage();
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    const GR_Box2d box = content ? content->GetWorldBBox() : GR_Box2d();
    if (content && !box.IsEmpty() && width > 0 && height > 0) {
        // A drawing of one point or one straight line still gets a size.
        double boxWidth = std::max(box.GetWidth(), 1.0);
        double boxHeight = std::max(box.GetHeight(), 1.0);
        if (enlarge) {
            boxWidth *= 1.0 + 2.0 * kEnlargeMargin;
            boxHeight *= 1.0 + 2.0 * kEnlargeMargin;
        }
        const AS_CameraLevelObj* camera = scene ? scene->GetCurrentCamera() : nullptr;
        if (fitCamera && SizedThumbnails() && camera && camera->GetHeight() > 0.0)
            FitAspect(camera->GetWidth() / camera->GetHeight(), boxWidth, boxHeight);
        FitAspect(double(width) / double(height), boxWidth, boxHeight);

        CGraphicOps ops(renderer);
        ops.SetVisualCanvas(canvas);
        ops.SetRenderMode(true);
        ops.SetWindowCoord(0, 0, int(width), int(height));
        if (scene)
            ops.AttachPalettes(scene->GetPalList(), scene->GetId());
        // Framed as the drawing editor frames a drawing: the software
        // renderer takes the view's aspect correction from the view.
        VL_DrawingView view;
        const double aspect = double(width) / double(height);
        view.SetAspectRatio(aspect);
        view.SetCenter((box.m_min.m_x + box.m_max.m_x) / 2.0, (box.m_min.m_y + box.m_max.m_y) / 2.0);
        const double shrink = aspect > 1.0 ? 1.0 / aspect : 1.0;
        const double worldSize = boxWidth * view.GetCurrentZoomFactor() * shrink;
        view.SetWorldSize(int32_t(std::clamp(std::lround(worldSize), 1L, long(INT32_MAX))));
        view.SetupGraphicOps(ops, 0);
        content->Draw(ops);
    }
    renderer->FinishImage();
    canvas->EndDraw(false);
}

bool MMX_RenderUtil::RenderMedia(MMX_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame)
{
    if (!media || !media->IsLoaded() || !media->GetDopeSheet())
        return false;
    AS_CellIterator cursor;
    if (!media->GetCellIterator(cursor) || frame >= unsigned(std::max(media->GetLength(), 0)))
        return false;
    cursor.SetCurrentFrame(int32_t(frame));
    renderer.SetRenderScene(media->GetDopeSheet());
    renderer.Render(cursor);
    renderer.SetRenderScene(nullptr);
    return true;
}

#include "MMX_FrameRenderer.h"

#include "AS_CellIterator.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_DopeSheetRenderer.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "GR_RendererAdaptor.h"
#include "VL_View.h"
#include "VS_Canvas.h"

bool MMX_FrameRenderer::Setup(bool, unsigned width, unsigned height, VS_Canvas* canvas, VL_View* view,
    GR_RendererAdaptor* adaptor, int bitsPerPixel)
{
    m_ready = false;
    m_canvas = canvas;
    m_view = view;
    m_adaptor = adaptor;
    m_width = width;
    m_height = height;
    if (!canvas || !view || !adaptor || width == 0 || height == 0 || bitsPerPixel <= 0)
        return false;
    if (!canvas->Create(width, height, static_cast<unsigned>(bitsPerPixel)))
        return false;
    canvas->SetWindowPos(0, 0, width, height);
    adaptor->Attach(canvas);
    m_ready = true;
    return true;
}

void MMX_FrameRenderer::Render(const AS_CellIterator& iterator)
{
    if (!m_ready || !m_scene)
        return;
    // Composing reads the scene; it changes nothing in it.
    auto* scene = const_cast<CDopeSheetObj*>(m_scene);
    const int frame = iterator.GetCurrentFrame();

    CGraphicOps ops(m_adaptor);
    ops.SetVisualCanvas(m_canvas);
    ops.SetRenderMode(false);
    ops.SetWindowCoord(0, 0, static_cast<int>(m_width), static_cast<int>(m_height));
    ops.AttachPalettes(scene->GetPalList(), scene->GetId());
    m_view->SetCamera(scene->GetCurrentCamera());
    m_view->SetAspectRatio(static_cast<double>(m_width) / static_cast<double>(m_height));
    m_view->SetupGraphicOps(ops, frame);

    AS_DopeSheetRenderData data;
    AS_DopeSheetCompositor compositor;
    compositor.Compose(&data, scene->GetSPCompositionOrder(), frame, DopeSheetLevelId(-1), scene->GetCurrentCamera(),
        false, false, false, false, static_cast<int>(m_view->GetViewType()));
    m_canvas->BeginDraw(false, true, false);
    m_adaptor->StartNewImage();
    AS_DopeSheetRenderer renderer;
    renderer.Draw(ops, data, nullptr);
    m_adaptor->FinishImage();
    m_canvas->EndDraw(false);
}

/*
 * Swaps a context's canvas and later restores the old one, so the context must outlive the
 * attachment; Detach clears its pointers, which makes a repeated call do nothing.
 */
#include "GR_GraphicOpsCanvas.h"

#include "CGraphicOps.h"

GR_GraphicOpsCanvas::GR_GraphicOpsCanvas(CGraphicOps& ops, VS_Canvas* canvas)
{
    Attach(ops, canvas);
}

GR_GraphicOpsCanvas::~GR_GraphicOpsCanvas()
{
    Detach();
}

void GR_GraphicOpsCanvas::Attach(CGraphicOps& ops, VS_Canvas* canvas)
{
    if (m_canvas)
        return;
    m_ops = &ops;
    m_canvas = canvas;
    m_previous = ops.GetVisualBuilder();
    ops.SetVisualCanvas(canvas);
}

void GR_GraphicOpsCanvas::Detach()
{
    if (m_ops)
        m_ops->SetVisualCanvas(m_previous);
    m_ops = nullptr;
    m_canvas = nullptr;
}

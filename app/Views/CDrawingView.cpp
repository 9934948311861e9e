#include "CDrawingView.h"

#include "CCanvas.h"
#include "CGraphicOps.h"
#include "KVOEditorEnvironment.h"
#include "VL_View.h"

#include <QWidget>

CDrawingView::CDrawingView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name)
    : CCanvasView(set, sceneBackgroundAllowed, name)
{ }

// The drawing view repaints when it is invalidated, not on drawing notices.
void CDrawingView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) { }

void CDrawingView::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    InvalidateCanvas();
}

void CDrawingView::GetWorldHorizontalMinMaxRange(int& min, int& max)
{
    min = max = 0;
}

void CDrawingView::GetWorldVerticalMinMaxRange(int& min, int& max)
{
    min = max = 0;
}

void CDrawingView::GetCanvasDimension(int& width, int& height)
{
    const QWidget* widget = GetWidget();
    width = widget ? widget->width() : 0;
    height = widget ? widget->height() : 0;
}

void CDrawingView::GetCanvasPosition(int& x, int& y)
{
    x = y = 0;
}

void CDrawingView::SetCanvasPosition(int, int) { }

void CDrawingView::SetVerticalCanvasPosition(int) { }

void CDrawingView::SetHorizontalCanvasPosition(int) { }

int CDrawingView::GetHorizontalUnitIncrement()
{
    return 1;
}

int CDrawingView::GetVerticalUnitIncrement()
{
    return 1;
}

DT_ToolManager* CDrawingView::GetToolManager()
{
    const KVOEditorEnvironment* environment = GetEnvironment();
    return environment ? environment->GetDrawingToolManager() : nullptr;
}

void CDrawingView::Draw(CGraphicOps& ops)
{
    if (VL_View* view = GetViewParameters())
        view->SetupGraphicOps(ops, 0);
    GetCanvas()->Draw(ops);
}

#include "CSceneView.h"

#include "AS_DopeSheetUpdateData.h"
#include "CCanvas.h"
#include "CGraphicOps.h"
#include "KVOEditorEnvironment.h"
#include "VL_View.h"

#include <QWidget>

CSceneView::CSceneView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name)
    : CCanvasView(set, sceneBackgroundAllowed, name)
{ }

// Scene views follow every change of the model but the notice sent before
// the current scene changes.
void CSceneView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_kind != AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged)
        InvalidateCanvas();
}

void CSceneView::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    InvalidateCanvas();
}

void CSceneView::GetWorldHorizontalMinMaxRange(int& min, int& max)
{
    min = max = 0;
}

void CSceneView::GetWorldVerticalMinMaxRange(int& min, int& max)
{
    min = max = 0;
}

void CSceneView::GetCanvasDimension(int& width, int& height)
{
    const QWidget* widget = GetWidget();
    width = widget ? widget->width() : 0;
    height = widget ? widget->height() : 0;
}

void CSceneView::GetCanvasPosition(int& x, int& y)
{
    x = y = 0;
}

void CSceneView::SetCanvasPosition(int, int) { }

void CSceneView::SetVerticalCanvasPosition(int) { }

void CSceneView::SetHorizontalCanvasPosition(int) { }

int CSceneView::GetHorizontalUnitIncrement()
{
    return 1;
}

int CSceneView::GetVerticalUnitIncrement()
{
    return 1;
}

DT_ToolManager* CSceneView::GetToolManager()
{
    const KVOEditorEnvironment* environment = GetEnvironment();
    return environment ? environment->GetDrawingToolManager() : nullptr;
}

void CSceneView::Draw(CGraphicOps& ops)
{
    if (VL_View* view = GetViewParameters())
        view->SetupGraphicOps(ops, 0);
    GetCanvas()->Draw(ops);
}

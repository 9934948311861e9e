#pragma once

#include "CCanvasView.h"

// The canvas view of the drawing view: it draws its display list through its
// editor's view model and hands input to its editor's drawing tools.
// TODO(AppViews): the full editor (scroll range, canvas position and size,
// its display objects and notices) comes with the editor views.
class CDrawingView : public CCanvasView
{
    Q_OBJECT

public:
    CDrawingView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name);

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void GetWorldHorizontalMinMaxRange(int& min, int& max) override;
    void GetWorldVerticalMinMaxRange(int& min, int& max) override;
    void GetCanvasDimension(int& width, int& height) override;
    void GetCanvasPosition(int& x, int& y) override;
    void SetCanvasPosition(int x, int y) override;
    void SetVerticalCanvasPosition(int y) override;
    void SetHorizontalCanvasPosition(int x) override;
    int GetHorizontalUnitIncrement() override;
    int GetVerticalUnitIncrement() override;
    DT_ToolManager* GetToolManager() override;

protected:
    void Draw(CGraphicOps& ops) override;
};

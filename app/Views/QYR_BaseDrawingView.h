#pragma once

#include "AS_DrawingKey.h"
#include "CCanvasObj.h"
#include "CCanvasView.h"
#include "VS_Shader.h"

#include <memory>

class DT_DrawingToolManager;
class GUT_CmdUI;

// A canvas view that can draw the drawing of the current cell.
class QYR_BaseDrawingView : public CCanvasView
{
    Q_OBJECT

public:
    // The drawing of the global cell iterator's current cell, washed while the
    // drawing tools show strokes over it.
    class GlobalCellIteratorCanvasAdapter : public CCanvasObj
    {
    public:
        explicit GlobalCellIteratorCanvasAdapter(DT_DrawingToolManager* tools);
        void Draw(CGraphicOps& ops) override;
        // Colour edits make the drawing's cached look stale.
        void ResetDrawingKey() { m_drawingKey = AS_DrawingKey(); }
        VS_CanvasObjId GetId() const { return m_id; }

        static constexpr float kWash = 0.85f;

    private:
        VS_CanvasObjId m_id;
        DT_DrawingToolManager* m_tools;
        AS_DrawingKey m_drawingKey;
    };

    QYR_BaseDrawingView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name);
    ~QYR_BaseDrawingView() override;

    // Made for the environment's drawing tool manager; the view keeps it.
    GlobalCellIteratorCanvasAdapter* CreateCellIteratorCanvasAdapter();
    GlobalCellIteratorCanvasAdapter* GetCellIteratorCanvasAdapter() const { return m_cellAdapter; }

    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;

    // Lines scrolled by one step: 200 at zoom 1, finer as the view zooms in.
    static int UnitIncrement(double zoomFactor);

protected:
    // The scroll model shared by the drawing and scene views: a world span
    // of `scale` at zoom 1, turned by the view's rotation. A window of no
    // extent (before the first rescale) has no dimensions.
    void CanvasDimensionFor(double span, int& width, int& height);
    void CanvasPositionFor(double scale, int& x, int& y);
    // False, changing nothing, without a view model or a scale.
    bool StoreCanvasPosition(double scale, int x, int y);

    // The "show the scene's background colour" switch of a view: `hidden`
    // is the preference that hides it. Toggling tells every view through a
    // preferences notice; the command is checked while the colour shows.
    void ToggleSceneBackground(bool& hidden);
    static void UpdateSceneBackgroundCommand(GUT_CmdUI* state, bool hidden);

    // The environment's drawing tool manager, when it has the real one.
    DT_DrawingToolManager* DrawingTools() const;

    // The subclass that puts the adapter in its display list lets the list
    // own it; otherwise the view does.
    void SetCellAdapterOwnedByView(bool owned) { m_ownsCellAdapter = owned; }

private:
    GlobalCellIteratorCanvasAdapter* m_cellAdapter = nullptr;
    bool m_ownsCellAdapter = false;
};

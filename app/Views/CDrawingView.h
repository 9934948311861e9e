#pragma once

#include "QYR_BaseDrawingView.h"
#include "UT_String.h"
#include "VS_Vector.h"

#include <array>
#include <memory>

class GUT_CmdUI;
class QMenu;

// The drawing view: the current drawing, edited with the drawing tools,
// between the grid, the light tables and the onion skin. Its display list is
// built on the first initial update and kept:
//   0 grid underlay, 1 pinned drawings under, 2 auto light table,
//   3 onion skin, 4 current drawing, 5 tool overlay on the drawing,
//   6 pinned drawings over, 7 grid overlay, 8 the panel's edge (the
//   camera frame), 9 the tools' furniture.
// After a tool has drawn its feedback, objects 6 to 9 are drawn again on top.
class CDrawingView : public QYR_BaseDrawingView
{
    Q_OBJECT

public:
    static constexpr unsigned kFirstRedrawnIndex = 6;

    CDrawingView(CAnimationSetObj* set, const char* name);
    ~CDrawingView() override;

    void OnInitialUpdate() override;
    void OnDisconnect() override;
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
    double GetTargetAspectRatio() override;
    DT_ToolManager* GetToolManager() override;

    QMenu* GetDrawingMenu() const { return m_drawingMenu.get(); }

    // The current scene camera's frame where it meets the current drawing's
    // plane, in the drawing's own coordinates: what of the drawing the panel
    // shows. Corners in order around the frame; false without a camera, or
    // when the drawing is not in front of it.
    static bool CameraFrameInDrawing(std::array<VS_Vector, 4>& corners);
    // Draws the panel's edge: the frame above as the camera view draws it.
    void DrawCameraFrame(CGraphicOps& ops);
    // The cursor's world position as last shown ("X = %d", "Y = %d").
    const UT_String& GetStatusX() const { return m_statusX; }
    const UT_String& GetStatusY() const { return m_statusY; }

public Q_SLOTS:
    void OnResetCanvasZoom() override;
    void OnCanvasZoomIn() override;
    void OnCanvasZoomOut() override;
    void OnCenterOnMouse() override;
    // Shows or hides the scene's background colour behind the drawing.
    void OnShowSceneBGColor();
    void OnUpdateShowSceneBGColor(GUT_CmdUI* state);

protected:
    void Draw(CGraphicOps& ops) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The world size of the drawing view model.
    double WorldSize();
    void AttachCanvasObj();
    void UpdateStatusBar(const UT_Point& devicePoint);

    bool m_attached = false;
    std::unique_ptr<QMenu> m_drawingMenu;
    UT_Point m_lastCursor;
    UT_String m_statusX;
    UT_String m_statusY;
};

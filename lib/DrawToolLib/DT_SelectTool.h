#pragma once

#include "CCanvasObj.h"
#include "DT_BaseSelectionTool.h"
#include "GR_Point2d.h"

#include <memory>
#include <vector>

class DT_BezierPathRecorder;
class DT_DrawingSelection;
class GR_Layer;

// The select tool: a click, a rectangle or a Ctrl lasso selects painted
// zones, lines and text layers of the current vector drawing (Shift adds and
// removes), a drag moves the selection or, with Alt held at release, copies
// it, the frame's handles scale and rotate, the arrows nudge. Its selection
// is the tool manager's painted-zone selection, so every vector tool and
// command sees the same one. On a locked drawing it only selects.
class DT_SelectTool : public DT_BaseSelectionTool
{
public:
    // The level pivot's mark: a cross and a filled disc at the point.
    class LevelPivotCanvasObj : public CCanvasObj
    {
    public:
        explicit LevelPivotCanvasObj(const GR_Point2d& point);
        void Draw(CGraphicOps& ops) override;

    private:
        GR_Point2d m_point;
    };

    DT_SelectTool(DT_DrawingSelection& selection, DT_ToolContext& context);
    ~DT_SelectTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    void ActivateTool() override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    void SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const override;
    void SetFontProperties(const OB_FontPropUpdateData& data) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    void DeleteSelection(const UT_String& undoLabel) override;
    void SmoothSelection() override;
    bool IsSupportingFeature(Feature feature) const override;
    bool LockedDrawingAware() const override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;
    // Copy and paste of the selection through the select-tool clipboard
    // record; a paste cascades in the drawing view and becomes the selection.
    void SerializeToStore(CPersistentStore& store) override;
    bool AddFromStore(CPersistentStore& store) override;

    bool IsSelectionEmpty() const override;
    GR_Box2d GetSelectionBoundingBox() const override;
    void DrawSelectionOutline(CGraphicOps& ops) override;
    void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move) override;

    // Shows the width of the selected line in the pen editor.
    void UpdatePenEditor() const;
    // Shows the first selected text layer's format in the font panel.
    void UpdateFontTab() const;
    static void ReinsertInSelection(DT_DrawingSelection* selection, const std::vector<GR_Layer*>& layers);

    DT_DrawingSelection& GetSelection() const { return m_selection; }
    // The level-pivot mode: a drag places the pivot of every drawing exposed
    // in the selected frames. Nothing in the tool turns it on.
    void SetLevelPivotMode(bool on) { m_levelPivot = on; }
    bool IsLevelPivotMode() const { return m_levelPivot; }
    const GR_Point2d& GetLevelPivotPoint() const { return m_levelPivotPoint; }

private:
    void BackupSelection() const;
    void StartRubberBand(bool lasso, const UT_Point& point);
    void FinishRubberBand(PL_Keyboard::Flags flags, const UT_Point& point);
    void ApplyLevelPivot();
    bool IsLassoGesture() const;

    DT_DrawingSelection& m_selection;
    UT_Point m_pressPoint;
    bool m_moved = false;
    bool m_lasso = false;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    bool m_levelPivot = false;
    GR_Point2d m_levelPivotPoint;
};

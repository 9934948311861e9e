#pragma once

#include "CDrawTool.h"
#include "DT_DrawingSelection.h"
#include "DT_SelectableLatticeManipulator.h"

#include <cstdint>
#include <memory>

class DT_BezierPathRecorder;
class UT_Command;

// The perspective tool: strokes selected by click, rectangle or Ctrl lasso
// get a four-corner lattice; dragging a corner or a side middle bends them.
// Each release is one undo step that first takes back the tool's previous
// application and then maps the untransformed copies kept since the first
// one, so repeated drags refine one deformation instead of stacking them.
class DT_LatticeTool : public CDrawTool
{
public:
    // 0 no deformation yet, 1 corners moving, 2 a side moving in mirror
    // mode, 3 a deformation applied.
    enum DragState : int32_t
    {
        kNoDeformation = 0,
        kMovingCorners = 1,
        kMirroring = 2,
        kApplied = 3,
    };

    explicit DT_LatticeTool(DT_ToolContext& context);
    ~DT_LatticeTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    bool IsSupportingFeature(Feature feature) const override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // Applies the lattice to the drawing as one undo step.
    void ModifySelectionPermenantly();

    const DT_SelectableLatticeManipulator& GetManipulator() const { return m_manipulator; }
    const DT_DrawingSelection& GetSelection() const { return m_selection; }
    int32_t GetDragState() const { return m_dragState; }
    bool HasStoredCopies() const { return !m_stored.empty(); }
    bool HasPreviousApplication() const { return m_previous != nullptr; }

private:
    // A new selection: no deformation, no copies, no previous application.
    void ForgetDeformation();
    void Invalidate() const;
    void FinishRubberBand(const UT_Point& point);

    DT_SelectableLatticeManipulator m_manipulator;
    DT_DrawingSelection m_selection;
    DT_SelectionManipulator::StrokeDataMap m_stored;
    std::unique_ptr<UT_Command> m_previous;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    bool m_lasso = false;
    int32_t m_dragState = kNoDeformation;
    // Set while an application runs: the undo it executes resets the
    // current tool, which must not drop what the application is using.
    bool m_applying = false;
};

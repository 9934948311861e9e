#pragma once

#include "CCanvasObj.h"
#include "CDrawTool.h"
#include "DT_SelectableObjectManipulator.h"
#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"

#include <cstdint>

class CGraphicOps;

// What the selecting tools share: the move, scale and rotate frame around
// the selection, the cursor over its handles, the arrow-key nudge, the live
// feedback of a drag and the replay of the pointer when a modifier key
// changes during a drag. A subclass says what its selection is and applies
// a finished change.
class DT_BaseSelectionTool : public CDrawTool
{
public:
    // The frame around a box, as a display object of the canvas; the
    // manipulator is not owned.
    class DrawManipulator : public CCanvasObj
    {
    public:
        DrawManipulator(const DT_SelectableObjectManipulator& manipulator, const GR_Box2d& box);
        void Draw(CGraphicOps& ops) override;

    private:
        const DT_SelectableObjectManipulator& m_manipulator;
        GR_Box2d m_box;
    };

    explicit DT_BaseSelectionTool(DT_ToolContext& context);
    ~DT_BaseSelectionTool() override;

    void ResetTool() override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;

    virtual bool IsSelectionEmpty() const = 0;
    virtual GR_Box2d GetSelectionBoundingBox() const = 0;
    virtual void DrawSelectionOutline(CGraphicOps& ops) = 0;
    // Applies a finished change: moved (or copied when `move` is false)
    // by the matrix, one undo step under the manipulator's label.
    virtual void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move) = 0;

    DT_SelectableObjectManipulator& GetManipulator() { return m_manipulator; }
    const DT_SelectableObjectManipulator& GetManipulator() const { return m_manipulator; }
    // A drag of the frame or of the selection runs.
    bool IsDragging() const;

protected:
    // The drag's feedback drawn with the manipulator's transformed context.
    void DrawFeedback(CGraphicOps& ops);
    void InvalidateCanvas() const;
    // Whether the drag-copy key is held in these flags, as the context's
    // override mode reads it.
    bool IsDragCopy(PL_Keyboard::Flags flags) const;

    int32_t m_lastCursor = 0;
    DT_SelectableObjectManipulator m_manipulator;
    UT_Point m_lastPoint;
    bool m_hasLastPoint = false;

private:
    void NudgeSelection(double dx, double dy, bool shift);
    CGraphicOps* m_feedbackOps = nullptr;
};

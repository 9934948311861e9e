#pragma once

#include "DT_BrushTool.h"

// A brush gesture that adds no ink: the eraser rubs out what the gesture
// covers on every layer, drawing its live ink in the view's background
// colour; the plain brush selection only shows the gesture.
class DT_BrushSelectionTool : public DT_BrushTool
{
public:
    enum BrushType : int32_t
    {
        kSelection = 1,
        kEraser = 2,
    };

    DT_BrushSelectionTool(BrushType type, DT_ToolContext& context);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    void ActivateTool() override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    BrushType GetBrushType() const { return m_type; }

private:
    BrushType m_type;
};

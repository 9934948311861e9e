#pragma once

#include "CDrawTool.h"

// The dropper: takes the colour of the zone or line under the pointer
// into the current pen. Textures are left alone; locked drawings are read
// too.
class DT_PickTool : public CDrawTool
{
public:
    explicit DT_PickTool(DT_ToolContext& context);
    ~DT_PickTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    bool LockedDrawingAware() const override;
};

#pragma once

#include "CDrawTool.h"
#include "DT_BezierPathRecorder.h"
#include "GR_Point2d.h"

#include <memory>

class GR_BezierPath2d;
class GR_Contour;

// Fills, in one step, every zone without fill inside a dragged rectangle
// (with Alternate, a lasso). Zones are found on a merged copy of the whole
// drawing, so regions closed by strokes of several layers count; each is
// painted in the drawing without closing gaps.
class DT_PaintUnpaintedTool : public CDrawTool
{
public:
    explicit DT_PaintUnpaintedTool(DT_ToolContext& context);
    ~DT_PaintUnpaintedTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    // A point inside the contour, off its holes; (0, 0) when none is found.
    static GR_Point2d FindPointInside(const GR_Contour& contour);
    void ModifySelectionPermenantly(const GR_BezierPath2d& marquee);

    bool IsLasso() const { return m_lasso; }

private:
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    bool m_lasso = false;
};

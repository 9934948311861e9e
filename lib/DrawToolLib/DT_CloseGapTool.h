#pragma once

#include "CDrawTool.h"
#include "DT_BezierPathRecorder.h"

#include <memory>
#include <utility>
#include <vector>

class GR_BezierPath2d;
class GR_VectorStroke;

// Closes the gaps of a broken outline along a freehand sweep: the sweep is
// split into runs that follow one stroke, and between each two runs a
// short straight stroke joins the nearest points of the two, on a layer of
// gap strokes on top (shown only while strokes are shown).
class DT_CloseGapTool : public CDrawTool
{
public:
    // A stroke and a parameter on its path.
    using NearPoint = std::pair<GR_VectorStroke*, double>;

    explicit DT_CloseGapTool(DT_ToolContext& context);
    ~DT_CloseGapTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    // The nearest stroke point within the tolerance of each sample of the
    // sweep, in sweep order.
    void GetNearStrokePoints(double tolerance, const GR_BezierPath2d& sweep, std::vector<NearPoint>& out);
    // Whether two successive near points belong to different runs.
    static bool IsABreak(const NearPoint& a, const NearPoint& b);

private:
    std::unique_ptr<DT_LassoRecorder> m_recorder;
};

#pragma once

#include "CDrawTool.h"
#include "GR_BezierPath2d.h"
#include "GR_LineStyle.h"

// The pencil: the dragged points become one smoothed line of the pen's
// line style, added on a new pencil layer on top.
class DT_PenTool : public CDrawTool
{
public:
    explicit DT_PenTool(DT_ToolContext& context);
    ~DT_PenTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    const GR_BezierPath2d& GetPath() const { return m_path; }
    const GR_LineStyle& GetLineStyle() const { return m_lineStyle; }

private:
    GR_BezierPath2d m_path;
    GR_LineStyle m_lineStyle {GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f};
};

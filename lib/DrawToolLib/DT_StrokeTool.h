#pragma once

#include "CDrawTool.h"
#include "DT_BezierPathRecorder.h"

#include <memory>

// A freehand line drawn as a lasso in the view's overlay and fitted into one
// bezier line at button up: the stroke tool adds it as a stroke (a line
// without ink, shown only while strokes are shown) on a layer of its own,
// the cutter line cuts the drawing's shapes along it.
class DT_StrokeTool : public CDrawTool
{
public:
    enum StrokeToolType : int32_t
    {
        kStroke = 0,
        kCutter = 1,
    };

    DT_StrokeTool(StrokeToolType type, DT_ToolContext& context);
    ~DT_StrokeTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    const DT_BezierPathRecorder* GetRecorder() const { return m_recorder.get(); }

private:
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    StrokeToolType m_type;
};

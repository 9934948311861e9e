#pragma once

#include "CCanvasObjAdapter.h"
#include "CDrawTool.h"
#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"

#include <cstdint>

class GR_Contour;
class GR_DrawingObj;
class GR_VectorStroke;

// The paint bucket and the unpaint tool: a click fills the zone under the
// pointer with the pen's colour (or takes its fill away), or recolours
// (hides) the line under it with every line joined to it in the same
// style. A click where no zone is yet makes one with the paint search,
// closing gaps as the settings ask. A gradient or texture is placed by a
// drag from the click point: its direction and length make the colour's
// matrix.
class DT_BasePaintTool : public CDrawTool
{
public:
    enum PaintTool : int32_t
    {
        kPaint = 0,
        kUnpaint = 1,
    };

    // The drag feedback: a line between two model points with a square at
    // each end.
    class RadiusCanvasObj : public CCanvasObj
    {
    public:
        RadiusCanvasObj() = default;
        RadiusCanvasObj(const GR_Point2d& start, const GR_Point2d& end)
            : m_start(start)
            , m_end(end)
        { }
        void Draw(CGraphicOps& ops) override;

        GR_Point2d m_start;
        GR_Point2d m_end;
    };

    DT_BasePaintTool(PaintTool tool, DT_ToolContext& context);
    ~DT_BasePaintTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    // Paints at a model point of the context's current drawing, gap closing
    // off for this call when asked.
    static void PaintRegionAt(DT_ToolContext& context, const GR_Point2d& point, bool forceNoGapClosing);
    // Picks at the start pixel of one drawing and paints what it finds.
    static void PaintRegionAt(
        DT_ToolContext& context, GR_DrawingObj& drawing, const UT_Point& start, const UT_Point& end, PaintTool tool);
    static void PaintContour(DT_ToolContext& context, GR_DrawingObj& drawing, GR_Contour* contour,
        const GR_Point2d& start, const GR_Point2d& end, PaintTool tool);
    static void PaintLineStyle(
        DT_ToolContext& context, GR_DrawingObj& drawing, GR_VectorStroke* stroke, PaintTool tool);
    // The matrix of the pen's colour in the zone: from the drag, or the
    // colour kind's default for a click. Always invertible and finite for a
    // zone with a box of some size; the identity otherwise.
    static GR_Matrix2x3 ComputeGradientMatrix(
        DT_ToolContext& context, const GR_Contour* contour, const GR_Point2d& start, const GR_Point2d& end);

    void OnLButtonUpIntern(PL_Keyboard::Flags flags, const UT_Point& point);

    bool IsDragging() const { return m_dragging; }

    // Shared by every paint tool; rewritten at each search.
    static bool m_forceNoAutogapClosing;
    static bool m_useLineThickness;
    static double m_epsilon;
    static double m_minGapArea;

private:
    bool m_dragging = false;
    PaintTool m_tool;
};

class DT_PaintTool final : public DT_BasePaintTool
{
public:
    explicit DT_PaintTool(DT_ToolContext& context)
        : DT_BasePaintTool(kPaint, context)
    { }
};

class DT_UnpaintTool final : public DT_BasePaintTool
{
public:
    explicit DT_UnpaintTool(DT_ToolContext& context)
        : DT_BasePaintTool(kUnpaint, context)
    { }
};

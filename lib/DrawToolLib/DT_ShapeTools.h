#pragma once

#include "CCanvasObj.h"
#include "CDrawTool.h"
#include "GR_BezierPath2d.h"
#include "GR_LineStyle.h"
#include "GR_Point2d.h"

#include <memory>

// The straight line: dragged from the press point, Shift snaps it to 15
// degrees, Alt continues from where the last line ended. The line is added
// on its own layer on top.
class CLineTool : public CDrawTool
{
public:
    explicit CLineTool(DT_ToolContext& context);
    ~CLineTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    // The feedback line in drawing units (empty outside a drag).
    const GR_BezierPath2d& GetPath() const { return m_path; }
    const UT_Point& GetStart() const { return m_start; }
    const UT_Point& GetEnd() const { return m_end; }
    bool IsActive() const { return m_active; }
    // False once a line was added since the last reset.
    bool IsFirstLine() const { return m_firstLine; }

    // The line from P0 to P1 as added with a thickness of `thickness`: an
    // outline around it, its ends rounded.
    static GR_BezierPath2d OutlinePath(const GR_Point2d& p0, const GR_Point2d& p1, double thickness);

    class LineCanvasObj : public CCanvasObj
    {
    public:
        LineCanvasObj(const GR_Point2d& start, const GR_Point2d& end, const GR_LineStyle& style);
        void Draw(CGraphicOps& ops) override;

    private:
        GR_Point2d m_start;
        GR_Point2d m_end;
        GR_LineStyle m_style;
    };

private:
    bool Replay(PL_Keyboard::Flags flags);
    // The drawing point of the line's start.
    bool StartModel(GR_Point2d& model) const;

    GR_BezierPath2d m_path;
    GR_LineStyle m_lineStyle {GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f};
    UT_Point m_start;
    UT_Point m_end;
    UT_Point m_pointer;
    bool m_firstLine = true;
    bool m_active = false;
    // Where the last line ended, in drawing units: panning or zooming in
    // between must not move the start of a continued line.
    GR_Point2d m_lastEnd;
    bool m_continues = false;
};

// The rectangle: dragged corner to corner, Shift a square, Alt from the
// centre. Added as one closed line on its own layer on top.
class DT_RectTool : public CDrawTool
{
public:
    explicit DT_RectTool(DT_ToolContext& context);
    ~DT_RectTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    // The shape between the larger corner and the smaller one (device
    // points), its outline moved outward by `offset` drawing units (inward
    // when negative).
    virtual GR_BezierPath2d CalcBezierPath(const UT_Point& maxCorner, const UT_Point& minCorner, float offset) const;
    virtual UT_String GetToolName() const;
    virtual int GetLayerType() const;

    // From start a and current point b, by the modifiers held now: b made a
    // square's corner with Shift, a the centre with Alt; then a holds the
    // larger coordinates and b the smaller.
    void FindTopLeftBottomRightPt(UT_Point& a, UT_Point& b) const;
    GR_BezierPath2d CalcBezierPathRoundRect(const UT_Point& maxCorner, const UT_Point& minCorner, float radius) const;

    const GR_BezierPath2d* GetPath() const { return m_path.get(); }
    void SetStart(const UT_Point& start) { m_start = start; }
    void SetCurrent(const UT_Point& current) { m_current = current; }

    class RectangleCanvasObj : public CCanvasObj
    {
    public:
        RectangleCanvasObj(const GR_BezierPath2d* path, const GR_LineStyle& style);
        void Draw(CGraphicOps& ops) override;

    private:
        const GR_BezierPath2d* m_path;
        GR_LineStyle m_style;
    };

protected:
    // The device point in drawing units; false when it maps to no finite
    // point.
    bool ToModel(const UT_Point& device, GR_Point2d& model) const;

private:
    void Replay(PL_Keyboard::Flags flags);

    std::unique_ptr<GR_BezierPath2d> m_path;
    GR_LineStyle m_lineStyle {GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f};
    UT_Point m_start;
    UT_Point m_current;
};

// The ellipse: the rectangle tool's gestures, the shape inscribed in its
// rectangle.
class CEllipseTool : public DT_RectTool
{
public:
    explicit CEllipseTool(DT_ToolContext& context);

    GR_BezierPath2d CalcBezierPath(const UT_Point& maxCorner, const UT_Point& minCorner, float offset) const override;
    UT_String GetToolName() const override;
    int GetLayerType() const override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
};

// The cubic handle length of a quarter circle, over twice the radius.
inline constexpr double kDT_QuarterCircleHandle = 0.2761423749154;

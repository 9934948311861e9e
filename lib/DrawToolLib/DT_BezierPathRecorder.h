#pragma once

#include "UT_Point.h"

#include <vector>

class CGraphicOps;
class DT_OverlayWindow;
class GR_BezierPath2d;

// The dragged device points of a rubber band or a lasso, turned into a path
// in drawing coordinates. Lives for one gesture.
class DT_BezierPathRecorder
{
public:
    DT_BezierPathRecorder() = default;
    DT_BezierPathRecorder(const DT_BezierPathRecorder&) = delete;
    DT_BezierPathRecorder& operator=(const DT_BezierPathRecorder&) = delete;
    virtual ~DT_BezierPathRecorder();

    virtual void Draw(CGraphicOps& ops, DT_OverlayWindow& overlay) = 0;
    virtual void OnLButtonDown(const UT_Point& point);
    virtual void OnMouseMove(const UT_Point* points, unsigned count);
    virtual void OnLButtonUp(const UT_Point& point);

    // Appends the point unless it repeats the last one.
    void AddPoint(const UT_Point& point);
    void AddPoints(const UT_Point* points, unsigned count);
    // The closed rectangle a, (a.x, b.y), b, (b.x, a.y), a.
    void SetRectPath(const UT_Point& a, const UT_Point& b);
    // Every point in drawing coordinates, on the curve.
    void GetPath(CGraphicOps& ops, GR_BezierPath2d& path) const;
    // GetPath fitted with the freehand settings; the tolerance in device
    // pixels.
    void GetFittedPath(CGraphicOps& ops, double tolerance, GR_BezierPath2d& path) const;

    const UT_Point& GetStartPoint() const { return m_startPoint; }
    const std::vector<UT_Point>& GetPoints() const { return m_points; }

protected:
    UT_Point m_startPoint;
    std::vector<UT_Point> m_points;
};

// A rubber band from the button-down point to the pointer.
class DT_RectRecorder : public DT_BezierPathRecorder
{
public:
    // Erases the band drawn last, then draws the current one.
    void Draw(CGraphicOps& ops, DT_OverlayWindow& overlay) override;
    void OnLButtonDown(const UT_Point& point) override;
    void OnMouseMove(const UT_Point* points, unsigned count) override;

private:
    std::vector<UT_Point> m_previousRect;
};

// A freehand loop, drawn a few segments at a time.
class DT_LassoRecorder : public DT_BezierPathRecorder
{
public:
    // Draws the segments added since the last draw.
    void Draw(CGraphicOps& ops, DT_OverlayWindow& overlay) override;
    void OnLButtonDown(const UT_Point& point) override;
    void OnMouseMove(const UT_Point* points, unsigned count) override;
    // Closes the loop on the start point.
    void OnLButtonUp(const UT_Point& point) override;

    int GetNewPointCount() const { return m_newPoints; }

private:
    int m_newPoints = 0;
};

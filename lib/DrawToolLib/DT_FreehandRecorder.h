#pragma once

#include "CPressureMap.h"
#include "GR_BezierPath2d.h"
#include "GR_Point2d.h"
#include "UT_Rect.h"

class CGraphicOps;
class VS_CanvasObjBuilder;
struct UT_Point;

// One freehand gesture of the brush family: the points in drawing
// coordinates, the pen pressure keyed by the distance travelled, and the
// range of half-widths pressure maps to. It draws the gesture as a chain of
// capsules (the hull of two discs) with whatever colour the caller set on
// the builder.
class DT_FreehandRecorder : public CPressureMap
{
public:
    DT_FreehandRecorder() = default;

    // Half-widths (disc radii) in drawing units at pressure 0 and 1.
    void SetLineWidth(int minimum, int maximum);
    // The point with its pressure: the pressure is taken at the length the
    // gesture reached, even when the point repeats the last one. Pressures
    // outside 0..1 are clamped; a reading that is not a number counts as
    // full pressure.
    void AddPoint(CGraphicOps& ops, const UT_Point& point, float pressure);
    // A point equal to the last one is dropped; a path already holding as
    // many points as a path can takes no more.
    void AddPoint(CGraphicOps& ops, const UT_Point& point);
    void SmoothPressureMap(int passes, int radius);
    // Replaces the polyline by fitted cubics; the tolerance is in device
    // pixels. Nothing for fewer than two points.
    void FitBezierPath(CGraphicOps& ops, double tolerance);
    // The device box of every point (control points too), grown by the
    // largest half-width and 2 pixels.
    UT_Rect GetDeviceBBox(CGraphicOps& ops) const;
    void Draw(CGraphicOps& ops) const;
    // Only the capsule joining the last two points.
    void DrawLastSegment(CGraphicOps& ops);
    // The fitting every freehand gesture, lasso and traced outline goes
    // through; the tolerance in drawing units. input may be output.
    static void FitWithFreehandSettings(const GR_BezierPath2d& input, GR_BezierPath2d& output, double tolerance);
    static void DrawOneSegment(
        VS_CanvasObjBuilder* builder, const GR_Point2d& a, const GR_Point2d& b, double ra, double rb);

    const GR_BezierPath2d& GetPath() const { return m_path; }
    double GetLength() const { return m_length; }
    int GetMinimumHalfWidth() const { return m_minimum; }
    int GetMaximumHalfWidth() const { return m_maximum; }
    // The half-width for a pressure.
    double HalfWidth(float pressure) const { return m_minimum + double(m_maximum - m_minimum) * double(pressure); }

private:
    // GetPressureAt for a position at or near the end of the gesture, found
    // from the end of the map: the newest step costs the same however long
    // the gesture grew.
    float PressureNearEnd(float position) const;
    void DrawPoints(VS_CanvasObjBuilder* builder, const GR_Point2d* points, size_t count) const;

    GR_BezierPath2d m_path;
    double m_length = 0.0;
    int m_minimum = 0;
    int m_maximum = 0;
};

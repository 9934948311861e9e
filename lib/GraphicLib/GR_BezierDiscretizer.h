#pragma once

#include <vector>

#include "GR_Point2d.h"

class GR_Bezier2d;

// Flattens one bezier into points by adaptive forward differencing, all at
// once or one point at a time. Flatness is measured in output units: a
// distance in drawing units times the resolution.
class GR_BezierDiscretizer
{
public:
    // tuning: three values (grow, skip-middle and shrink thresholds), or
    // null for 0.15, 0.5 and 0.9.
    GR_BezierDiscretizer(double resolution, const double* tuning);

    // Appends the points of the curve; returns how many. A curve whose size
    // is not finite is drawn as its chord.
    int Discretize(const GR_Bezier2d& bezier, std::vector<GR_Point2d>& points) const;
    // The same for a curve given by its degree + 1 control points (a degree
    // above 3 counts as 3) and whether its ends are closed.
    int Discretize(const GR_Point2d* controlPoints, unsigned degree, bool closedStart, bool closedEnd,
        std::vector<GR_Point2d>& points) const;
    void Init(const GR_Bezier2d& bezier);
    bool GetNextPoint(GR_Point2d& p);

    void SetParameters(double resolution, const double* tuning);
    double GetResolution() const { return m_resolution; }
    const double* GetTuning() const { return m_tuning; }

    static constexpr double DefaultTuning[3] = {0.15, 0.5, 0.9};
    // The finest step is 2^-MaxStepLevel of the curve; the output of one
    // curve is thereby bounded whatever its size.
    static constexpr int MaxStepLevel = 16;

private:
    double m_resolution;
    double m_tuning[3];
    std::vector<GR_Point2d> m_points;
    int m_next = 0;
};

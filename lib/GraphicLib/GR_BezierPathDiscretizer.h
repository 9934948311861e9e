#pragma once

#include <memory>
#include <vector>

#include "GR_Point2d.h"

class GR_BezierDiscretizer;
class GR_BezierPath2d;

// Flattens a whole path, all at once (each joint once) or streamed segment
// by segment (each joint twice).
class GR_BezierPathDiscretizer
{
public:
    GR_BezierPathDiscretizer(double resolution, const double* tuning);
    ~GR_BezierPathDiscretizer();
    GR_BezierPathDiscretizer(const GR_BezierPathDiscretizer&) = delete;
    GR_BezierPathDiscretizer& operator=(const GR_BezierPathDiscretizer&) = delete;

    // The path must outlive the streaming.
    void Init(const GR_BezierPath2d& path);
    bool GetNextPoint(GR_Point2d& p);
    int Discretize(const GR_BezierPath2d& path, std::vector<GR_Point2d>& points) const;

private:
    void StartSegment();

    double m_resolution;
    double m_tuning[3];
    const GR_BezierPath2d* m_path = nullptr;
    std::unique_ptr<GR_BezierDiscretizer> m_segmentDiscretizer;
    int m_segment = 0;
    int m_numSegments = 0;
    bool m_finished = false;
};

#pragma once

#include "C3DPoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One sample of a sampled motion path.
struct C3DCurvePoint
{
    C3DPoint position;
    // The (possibly fractional) frame at which the path passes the sample.
    double parameter = 0.0;
    // The sample starts a constant interval, or is a lead-in sample.
    bool constant = false;
};

// One entry per frame: the position and the samples bracketing it.
struct t_FramePoint
{
    C3DPoint position;
    uint32_t before = 0;
    uint32_t after = 0;
};

// The sampled form of a motion path, cached while the path is clean.
class CDiscretized3DCurve
{
public:
    CDiscretized3DCurve();
    virtual ~CDiscretized3DCurve();
    CDiscretized3DCurve(const CDiscretized3DCurve& other);
    CDiscretized3DCurve& operator=(const CDiscretized3DCurve& other);

    // A number naming the samples as they stand: every member that can
    // change them (writable access included) takes a new one, drawn from a
    // counter that all sampled paths share, so that equal stamps mean the
    // same samples. What is worked out from the samples can be kept under
    // it.
    uint64_t GetStamp() const { return m_stamp; }

    // Memory estimate in bytes.
    virtual int32_t GetSize() const;

    void AppendCurvePoint(const C3DCurvePoint& sample)
    {
        Renew();
        m_samples.push_back(sample);
    }
    void AppendFramePoint(const C3DPoint& position, uint32_t before, uint32_t after)
    {
        Renew();
        m_framePoints.push_back({position, before, after});
    }
    C3DCurvePoint& PointAt(int index)
    {
        Renew();
        return m_samples[static_cast<std::size_t>(index)];
    }
    const C3DCurvePoint& PointAt(int index) const { return m_samples[static_cast<std::size_t>(index)]; }
    // False for an index outside the samples.
    bool GetCurvePoint(int index, C3DCurvePoint& sample) const;
    // Frame point n; n is clamped to the entries (false when there are none).
    bool GetFramePoint(int n, C3DPoint& position) const;
    bool GetFramePointBrackets(int n, C3DPoint& before, C3DPoint& after) const;
    // Sample indices bracketing frame point n; n is clamped to the entries.
    uint32_t GetFramePointBefore(int n) const;
    uint32_t GetFramePointAfter(int n) const;
    void Prepare(int samples, int frames);
    void ClearAll();
    void MakeCopy(const CDiscretized3DCurve* other);

    int GetSampleCount() const { return static_cast<int>(m_samples.size()); }
    int GetFramePointCount() const { return static_cast<int>(m_framePoints.size()); }
    const std::vector<C3DCurvePoint>& Samples() const { return m_samples; }
    const std::vector<t_FramePoint>& FramePoints() const { return m_framePoints; }

private:
    const t_FramePoint* Clamped(int n) const;
    // Takes a new stamp.
    void Renew();

    std::vector<C3DCurvePoint> m_samples;
    std::vector<t_FramePoint> m_framePoints;
    uint64_t m_stamp = 0;
};

#pragma once

#include "CCurvePoint.h"

#include <vector>

// A sampled curve, for drawing and for the inverse lookup FrameFromValue.
class CDiscretizedCurve
{
public:
    CDiscretizedCurve() = default;
    virtual ~CDiscretizedCurve();

    // A new sampled curve with copies of all samples; the caller owns it.
    virtual CDiscretizedCurve* Duplicate() const;
    virtual void ClearAll();
    virtual int GetCurveLength() const;
    virtual void AppendCurvePoint(const CCurvePoint& sample);
    // False (and `sample` unchanged) for an index outside the samples.
    virtual bool GetCurvePoint(int index, CCurvePoint& sample) const;
    virtual void SetCurvePoint(int index, const CCurvePoint& sample);
    // The smallest and largest sample value; 0 without samples.
    virtual double GetMin() const;
    virtual double GetMax() const;

    void Reserve(int count);

protected:
    CDiscretizedCurve(const CDiscretizedCurve&) = default;
    CDiscretizedCurve& operator=(const CDiscretizedCurve&) = default;

private:
    std::vector<CCurvePoint> m_samples;
};

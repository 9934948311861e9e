#pragma once

#include "C3DFunctionAdapter.h"
#include "CDiscretizedCurve.h"

#include <vector>

class C3DFunction;

// The sampled curve of a motion path seen along one axis: one entry per
// sample at its frame, and a step (the held value, then the new one) where
// a constant stretch ends.
class CDiscretized3DCurveAdapter : public CDiscretizedCurve
{
public:
    CDiscretized3DCurveAdapter() = default;

    CDiscretizedCurve* Duplicate() const override { return nullptr; }
    void ClearAll() override;
    int GetCurveLength() const override;
    void AppendCurvePoint(const CCurvePoint&) override { }
    bool GetCurvePoint(int index, CCurvePoint& sample) const override;
    void SetCurvePoint(int, const CCurvePoint&) override { }
    double GetMin() const override;
    double GetMax() const override;

    void SetSelectedAxis(C3DFunctionAdapter::eAxis axis) { m_axis = axis; }
    double GetNSAxis(const C3DPoint* point) const;
    // Samples the path and reads its samples along the axis.
    void SetAdaptedCurve(C3DFunction* path);

    // The axis entries of a path's samples.
    static std::vector<CCurvePoint> AxisEntries(C3DFunction& path, C3DFunctionAdapter::eAxis axis);

private:
    C3DFunction* m_path = nullptr;
    C3DFunctionAdapter::eAxis m_axis = C3DFunctionAdapter::eX;
    std::vector<CCurvePoint> m_entries;
};

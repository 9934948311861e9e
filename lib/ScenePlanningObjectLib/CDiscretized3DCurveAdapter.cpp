/*
 * Turns the samples of a motion path into frame and value entries along one axis, so that code
 * made for one-dimensional sampled curves can read them. SetAdaptedCurve takes a snapshot, and
 * lengths, lookups and extremes are answered from it. The axis must therefore be selected before
 * the path is set; a later change of axis or path shows only after SetAdaptedCurve runs again.
 */
#include "CDiscretized3DCurveAdapter.h"

#include "C3DFunction.h"

#include <algorithm>

double CDiscretized3DCurveAdapter::GetNSAxis(const C3DPoint* point) const
{
    return point ? C3DFunctionAdapter::AxisValue(*point, m_axis) : 0.0;
}

std::vector<CCurvePoint> CDiscretized3DCurveAdapter::AxisEntries(C3DFunction& path, C3DFunctionAdapter::eAxis axis)
{
    path.DiscretizeCurve(false);
    const CDiscretized3DCurve& curve = path.GetDiscretizedCurve();
    std::vector<CCurvePoint> entries;
    // A sample yields at most two entries, so the list never has to grow in the loop.
    entries.reserve(static_cast<size_t>(curve.GetSampleCount()) * 2);
    C3DCurvePoint earlier;
    for (int i = 0; i < curve.GetSampleCount(); ++i) {
        const C3DCurvePoint& sample = curve.PointAt(i);
        // A constant sample holds its value until the next one, whose frame then gets two entries.
        // With x = 5 held from frame 1 and x = 9 at frame 4, the result is (1, 5), (4, 5), (4, 9).
        if (earlier.constant)
            entries.emplace_back(sample.parameter, C3DFunctionAdapter::AxisValue(earlier.position, axis), false, false);
        entries.emplace_back(sample.parameter, C3DFunctionAdapter::AxisValue(sample.position, axis), false, false);
        earlier = sample;
    }
    return entries;
}

void CDiscretized3DCurveAdapter::SetAdaptedCurve(C3DFunction* path)
{
    m_path = path;
    m_entries.clear();
    if (path)
        m_entries = AxisEntries(*path, m_axis);
}

void CDiscretized3DCurveAdapter::ClearAll()
{
    // The path's own sampling is dropped along with the snapshot, while the path stays attached.
    if (m_path)
        m_path->ClearDiscretization();
    m_entries.clear();
}

int CDiscretized3DCurveAdapter::GetCurveLength() const
{
    return static_cast<int>(m_entries.size());
}

bool CDiscretized3DCurveAdapter::GetCurvePoint(int index, CCurvePoint& sample) const
{
    if (index < 0 || index >= GetCurveLength())
        return false;
    sample = m_entries[static_cast<size_t>(index)];
    return true;
}

double CDiscretized3DCurveAdapter::GetMin() const
{
    if (m_entries.empty())
        return 0.0;
    return std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
        return a.GetValue() < b.GetValue();
    })->GetValue();
}

double CDiscretized3DCurveAdapter::GetMax() const
{
    if (m_entries.empty())
        return 0.0;
    return std::max_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
        return a.GetValue() < b.GetValue();
    })->GetValue();
}

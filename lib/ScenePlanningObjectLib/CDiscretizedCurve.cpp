/*
 * Stores samples in the order they are appended, without sorting them or checking their frames;
 * reads and writes by index are bounds-checked. The extremes are found by a full scan on each
 * call, so there is no cached value to keep in step with edits.
 */
#include "CDiscretizedCurve.h"

#include <algorithm>

CDiscretizedCurve::~CDiscretizedCurve() = default;

CDiscretizedCurve* CDiscretizedCurve::Duplicate() const
{
    return new CDiscretizedCurve(*this);
}

void CDiscretizedCurve::ClearAll()
{
    m_samples.clear();
}

int CDiscretizedCurve::GetCurveLength() const
{
    return static_cast<int>(m_samples.size());
}

void CDiscretizedCurve::AppendCurvePoint(const CCurvePoint& sample)
{
    m_samples.push_back(sample);
}

bool CDiscretizedCurve::GetCurvePoint(int index, CCurvePoint& sample) const
{
    if (index < 0 || index >= GetCurveLength())
        return false;
    sample = m_samples[static_cast<size_t>(index)];
    return true;
}

void CDiscretizedCurve::SetCurvePoint(int index, const CCurvePoint& sample)
{
    // An index outside the samples is silently ignored; writing never lengthens the curve.
    if (index >= 0 && index < GetCurveLength())
        m_samples[static_cast<size_t>(index)] = sample;
}

double CDiscretizedCurve::GetMin() const
{
    if (m_samples.empty())
        return 0.0;
    // Starting from a real sample rather than 0 matters when no value reaches zero: 7 and 3 give
    // 3.
    double result = m_samples.front().GetValue();
    for (const CCurvePoint& s : m_samples)
        result = std::min(result, s.GetValue());
    return result;
}

double CDiscretizedCurve::GetMax() const
{
    if (m_samples.empty())
        return 0.0;
    double result = m_samples.front().GetValue();
    for (const CCurvePoint& s : m_samples)
        result = std::max(result, s.GetValue());
    return result;
}

void CDiscretizedCurve::Reserve(int count)
{
    // Tested before the cast, which would turn a negative count into a huge size.
    if (count > 0)
        m_samples.reserve(static_cast<size_t>(count));
}

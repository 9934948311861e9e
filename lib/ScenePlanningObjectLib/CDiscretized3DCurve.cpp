/*
 * Keeps the samples of a motion path and, in a second list, one entry per frame that refers to its
 * neighbouring samples by index. The indices hold only while both lists belong together, so they
 * are cleared and copied as a pair. Lookups by frame go through Clamped, which pulls a frame
 * outside the list to its nearest end.
 */
#include "CDiscretized3DCurve.h"

#include <algorithm>
#include <atomic>

namespace {

// Atomic, so that paths changed on different threads still draw different numbers; relaxed order
// is enough, as only uniqueness matters. The first stamp drawn is 1, which leaves 0 for "no stamp
// yet".
std::atomic<uint64_t> s_lastStamp {0};

} // namespace

CDiscretized3DCurve::CDiscretized3DCurve()
{
    Renew();
}

CDiscretized3DCurve::~CDiscretized3DCurve() = default;

CDiscretized3DCurve::CDiscretized3DCurve(const CDiscretized3DCurve& other)
    : m_samples(other.m_samples)
    , m_framePoints(other.m_framePoints)
{
    // The copy gets a stamp of its own though its samples equal the source's: different stamps do
    // not prove different samples.
    Renew();
}

CDiscretized3DCurve& CDiscretized3DCurve::operator=(const CDiscretized3DCurve& other)
{
    Renew();
    m_samples = other.m_samples;
    m_framePoints = other.m_framePoints;
    return *this;
}

void CDiscretized3DCurve::Renew()
{
    m_stamp = s_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t CDiscretized3DCurve::GetSize() const
{
    return static_cast<int32_t>(20 * m_framePoints.size() + 24 * m_samples.size());
}

bool CDiscretized3DCurve::GetCurvePoint(int index, C3DCurvePoint& sample) const
{
    if (index < 0 || index >= GetSampleCount())
        return false;
    sample = m_samples[static_cast<size_t>(index)];
    return true;
}

const t_FramePoint* CDiscretized3DCurve::Clamped(int n) const
{
    if (m_framePoints.empty())
        return nullptr;
    // With 10 entries, n = -3 gives entry 0 and n = 25 gives entry 9.
    return &m_framePoints[static_cast<size_t>(std::clamp(n, 0, GetFramePointCount() - 1))];
}

bool CDiscretized3DCurve::GetFramePoint(int n, C3DPoint& position) const
{
    const t_FramePoint* fp = Clamped(n);
    if (!fp)
        return false;
    position = fp->position;
    return true;
}

bool CDiscretized3DCurve::GetFramePointBrackets(int n, C3DPoint& before, C3DPoint& after) const
{
    const t_FramePoint* fp = Clamped(n);
    // AppendFramePoint takes the indices unchecked, so they are tested here; on failure neither
    // output is written.
    if (!fp || fp->before >= m_samples.size() || fp->after >= m_samples.size())
        return false;
    before = m_samples[fp->before].position;
    after = m_samples[fp->after].position;
    return true;
}

uint32_t CDiscretized3DCurve::GetFramePointBefore(int n) const
{
    const t_FramePoint* fp = Clamped(n);
    return fp ? fp->before : 0;
}

uint32_t CDiscretized3DCurve::GetFramePointAfter(int n) const
{
    const t_FramePoint* fp = Clamped(n);
    return fp ? fp->after : 0;
}

void CDiscretized3DCurve::Prepare(int samples, int frames)
{
    // Only capacity changes, so the stamp stays. A negative count is taken as 0.
    m_samples.reserve(static_cast<size_t>(std::max(samples, 0)) + 1);
    m_framePoints.reserve(static_cast<size_t>(std::max(frames, 0)) + 1);
}

void CDiscretized3DCurve::ClearAll()
{
    Renew();
    m_samples.clear();
    m_framePoints.clear();
}

void CDiscretized3DCurve::MakeCopy(const CDiscretized3DCurve* other)
{
    ClearAll();
    if (other) {
        m_samples = other->m_samples;
        m_framePoints = other->m_framePoints;
    }
}

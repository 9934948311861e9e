#include "C2DPoint.h"

#include "CPersistentStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

float ReadFiniteFloat(CPersistentStore& store)
{
    float v = 0.0f;
    store >> v;
    if (!std::isfinite(v))
        store.ThrowUnexpectedData();
    return v;
}

// Single precision for the record: a finite value beyond its range is
// written as its largest value, not as an infinity no reader accepts.
float Narrowed(double v)
{
    constexpr double most = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(v) ? v : std::clamp(v, -most, most));
}

} // namespace

void C2DPoint::Load(CPersistentStore& store)
{
    const float ew = ReadFiniteFloat(store);
    const float ns = ReadFiniteFloat(store);
    m_EW = ew;
    m_NS = ns;
}

void C2DPoint::Store(CPersistentStore& store) const
{
    store << Narrowed(m_EW) << Narrowed(m_NS);
}

#include "C2DPoint.h"

#include "CPersistentStore.h"

#include <cmath>

namespace {

float ReadFiniteFloat(CPersistentStore& store)
{
    float v = 0.0f;
    store >> v;
    if (!std::isfinite(v))
        store.ThrowUnexpectedData();
    return v;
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
    store << static_cast<float>(m_EW) << static_cast<float>(m_NS);
}

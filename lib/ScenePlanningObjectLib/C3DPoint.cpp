/*
 * Measures, blends and serialises one path point, keeping float coordinates but blending and
 * summing in double.
 */
#include "C3DPoint.h"

#include "CPersistentStore.h"

#include <cmath>

double C3DPoint::Distance(const C3DPoint* other) const
{
    const double dx = m_x - other->m_x;
    const double dy = m_y - other->m_y;
    const double dz = m_z - other->m_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void C3DPoint::Interpolate(const C3DPoint* a, const C3DPoint* b, double s)
{
    m_x = static_cast<float>(a->m_x * (1.0 - s) + b->m_x * s);
    m_y = static_cast<float>(a->m_y * (1.0 - s) + b->m_y * s);
    m_z = static_cast<float>(a->m_z * (1.0 - s) + b->m_z * s);
}

void C3DPoint::Store(CPersistentStore& store) const
{
    store << m_x << m_y << m_z;
}

// The three values go into locals first and the members are set only after the finite check, in
// the same x, y, z order that Store writes.
void C3DPoint::Load(CPersistentStore& store)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    store >> x >> y >> z;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        store.ThrowUnexpectedData();
    SetPoint(x, y, z);
}

/*
 * Turns the shadow's plain fields into what drawing needs, flat colour factors and a placement
 * matrix, and reads and writes those fields in one fixed order that Load and Store must share.
 */
#include "FX_DropShadow.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "UT_LoadString.h"

template <> const uint16_t CPersistentType<FX_DropShadow>::s_id = DB_ClassId::FX_DropShadow;
static CPersistentType<FX_DropShadow> s_dropShadowType(DB_ClassName::FX_DropShadow);

UT_String FX_DropShadow::GetEffectName()
{
    return UT_LoadString(UT_String("IDS_FX_DROP_SHADOW"), kEffectStringTable);
}

void FX_DropShadow::GetColorTransform(float* multipliers, float* addends, int) const
{
    for (int i = 0; i < 4; ++i)
        multipliers[i] = 0.0f;
    // With the multipliers at 0 the addends alone decide the result: an opacity of 0.25 gives an
    // alpha of 63.75.
    addends[0] = m_color.m_red;
    addends[1] = m_color.m_green;
    addends[2] = m_color.m_blue;
    addends[3] = 255.0f * m_opacity;
}

const VS_Matrix& FX_DropShadow::GetMatrix()
{
    // The result is a member, so a reference kept by a caller changes with the next call.
    m_matrix.PlanarMatrix(static_cast<float>(m_axis1X), static_cast<float>(m_axis1Y), static_cast<float>(m_axis2X),
        static_cast<float>(m_axis2Y), static_cast<float>(m_originX), static_cast<float>(m_originY), 0.0f);
    return m_matrix;
}

void FX_DropShadow::Load(CPersistentStore& store)
{
    store >> m_enabled >> m_shadowOnly;
    store >> m_axis1X >> m_axis1Y >> m_axis2X >> m_axis2Y >> m_originX >> m_originY;
    store >> m_opacity;
    uint32_t color = 0;
    store >> color;
    // Red sits in the lowest byte and alpha in the highest: 0xFF1E140A unpacks to 10, 20, 30, 255.
    m_color = VS_RGBA(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16),
        static_cast<uint8_t>(color >> 24));
}

void FX_DropShadow::Store(CPersistentStore& store) const
{
    store << m_enabled << m_shadowOnly;
    store << m_axis1X << m_axis1Y << m_axis2X << m_axis2Y << m_originX << m_originY;
    store << m_opacity;
    const uint32_t color = uint32_t(m_color.m_red) | uint32_t(m_color.m_green) << 8 | uint32_t(m_color.m_blue) << 16
        | uint32_t(m_color.m_alpha) << 24;
    store << color;
}

#include "SR_BitMapShader.h"

#include "SR_TextureManager.h"

#include <algorithm>
#include <cmath>

SR_BitMapShader::SR_BitMapShader(const GR_Matrix2x3& texture, const SR_Matrix& screen, const SR_TextureKey& key,
    const BM_Bitmap* bitmap, bool tile, bool filtered, SR_TextureManager* manager)
    : SR_TextureSpaceDependentShader(texture, screen)
    , m_filtered(filtered)
    , m_tile(tile)
{
    const GR_Point2d t0 = ScreenSpaceToTextureSpace({0.0, 0.0});
    const GR_Point2d tx = ScreenSpaceToTextureSpace({1.0, 0.0});
    const GR_Point2d ty = ScreenSpaceToTextureSpace({0.0, 1.0});
    m_du = float(std::max(std::fabs(tx.m_x - t0.m_x), std::fabs(ty.m_x - t0.m_x)));
    m_dv = float(std::max(std::fabs(ty.m_y - t0.m_y), std::fabs(tx.m_y - t0.m_y)));
    if (!manager)
        return;
    m_texture = filtered ? SR_Texture::CreateFiltered(key, bitmap, m_du, m_dv, tile, manager)
                         : SR_Texture::CreateUnfiltered(key, bitmap, tile, manager);
    if (m_texture->MayContainsAlpha())
        m_mayBeTransparent = true;
}

SR_BitMapShader::~SR_BitMapShader()
{
    if (m_texture)
        m_texture->ReleaseUse();
}

void SR_BitMapShader::Lock()
{
    if (m_texture)
        m_texture->Lock();
}

void SR_BitMapShader::Unlock()
{
    if (m_texture)
        m_texture->Unlock();
}

void SR_BitMapShader::Shade(const GR_Point2d& pixel, SR_Colour& colour) const
{
    const GR_Point2d p = ScreenSpaceToTextureSpace(pixel);
    double u = p.m_x;
    double v = p.m_y;
    // A point that is not a number (a singular matrix) lies nowhere.
    bool outside = !std::isfinite(u) || !std::isfinite(v);
    if (!outside && m_tile) {
        if (u < 0.0 || u >= 1.0)
            u -= std::floor(u);
        if (v < 0.0 || v >= 1.0)
            v -= std::floor(v);
    } else if (!outside) {
        outside = u > 1.0 || v > 1.0 || u < 0.0 || v < 0.0;
    }
    SR_ColourNonPreMul sample(0.0f, 0.0f, 0.0f, 1.0f);
    if (outside)
        sample = SR_ColourNonPreMul();
    else if (m_texture)
        // Texture v runs upwards, bitmap rows downwards.
        m_texture->Sample(float(u), float(1.0 - v), sample);
    Transform(sample, colour);
}

#pragma once

#include "GR_CacheableCGImageRef.h"
#include "UT_CacheablePtr.h"
#include "VS_TextureShader.h"

// A texture colour drawn by the QPainter back end: the bitmap as a toolkit
// image, once on the unit square or repeated over the box in unit cells.
// The image is a payload of the memory cache (images, cache type 3) that
// may be dropped and is made again from the bitmap at the next draw.
class VS_TextureShaderCG : public VS_TextureShader
{
public:
    explicit VS_TextureShaderCG(const BM_Bitmap* bitmap);
    ~VS_TextureShaderCG() override;

    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
        unsigned char passMask) override;

private:
    UT_CacheablePtr<GR_CacheableCGImageRef> m_image;
};

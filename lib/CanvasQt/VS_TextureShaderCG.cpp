/*
 * Paints a bitmap through a cached image, one cell at a time. The constructor hands the cache an
 * image payload made for the preferred reduction ratio; each draw takes a reference to it, repeats
 * it over the tile range and may lay a tint on top.
 */
#include "VS_TextureShaderCG.h"

#include "PR_Preferences.h"
#include "VS_CanvasCG.h"
#include "VS_ColorTransform.h"
#include "VS_GraphicOpsLink.h"

VS_TextureShaderCG::VS_TextureShaderCG(const BM_Bitmap* bitmap)
    : VS_TextureShader(bitmap)
    , m_image(nullptr, 0, true, false)
{
    float ratio = PR_Preferences::GetInstance().m_textureReductionSizeRatio;
    // Written as a negation so that NaN falls back to 1 as well, as 0 and negative ratios do.
    if (!(ratio > 0.0f))
        ratio = 1.0f;
    auto* image = new GR_CacheableCGImageRef(bitmap, ratio);
    m_image.Assign(image, image->Size(), true, false);
}

VS_TextureShaderCG::~VS_TextureShaderCG() = default;

void VS_TextureShaderCG::Draw(
    CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector& min, const VS_Vector& max, unsigned char)
{
    auto* canvas = dynamic_cast<VS_CanvasCG*>(VS_GraphicOpsLink::Canvas(ops));
    if (!canvas)
        return;
    UT_CacheablePtrRef<GR_CacheableCGImageRef> ref;
    // Asked for before the payload is read, because the cache may have dropped the image since the
    // last draw.
    m_image.GetRef(ref, true);
    const GR_CacheableCGImageRef* payload = std::as_const(m_image).p();
    if (!payload)
        return;
    const QImage image = payload->GetImage();
    if (image.isNull())
        return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!GetTileRange(min, max, x0, y0, x1, y1))
        return;
    // The upper ends are exclusive: x0 = -1 and x1 = 2 paint cells -1, 0 and 1.
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            // Saved for each cell, so every translation starts from the caller's matrix instead of
            // adding to the last.
            canvas->PushMatrix();
            canvas->AddModelMatrix(VS_Matrix::CreateTranslate(VS_Vector(float(i), float(j), 0.0f)));
            canvas->DrawTextureImage(image);
            canvas->PopMatrix();
        }
    if (transform && transform->ShadeTexture()) {
        const VS_Vector quad[4] = {min, {min.m_x, max.m_y, 0.0f}, max, {max.m_x, min.m_y, 0.0f}};
        // The tint is what the transform makes of a half-transparent mid grey, laid over the box
        // from min to max.
        canvas->SetArray(quad, 4, transform->ApplyColorTransform(VS_RGBA(128, 128, 128, 128)));
        canvas->RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 4, 0, nullptr, nullptr);
    }
}

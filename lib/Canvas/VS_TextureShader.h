#pragma once

#include "UT_CacheablePtr.h"
#include "VS_Shader.h"

class BM_Bitmap;

// The fill of a texture: the bitmap's display list (textured tiles the back
// end records) drawn once on the unit square or repeated over the plane in
// unit squares. The display list sits in the memory cache, which may free
// it; it is built again on the next draw. The bitmap belongs to its record.
class VS_TextureShader : public VS_Shader
{
public:
    explicit VS_TextureShader(const BM_Bitmap* bitmap);
    ~VS_TextureShader() override;

    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
        unsigned char passMask) override;
    bool GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& lo, VS_Vector& hi) const override;
    int UsedMemory() const override { return 100; }
    void SetDirty(bool dirty) override;
    void SetColorDirty(bool) override { }
    void FlushTexture() override;
    void LoadTexture(VS_Canvas* canvas) override;

    virtual void SetTile(bool tile) { m_tile = tile; }
    bool IsTile() const { return m_tile; }
    const BM_Bitmap* GetBitmap() const { return m_bitmap; }
    // The tiles a draw over min-max covers: columns x0 to x1 - 1, rows y0
    // to y1 - 1. False when the box is not finite or would take more tiles
    // than a damaged matrix should cost; nothing is drawn then.
    bool GetTileRange(const VS_Vector& min, const VS_Vector& max, int& x0, int& y0, int& x1, int& y1) const;

private:
    const BM_Bitmap* m_bitmap;
    bool m_tile = true;
    UT_CacheablePtr<VS_Shader> m_list;
};

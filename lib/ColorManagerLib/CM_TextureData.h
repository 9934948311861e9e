#pragma once

#include "CM_ShareTextureData.h"
#include "UT_SharedPtr.h"

class BM_Bitmap;
class CPersistentStore;
class PL_FileSpec;

// The value of one style of a texture: a shared image and whether it repeats
// over the filled zone. Copies share the image and copy the flag, so the
// per-style operations never copy pixels.
class CM_TextureData
{
public:
    // No image.
    CM_TextureData() = default;
    // A new image owning `bitmap`; the flag is applied to its shader.
    CM_TextureData(BM_Bitmap* bitmap, bool tile);
    // A new image read from `file` (throws as CM_ShareTextureData does); the
    // flag is applied to its shader.
    CM_TextureData(const PL_FileSpec& file, bool tile);

    // Also sets the shared shader's state when there is an image.
    void SetTiling(bool tile);
    bool IsTile() const { return m_tile; }

    // These answer null, 0 or an empty bitmap for a value without image.
    BM_Bitmap* GetBitmap() const;
    const VS_CanvasObjId& GetCanvasId() const;
    PL_Bitmap GetDisplayBmp64x64() const;
    PL_Bitmap GetDisplayBmp16x16() const;

    // A new image from `file`; the flag is not applied, so the new shader
    // starts tiled. On an exception the old image stays.
    void ChangeTexture(const PL_FileSpec& file);

    const UT_SharedPtr<CM_ShareTextureData>& GetImage() const { return m_image; }
    bool HasImage() const { return bool(m_image); }

    friend CPersistentStore& operator<<(CPersistentStore& store, const CM_TextureData& value);
    friend CPersistentStore& operator>>(CPersistentStore& store, CM_TextureData& value);

private:
    UT_SharedPtr<CM_ShareTextureData> m_image;
    // A new shader starts tiled; a new value agrees with it.
    bool m_tile = true;
};

// The texture value record: the flag (one byte), then the image as a shared
// object.
void CM_StoreValue(CPersistentStore& store, const CM_TextureData& value);
void CM_LoadValue(CPersistentStore& store, CM_TextureData& value);

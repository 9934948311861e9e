/*
 * Pairs a tiling flag with a shared image and keeps the image's shader in step with it. The
 * constructors, SetTiling and loading pass the flag on to the image, while the getters forward to
 * the image or fall back when there is none. CM_StoreValue and CM_LoadValue wrap the stream
 * operators, which must keep the same order: flag, then image.
 */
#include "CM_TextureData.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"

CM_TextureData::CM_TextureData(BM_Bitmap* bitmap, bool tile)
    : m_image(new CM_ShareTextureData(bitmap))
{
    SetTiling(tile);
}

CM_TextureData::CM_TextureData(const PL_FileSpec& file, bool tile)
    : m_image(new CM_ShareTextureData(file))
{
    SetTiling(tile);
}

void CM_TextureData::SetTiling(bool tile)
{
    m_tile = tile;
    if (m_image)
        m_image->SetTile(tile);
}

BM_Bitmap* CM_TextureData::GetBitmap() const
{
    return m_image ? m_image->GetBitmap() : nullptr;
}

const VS_CanvasObjId& CM_TextureData::GetCanvasId() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const VS_CanvasObjId s_none = 0;
    return m_image ? m_image->GetCanvasId() : s_none;
}

PL_Bitmap CM_TextureData::GetDisplayBmp64x64() const
{
    return m_image ? m_image->GetDisplayBmp64x64() : PL_Bitmap();
}

PL_Bitmap CM_TextureData::GetDisplayBmp16x16() const
{
    return m_image ? m_image->GetDisplayBmp16x16() : PL_Bitmap();
}

void CM_TextureData::ChangeTexture(const PL_FileSpec& file)
{
    m_image = new CM_ShareTextureData(file);
}

CPersistentStore& operator<<(CPersistentStore& store, const CM_TextureData& value)
{
    store << value.m_tile;
    return store << value.m_image;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_TextureData& value)
{
    // Read into locals first, so that an exception while reading leaves `value` as it was.
    bool tile = true;
    UT_SharedPtr<CM_ShareTextureData> image;
    store >> tile >> image;
    value.m_tile = tile;
    value.m_image = std::move(image);
    if (value.m_image)
        value.m_image->SetTile(tile);
    return store;
}

void CM_StoreValue(CPersistentStore& store, const CM_TextureData& value)
{
    store << value;
}

void CM_LoadValue(CPersistentStore& store, CM_TextureData& value)
{
    store >> value;
}

/*
 * Builds and changes palette entries whose value per style is a texture image. The constructors
 * and most changes prepare a complete CM_TextureData and hand it to ModifyVersion, so a failed
 * file read leaves the stored value alone.
 */
#include "CM_Texture.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "PL_FilePath.h"

template <> const uint16_t CPersistentType<CM_Texture>::s_id = DB_ClassId::CM_Texture;
static CPersistentType<CM_Texture> s_textureType(DB_ClassName::CM_Texture);

CM_Texture::CM_Texture() = default;

CM_Texture::CM_Texture(const CM_StyleId& style, const UT_String& name, const PL_FileSpec& file, bool tile)
    : CM_ColorVersion(name, -1, false)
{
    ModifyVersion(style, CM_TextureData(file, tile));
}

CM_Texture::CM_Texture(const CM_StyleId& style, const UT_String& name, BM_Bitmap* bitmap, bool tile)
    : CM_ColorVersion(name, -1, false)
{
    ModifyVersion(style, CM_TextureData(bitmap, tile));
}

CM_Texture::CM_Texture(const CM_StyleId& style, const UT_String& name, BM_Bitmap* bitmap, bool tile, long long id)
    : CM_ColorVersion(name, id, true)
{
    ModifyVersion(style, CM_TextureData(bitmap, tile));
}

CM_Texture::~CM_Texture() = default;

CM_BaseColorObj* CM_Texture::CopyWithNewId() const
{
    auto* copy = new CM_Texture(*this);
    // The copy constructor keeps the id, so a new unique one replaces it; the caller owns the
    // copy.
    copy->SetColorId(CM_ColorId_t());
    return copy;
}

void CM_Texture::ChangeTexture(const CM_StyleId& style, const PL_FileSpec& file)
{
    CM_TextureData value = GetVersion(style);
    // Works on a copy: if reading throws, ModifyVersion is not reached.
    value.ChangeTexture(file);
    ModifyVersion(style, value);
}

void CM_Texture::SetTiling(const CM_StyleId& style, bool tile)
{
    if (HasStyle(style))
        MutableVersions()[style].SetTiling(tile);
}

void CM_Texture::ModifyColor(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_Texture& source)
{
    // Copied first, so `source` may be this same texture.
    const CM_TextureData value = source.GetVersion(sourceStyle);
    ModifyVersion(style, value);
}

#pragma once

#include "CM_ColorVersion.h"
#include "CM_TextureData.h"

class BM_Bitmap;
class PL_FileSpec;

// A palette entry whose value in each style is an image with a tiling flag.
// Styles and copies share images; a store writes each image once.
//
// Operations on a style the texture does not hold change nothing and answer
// as for a value without image (null bitmap, empty display bitmaps), except
// ChangeTexture, which creates the value.
class CM_Texture : public CM_ColorVersion<CM_TextureData>
{
public:
    // For the class registry: no value.
    CM_Texture();
    // A new colour id; one value for `style` with an image read from `file`
    // (throws QT_Exception when the file cannot be opened or decoded).
    CM_Texture(const CM_StyleId& style, const UT_String& name, const PL_FileSpec& file, bool tile);
    // A new colour id; one value for `style` whose image owns `bitmap`.
    CM_Texture(const CM_StyleId& style, const UT_String& name, BM_Bitmap* bitmap, bool tile);
    // The same, keeping the given colour id.
    CM_Texture(const CM_StyleId& style, const UT_String& name, BM_Bitmap* bitmap, bool tile, long long id);
    // The same name, id and values, sharing the images.
    CM_Texture(const CM_Texture& other) = default;
    CM_Texture& operator=(const CM_Texture& other) = default;
    ~CM_Texture() override;

    int GetKindOfColor() const override { return 1; }
    bool IsOpaque(const CM_StyleId&) const override { return false; }
    CM_BaseColorObj* CopyWithNewId() const override;

    // The style's value gets a new image from `file` and keeps its flag,
    // which is not applied: follow with SetTiling. Others sharing the old
    // image keep it. On an exception the old image stays.
    void ChangeTexture(const CM_StyleId& style, const PL_FileSpec& file);
    void SetTiling(const CM_StyleId& style, bool tile);
    bool IsTile(const CM_StyleId& style) const { return GetVersion(style).IsTile(); }
    BM_Bitmap* GetBitmap(const CM_StyleId& style) const { return GetVersion(style).GetBitmap(); }
    PL_Bitmap GetDisplayBmp64x64(const CM_StyleId& style) const { return GetVersion(style).GetDisplayBmp64x64(); }
    // 32 x 32.
    PL_Bitmap GetDisplayBmp16x16(const CM_StyleId& style) const { return GetVersion(style).GetDisplayBmp16x16(); }
    const VS_CanvasObjId& GetCanvasObjId(const CM_StyleId& style) const { return GetVersion(style).GetCanvasId(); }
    // The value of `style` becomes a copy of `source`'s value of
    // `sourceStyle`, sharing its image.
    void ModifyColor(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_Texture& source);
};

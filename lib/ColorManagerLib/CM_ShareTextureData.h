#pragma once

#include "BM_PixelTypes.h"
#include "BM_QYRBitmap.h"
#include "CPersistentObjBase.h"
#include "PL_Bitmap.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"
#include "VS_Shader.h"

template <class P> class BM_PixelMap;
class PL_FileSpec;

// The image of a texture, shared by every style and copy that shows it and
// deleted with the last of them. While it holds a bitmap the canvas cache
// holds one texture shader for it under (canvas id, 0). Once constructed or
// loaded an image never changes its bitmap, so the two display bitmaps are
// made once, on the first request.
//
// In a project store only the image file's name is written; the file itself
// goes into the project's "Textures" folder through the save journal.
// Self-contained stores carry the bitmap record inline.
class CM_ShareTextureData : public CPersistentObjBase, public UT_ShareBase
{
public:
    // Folder under the project root that holds the texture image files.
    static constexpr const char16_t* kTexturesFolder = u"Textures";

    // For the class registry: a canvas id only; Load fills the rest.
    CM_ShareTextureData();
    // Takes ownership of `bitmap`.
    explicit CM_ShareTextureData(BM_Bitmap* bitmap);
    // Reads the image file. A file that cannot be opened or that no reader
    // accepts throws QT_Exception; a file that yields no bitmap (too large,
    // undecodable) gives the red and transparent checker.
    explicit CM_ShareTextureData(const PL_FileSpec& file);
    ~CM_ShareTextureData() override;
    CM_ShareTextureData(const CM_ShareTextureData&) = delete;
    CM_ShareTextureData& operator=(const CM_ShareTextureData&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The shader's tile state; one per image, so the last setting wins.
    void SetTile(bool tile);

    // Null when the image holds no bitmap (a missing external file).
    BM_Bitmap* GetBitmap() const { return m_bitmap.GetBitmap(); }
    const BM_QYRBitmap& GetBitmapRecord() const { return m_bitmap; }
    const VS_CanvasObjId& GetCanvasId() const { return m_canvasId; }
    // 64 x 64 and 32 x 32 (not 16 x 16): the image stretched to that size
    // over white. Empty without a bitmap.
    PL_Bitmap GetDisplayBmp64x64() const;
    PL_Bitmap GetDisplayBmp16x16() const;

    // Makes both display bitmaps unless one exists or there are no pixels.
    void InitDisplayBmp() const;
    // A new display bitmap of the image stretched to width x height and
    // composed over opaque white.
    PL_Bitmap GetThumbnail(int width, int height) const;
    void ApplyAlpha(const BM_PixelMap<BM_PixelBgra32>& pixels, PL_Bitmap& bitmap) const;

    // What an image file that yields no bitmap shows: 32 x 32 RGBA32, opaque
    // red where column < 16 and row < 16 and where both are >= 16, white
    // with alpha 0 elsewhere.
    static BM_Bitmap* CreateSubstituteBitmap();
    // Whether a texture file name read from a store may name a file in the
    // project's "Textures" folder: not empty, not "." or "..", and without
    // "/", "\", ".." or NUL.
    static bool IsAcceptableFileName(const UT_String& name);

private:
    void RegisterShader();
    void StoreExternal(CPersistentStore& store) const;
    void LoadExternal(CPersistentStore& store);

    BM_QYRBitmap m_bitmap;
    mutable PL_Bitmap m_smallBmp;
    mutable PL_Bitmap m_largeBmp;
    VS_CanvasObjId m_canvasId = 0;
    // The name read from a project store, kept when the file could not be
    // read so that storing the image again does not lose the reference.
    UT_String m_externalName;
};

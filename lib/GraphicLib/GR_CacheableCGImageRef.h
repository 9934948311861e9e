#pragma once

#include "UT_CacheableObj.h"

#include <QImage>

#include <cstdint>

class BM_Bitmap;

// A toolkit image made from a bitmap (a colour's texture), held as a payload
// of the memory cache. The cache may drop the image when it needs memory; it
// is made again from the bitmap on the next Load. Nothing is written to disk:
// the bitmap is the backing store.
//
// The image's pixels are 32-bit ARGB with straight alpha, in a pixel map that
// the image owns: copies of the image taken by callers keep the pixels alive
// after the image is freed here, and the last one to go deletes them.
class GR_CacheableCGImageRef : public UT_CacheableObj
{
public:
    // `bitmap` is not owned and must outlive this object; `scale` is passed
    // to the texture reduction.
    GR_CacheableCGImageRef(const BM_Bitmap* bitmap, float scale);
    GR_CacheableCGImageRef(const GR_CacheableCGImageRef&) = delete;
    GR_CacheableCGImageRef& operator=(const GR_CacheableCGImageRef&) = delete;
    ~GR_CacheableCGImageRef() override;

    // The image, null after FreeMemory until Load.
    QImage GetImage() const { return m_image; }

    // Frees the image; no file is written, and 0 is recorded.
    int32_t FreeMemoryToFile(UT_String& path) override;
    int32_t WriteFile(UT_String& path) override;
    bool FreeMemory() override;
    // Makes the image again from the bitmap; the path and size are not used.
    void Load(const UT_String& path, uint32_t size) override;
    // The byte size of the image's pixels, 0 while there is no image.
    uint32_t Size() const override { return m_size; }
    bool NeedsRestore() const override { return m_image.isNull(); }
    void RemovedFromCache(const UT_String& path) const override;

private:
    void LoadBitmap();
    static void ReleasePixmapCallback(void* info);

    uint32_t m_size = 0;
    float m_scale;
    const BM_Bitmap* m_bitmap;
    QImage m_image;
};

/*
 * Turns a bitmap into a QImage that the memory cache can drop and ask for again. The constructor
 * and Load both run LoadBitmap, which converts the bitmap to 32-bit pixels, reduces it by the
 * scale and wraps the resulting map in a QImage without copying. FreeMemory drops this object's
 * image and sets the size to 0. The pixel map is deleted by a callback when the last QImage
 * sharing it goes.
 */
#include "GR_CacheableCGImageRef.h"

#include "BM_Util.h"
#include "UT_Cache.h"

#include <bit>
#include <memory>
#include <type_traits>

namespace {

// The toolkit's ARGB32 pixel is one 0xAARRGGBB word in host byte order.
using ImagePixel = std::conditional_t<std::endian::native == std::endian::little, BM_PixelBgra32, BM_PixelArgb32>;
using ImagePixmap = BM_PixelMap<ImagePixel>;

} // namespace

GR_CacheableCGImageRef::GR_CacheableCGImageRef(const BM_Bitmap* bitmap, float scale)
    : m_scale(scale)
    , m_bitmap(bitmap)
{
    LoadBitmap();
}

GR_CacheableCGImageRef::~GR_CacheableCGImageRef() = default;

int32_t GR_CacheableCGImageRef::FreeMemoryToFile(UT_String&)
{
    FreeMemory();
    return 0;
}

int32_t GR_CacheableCGImageRef::WriteFile(UT_String&)
{
    return 0;
}

bool GR_CacheableCGImageRef::FreeMemory()
{
    m_size = 0;
    m_image = QImage();
    UT_CacheDiagnostic("GR_CacheableCGImageRef::FreeMemory");
    return false;
}

void GR_CacheableCGImageRef::Load(const UT_String&, uint32_t)
{
    LoadBitmap();
    UT_CacheDiagnostic("GR_CacheableCGImageRef::Load");
}

void GR_CacheableCGImageRef::RemovedFromCache(const UT_String&) const
{
    UT_CacheDiagnostic("GR_CacheableCGImageRef::Removed from Cache");
}

void GR_CacheableCGImageRef::LoadBitmap()
{
    if (!m_bitmap)
        return;
    UT_CacheDiagnostic("Loading bitmap", m_bitmap);
    // Cleared before any step that can fail, so an early return leaves a null image and size 0,
    // and NeedsRestore stays true.
    m_image = QImage();
    m_size = 0;

    BM_Bitmap::BufferRef sourceRef;
    m_bitmap->GetRef(sourceRef, true);
    // Both maps own their bytes and never go to the disk cache: the image
    // reads the final one's bytes directly.
    ImagePixmap converted(ImagePixmap::OwnerPersData {true, true});
    auto pixmap = std::make_unique<ImagePixmap>(ImagePixmap::OwnerPersData {true, true});
    if (!BM_Util::Convert(converted, *m_bitmap))
        return;
    BM_Util::ResizeBitmapForTexture(converted, m_scale, *pixmap);

    uchar* buffer = pixmap->GetBufferStart();
    if (!buffer || pixmap->GetWidth() == 0 || pixmap->GetHeight() == 0) {
        UT_CacheDiagnostic("GR_CacheableCGImageRef No data found");
        return;
    }
    // Read while `pixmap` still points at the map; it is null after the release below.
    const uint32_t size = pixmap->GetPixelDataSize();
    QImage image(buffer, int(pixmap->GetWidth()), int(pixmap->GetHeight()), qsizetype(pixmap->GetBytesPerRow()),
        QImage::Format_ARGB32, &GR_CacheableCGImageRef::ReleasePixmapCallback, pixmap.get());
    if (image.isNull()) {
        // The toolkit refused the buffer and will not call back: the map
        // is still ours.
        UT_CacheDiagnostic("GR_CacheableCGImageRef No data found");
        return;
    }
    // Released only once the image is known to be good, so the map has exactly one owner: the
    // unique_ptr before this line, the image's callback after it.
    pixmap.release();
    m_image = std::move(image);
    m_size = size;
    UT_CacheDiagnostic("Bitmap loaded, buffer:", buffer);
}

void GR_CacheableCGImageRef::ReleasePixmapCallback(void* info)
{
    if (!info)
        return;
    delete static_cast<ImagePixmap*>(info);
    UT_CacheDiagnostic("Pixmap deleted");
}

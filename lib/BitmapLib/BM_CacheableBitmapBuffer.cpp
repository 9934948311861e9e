#include "BM_CacheableBitmapBuffer.h"

#include "BM_Bitmap.h"
#include "BM_PixelMap.h"
#include "BM_System.h"
#include "BM_TgaCodec.h"
#include "BM_Util.h"
#include "PL_FilePath.h"
#include "UT_Cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Owners whose pixels come back unchanged from the cache file: the colour,
// 16-bit, 3-3-2, grey and sub-byte maps. HSV maps would come back altered
// and run-length bitmaps not at all, so they keep their bytes in memory.
bool CanRestoreFromCacheFile(const BM_Bitmap& owner)
{
    if (!dynamic_cast<const BM_UncompressedBitmap*>(&owner))
        return false;
    switch (owner.GetPixelFormat()) {
    case BM_PixelBgra32::kFormat:
    case BM_PixelRgba32::kFormat:
    case BM_PixelArgb32::kFormat:
    case BM_PixelGbar32::kFormat:
    case BM_PixelBgr24::kFormat:
    case BM_PixelRgb24::kFormat:
    case BM_PixelBgra16::kFormat:
    case BM_PixelArgb16::kFormat:
    case BM_Pixel8::kFormat:
    case BM_PixelGray8::kFormat:
    case BM_Pixel4::kFormat:
    case BM_Pixel2::kFormat:
    case BM_Pixel1::kFormat:
        return true;
    default:
        return false;
    }
}

// Grey levels of a decoded image back into sub-byte values (the cache file
// holds v x 255 / (2^bits - 1)).
template <class P> bool RestoreSubbyte(BM_Bitmap& owner, const BM_Bitmap& decoded)
{
    auto* map = dynamic_cast<BM_PixelMap<P>*>(&owner);
    if (!map)
        return false;
    BM_PixelMap<BM_PixelGray8> gray;
    if (!BM_Util::Convert(gray, decoded))
        return false;
    BM_Bitmap::BufferRef ref;
    gray.GetRef(ref, true);
    constexpr unsigned bits = BM_BitsPerPixel<P>;
    constexpr unsigned perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    unsigned char* out = map->GetBufferStart();
    const unsigned char* in = gray.GetBufferStart();
    for (unsigned y = 0; y < map->GetHeight(); ++y) {
        unsigned char* row = out + std::size_t(y) * map->GetBytesPerRow();
        const unsigned char* levels = in + std::size_t(y) * gray.GetBytesPerRow();
        for (unsigned x = 0; x < map->GetWidth(); ++x) {
            const unsigned value = (levels[x] * mask + 127) / 255;
            const unsigned shift = (perByte - 1 - x % perByte) * bits;
            row[x / perByte] = uint8_t((row[x / perByte] & ~(mask << shift)) | (value << shift));
        }
    }
    return true;
}

// Fills the owner's freshly installed bytes from the decoded image, in the
// owner's own pixel type; the owner keeps its buffer (and so its annotation
// records behind the pixels).
bool RestorePixels(BM_Bitmap& owner, const BM_Bitmap& decoded)
{
    if (owner.GetPixelFormat() == BM_Pixel1::kFormat)
        return RestoreSubbyte<BM_Pixel1>(owner, decoded);
    if (owner.GetPixelFormat() == BM_Pixel2::kFormat)
        return RestoreSubbyte<BM_Pixel2>(owner, decoded);
    if (owner.GetPixelFormat() == BM_Pixel4::kFormat)
        return RestoreSubbyte<BM_Pixel4>(owner, decoded);
    if (typeid(owner) == typeid(decoded)) {
        // Same type and size: the rows are laid out alike.
        const auto& source = static_cast<const BM_UncompressedBitmap&>(decoded);
        auto& target = static_cast<BM_UncompressedBitmap&>(owner);
        const std::size_t bytes = std::size_t(target.GetBytesPerRow()) * target.GetHeight();
        if (source.GetBytesPerRow() != target.GetBytesPerRow() || bytes > target.GetAnnotationOffset())
            return false;
        std::memcpy(target.GetBufferStart(), source.GetBufferStart(), bytes);
        return true;
    }
    return BM_Util::Convert(owner, decoded);
}

// The reload's fast path: a file in the layout our writer gives the 24- and
// 32-bit colour types (uncompressed, top-left origin, the owner's size) is
// read straight into the owner's new bytes and reordered in place, without
// an intermediate bitmap. Null when the file is not of that form.
unsigned char* ReadStraight(const PL_FileSpec& file, const BM_Bitmap& owner, unsigned total)
{
    const auto* map = dynamic_cast<const BM_UncompressedBitmap*>(&owner);
    if (!map)
        return nullptr;
    const uint32_t format = owner.GetPixelFormat();
    const bool four
        = format == BM_PixelRgba32::kFormat || format == BM_PixelBgra32::kFormat || format == BM_PixelArgb32::kFormat;
    const bool three = format == BM_PixelRgb24::kFormat || format == BM_PixelBgr24::kFormat;
    if (!four && !three)
        return nullptr;
    std::unique_ptr<FILE, int (*)(FILE*)> in(file.get_fs("rb"), &std::fclose);
    uint8_t bytes[18];
    if (!in || std::fread(bytes, 1, sizeof bytes, in.get()) != sizeof bytes)
        return nullptr;
    BM_TgaCodec::Header header;
    std::string error;
    if (!BM_TgaCodec::ReadHeader(bytes, sizeof bytes, header, error) || header.imageType != 2
        || header.colorMapType != 0 || (header.descriptor & 0x30) != 0x20 || header.width != owner.GetWidth()
        || header.height != owner.GetHeight() || header.depth != (four ? 32 : 24)
        || (four && (header.descriptor & 0x0F) != 8))
        return nullptr;
    if (header.idLength != 0 && std::fseek(in.get(), header.idLength, SEEK_CUR) != 0)
        return nullptr;

    const std::size_t rowBytes = std::size_t(header.width) * (four ? 4 : 3);
    const std::size_t stride = map->GetBytesPerRow();
    if (stride * header.height > total)
        return nullptr;
    std::unique_ptr<unsigned char[]> out(new unsigned char[total]);
    if (rowBytes == stride) {
        if (std::fread(out.get(), 1, rowBytes * header.height, in.get()) != rowBytes * header.height)
            return nullptr;
    } else {
        for (unsigned y = 0; y < header.height; ++y) {
            unsigned char* row = out.get() + y * stride;
            if (std::fread(row, 1, rowBytes, in.get()) != rowBytes)
                return nullptr;
            std::memset(row + rowBytes, 0, stride - rowBytes);
        }
    }
    std::memset(out.get() + stride * header.height, 0, total - stride * header.height);
    // The file holds B, G, R (, A).
    for (unsigned y = 0; y < header.height; ++y) {
        unsigned char* __restrict p = out.get() + y * stride;
        if (format == BM_PixelRgba32::kFormat) {
            for (unsigned x = 0; x < header.width; ++x)
                std::swap(p[4 * x], p[4 * x + 2]);
        } else if (format == BM_PixelArgb32::kFormat) {
            for (unsigned x = 0; x < header.width; ++x) {
                const unsigned char b = p[4 * x], g = p[4 * x + 1], r = p[4 * x + 2], a = p[4 * x + 3];
                p[4 * x] = a, p[4 * x + 1] = r, p[4 * x + 2] = g, p[4 * x + 3] = b;
            }
        } else if (format == BM_PixelRgb24::kFormat) {
            for (unsigned x = 0; x < header.width; ++x)
                std::swap(p[3 * x], p[3 * x + 2]);
        }
    }
    return out.release();
}

} // namespace

BM_CacheableBitmapBuffer::BM_CacheableBitmapBuffer(
    BM_Bitmap* owner, unsigned char* bytes, unsigned size, bool ownsBytes, bool noWrite)
    : m_bytes(bytes)
    , m_size(size)
    , m_ownsBytes(ownsBytes)
    , m_noWrite(noWrite || !ownsBytes)
    , m_owner(owner)
{ }

BM_CacheableBitmapBuffer::~BM_CacheableBitmapBuffer()
{
    if (m_ownsBytes && m_bytes) {
        UT_CacheDiagnostic("Deleting BM_CacheableBitmapBuffer", this);
        delete[] m_bytes;
    }
}

void BM_CacheableBitmapBuffer::TransferData(
    BM_Bitmap* owner, unsigned char* bytes, unsigned size, bool ownsBytes, bool noWrite)
{
    if (m_ownsBytes && bytes != m_bytes)
        delete[] m_bytes;
    m_bytes = bytes;
    m_size = size;
    m_ownsBytes = ownsBytes;
    m_noWrite = noWrite;
    m_owner = owner;
    m_annotations.clear();
}

bool BM_CacheableBitmapBuffer::FreeMemory()
{
    if (!m_ownsBytes || !m_bytes)
        return m_bytes && m_size != 0;
    UT_CacheDiagnostic("BM_CacheableBitmapBuffer::FreeMemory", this);
    if (m_owner && m_owner->GetAnnotationOffset() < m_size) {
        const unsigned offset = m_owner->GetAnnotationOffset();
        m_annotations.assign(m_bytes + offset, m_bytes + m_size);
    }
    delete[] m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    return false;
}

void BM_CacheableBitmapBuffer::RemovedFromCache(const UT_String& /*path*/) const { }

UT_String BM_CacheableBitmapBuffer::GetFilePath(const UT_String& name) const
{
    PL_FileSpec file(name);
    file.SetExtension(u"tga");
    return file.GetFilePath();
}

int32_t BM_CacheableBitmapBuffer::WriteFile(UT_String& path)
{
    const auto size = int32_t(m_size & 0x7FFFFFFF);
    if (m_noWrite || !m_bytes || !m_owner)
        return size;
    PL_FileSpec file(path);
    file.SetExtension(u"tga");
    // An existing file holds these pixels unless they changed since it was
    // written; a changed bitmap is written again.
    const bool current = file.IsFile() && !m_owner->GetCacheablePtr().IsModifiedSinceWrite();
    if (!current) {
        // Only owners whose pixels come back from an image file are written;
        // the others keep their bytes in memory. Save replaces the file only
        // once the new one is complete, so a failed write never leaves a
        // partial file that a later swap-out would take as current.
        if (!CanRestoreFromCacheFile(*m_owner) || !BM_System::Save(file, *m_owner, "tga", 0))
            return -1;
    }
    path = file.GetFilePath();
    return size;
}

int32_t BM_CacheableBitmapBuffer::FreeMemoryToFile(UT_String& path)
{
    const int32_t result = WriteFile(path);
    // Pixels whose file could not be written stay in memory.
    if (result < 0)
        return result;
    FreeMemory();
    return result;
}

void BM_CacheableBitmapBuffer::Load(const UT_String& path, uint32_t /*size*/)
{
    UT_CacheDiagnostic("BM_CacheableBitmapBuffer::Load");
    if (m_bytes)
        FreeMemory();
    PL_FileSpec file(path);
    file.SetExtension(u"tga");
    if (m_owner && file.IsFile()) {
        const unsigned pixelSize = m_owner->GetAnnotationOffset();
        const unsigned total = std::max(m_owner->GetDataSize(), pixelSize);
        if (unsigned char* bytes = ReadStraight(file, *m_owner, total)) {
            if (!m_annotations.empty() && m_annotations.size() == total - pixelSize)
                std::memcpy(bytes + pixelSize, m_annotations.data(), m_annotations.size());
            m_bytes = bytes;
            m_size = total;
            m_ownsBytes = true;
            m_annotations.clear();
            return;
        }
    }
    std::unique_ptr<BM_Bitmap> decoded;
    if (m_owner && file.IsFile()) {
        try {
            decoded.reset(BM_System::Load(file, 0, true));
        } catch (const std::exception&) {
            decoded.reset();
        }
    }
    if (!decoded || !RestoreFrom(*decoded)) {
        UT_CacheDiagnostic("Bitmap not found", this);
        return;
    }
}

bool BM_CacheableBitmapBuffer::RestoreFrom(const BM_Bitmap& decoded)
{
    BM_Bitmap& owner = *m_owner;
    if (decoded.GetWidth() != owner.GetWidth() || decoded.GetHeight() != owner.GetHeight())
        return false;
    BM_Bitmap::BufferRef decodedRef;
    decoded.GetRef(decodedRef, false);
    decoded.GetCacheablePtr().SetPersistent(true);

    // The owner's full data size: its pixel area as it was, then the
    // annotations kept aside.
    const unsigned pixelSize = owner.GetAnnotationOffset();
    const unsigned total = std::max(owner.GetDataSize(), pixelSize);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[total]());
    if (!m_annotations.empty() && m_annotations.size() == total - pixelSize)
        std::memcpy(bytes.get() + pixelSize, m_annotations.data(), m_annotations.size());
    m_bytes = bytes.release();
    m_size = total;
    m_ownsBytes = true;

    const bool restored = RestorePixels(owner, decoded);
    if (!restored) {
        delete[] m_bytes;
        m_bytes = nullptr;
        m_size = 0;
        return false;
    }
    m_annotations.clear();
    return true;
}

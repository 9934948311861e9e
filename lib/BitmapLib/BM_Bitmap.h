#pragma once

#include "BM_Annotation.h"
#include "BM_CacheableBitmapBuffer.h"
#include "UT_CacheablePtr.h"

#include <cstdint>
#include <memory>

// The abstract bitmap: width, height and a buffer of data-size bytes holding
// the pixel area followed by annotation records. The bytes live in a
// BM_CacheableBitmapBuffer under a cacheable pointer, so an idle bitmap can be
// swapped out to the disk cache and is reloaded on the next access. Code that
// touches pixel memory holds a reference taken with GetRef(ref, true).
class BM_Bitmap
{
public:
    using BufferPtr = UT_CacheablePtr<BM_CacheableBitmapBuffer>;
    using BufferRef = UT_CacheablePtrRef<BM_CacheableBitmapBuffer>;

    BM_Bitmap(bool owner, bool persistent);
    BM_Bitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent);
    BM_Bitmap(unsigned char* data, unsigned size, unsigned width, unsigned height, bool owner);
    virtual ~BM_Bitmap();

    BM_Bitmap& operator=(const BM_Bitmap& other);

    virtual uint32_t GetPixelFormat() const = 0;
    virtual BM_Bitmap* Duplicate() const = 0;

    void Set(unsigned char* data, unsigned size, unsigned width, unsigned height, bool owner, bool persistent);
    void SetSize(unsigned size);
    unsigned GetDepth() const { return GetPixelFormat() & 0xFF; }

    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    unsigned GetDataSize() const { return m_dataSize; }
    unsigned GetAnnotationOffset() const { return m_annotationOffset; }
    // The size of the pixel area (the data before the annotations).
    unsigned GetPixelDataSize() const { return m_annotationOffset; }

    void AppendAnnotation(const AnnotationData_t* record);
    AnnotationData_t* AnnotationBegin(BufferRef& ref) const;
    AnnotationData_t* AnnotationEnd(BufferRef& ref) const;
    AnnotationData_t* AnnotationNext(AnnotationData_t* record, BufferRef& ref) const;

    // Pins the buffer (reloading it when it was swapped out).
    void GetRef(BufferRef& ref, bool markUsed) const { m_buffer.GetRef(ref, markUsed); }
    // The buffer's first byte, reloading a swapped-out buffer; null without
    // bytes (an empty bitmap, or a reload that found no cache file). The
    // writable form counts as a change of the pixels.
    const unsigned char* GetBufferStart() const;
    unsigned char* GetBufferStart();

    BufferPtr& GetCacheablePtr() const { return m_buffer; }
    bool IsOwner() const { return m_owner; }
    bool IsPersistent() const { return m_persistent; }

protected:
    BM_Bitmap(const BM_Bitmap&) = delete;

    void SetAnnotationOffset(unsigned offset) { m_annotationOffset = offset; }
    // Makes sure a buffer object exists (with the size and flags Set would
    // give a new one), so that a following Set cannot fail: callers that
    // change their own layout with new bytes call it before changing
    // anything.
    void EnsureBuffer(unsigned size, bool owner, bool persistent);
    // A copy of the whole data (annotations included); null when empty.
    std::unique_ptr<unsigned char[]> CopyData() const;
    // Installs a copy made by CopyData of `source`, as assignment does.
    void AdoptCopy(std::unique_ptr<unsigned char[]> copy, const BM_Bitmap& source);
    // Whether anyone pins the buffer now.
    bool IsPinned() const;

private:
    void InstallBytes(unsigned char* data, unsigned size, bool owner);

    mutable BufferPtr m_buffer;
    uint32_t m_dataSize = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_annotationOffset = 0;
    bool m_owner = true;
    bool m_persistent = false;
};

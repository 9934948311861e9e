#include "BM_Bitmap.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Owned bytes may always be written to the disk cache: a persistent bitmap
// is only never swapped out, and its record still stores it there.
BM_CacheableBitmapBuffer* NewBuffer(BM_Bitmap* owner, unsigned size)
{
    if (size == 0)
        return nullptr;
    auto* bytes = new unsigned char[size]();
    return new BM_CacheableBitmapBuffer(owner, bytes, size, true, false);
}

} // namespace

BM_Bitmap::BM_Bitmap(bool owner, bool persistent)
    : m_buffer(nullptr, 0, true, owner ? persistent : true)
    , m_owner(owner)
    , m_persistent(owner ? persistent : true)
{ }

BM_Bitmap::BM_Bitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
    : m_buffer(NewBuffer(this, size), size, true, owner ? persistent : true)
    , m_dataSize(size)
    , m_width(width)
    , m_height(height)
    , m_annotationOffset(size)
    , m_owner(owner)
    , m_persistent(owner ? persistent : true)
{
    BufferRef ref;
    GetRef(ref, true);
}

BM_Bitmap::BM_Bitmap(unsigned char* data, unsigned size, unsigned width, unsigned height, bool owner)
    : m_buffer(new BM_CacheableBitmapBuffer(this, data, size, owner, !owner), size, true, !owner)
    , m_dataSize(size)
    , m_width(width)
    , m_height(height)
    , m_annotationOffset(size)
    , m_owner(owner)
    , m_persistent(!owner)
{
    BufferRef ref;
    GetRef(ref, true);
}

BM_Bitmap::~BM_Bitmap()
{
    // Nothing of a bitmap that is going may be written to the disk cache.
    m_buffer.SetPersistent(true);
    if (BM_CacheableBitmapBuffer* buffer = m_buffer.p())
        buffer->TransferData(this, nullptr, 0, true, true);
    m_annotationOffset = 0;
}

const unsigned char* BM_Bitmap::GetBufferStart() const
{
    const BM_CacheableBitmapBuffer* buffer = std::as_const(m_buffer).p();
    return buffer ? buffer->Bytes() : nullptr;
}

unsigned char* BM_Bitmap::GetBufferStart()
{
    BM_CacheableBitmapBuffer* buffer = m_buffer.p();
    return buffer ? buffer->Bytes() : nullptr;
}

bool BM_Bitmap::IsPinned() const
{
    return m_buffer.GetRefCount() > 0;
}

void BM_Bitmap::EnsureBuffer(unsigned size, bool owner, bool persistent)
{
    if (m_buffer.p())
        return;
    auto* buffer = new BM_CacheableBitmapBuffer(this, nullptr, 0, true, false);
    m_buffer.Assign(buffer, size, true, persistent || !owner);
}

void BM_Bitmap::InstallBytes(unsigned char* data, unsigned size, bool owner)
{
    // Only bytes the bitmap does not own are never written to the cache.
    m_buffer.p()->TransferData(this, data, size, owner, !owner);
}

void BM_Bitmap::Set(unsigned char* data, unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
{
    // Everything that can fail comes first: the previous pixels stay with
    // their own size when it does.
    std::unique_ptr<unsigned char[]> guard(owner ? data : nullptr);
    EnsureBuffer(size, owner, persistent);
    guard.release();
    m_width = width;
    m_height = height;
    InstallBytes(data, size, owner);
    m_owner = owner;
    m_persistent = owner ? persistent : true;
    // New bytes carry no annotations; set before SetSize, whose reference
    // may swap the bytes out and so reads the offset.
    m_annotationOffset = size;
    SetSize(size);
}

void BM_Bitmap::SetSize(unsigned size)
{
    m_dataSize = size;
    if (size != 0) {
        BufferRef ref;
        GetRef(ref, true);
    }
}

BM_Bitmap& BM_Bitmap::operator=(const BM_Bitmap& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<unsigned char[]> copy = other.CopyData();
    EnsureBuffer(other.m_dataSize, true, m_persistent);
    AdoptCopy(std::move(copy), other);
    return *this;
}

std::unique_ptr<unsigned char[]> BM_Bitmap::CopyData() const
{
    BufferRef ref;
    GetRef(ref, true);
    if (m_dataSize == 0)
        return nullptr;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[m_dataSize]);
    if (const unsigned char* source = GetBufferStart())
        std::memcpy(copy.get(), source, m_dataSize);
    else
        std::memset(copy.get(), 0, m_dataSize);
    return copy;
}

void BM_Bitmap::AdoptCopy(std::unique_ptr<unsigned char[]> copy, const BM_Bitmap& source)
{
    // The copy is ours whatever this bitmap held before, so it is owned.
    Set(copy.release(), source.m_dataSize, source.m_width, source.m_height, true, m_persistent);
    m_annotationOffset = m_dataSize;
}

void BM_Bitmap::AppendAnnotation(const AnnotationData_t* record)
{
    if (!record)
        return;
    const uint32_t recordSize = AnnotationSizeAt(record);
    if (recordSize <= 11)
        return;
    const uint64_t newSize = uint64_t(m_dataSize) + recordSize;
    if (newSize > 0xFFFFFFFFu)
        throw std::bad_alloc();
    BufferRef ref;
    GetRef(ref, true);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[newSize]);
    const unsigned char* current = GetBufferStart();
    if (current)
        std::memcpy(bytes.get(), current, m_dataSize);
    else
        std::memset(bytes.get(), 0, m_dataSize);
    std::memcpy(bytes.get() + m_dataSize, record, recordSize);
    EnsureBuffer(unsigned(newSize), true, false);
    InstallBytes(bytes.release(), unsigned(newSize), true);
    m_dataSize = unsigned(newSize);
}

AnnotationData_t* BM_Bitmap::AnnotationBegin(BufferRef& ref) const
{
    if (m_dataSize == 0)
        return nullptr;
    if (ref.IsEmpty())
        GetRef(ref, true);
    auto* start = const_cast<unsigned char*>(GetBufferStart());
    return start ? reinterpret_cast<AnnotationData_t*>(start + m_annotationOffset) : nullptr;
}

AnnotationData_t* BM_Bitmap::AnnotationEnd(BufferRef& ref) const
{
    if (m_dataSize == 0)
        return nullptr;
    if (ref.IsEmpty())
        GetRef(ref, true);
    auto* start = const_cast<unsigned char*>(GetBufferStart());
    return start ? reinterpret_cast<AnnotationData_t*>(start + m_dataSize) : nullptr;
}

AnnotationData_t* BM_Bitmap::AnnotationNext(AnnotationData_t* record, BufferRef& ref) const
{
    AnnotationData_t* end = AnnotationEnd(ref);
    if (!record || record == end)
        return end;
    // A record whose size is below its header or reaches past the data ends
    // the walk instead of sending it into memory that is not ours.
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    const auto* last = reinterpret_cast<const unsigned char*>(end);
    const uint32_t size = AnnotationSizeAt(record);
    if (size < sizeof(AnnotationDataHeader_t) || size > uint64_t(last - bytes))
        return end;
    return reinterpret_cast<AnnotationData_t*>(const_cast<unsigned char*>(bytes) + size);
}

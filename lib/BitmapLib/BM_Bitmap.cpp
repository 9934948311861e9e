/*
 * Manages the bytes of a bitmap: creating, replacing and copying them, and adding and walking the
 * annotation records behind the pixels. Pixels fill the data up to m_annotationOffset, and records
 * run from there to m_dataSize. New bytes go through InstallBytes, which reuses the buffer object
 * if there is one. Code that works on the bytes first takes a reference, so that they stay in
 * memory meanwhile.
 */
#include "BM_Bitmap.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Records follow pixel areas of any length, so they may sit at any address:
// their header is read byte-wise, never through a misaligned struct.
uint32_t RecordSize(const AnnotationData_t* record)
{
    uint32_t size = 0;
    std::memcpy(&size, reinterpret_cast<const unsigned char*>(record) + offsetof(AnnotationDataHeader_t, size),
        sizeof size);
    return size;
}

BM_CacheableBitmapBuffer* NewBuffer(BM_Bitmap* owner, unsigned size, bool persistent)
{
    // An empty bitmap gets no buffer object at all, which is why GetBufferStart has to cope with
    // null.
    if (size == 0)
        return nullptr;
    // The empty parentheses zero the bytes, so a new bitmap starts with all pixels 0.
    auto* bytes = new unsigned char[size]();
    return new BM_CacheableBitmapBuffer(owner, bytes, size, true, persistent);
}

} // namespace

BM_Bitmap::BM_Bitmap(bool owner, bool persistent)
    : m_buffer(nullptr, 0, true, owner ? persistent : true)
    , m_owner(owner)
    , m_persistent(owner ? persistent : true)
{ }

BM_Bitmap::BM_Bitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
    : m_buffer(NewBuffer(this, size, persistent), size, true, owner ? persistent : true)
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

// With owner set, the buffer later frees data with delete[], so it must come from new[]. Borrowed
// bytes are marked persistent: they are neither written to the cache nor freed.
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
    // Frees owned bytes and merely lets go of borrowed ones. The no-write flag left behind makes a
    // later WriteFile return before it touches a file.
    if (BM_CacheableBitmapBuffer* buffer = m_buffer.p())
        buffer->TransferData(this, nullptr, 0, true, true);
    m_annotationOffset = 0;
}

const unsigned char* BM_Bitmap::GetBufferStart() const
{
    // m_buffer is mutable, so without as_const even this const method would pick the writable p(),
    // and mere reading would count as a change of the pixels.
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

void BM_Bitmap::InstallBytes(unsigned char* data, unsigned size, bool owner, bool persistent)
{
    if (BM_CacheableBitmapBuffer* buffer = m_buffer.p()) {
        // TransferData deletes the old owned bytes unless the same pointer is passed in again, and
        // drops any records it had set aside.
        buffer->TransferData(this, data, size, owner, persistent);
        return;
    }
    // If creating the buffer object throws, owned data is freed here; borrowed data is left to its
    // owner.
    std::unique_ptr<unsigned char[]> guard(owner ? data : nullptr);
    auto* buffer = new BM_CacheableBitmapBuffer(this, data, size, owner, persistent || !owner);
    guard.release();
    m_buffer.Assign(buffer, size, true, persistent || !owner);
}

void BM_Bitmap::Set(unsigned char* data, unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
{
    m_width = width;
    m_height = height;
    InstallBytes(data, size, owner, persistent);
    m_owner = owner;
    m_persistent = owner ? persistent : true;
    // New bytes carry no annotations; set before SetSize, whose reference
    // may swap the bytes out and so reads the offset.
    m_annotationOffset = size;
    SetSize(size);
}

// Only records the size and allocates nothing, so the installed bytes must already be at least
// this long.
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
    // Keeps the source's bytes from being swapped out while they are copied.
    BufferRef ref;
    other.GetRef(ref, true);
    const unsigned size = other.m_dataSize;
    const unsigned char* source = other.GetBufferStart();
    unsigned char* copy = nullptr;
    if (size != 0) {
        // Allocated before this bitmap changes, so a failed allocation leaves it as it was. If the
        // source's bytes could not be reloaded, the copy is zeros of the same size.
        copy = new unsigned char[size];
        if (source)
            std::memcpy(copy, source, size);
        else
            std::memset(copy, 0, size);
    }
    // The copy is ours whatever this bitmap held before, so it is owned.
    Set(copy, size, other.m_width, other.m_height, true, m_persistent);
    m_annotationOffset = m_dataSize;
    return *this;
}

void BM_Bitmap::AppendAnnotation(const AnnotationData_t* record)
{
    const uint32_t recordSize = record ? RecordSize(record) : 0;
    // The smallest record defined is 12 bytes, an 8-byte header and 4 of payload; anything
    // shorter, or null, is ignored.
    if (recordSize <= 11)
        return;
    // Summed in 64 bits because 32 would wrap: 4294967290 + 12 would become 6 and pass the check.
    const uint64_t newSize = uint64_t(m_dataSize) + recordSize;
    if (newSize > 0xFFFFFFFFu)
        throw std::bad_alloc();
    BufferRef ref;
    GetRef(ref, true);
    auto* bytes = new unsigned char[newSize];
    const unsigned char* current = GetBufferStart();
    if (current)
        std::memcpy(bytes, current, m_dataSize);
    else
        std::memset(bytes, 0, m_dataSize);
    // With 100 bytes of pixels, a 12-byte record lands at 100 and the data grows to 112.
    // m_annotationOffset stays 100, so the next record goes in at 112.
    std::memcpy(bytes + m_dataSize, record, recordSize);
    InstallBytes(bytes, unsigned(newSize), true, false);
    m_dataSize = unsigned(newSize);
}

AnnotationData_t* BM_Bitmap::AnnotationBegin(BufferRef& ref) const
{
    if (m_dataSize == 0)
        return nullptr;
    // An empty reference is filled here, and the caller must hold it for as long as it uses the
    // returned pointer. Without records, begin equals end.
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
    const uint32_t size = RecordSize(record);
    // A size of 0 would return the same record again and never finish the walk. A record that
    // stops exactly at the end is accepted, and the step then yields end.
    if (size < sizeof(AnnotationDataHeader_t) || size > uint64_t(last - bytes))
        return end;
    return reinterpret_cast<AnnotationData_t*>(const_cast<unsigned char*>(bytes) + size);
}

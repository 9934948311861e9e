#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Typed records that a bitmap may carry behind its pixel area, inside the
// same buffer, back to back, in host byte order.
enum AnnotationType_t : int32_t
{
    kMinimumPixelValueAnnotation = 1,
    kMaximumPixelValueAnnotation = 2,
    kTileListAnnotation = 4,
};

struct AnnotationDataHeader_t
{
    AnnotationType_t type;
    // Total length of the record in bytes, header included.
    uint32_t size;

    uint32_t getSize() const { return size; }
    void setSize(uint32_t s) { size = s; }
};

// The size of a record at any address: records behind run-length data need
// not be 4-aligned, so the field is copied out rather than read in place.
inline uint32_t AnnotationSizeAt(const void* record)
{
    uint32_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(record) + offsetof(AnnotationDataHeader_t, size), sizeof size);
    return size;
}

// A record: its header followed by size - 8 bytes of payload.
struct AnnotationData_t : AnnotationDataHeader_t
{
    unsigned char* payload() { return reinterpret_cast<unsigned char*>(this) + sizeof(AnnotationDataHeader_t); }
    const unsigned char* payload() const
    {
        return reinterpret_cast<const unsigned char*>(this) + sizeof(AnnotationDataHeader_t);
    }
};

// Types 1 (minimum) and 2 (maximum): one byte and three bytes of padding.
struct BM_PixelValueAnnotation : AnnotationData_t
{
    uint8_t value;
    uint8_t padding[3];

    BM_PixelValueAnnotation(AnnotationType_t t, uint8_t v)
        : AnnotationData_t {{t, 12}}
        , value(v)
        , padding {0, 0, 0}
    { }
};

static_assert(sizeof(AnnotationDataHeader_t) == 8 && sizeof(BM_PixelValueAnnotation) == 12);

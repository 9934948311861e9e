#pragma once

#include "VS_CanvasObjBuilder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class VS_Canvas;

// An entry of a colour change: the flat objects numbered m_id take the
// colour; a colour reference among them takes m_newId as its shader id.
struct VS_ColorRef
{
    VS_ColorRef() = default;
    explicit VS_ColorRef(uint32_t id)
        : m_id(id)
    { }
    VS_ColorRef(uint32_t id, VS_RGBA colour, uint32_t newId)
        : m_id(id)
        , m_colour(colour)
        , m_newId(newId)
    { }
    bool operator<(const VS_ColorRef& o) const { return m_id < o.m_id; }

    uint32_t m_id = 0;
    VS_RGBA m_colour;
    uint32_t m_newId = 0;
};

// A display list: geometry recorded once through the builder and replayed
// many times, as fixed-size records over five arrays.
class VS_CanvasObj : public VS_Shader
{
public:
    // Record types besides the primitive kinds.
    enum RecordType : uint32_t
    {
        kBeginFlatObject = 1,
        kEndFlatObject = 2,
        kPushMatrix = 3,
        kPopMatrix = 4,
        kAddModelMatrix = 5,
        kSetModelMatrix = 6,
        kAddPostProjectionMatrix = 7,
        kSetProjectionMatrix = 8,
        kSaveGraphicState = 9,
        kRestoreGraphicState = 10,
        kDepthTest = 11,
        kTransparency = 12,
        kDepth = 13,
        kLineWidth = 14,
        kPointSize = 15,
        kSmoothing = 16,
        kBlendMode = 17,
        kBeginClippingMask = 18,
        kClearClippingMask = 19,
        kCanvasObjRef = 20,
        kEndClippingMask = 21,
        kBeginColorRef = 35,
        kEndColorRef = 36,
        kAddEllipse = 39,
        kFillPath = 40,
        kStrokePath = 41,
        kFillAndStrokePath = 42,
        kSetClippingPath = 43,
        kClearClippingPath = 44,
        kFillColor = 45,
        kStrokeColor = 46,
    };

    struct BeginFlatObjectRecord
    {
        uint32_t m_type;
        VS_Vector m_min;
        VS_Vector m_max;
        uint32_t m_id;
        uint8_t m_mask;
        uint8_t m_pad[3];
        int32_t m_endOffset;
    };
    struct MatrixRecord
    {
        uint32_t m_type;
        float m_matrix[16];
    };
    struct ValueRecord
    {
        uint32_t m_type;
        uint32_t m_bits;
    };
    struct CanvasObjRefRecord
    {
        uint32_t m_type;
        uint32_t m_id;
        VS_Vector m_min;
        VS_Vector m_max;
    };
    struct IndexedShapeRecord
    {
        uint32_t m_type;
        uint32_t m_count;
        uint32_t m_first;
        uint32_t m_firstColour;
        uint32_t m_colourCount;
        uint32_t m_pad[2];
    };
    struct ShapeRecord
    {
        uint32_t m_type;
        uint32_t m_count;
        uint32_t m_first;
        uint32_t m_firstTexCoord;
        uint32_t m_texture;
        uint32_t m_firstColour;
        uint32_t m_colourCount;
    };
    struct Point2ColorsRecord
    {
        uint32_t m_type;
        uint32_t m_count;
        uint32_t m_first;
        uint32_t m_firstColour;
    };
    struct ColorRefRecord
    {
        uint32_t m_type;
        VS_Vector m_min;
        VS_Vector m_max;
        uint32_t m_id;
        uint32_t m_colourIndex;
        float m_matrix[16];
    };
    struct PathRecord
    {
        uint32_t m_type;
        uint32_t m_count;
        uint32_t m_first;
    };
    struct EllipseRecord
    {
        uint32_t m_type;
        VS_Vector m_min;
        VS_Vector m_max;
    };

    // The size of each record type 0 to 46, in bytes.
    static const int32_t s_primitiveSizeTable[47];
    // Replay switches.
    static bool s_renderShape;
    static bool s_renderIndexedShape;
    static bool s_printCount;

    explicit VS_CanvasObj(bool colourPerVertex);
    ~VS_CanvasObj() override;

    // Appends a zero-filled record of type `type` and returns its offset.
    size_t AddRecord(uint32_t type);
    size_t PrimitiveEnd() const { return m_streamEnd; }
    // Room for records of `bytes` bytes in all, made once.
    void ReserveRecords(size_t bytes);
    // The offset of the record after the one at `position`; the end for a
    // type outside the table.
    size_t NextPrimitive(size_t position) const;
    uint32_t TypeAt(size_t position) const
    {
        uint32_t type;
        std::memcpy(&type, m_stream.get() + position, sizeof type);
        return type;
    }
    template <class Record> Record Read(size_t position) const
    {
        Record r;
        std::memcpy(&r, m_stream.get() + position, sizeof r);
        return r;
    }
    template <class Record> void Write(size_t position, const Record& r)
    {
        std::memcpy(m_stream.get() + position, &r, sizeof r);
    }
    // Appends a record whose fields are all set (its type first); returns
    // its offset.
    template <class Record> size_t AppendRecord(const Record& r)
    {
        const size_t size = size_t(s_primitiveSizeTable[r.m_type]);
        if (size != sizeof r) {
            const size_t at = AddRecord(r.m_type);
            Write(at, r);
            return at;
        }
        // The record's own bytes, copied into the room made for them.
        const size_t at = ReserveRecord(size);
        std::memcpy(m_stream.get() + at, &r, sizeof r);
        m_streamEnd = at + size;
        return at;
    }
    // Room for a record of `size` bytes at the end, which the caller fills
    // whole.
    uint8_t* AppendRoom(size_t size)
    {
        const size_t at = ReserveRecord(size);
        m_streamEnd = at + size;
        return m_stream.get() + at;
    }

    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
        unsigned char passMask) override;
    // Replays on `builder`; `ops` is handed on to referenced shaders.
    void DrawOn(VS_Canvas& canvas, CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min,
        const VS_Vector& max, unsigned char passMask);
    bool ChangeColors(VS_ArrayType<VS_ColorRef>& refs, bool swap);
    bool BoxOverlapShape(int first, int count, const VS_Vector& min, const VS_Vector& max) const;
    int UsedMemory() const override;
    // Whatever the argument, the content is released.
    void SetDirty(bool dirty) override;

    bool IsColorPerVertex() const { return m_colourPerVertex; }
    VS_ArrayType<VS_Vector> m_vertices;
    VS_ArrayType<VS_RGBA> m_colours;
    VS_ArrayType<uint32_t> m_indices;
    VS_ArrayType<VS_TextureCoord> m_texCoords;
    VS_ArrayType<SmPtr<const VS_CanvasTextureObj>> m_textures;

private:
    // Makes room for `size` more bytes of records; returns the stream's end.
    size_t ReserveRecord(size_t size)
    {
        if (m_streamEnd + size >= m_streamRoom)
            GrowStream(size);
        return m_streamEnd;
    }
    void GrowStream(size_t size);
    void SetRoom(size_t room);

    bool m_colourPerVertex;
    // The records are the first m_streamEnd bytes of m_streamRoom; the rest,
    // never read, is room for more.
    std::unique_ptr<uint8_t[]> m_stream;
    size_t m_streamRoom = 0;
    size_t m_streamEnd = 0;
    mutable int32_t m_usedMemory = 0;
};

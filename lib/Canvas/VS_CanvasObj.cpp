#include "VS_CanvasObj.h"

#include "VS_Canvas.h"
#include "VS_CanvasObjManager.h"
#include "VS_ColorTransform.h"
#include "VS_GraphicOpsLink.h"

#include <algorithm>
#include <bit>
#include <cstdio>

static_assert(sizeof(VS_CanvasObj::BeginFlatObjectRecord) == 40);
static_assert(sizeof(VS_CanvasObj::MatrixRecord) == 68);
static_assert(sizeof(VS_CanvasObj::ValueRecord) == 8);
static_assert(sizeof(VS_CanvasObj::CanvasObjRefRecord) == 32);
static_assert(sizeof(VS_CanvasObj::IndexedShapeRecord) == 28);
static_assert(sizeof(VS_CanvasObj::ShapeRecord) == 28);
static_assert(sizeof(VS_CanvasObj::Point2ColorsRecord) == 16);
static_assert(sizeof(VS_CanvasObj::ColorRefRecord) == 100);
static_assert(sizeof(VS_CanvasObj::PathRecord) == 12);
static_assert(sizeof(VS_CanvasObj::EllipseRecord) == 28);

const int32_t VS_CanvasObj::s_primitiveSizeTable[47] = {
    4, 40, 4, 4, 4, 68, 68, 68, 68, 4, // 0-9
    4, 8, 8, 8, 8, 8, 8, 8, 8, 4, // 10-19
    32, 4, 4, 28, 28, 28, 28, 28, 28, 28, // 20-29
    28, 28, 28, 28, 16, 100, 4, 12, 12, 28, // 30-39
    4, 4, 4, 4, 4, 8, 8, // 40-46
};
bool VS_CanvasObj::s_renderShape = true;
bool VS_CanvasObj::s_renderIndexedShape = true;
bool VS_CanvasObj::s_printCount = false;

namespace {

template <class T> T FromBits(uint32_t bits)
{
    return std::bit_cast<T>(bits);
}

VS_Matrix MatrixOf(const float* values)
{
    return VS_Matrix(values);
}

} // namespace

VS_CanvasObj::VS_CanvasObj(bool colourPerVertex)
    : m_colourPerVertex(colourPerVertex)
{ }

VS_CanvasObj::~VS_CanvasObj() = default;

void VS_CanvasObj::GrowStream(size_t size)
{
    size_t room = m_streamRoom == 0 ? 512 : m_streamRoom;
    while (m_streamEnd + size >= room)
        room *= 2;
    SetRoom(room);
}

void VS_CanvasObj::SetRoom(size_t room)
{
    // Left uninitialised: only the records' own bytes are ever read.
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[room]);
    if (m_streamEnd)
        std::memcpy(bigger.get(), m_stream.get(), m_streamEnd);
    m_stream = std::move(bigger);
    m_streamRoom = room;
}

void VS_CanvasObj::ReserveRecords(size_t bytes)
{
    // A record fits while the stream stays short of the room's end.
    if (bytes > 0 && bytes >= m_streamRoom)
        SetRoom(bytes + 1);
}

size_t VS_CanvasObj::AddRecord(uint32_t type)
{
    const size_t size = size_t(s_primitiveSizeTable[type]);
    const size_t at = ReserveRecord(size);
    std::memset(m_stream.get() + at, 0, size);
    std::memcpy(m_stream.get() + at, &type, sizeof type);
    m_streamEnd = at + size;
    return at;
}

size_t VS_CanvasObj::NextPrimitive(size_t position) const
{
    const uint32_t type = TypeAt(position);
    if (type >= 47)
        return m_streamEnd;
    return position + size_t(s_primitiveSizeTable[type]);
}

void VS_CanvasObj::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min,
    const VS_Vector& max, unsigned char passMask)
{
    if (VS_Canvas* canvas = VS_GraphicOpsLink::Canvas(ops))
        DrawOn(*canvas, ops, transform, cull, min, max, passMask);
}

void VS_CanvasObj::DrawOn(VS_Canvas& b, CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min,
    const VS_Vector& max, unsigned char passMask)
{
    // 1. The colours replay draws with.
    VS_ArrayType<VS_RGBA> transformed;
    if (transform) {
        transformed.resize(m_colours.size());
        if (transform->NeedReference()) {
            for (size_t at = 0; at < m_streamEnd; at = NextPrimitive(at)) {
                const uint32_t type = TypeAt(at);
                uint32_t first = 0, count = 0;
                if (type == kBeginFlatObject) {
                    transform->SetReference(Read<BeginFlatObjectRecord>(at).m_id);
                    continue;
                }
                if (type == kEndFlatObject) {
                    transform->SetReference(0);
                    continue;
                }
                if (type >= VS_CanvasObjBuilder::kIndexedTriangleSet
                    && type <= VS_CanvasObjBuilder::kIndexedPolylineSet) {
                    const auto r = Read<IndexedShapeRecord>(at);
                    first = r.m_firstColour;
                    count = r.m_colourCount;
                } else if (type >= VS_CanvasObjBuilder::kTriangleList && type <= VS_CanvasObjBuilder::kPointList) {
                    const auto r = Read<ShapeRecord>(at);
                    first = r.m_firstColour;
                    count = r.m_colourCount;
                } else {
                    continue;
                }
                if (count == 0 || first >= m_colours.size())
                    continue;
                const VS_RGBA c = transform->ApplyColorTransform(m_colours[first]);
                const size_t last = std::min<size_t>(size_t(first) + count, transformed.size());
                std::fill(transformed.begin() + first, transformed.begin() + last, c);
            }
        } else if (b.GetRedBlueSwap()) {
            std::transform(m_colours.begin(), m_colours.end(), transformed.begin(), SwapColor);
            transform->ApplyColorTransform(
                transformed.data(), transformed.data() + transformed.size(), transformed.data());
            std::transform(transformed.begin(), transformed.end(), transformed.begin(), SwapColor);
        } else {
            transform->ApplyColorTransform(m_colours.data(), m_colours.data() + m_colours.size(), transformed.data());
        }
    }
    const VS_ArrayType<VS_RGBA>& colours = transform ? transformed : m_colours;

    // 2, 3.
    b.SetSmoothShading(false);
    const VS_RGBA* firstColour = colours.empty() ? nullptr : colours.data();
    auto arrays = [&] {
        if (m_vertices.empty())
            return;
        if (m_colourPerVertex)
            b.SetArrays(m_vertices.data(), firstColour);
        else
            b.SetArray(m_vertices.data(), m_vertices.size(), firstColour ? *firstColour : VS_RGBA());
    };
    arrays();
    auto colourAt = [&](uint32_t i) { return i < colours.size() ? colours[i] : b.GetCurrentColor(); };

    // 4.
    size_t visited = 0;
    size_t at = 0;
    while (at < m_streamEnd) {
        ++visited;
        const uint32_t type = TypeAt(at);
        size_t next = NextPrimitive(at);
        switch (type) {
        case kBeginFlatObject: {
            const auto r = Read<BeginFlatObjectRecord>(at);
            if ((passMask & r.m_mask) && b.BeginFlatObject(r.m_min, r.m_max, r.m_id, r.m_mask)) {
                b.FlatObjectEntered(r.m_id, r.m_mask);
            } else {
                // An object never closed while recording has no end to skip
                // to: nothing after it is replayed.
                const size_t end = r.m_endOffset > int32_t(at) ? size_t(r.m_endOffset) : m_streamEnd;
                next = end < m_streamEnd ? NextPrimitive(end) : m_streamEnd;
            }
            if (transform)
                transform->SetReference(r.m_id);
            break;
        }
        case kEndFlatObject:
            b.FlatObjectLeft();
            if (transform)
                transform->SetReference(0);
            break;
        case kPushMatrix:
            b.PushMatrix();
            break;
        case kPopMatrix:
            b.PopMatrix();
            break;
        case kSaveGraphicState:
            b.SaveGraphicState();
            break;
        case kRestoreGraphicState:
            b.RestoreGraphicState();
            break;
        case kAddModelMatrix:
            b.AddModelMatrix(MatrixOf(Read<MatrixRecord>(at).m_matrix));
            break;
        case kSetModelMatrix:
            b.SetModelMatrix(MatrixOf(Read<MatrixRecord>(at).m_matrix));
            break;
        case kAddPostProjectionMatrix:
            b.AddPostProjectionMatrix(MatrixOf(Read<MatrixRecord>(at).m_matrix));
            break;
        case kSetProjectionMatrix:
            b.SetProjectionMatrix(MatrixOf(Read<MatrixRecord>(at).m_matrix));
            break;
        case kDepthTest:
            b.SetDepthTest(VS_CanvasObjBuilder::DepthMode(FromBits<int32_t>(Read<ValueRecord>(at).m_bits)));
            break;
        case kTransparency:
            b.SetTransparency(Read<ValueRecord>(at).m_bits != 0);
            break;
        case kDepth:
            b.SetDepth(Read<ValueRecord>(at).m_bits != 0);
            break;
        case kLineWidth:
            b.SetLineWidth(FromBits<float>(Read<ValueRecord>(at).m_bits));
            break;
        case kPointSize:
            b.SetPointSize(FromBits<float>(Read<ValueRecord>(at).m_bits));
            break;
        case kSmoothing:
            b.SetSmoothing(Read<ValueRecord>(at).m_bits != 0);
            break;
        case kBlendMode:
            b.SetBlendMode(VS_CanvasObjBuilder::BlendMode(FromBits<int32_t>(Read<ValueRecord>(at).m_bits)));
            break;
        case kBeginClippingMask:
            b.BeginClippingMaskImpl(Read<ValueRecord>(at).m_bits != 0);
            break;
        case kClearClippingMask:
            b.ClearClippingMaskImpl();
            break;
        case kEndClippingMask:
            b.EndClippingMaskImpl();
            break;
        case kCanvasObjRef: {
            const auto r = Read<CanvasObjRefRecord>(at);
            SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(r.m_id, 0.0f, 2.0f);
            if (shader.Get() && shader.Get() != this) {
                shader->Draw(ops, transform, true, r.m_min, r.m_max, 9);
                arrays();
            }
            break;
        }
        case VS_CanvasObjBuilder::kIndexedTriangleSet:
        case VS_CanvasObjBuilder::kIndexedTriangleFan:
        case VS_CanvasObjBuilder::kIndexedTriangleStrip:
        case VS_CanvasObjBuilder::kIndexedLineSet:
        case VS_CanvasObjBuilder::kIndexedPolylineSet: {
            const auto r = Read<IndexedShapeRecord>(at);
            if (!m_colourPerVertex)
                b.SetColor(colourAt(r.m_firstColour));
            if (s_renderIndexedShape && size_t(r.m_first) + r.m_count <= m_indices.size())
                b.RenderIndexVertices(type, r.m_count, r.m_count ? &m_indices[r.m_first] : nullptr);
            break;
        }
        case VS_CanvasObjBuilder::kTriangleList:
        case VS_CanvasObjBuilder::kTriangleFan:
        case VS_CanvasObjBuilder::kTriangleStrip:
        case VS_CanvasObjBuilder::kLineList:
        case VS_CanvasObjBuilder::kPolyline: {
            const auto r = Read<ShapeRecord>(at);
            if (cull && !BoxOverlapShape(int(r.m_first), int(r.m_count), min, max))
                break;
            const VS_CanvasTextureObj* texture = nullptr;
            const VS_TextureCoord* coords = nullptr;
            if (r.m_texture != 0 && r.m_texture < m_textures.size()) {
                texture = m_textures[r.m_texture].Get();
                coords = m_texCoords.empty() ? nullptr : m_texCoords.data();
            }
            if (!m_colourPerVertex)
                b.SetColor(colourAt(r.m_firstColour));
            if (s_renderShape)
                b.RenderVertices(type, r.m_count, r.m_first, coords, texture);
            break;
        }
        case VS_CanvasObjBuilder::kPoints2Colors: {
            const auto r = Read<Point2ColorsRecord>(at);
            if (size_t(r.m_first) + r.m_count <= m_vertices.size()
                && size_t(r.m_firstColour) + 2 * size_t(r.m_count) <= colours.size())
                b.Points2Colors(r.m_count, m_vertices.data() + r.m_first, colours.data() + r.m_firstColour);
            arrays();
            break;
        }
        case kBeginColorRef: {
            const auto r = Read<ColorRefRecord>(at);
            const VS_RGBA* colour = r.m_colourIndex < colours.size() ? &colours[r.m_colourIndex] : nullptr;
            b.BeginColorRefImpl(transform, passMask, r.m_id, colour, r.m_min, r.m_max, MatrixOf(r.m_matrix));
            arrays();
            break;
        }
        case kEndColorRef:
            b.EndColorRefImpl(transform, passMask, ops);
            break;
        case VS_CanvasObjBuilder::kPath:
        case VS_CanvasObjBuilder::kSubPath: {
            const auto r = Read<PathRecord>(at);
            if (cull && !BoxOverlapShape(int(r.m_first), int(r.m_count), min, max))
                break;
            if (s_renderShape)
                b.RenderVertices(type, r.m_count, r.m_first, nullptr, nullptr);
            break;
        }
        case kAddEllipse: {
            const auto r = Read<EllipseRecord>(at);
            if (cull
                && (r.m_max.m_x < min.m_x || r.m_min.m_x > max.m_x || r.m_max.m_y < min.m_y || r.m_min.m_y > max.m_y))
                break;
            if (s_renderShape)
                b.AddEllipseImpl(r.m_min, r.m_max);
            break;
        }
        case kFillPath:
            b.FillPathImpl();
            break;
        case kStrokePath:
            b.StrokePathImpl();
            break;
        case kFillAndStrokePath:
            b.FillAndStrokePathImpl();
            break;
        case kSetClippingPath:
            b.SetClippingPathImpl();
            break;
        case kClearClippingPath:
            b.ClearClippingPathImpl();
            break;
        case kFillColor:
        case kStrokeColor: {
            VS_RGBA c = FromBits<VS_RGBA>(Read<ValueRecord>(at).m_bits);
            if (transform)
                c = transform->ApplyColorTransform(c);
            if (type == kFillColor)
                b.SetFillColorImpl(c);
            else
                b.SetStrokeColorImpl(c);
            break;
        }
        default:
            break;
        }
        at = next;
    }

    // 5.
    if (s_printCount)
        std::printf("VS_CanvasObj::Draw %s prim:%i vertex:%i index:%i colors: %i\n",
            m_colourPerVertex ? "ColorPerVertex" : "", int(visited), int(m_vertices.size()), int(m_indices.size()),
            int(m_colours.size()));
    b.ClearArrays();
}

bool VS_CanvasObj::ChangeColors(VS_ArrayType<VS_ColorRef>& refs, bool swap)
{
    std::sort(refs.begin(), refs.end());
    size_t at = 0;
    while (at < m_streamEnd) {
        if (TypeAt(at) != kBeginFlatObject) {
            at = NextPrimitive(at);
            continue;
        }
        const auto flat = Read<BeginFlatObjectRecord>(at);
        const auto found = std::lower_bound(refs.begin(), refs.end(), VS_ColorRef(flat.m_id));
        at = NextPrimitive(at);
        if (found == refs.end() || found->m_id != flat.m_id)
            continue;
        const VS_RGBA c = swap ? SwapColor(found->m_colour) : found->m_colour;
        auto paint = [&](uint32_t first, uint32_t count) {
            const size_t last = std::min<size_t>(size_t(first) + count, m_colours.size());
            for (size_t i = first; i < last; ++i)
                m_colours[i] = c;
        };
        int depth = 1;
        while (depth > 0 && at < m_streamEnd) {
            const uint32_t type = TypeAt(at);
            if (type == kBeginFlatObject) {
                ++depth;
            } else if (type == kEndFlatObject) {
                --depth;
            } else if (type >= VS_CanvasObjBuilder::kIndexedTriangleSet
                && type <= VS_CanvasObjBuilder::kIndexedPolylineSet) {
                const auto r = Read<IndexedShapeRecord>(at);
                paint(r.m_firstColour, r.m_colourCount);
            } else if (type >= VS_CanvasObjBuilder::kTriangleList && type <= VS_CanvasObjBuilder::kPointList) {
                const auto r = Read<ShapeRecord>(at);
                paint(r.m_firstColour, r.m_colourCount);
            } else if (type == kBeginColorRef) {
                auto r = Read<ColorRefRecord>(at);
                r.m_id = found->m_newId;
                Write(at, r);
                paint(r.m_colourIndex, 1);
            } else if (type == kFillColor || type == kStrokeColor) {
                auto r = Read<ValueRecord>(at);
                r.m_bits = std::bit_cast<uint32_t>(c);
                Write(at, r);
            }
            at = NextPrimitive(at);
        }
    }
    return true;
}

bool VS_CanvasObj::BoxOverlapShape(int first, int count, const VS_Vector& min, const VS_Vector& max) const
{
    if (count <= 0 || first < 0 || size_t(first) + size_t(count) > m_vertices.size())
        return false;
    float x0 = m_vertices[first].m_x, x1 = x0, y0 = m_vertices[first].m_y, y1 = y0;
    for (int i = first + 1; i < first + count; ++i) {
        x0 = std::min(x0, m_vertices[i].m_x);
        x1 = std::max(x1, m_vertices[i].m_x);
        y0 = std::min(y0, m_vertices[i].m_y);
        y1 = std::max(y1, m_vertices[i].m_y);
    }
    return x0 <= max.m_x && min.m_x <= x1 && y0 <= max.m_y && min.m_y <= y1;
}

int VS_CanvasObj::UsedMemory() const
{
    if (m_usedMemory == 0) {
        int64_t bytes = 12 * int64_t(m_vertices.size()) + 8 * int64_t(m_texCoords.size())
            + 4 * int64_t(m_colours.size()) + 4 * int64_t(m_indices.size()) + 4;
        for (const auto& texture : m_textures)
            if (texture.Get())
                bytes += texture->size();
        m_usedMemory = int32_t(std::min<int64_t>(bytes, INT32_MAX));
    }
    return m_usedMemory;
}

void VS_CanvasObj::SetDirty(bool dirty)
{
    VS_Shader::SetDirty(dirty);
    VS_ArrayType<VS_Vector>().swap(m_vertices);
    VS_ArrayType<VS_RGBA>().swap(m_colours);
    VS_ArrayType<uint32_t>().swap(m_indices);
    VS_ArrayType<VS_TextureCoord>().swap(m_texCoords);
    VS_ArrayType<SmPtr<const VS_CanvasTextureObj>>().swap(m_textures);
    m_stream.reset();
    m_streamRoom = 0;
    m_streamEnd = 0;
    m_usedMemory = 0;
}

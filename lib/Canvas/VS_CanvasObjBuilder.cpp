/*
 * Turns drawing calls into a display list while a recording is open and otherwise hands them to
 * the back end's Impl methods; whether m_target is set decides which. Begin opens the recording
 * and End gives the finished VS_CanvasObj to the caller. Geometry collects in the builder's own
 * arrays, and EndObject closes a primitive by appending a record that refers to them by index, or
 * by rendering them at once and emptying them. State changes, matrices and flat objects become
 * records in call order. Outside a recording, saved matrices and state live on the m_states stack.
 */
#include "VS_CanvasObjBuilder.h"

#include "VS_CanvasObj.h"

#include "PR_Preferences.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Relies on the indexed kinds being neighbours in the enumeration: a new one has to be placed
// between the two bounds, or EndObject would not write it as an IndexedShapeRecord.
bool IsIndexedKind(uint32_t kind)
{
    return kind >= VS_CanvasObjBuilder::kIndexedTriangleSet && kind <= VS_CanvasObjBuilder::kIndexedLineSet;
}

// Writes the words of a record (its fields, in order) where the record goes:
// a record built first and then copied would be read back with wide loads
// right after its narrow stores, which stalls.
template <class... Words> void PutWords(uint8_t* to, Words... words)
{
    // The position advances by 4 for each word, so an argument of another size would shift the
    // fields after it.
    static_assert(((sizeof(Words) == 4) && ...));
    size_t at = 0;
    ((std::memcpy(to + at, &words, 4), at += 4), ...);
}

// Gives the bit pattern of a 4-byte value without converting it: 1.5f becomes 0x3FC00000, not 1. A
// type of another size does not compile.
template <class T> uint32_t Bits(T value)
{
    return std::bit_cast<uint32_t>(value);
}

// The display list takes the builder's array whole when it has little room
// to spare (the builder reserves what its previous recording held), and an
// exact copy otherwise; either way the builder starts afresh.
template <class T> void HandOver(VS_ArrayType<T>& to, VS_ArrayType<T>& from, size_t& lastSize)
{
    // Taken before the move below, which may leave `from` without its elements.
    lastSize = from.size();
    // With 800 elements, up to 100 unused places are accepted and the storage changes hands; with
    // 101 the elements are copied.
    if (from.capacity() - from.size() <= from.size() / 8)
        to = std::move(from);
    else
        to.assign(from.begin(), from.end());
    from = VS_ArrayType<T>();
}

} // namespace

VS_CanvasObjBuilder::VS_CanvasObjBuilder()
    : VS_CanvasObjBuilder(false)
{ }

VS_CanvasObjBuilder::VS_CanvasObjBuilder(bool swapRedBlue)
    : m_swapRedBlue(swapRedBlue)
{
    // Slot 0 holds an empty handle, so that index 0 in a ShapeRecord can mean no texture.
    m_textures.emplace_back();
}

VS_CanvasObjBuilder::~VS_CanvasObjBuilder()
{
    // Set only if a recording was begun and not ended; End gives up the pointer, so a finished
    // list is not deleted here.
    delete m_target;
}

void VS_CanvasObjBuilder::RenderVertices(
    unsigned, unsigned, unsigned, const VS_TextureCoord*, const VS_CanvasTextureObj*)
{ }

void VS_CanvasObjBuilder::RenderIndexVertices(unsigned, unsigned, const uint32_t*) { }

// Narrows the indices to 32 bits for the uint32_t overload. If a single index does not fit,
// nothing is drawn, rather than a shape with wrong corners.
void VS_CanvasObjBuilder::RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices)
{
    if (!indices) {
        // The cast selects the overload; a bare nullptr would match both pointer types equally
        // well and not compile.
        RenderIndexVertices(kind, count, static_cast<const uint32_t*>(nullptr));
        return;
    }
    std::vector<uint32_t> narrow;
    narrow.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // Can be true only where unsigned long is wider than 32 bits, as on 64-bit Linux but not
        // on Windows.
        if (indices[i] > UINT32_MAX)
            return;
        narrow.push_back(static_cast<uint32_t>(indices[i]));
    }
    RenderIndexVertices(kind, count, narrow.data());
}

// Arrays and start positions have to be reset together: a start left beyond the end of its array
// would make the unsigned counts in EndObject wrap. m_textureStart is 1 because slot 0 is the
// empty handle.
void VS_CanvasObjBuilder::ClearCurrentArrays()
{
    m_vertices.clear();
    m_colours.clear();
    m_texCoords.clear();
    m_indices.clear();
    m_textures.clear();
    m_textures.emplace_back();
    m_vertexStart = m_colourStart = m_texCoordStart = m_indexStart = 0;
    m_textureStart = 1;
}

// Opens a recording and returns true in every case. Recordings do not nest: one that is still open
// is discarded with its records.
bool VS_CanvasObjBuilder::Begin(bool colourPerVertex)
{
    if (m_target) {
        std::fputs("Error... nested canvas obj...\n", stdout);
        delete m_target;
    }
    m_target = new VS_CanvasObj(colourPerVertex);
    // Offsets left from a discarded recording would make EndFlatObject write into the wrong place
    // of the new one.
    m_flatObjects.clear();
    ClearCurrentArrays();
    // Room for as much as the previous recording held.
    m_vertices.reserve(m_lastSizes[0]);
    m_colours.reserve(m_lastSizes[1]);
    m_indices.reserve(m_lastSizes[2]);
    m_target->ReserveRecords(m_lastSizes[3]);
    return true;
}

// Closes the recording and passes ownership of the list to the caller; returns null if none is
// open.
VS_CanvasObj* VS_CanvasObjBuilder::End()
{
    VS_CanvasObj* result = m_target;
    if (!result)
        return nullptr;
    // A recording cut short (an exception while drawing) leaves objects
    // open: closed here, so that replay can skip them.
    while (!m_flatObjects.empty())
        EndFlatObject();
    HandOver(result->m_vertices, m_vertices, m_lastSizes[0]);
    HandOver(result->m_colours, m_colours, m_lastSizes[1]);
    HandOver(result->m_indices, m_indices, m_lastSizes[2]);
    // Read after the loop above, so that the end records it may have added count towards the room
    // Begin reserves next time.
    m_lastSizes[3] = result->PrimitiveEnd();
    result->m_texCoords.assign(m_texCoords.begin(), m_texCoords.end());
    // Copied together with the empty slot 0, so the texture indices in the records stay right.
    result->m_textures.assign(m_textures.begin(), m_textures.end());
    ClearCurrentArrays();
    // Cleared only after the loop above: without a target EndFlatObject returns before popping,
    // and the loop would not end.
    m_target = nullptr;
    m_kind = 0;
    return result;
}

// The current colour is kept already swapped, so EndObject can repeat it as it is. Between
// objects, when m_kind is 0, the colour becomes current but adds no entry to m_colours.
void VS_CanvasObjBuilder::AddColor(const VS_RGBA& colour)
{
    const VS_RGBA c = m_swapRedBlue ? SwapColor(colour) : colour;
    m_currentColour = c;
    if (m_kind != 0)
        m_colours.push_back(c);
}

void VS_CanvasObjBuilder::AddTexture(const VS_CanvasTextureObj* texture)
{
    // The builder shares its textures' ownership through the handles; a
    // texture handed in here belongs to them from now on.
    m_textures.emplace_back(texture);
}

void VS_CanvasObjBuilder::BeginGroupOfIndexedPrimitives()
{
    // Calls are not counted: a second begin keeps the first one's base, and a single
    // EndGroupOfIndexedPrimitives closes the group.
    if (m_inGroup)
        return;
    m_inGroup = true;
    m_groupBase = m_vertices.size();
}

void VS_CanvasObjBuilder::EndGroupOfIndexedPrimitives()
{
    m_inGroup = false;
    m_groupBase = 0;
}

// Closes the current primitive, whose data is whatever lies beyond the start positions. Its record
// holds counts and start indices, not pointers, because the arrays may move as they grow. While
// recording, a kind that matches no branch leaves no record.
void VS_CanvasObjBuilder::EndObject()
{
    const uint32_t kind = m_kind;
    size_t nColours = m_colours.size() - m_colourStart;
    // The sizes are unsigned, so a start past the end would wrap to a huge count; it is taken as
    // no vertices instead.
    const size_t nVertices = m_vertices.size() >= m_vertexStart ? m_vertices.size() - m_vertexStart : 0;
    const size_t nIndices = m_indices.size() - m_indexStart;
    if (m_target && m_target->IsColorPerVertex()) {
        // With 5 vertices and 2 colours, 3 copies of the current colour are added.
        if (nColours < nVertices)
            m_colours.insert(m_colours.end(), nVertices - nColours, m_currentColour);
        // With 5 vertices and 7 colours the count becomes 5; the two extra entries stay in the
        // array but outside the record.
        nColours = nVertices;
    } else if (nColours == 0) {
        // Guarantees at least one colour, which the immediate path below relies on when it takes
        // the address of the first.
        m_colours.push_back(m_currentColour);
        nColours = 1;
    }
    // Of several textures added to one object, only the first is used.
    const bool hasTexture = m_textures.size() > m_textureStart;
    if (m_target) {
        if (IsIndexedKind(kind)) {
            using Record = VS_CanvasObj::IndexedShapeRecord;
            static_assert(sizeof(Record) == 7 * 4);
            // Writing the words directly fits only if the table gives exactly the size of the
            // struct; otherwise AppendRecord places the struct in a zero-filled record of the
            // table's size.
            if (size_t(VS_CanvasObj::s_primitiveSizeTable[kind]) == sizeof(Record)) {
                // The words follow the field order of IndexedShapeRecord. The two zeros fill
                // m_pad, since AppendRoom expects its bytes to be written in full.
                PutWords(m_target->AppendRoom(sizeof(Record)), kind, uint32_t(nIndices), uint32_t(m_indexStart),
                    uint32_t(m_colourStart), uint32_t(nColours), 0u, 0u);
            } else {
                Record r {};
                r.m_type = kind;
                r.m_count = uint32_t(nIndices);
                r.m_first = uint32_t(m_indexStart);
                r.m_firstColour = uint32_t(m_colourStart);
                r.m_colourCount = uint32_t(nColours);
                m_target->AppendRecord(r);
            }
        } else if (kind >= kTriangleList && kind <= kPointList) {
            using Record = VS_CanvasObj::ShapeRecord;
            static_assert(sizeof(Record) == 7 * 4);
            const uint32_t texture = hasTexture ? uint32_t(m_textureStart) : 0;
            if (size_t(VS_CanvasObj::s_primitiveSizeTable[kind]) == sizeof(Record)) {
                PutWords(m_target->AppendRoom(sizeof(Record)), kind, uint32_t(nVertices), uint32_t(m_vertexStart),
                    uint32_t(m_texCoordStart), texture, uint32_t(m_colourStart), uint32_t(nColours));
            } else {
                Record r {};
                r.m_type = kind;
                r.m_count = uint32_t(nVertices);
                r.m_first = uint32_t(m_vertexStart);
                r.m_firstTexCoord = uint32_t(m_texCoordStart);
                r.m_texture = texture;
                r.m_firstColour = uint32_t(m_colourStart);
                r.m_colourCount = uint32_t(nColours);
                m_target->AppendRecord(r);
            }
        } else if (kind == kPoints2Colors) {
            VS_CanvasObj::Point2ColorsRecord r {};
            r.m_type = kind;
            r.m_count = uint32_t(nVertices);
            r.m_first = uint32_t(m_vertexStart);
            r.m_firstColour = uint32_t(m_colourStart);
            m_target->AppendRecord(r);
        } else if (kind == kPath || kind == kSubPath) {
            // A path record carries no colours; those come from the separate records of
            // SetFillColor and SetStrokeColor.
            VS_CanvasObj::PathRecord r {};
            r.m_type = kind;
            r.m_count = uint32_t(nVertices);
            r.m_first = uint32_t(m_vertexStart);
            m_target->AppendRecord(r);
        }
    } else {
        const VS_CanvasTextureObj* texture = hasTexture ? m_textures[m_textureStart].Get() : nullptr;
        // Null for an empty object, as indexing one past the last element is not valid.
        const VS_Vector* firstVertex = nVertices ? &m_vertices[m_vertexStart] : nullptr;
        const VS_RGBA* firstColour = &m_colours[m_colourStart];
        if (nColours > 1)
            SetArrays(firstVertex, firstColour);
        else
            SetArray(firstVertex, nVertices, *firstColour);
        if (IsIndexedKind(kind)) {
            RenderIndexVertices(kind, unsigned(nIndices), nIndices ? &m_indices[m_indexStart] : nullptr);
        } else if ((kind >= kTriangleList && kind <= kPolyline) || kind == kPath || kind == kSubPath) {
            const VS_TextureCoord* coords
                = m_texCoords.size() > m_texCoordStart ? &m_texCoords[m_texCoordStart] : nullptr;
            RenderVertices(kind, unsigned(nVertices), 0, coords, texture);
        } else if (kind == kPointList) {
            Points(unsigned(nVertices), unsigned(nColours), firstVertex, firstColour);
        } else if (kind == kPoints2Colors) {
            Points2Colors(unsigned(nVertices), firstVertex, firstColour);
        }
        // ClearArrays runs while the vertices and colours handed over still exist; only then are
        // they emptied.
        ClearArrays();
        ClearCurrentArrays();
    }
    m_kind = 0;
}

// Like AppendMatrix and AppendValue, uses m_target unchecked. Callers test it first, and the
// Record methods that do not may be called only while recording.
void VS_CanvasObjBuilder::AppendArgumentLess(uint32_t type)
{
    m_target->AddRecord(type);
}

void VS_CanvasObjBuilder::AppendMatrix(uint32_t type, const VS_Matrix& m)
{
    VS_CanvasObj::MatrixRecord r {};
    r.m_type = type;
    std::memcpy(r.m_matrix, m.m, sizeof r.m_matrix);
    m_target->AppendRecord(r);
}

// The different settings share one 32-bit field: switches as 0 or 1, floats and modes as bit
// patterns. Replay has to interpret it by the record's type.
void VS_CanvasObjBuilder::AppendValue(uint32_t type, uint32_t bits)
{
    const size_t at = m_target->AddRecord(type);
    m_target->Write(at, VS_CanvasObj::ValueRecord {type, bits});
}

// Saves the matrices and, unless matrixOnly is set, the depth, transparency and smoothing
// settings. Line width, point size and blend mode are not saved.
void VS_CanvasObjBuilder::PushState(bool matrixOnly)
{
    // Filled where it lies on the stack; the getters are const and cannot
    // push a state themselves. A back end that keeps no matrices leaves
    // identities.
    static constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    GraphicState& state = m_states.emplace_back();
    state.m_matrixOnly = matrixOnly;
    std::memcpy(state.m_model.m, kIdentity, sizeof kIdentity);
    std::memcpy(state.m_projection.m, kIdentity, sizeof kIdentity);
    GetModelMatrix(state.m_model);
    GetProjectionMatrix(state.m_projection);
    if (!matrixOnly) {
        state.m_depthMode = IsDepthModeEnabled();
        state.m_depthClipping = IsDepthClippingEnabled();
        state.m_transparency = GetTransparency();
        state.m_depthTest = GetDepthTest();
        state.m_smoothing = GetSmoothing();
    }
}

void VS_CanvasObjBuilder::PopState()
{
    // Popping an empty stack is a caller error; it changes nothing.
    if (m_states.empty())
        return;
    // A copy, because the entry is removed before the setters run and a reference to it would
    // dangle.
    const GraphicState state = m_states.back();
    m_states.pop_back();
    SetModelMatrix(state.m_model);
    SetProjectionMatrix(state.m_projection);
    // The flag stored with the entry decides, not the method that pops it: an entry made by
    // PushMatrix leaves depth, transparency and smoothing alone.
    if (!state.m_matrixOnly) {
        SetDepthMode(state.m_depthMode, state.m_depthClipping);
        SetTransparency(state.m_transparency);
        SetDepthTest(state.m_depthTest);
        SetSmoothing(state.m_smoothing);
    }
}

// While recording, the push is only noted in the list; m_states and the current matrices are not
// touched.
void VS_CanvasObjBuilder::PushMatrix()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kPushMatrix);
    else
        PushState(true);
}

void VS_CanvasObjBuilder::PopMatrix()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kPopMatrix);
    else
        PopState();
}

void VS_CanvasObjBuilder::RecordSaveGraphicState()
{
    AppendArgumentLess(VS_CanvasObj::kSaveGraphicState);
}

void VS_CanvasObjBuilder::RecordRestoreGraphicState()
{
    AppendArgumentLess(VS_CanvasObj::kRestoreGraphicState);
}

void VS_CanvasObjBuilder::AddModelMatrix(const VS_Matrix& m)
{
    if (m_target)
        return AppendMatrix(VS_CanvasObj::kAddModelMatrix, m);
    // Starts as identity, so that a back end which leaves the argument unchanged ends up with m
    // alone.
    VS_Matrix model = VS_Matrix::CreateIdentity();
    GetModelMatrix(model);
    // The new matrix is the left factor here but the right one in AddPostProjectionMatrix. Matrix
    // products do not commute, so the order has to stay.
    SetModelMatrixImpl(m * model);
}

void VS_CanvasObjBuilder::RecordModelMatrix(const VS_Matrix& m)
{
    AppendMatrix(VS_CanvasObj::kSetModelMatrix, m);
}

void VS_CanvasObjBuilder::AddPostProjectionMatrix(const VS_Matrix& m)
{
    if (m_target)
        return AppendMatrix(VS_CanvasObj::kAddPostProjectionMatrix, m);
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    GetProjectionMatrix(projection);
    SetProjectionMatrixImpl(projection * m);
}

void VS_CanvasObjBuilder::RecordProjectionMatrix(const VS_Matrix& m)
{
    AppendMatrix(VS_CanvasObj::kSetProjectionMatrix, m);
}

void VS_CanvasObjBuilder::RecordDepthTest(DepthMode mode)
{
    AppendValue(VS_CanvasObj::kDepthTest, Bits(int32_t(mode)));
}

void VS_CanvasObjBuilder::RecordTransparency(bool on)
{
    AppendValue(VS_CanvasObj::kTransparency, on ? 1 : 0);
}

void VS_CanvasObjBuilder::SetDepth(bool on)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kDepth, on ? 1 : 0);
    else
        SetDepthImpl(on);
}

void VS_CanvasObjBuilder::SetLineWidth(float width)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kLineWidth, Bits(width));
    else
        SetLineWidthImpl(width);
}

void VS_CanvasObjBuilder::SetPointSize(float size)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kPointSize, Bits(size));
    else
        SetPointSizeImpl(size);
}

void VS_CanvasObjBuilder::RecordSmoothing(bool on)
{
    AppendValue(VS_CanvasObj::kSmoothing, on ? 1 : 0);
}

void VS_CanvasObjBuilder::SetBlendMode(BlendMode mode)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kBlendMode, Bits(int32_t(mode)));
    else
        SetBlendModeImpl(mode);
}

void VS_CanvasObjBuilder::BeginClippingMask(bool maskOnly)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kBeginClippingMask, maskOnly ? 1 : 0);
    else
        BeginClippingMaskImpl(maskOnly);
}

// The box is ignored on both paths: neither the record nor the Impl call carries bounds.
void VS_CanvasObjBuilder::ClearClippingMask(const VS_Vector&, const VS_Vector&)
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kClearClippingMask);
    else
        ClearClippingMaskImpl();
}

void VS_CanvasObjBuilder::EndClippingMask()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kEndClippingMask);
    else
        EndClippingMaskImpl();
}

// Returns false when the object can be skipped because its box lies outside the view. While
// recording the answer is true, since the matrices at replay may differ; the box goes into the
// record instead.
bool VS_CanvasObjBuilder::BeginFlatObject(const VS_Vector& min, const VS_Vector& max, unsigned id, unsigned char mask)
{
    if (m_target) {
        VS_CanvasObj::BeginFlatObjectRecord r {};
        r.m_type = VS_CanvasObj::kBeginFlatObject;
        r.m_min = min;
        r.m_max = max;
        r.m_id = id;
        r.m_mask = mask;
        // An offset is kept rather than a pointer, as the records may move when the stream grows.
        // m_endOffset stays 0 until EndFlatObject fills it in.
        m_flatObjects.push_back(m_target->AppendRecord(r));
        return true;
    }
    const VS_Matrix& m = GetWorld2NormalizedDeviceMatrix();
    // The corners are taken at z = 0; the depth of min and max plays no part.
    const VS_Vector corners[4]
        = {{min.m_x, min.m_y, 0.0f}, {min.m_x, max.m_y, 0.0f}, {max.m_x, min.m_y, 0.0f}, {max.m_x, max.m_y, 0.0f}};
    // Keeps the side bits that the corners have in common. Codes 1, 1, 5, 5 leave 1: the box is
    // wholly to the left and is skipped. Codes 1, 1, 2, 2 leave 0: it spans the view and is drawn.
    unsigned all = 0xf;
    for (const VS_Vector& corner : corners) {
        const VS_Vector p = m.TransformVector(corner);
        unsigned code = 0;
        if (p.m_x < -1.0f)
            code |= 1;
        if (p.m_x > 1.0f)
            code |= 2;
        if (p.m_y > 1.0f)
            code |= 4;
        if (p.m_y < -1.0f)
            code |= 8;
        if (code == 0)
            return true;
        all &= code;
    }
    // Zero does not prove that the box is visible: a rotated one may pass by a corner of the view.
    // The test errs towards drawing.
    return all == 0;
}

// Closes the innermost open object: with begins at offsets 0 and 40, the first end belongs to the
// one at 40. Without an open object or a recording it does nothing.
void VS_CanvasObjBuilder::EndFlatObject()
{
    if (!m_target || m_flatObjects.empty())
        return;
    const size_t begin = m_flatObjects.back();
    m_flatObjects.pop_back();
    const size_t end = m_target->AddRecord(VS_CanvasObj::kEndFlatObject);
    // The field is a signed 32-bit offset, so the records have to stay below 2 GiB.
    const auto endOffset = int32_t(end);
    // Overwrites this one field and leaves the rest of the begin record as it was. The offset is
    // that of the end record itself, not of the one after it.
    m_target->Write(begin + offsetof(VS_CanvasObj::BeginFlatObjectRecord, m_endOffset), endOffset);
}

// Has an effect only while recording, and ignores the colour argument.
void VS_CanvasObjBuilder::BeginColorRef(
    const VS_Vector& min, const VS_Vector& max, const VS_CanvasObjId& id, VS_RGBA, const VS_Matrix& matrix)
{
    if (!m_target)
        return;
    VS_CanvasObj::ColorRefRecord r {};
    r.m_type = VS_CanvasObj::kBeginColorRef;
    r.m_min = min;
    r.m_max = max;
    r.m_id = id;
    // The index that the next colour added to m_colours will get.
    r.m_colourIndex = uint32_t(m_colours.size());
    std::memcpy(r.m_matrix, matrix.m, sizeof r.m_matrix);
    m_target->AppendRecord(r);
}

void VS_CanvasObjBuilder::EndColorRef()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kEndColorRef);
}

// Records the command alone; the points are in the path records EndObject wrote before it.
void VS_CanvasObjBuilder::FillPath()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kFillPath);
    else
        FillPathImpl();
}

void VS_CanvasObjBuilder::StrokePath()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kStrokePath);
    else
        StrokePathImpl();
}

void VS_CanvasObjBuilder::FillAndStrokePath()
{
    if (m_target)
        AppendArgumentLess(VS_CanvasObj::kFillAndStrokePath);
    else
        FillAndStrokePathImpl();
}

void VS_CanvasObjBuilder::SetFillColor(const VS_RGBA& colour)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kFillColor, Bits(colour));
    else
        SetFillColorImpl(colour);
}

void VS_CanvasObjBuilder::SetStrokeColor(const VS_RGBA& colour)
{
    if (m_target)
        AppendValue(VS_CanvasObj::kStrokeColor, Bits(colour));
    else
        SetStrokeColorImpl(colour);
}

void VS_CanvasObjBuilder::AddEllipse(const VS_Vector& min, const VS_Vector& max)
{
    if (!m_target)
        return AddEllipseImpl(min, max);
    const size_t at = m_target->AddRecord(VS_CanvasObj::kAddEllipse);
    // The type is given again because Write copies the whole struct over the one AddRecord set.
    m_target->Write(at, VS_CanvasObj::EllipseRecord {VS_CanvasObj::kAddEllipse, min, max});
}

void VS_CanvasObjBuilder::AddBitmap(const BM_Bitmap& bitmap)
{
    // The ratio is read on each call, so a changed preference applies from the next bitmap on.
    AddBitmapImpl(bitmap, int(PR_Preferences::GetInstance().m_textureReductionSizeRatio));
}

// Passes on the red and blue swap, because AddColor stored the list's colours in that order. A
// null object gives false.
bool VS_CanvasObjBuilder::ChangeColors(VS_CanvasObj* object, VS_ArrayType<VS_ColorRef>& refs)
{
    return object ? object->ChangeColors(refs, m_swapRedBlue) : false;
}

const VS_Matrix& VS_CanvasObjBuilder::GetWorld2NormalizedDeviceMatrix()
{
    // The product is reused while the flag holds, so a changed matrix shows here, and in the
    // culling of BeginFlatObject, only once the flag has been cleared.
    if (!m_world2NdcValid) {
        VS_Matrix model = VS_Matrix::CreateIdentity();
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        GetModelMatrix(model);
        GetProjectionMatrix(projection);
        m_world2Ndc.MatrixMult(model, projection);
        m_world2NdcValid = true;
    }
    return m_world2Ndc;
}

// Stores the id and the box but none of the referenced object's geometry. Ignored when no
// recording is open.
void VS_CanvasObjBuilder::RecordCanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max)
{
    if (!m_target)
        return;
    const size_t at = m_target->AddRecord(VS_CanvasObj::kCanvasObjRef);
    m_target->Write(at, VS_CanvasObj::CanvasObjRefRecord {VS_CanvasObj::kCanvasObjRef, id, min, max});
}

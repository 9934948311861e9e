/*
 * Draws shapes in plain flat colours into an off-screen RGBA map, so that a pixel read back still
 * holds the exact colour it was drawn with. Vertex pointers and a colour are set first; a render
 * call then takes vertices through m_final to pixels, and the resulting triangles and lines end in
 * WriteSpan or WritePixel, which apply the draw area and the stencil. No depth is compared there,
 * so a later shape replaces an earlier one. Recorded lists go through ListFlatObjects first,
 * because ReplayFlatObjects relies on the offsets and record kinds it has checked. The map, its
 * size, the draw area and the stencil levels are shared by all the drawing steps.
 */
#include "VS_PickingCanvas.h"

#include "PL_DeviceContext.h"
#include "VS_CanvasObj.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

using VS_ScanConvert::Point;

namespace {

// The canvas's maps never go to the disk cache: they are drawn into and
// read back all the time.
constexpr BM_PixelMap<BM_PixelRgba32>::OwnerPersData kPinned {true, true};

// Negative sizes become 0, and sizes too large for 32 bits become UINT32_MAX instead of wrapping
// to a small number.
uint32_t ClampSize(long size)
{
    return size > 0 ? uint32_t(std::min<unsigned long>((unsigned long)size, UINT32_MAX)) : 0u;
}

// Keep this list in step with ReplayState: a type accepted here but absent there would pass
// ListFlatObjects and then be dropped silently by the default case.
bool IsStateRecord(uint32_t type)
{
    switch (type) {
    case VS_CanvasObj::kSaveGraphicState:
    case VS_CanvasObj::kRestoreGraphicState:
    case VS_CanvasObj::kDepthTest:
    case VS_CanvasObj::kTransparency:
    case VS_CanvasObj::kDepth:
    case VS_CanvasObj::kLineWidth:
    case VS_CanvasObj::kPointSize:
    case VS_CanvasObj::kSmoothing:
    case VS_CanvasObj::kBlendMode:
    case VS_CanvasObj::kBeginClippingMask:
    case VS_CanvasObj::kClearClippingMask:
    case VS_CanvasObj::kEndClippingMask:
        return true;
    default:
        return false;
    }
}

// Tests a range, so it depends on the indexed kinds having consecutive values. A new kind inside
// the range also needs a case in DrawPrimitive, which ignores kinds it does not know.
bool IsIndexedShape(uint32_t type)
{
    return type >= VS_CanvasObjBuilder::kIndexedTriangleSet && type <= VS_CanvasObjBuilder::kIndexedPolylineSet;
}

bool IsShape(uint32_t type)
{
    return type >= VS_CanvasObjBuilder::kTriangleList && type <= VS_CanvasObjBuilder::kPolyline;
}

// A matrix that keeps w at 1 and lets z change neither x nor y.
bool IsPlanarAffine(const VS_Matrix& m)
{
    return m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f && m.m[2][0] == 0.0f
        && m.m[2][1] == 0.0f;
}

// Points further out than this stay clear of the cut at the range's end.
constexpr float kSafeCoordinate = VS_ScanConvert::kCoordinateLimit / 2.0f;

} // namespace

VS_PickingCanvas::VS_PickingCanvas(long width, long height, bool swapRedBlue)
    : VS_Canvas(swapRedBlue)
    , m_zProjected(DBL_MAX)
{
    Create(ClampSize(width), ClampSize(height), 0);
}

VS_PickingCanvas::~VS_PickingCanvas()
{
    // The references go before the maps they pin.
    m_imageRef.Reset(nullptr);
    m_stencilRef.Reset(nullptr);
}

// Replaces the map and resets the draw area to the whole of it. When the allocation fails it
// returns false with a size of 0 by 0 and no pixels, a state in which the drawing methods return
// early.
bool VS_PickingCanvas::Create(unsigned width, unsigned height, unsigned)
{
    m_viewport = VS_Matrix::CreateIdentity();
    // Normalized device coordinates run from -1 to 1 with y upwards, pixels from 0 with y
    // downwards. For a 200 by 100 map, (-1, 1) goes to (0, 0) and (1, -1) to (200, 100).
    m_viewport.Scale(float(width) / 2.0f, -float(height) / 2.0f, 1.0f);
    m_viewport.Translate(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    UpdateFinalMatrix();

    // The reference is dropped before its map, as in the destructor. Size and pointer are cleared
    // before the allocation, so a failure cannot leave them describing the map that is gone.
    m_imageRef.Reset(nullptr);
    m_image.reset();
    m_pixels = nullptr;
    m_imageStride = 0;
    m_width = m_height = 0;
    m_edges.Reset();
    try {
        m_image = std::make_unique<BM_PixelMap<BM_PixelRgba32>>(width, height, kPinned);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_width = width;
    m_height = height;
    // A plane of the old size is made again when the next level opens;
    // until then no level can test against it.
    if (m_stencil && (m_stencil->GetWidth() != width || m_stencil->GetHeight() != height)) {
        m_stencilRef.Reset(nullptr);
        m_stencil.reset();
        m_stencilBytes = nullptr;
        m_stencilStride = 0;
    }
    m_image->GetRef(m_imageRef, true);
    m_pixels = m_image->GetBufferStart();
    m_imageStride = m_image->GetBytesPerRow();
    // Without a buffer the size falls to 0, which also makes the draw area set below empty and
    // GetPixel refuse every position.
    if (!m_pixels)
        m_width = m_height = 0;
    SetWholeDrawArea();
    return true;
}

// Takes a half-open rectangle: right and bottom are the first column and row outside. Right is
// clamped against the left already stored, so the area may be empty but never negative. On a map
// 100 wide, left 150 and right 20 both become 100.
void VS_PickingCanvas::SetDrawArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t width = int32_t(std::min<uint32_t>(m_width, INT32_MAX));
    const int32_t height = int32_t(std::min<uint32_t>(m_height, INT32_MAX));
    m_areaLeft = std::clamp(left, 0, width);
    m_areaTop = std::clamp(top, 0, height);
    m_areaRight = std::clamp(right, m_areaLeft, width);
    m_areaBottom = std::clamp(bottom, m_areaTop, height);
}

void VS_PickingCanvas::SetWholeDrawArea()
{
    SetDrawArea(0, 0, INT32_MAX, INT32_MAX);
}

// Checks that a recorded list has only state records and well-formed flat objects, and collects
// their offsets in list order. False means the list cannot be replayed this way; the two vectors
// may then be partly filled and should not be used. State records inside a flat object are not put
// in states, since the replay meets them while walking that object.
bool VS_PickingCanvas::ListFlatObjects(
    const VS_CanvasObj& object, std::vector<uint32_t>& states, std::vector<FlatObject>& flats)
{
    states.clear();
    flats.clear();
    const size_t end = object.PrimitiveEnd();
    // A replayed flat object has one colour, so a list with a colour per vertex does not fit. The
    // end is limited because offsets are compared as signed 32-bit values below.
    if (object.IsColorPerVertex() || end > INT32_MAX)
        return false;
    size_t at = 0;
    while (at < end) {
        const uint32_t type = object.TypeAt(at);
        const size_t next = object.NextPrimitive(at);
        // A record that does not move forward would keep this loop running for ever, and one that
        // runs past the end would lead to reads outside the list.
        if (next <= at || next > end)
            return false;
        if (IsStateRecord(type)) {
            states.push_back(uint32_t(at));
            at = next;
            continue;
        }
        if (type != VS_CanvasObj::kBeginFlatObject)
            return false;
        const auto r = object.Read<VS_CanvasObj::BeginFlatObjectRecord>(at);
        // The end offset comes from the record itself, so it must lie after the start and before
        // the end of the list before TypeAt may be asked about it.
        if (r.m_endOffset <= int32_t(at) || size_t(r.m_endOffset) >= end)
            return false;
        const size_t close = size_t(r.m_endOffset);
        size_t in = next;
        while (in < close) {
            const uint32_t inner = object.TypeAt(in);
            if (!IsShape(inner) && !IsIndexedShape(inner) && !IsStateRecord(inner)
                && inner != VS_CanvasObj::kBeginColorRef && inner != VS_CanvasObj::kEndColorRef)
                return false;
            const size_t after = object.NextPrimitive(in);
            if (after <= in)
                return false;
            in = after;
        }
        // The inner walk must land exactly on the end record. If it steps over it, the stored
        // offset points into the middle of some record.
        if (in != close || object.TypeAt(close) != VS_CanvasObj::kEndFlatObject)
            return false;
        flats.push_back(FlatObject {uint32_t(at), r.m_id, r.m_mask, r.m_min, r.m_max});
        at = object.NextPrimitive(close);
    }
    return true;
}

// Errs towards true: whenever the box cannot be bounded reliably, the object is drawn and the
// later per-shape tests decide. Only a false answer is a definite statement.
bool VS_PickingCanvas::FlatBoxMeetsDrawArea(const VS_Vector& min, const VS_Vector& max) const
{
    if (!IsPlanarAffine(m_final))
        return true;
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    // All four corners are needed, because a rotation can make any of them the outermost one. A z
    // of 0 will do, as the matrix has just been found to ignore z for x and y.
    for (const float x : {min.m_x, max.m_x})
        for (const float y : {min.m_y, max.m_y}) {
            const VS_Vector v = m_final.TransformVector(VS_Vector(x, y, 0.0f));
            // Cut to the range, the box no longer bounds what is drawn.
            if (!(std::fabs(v.m_x) < kSafeCoordinate) || !(std::fabs(v.m_y) < kSafeCoordinate))
                return true;
            Point p;
            if (!VS_ScanConvert::ToPixel(v, p))
                return true;
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    // Spans and lines keep within a pixel of their corners' box.
    return MeetsArea(x0 - 2, y0 - 2, x1 + 2, y1 + 2);
}

// Takes the draw area back through m_final to a box in world x and y, enlarged so that rounding
// does not cut off something that would touch the area. False means no such box can be given, for
// instance with perspective or a matrix that has no inverse, and min and max are then left
// unchanged.
bool VS_PickingCanvas::DrawAreaInWorld(VS_Vector& min, VS_Vector& max) const
{
    if (!IsPlanarAffine(m_final))
        return false;
    // Forward, x = wx*a + wy*c + e and y = wx*b + wy*d + f; the loop below solves this for wx and
    // wy. With a = 2, d = -2, b = c = 0, e = 100 and f = 50, det is -4 and pixel (120, 30) gives u
    // = 20, v = -20, so wx = 10 and wy = 10.
    const double a = m_final.m[0][0], b = m_final.m[0][1], c = m_final.m[1][0], d = m_final.m[1][1];
    const double e = m_final.m[3][0], f = m_final.m[3][1];
    const double det = a * d - b * c;
    if (!std::isfinite(det) || det == 0.0)
        return false;
    // A margin over FlatBoxMeetsDrawArea's and the pixel rounding.
    const double margin = 4.0;
    const double left = m_areaLeft - margin, right = m_areaRight + margin;
    const double top = m_areaTop - margin, bottom = m_areaBottom + margin;
    double wx0 = HUGE_VAL, wy0 = HUGE_VAL, wx1 = -HUGE_VAL, wy1 = -HUGE_VAL;
    for (const double x : {left, right})
        for (const double y : {top, bottom}) {
            const double u = x - e, v = y - f;
            const double wx = (u * d - v * c) / det;
            const double wy = (v * a - u * b) / det;
            wx0 = std::min(wx0, wx);
            wy0 = std::min(wy0, wy);
            wx1 = std::max(wx1, wx);
            wy1 = std::max(wy1, wy);
        }
    // Out past the float rounding of the forward matrix.
    const double slackX = (wx1 - wx0) * 1e-3 + (std::fabs(wx0) + std::fabs(wx1)) * 1e-5;
    const double slackY = (wy1 - wy0) * 1e-3 + (std::fabs(wy0) + std::fabs(wy1)) * 1e-5;
    wx0 -= slackX;
    wx1 += slackX;
    wy0 -= slackY;
    wy1 += slackY;
    // The values are narrowed to float next, so anything beyond FLT_MAX is refused here while it
    // can still be seen.
    if (!std::isfinite(wx0) || !std::isfinite(wx1) || !std::isfinite(wy0) || !std::isfinite(wy1)
        || std::fabs(wx0) > FLT_MAX || std::fabs(wx1) > FLT_MAX || std::fabs(wy0) > FLT_MAX || std::fabs(wy1) > FLT_MAX)
        return false;
    min = VS_Vector(float(wx0), float(wy0), 0.0f);
    max = VS_Vector(float(wx1), float(wy1), 0.0f);
    return true;
}

// Errs the other way from FlatBoxMeetsDrawArea: any doubt gives false. Four corners are enough,
// since an affine map keeps every point of the box between them.
bool VS_PickingCanvas::BoxWithinPixelRange(const VS_Vector& min, const VS_Vector& max) const
{
    if (!IsPlanarAffine(m_final))
        return false;
    for (const float x : {min.m_x, max.m_x})
        for (const float y : {min.m_y, max.m_y}) {
            const VS_Vector v = m_final.TransformVector(VS_Vector(x, y, 0.0f));
            // Written as a negated less-than so that NaN, for which every comparison is false, is
            // refused as well.
            if (!(std::fabs(v.m_x) < kSafeCoordinate) || !(std::fabs(v.m_y) < kSafeCoordinate))
                return false;
        }
    return true;
}

void VS_PickingCanvas::ReplayState(const VS_CanvasObj& object, uint32_t at)
{
    // Read only when called, because the save, restore, clear and end cases use no value. The
    // record holds 32 raw bits, which the cases below turn into a flag, a signed number or a
    // float.
    const auto bits = [&] { return object.Read<VS_CanvasObj::ValueRecord>(at).m_bits; };
    switch (object.TypeAt(at)) {
    case VS_CanvasObj::kSaveGraphicState:
        SaveGraphicState();
        break;
    case VS_CanvasObj::kRestoreGraphicState:
        RestoreGraphicState();
        break;
    case VS_CanvasObj::kDepthTest:
        SetDepthTest(DepthMode(std::bit_cast<int32_t>(bits())));
        break;
    case VS_CanvasObj::kTransparency:
        SetTransparency(bits() != 0);
        break;
    case VS_CanvasObj::kDepth:
        SetDepth(bits() != 0);
        break;
    case VS_CanvasObj::kLineWidth:
        SetLineWidth(std::bit_cast<float>(bits()));
        break;
    case VS_CanvasObj::kPointSize:
        SetPointSize(std::bit_cast<float>(bits()));
        break;
    case VS_CanvasObj::kSmoothing:
        SetSmoothing(bits() != 0);
        break;
    case VS_CanvasObj::kBlendMode:
        SetBlendMode(BlendMode(std::bit_cast<int32_t>(bits())));
        break;
    case VS_CanvasObj::kBeginClippingMask:
        BeginClippingMaskImpl(bits() != 0);
        break;
    case VS_CanvasObj::kClearClippingMask:
        ClearClippingMaskImpl();
        break;
    case VS_CanvasObj::kEndClippingMask:
        EndClippingMaskImpl();
        break;
    default:
        break;
    }
}

// Merges two lists by offset: state records outside the objects and the objects to draw. Both must
// be in ascending order, or a state would be applied to the wrong objects.
void VS_PickingCanvas::ReplayFlatObjects(const VS_CanvasObj& object, const std::vector<uint32_t>& states,
    const std::vector<FlatObjectDraw>& flats, unsigned char passMask)
{
    SetSmoothShading(false);
    if (!object.m_vertices.empty())
        SetArray(object.m_vertices.data(), object.m_vertices.size(), VS_RGBA());
    size_t state = 0;
    for (const FlatObjectDraw& flat : flats) {
        // Runs before the object can be skipped below, so the states in front of a skipped object
        // still reach the objects after it.
        while (state < states.size() && states[state] < flat.m_offset)
            ReplayState(object, states[state++]);
        const auto r = object.Read<VS_CanvasObj::BeginFlatObjectRecord>(flat.m_offset);
        // When BeginFlatObject refuses, the whole object is passed over, including its inner state
        // records, and FlatObjectLeft is not called since FlatObjectEntered was not.
        if (!(passMask & r.m_mask) || !BeginFlatObject(r.m_min, r.m_max, r.m_id, r.m_mask))
            continue;
        FlatObjectEntered(r.m_id, r.m_mask);
        // As a colour change stores it in the list.
        const VS_RGBA colour = GetRedBlueSwap() ? SwapColor(flat.m_colour) : flat.m_colour;
        const size_t close = size_t(r.m_endOffset);
        for (size_t at = object.NextPrimitive(flat.m_offset); at < close; at = object.NextPrimitive(at)) {
            const uint32_t type = object.TypeAt(at);
            if (IsIndexedShape(type)) {
                const auto shape = object.Read<VS_CanvasObj::IndexedShapeRecord>(at);
                // Set again for each shape, so that what ran between two shapes cannot alter the
                // object's colour.
                SetColor(colour);
                if (VS_CanvasObj::s_renderIndexedShape
                    && size_t(shape.m_first) + shape.m_count <= object.m_indices.size())
                    RenderIndexVertices(
                        type, shape.m_count, shape.m_count ? &object.m_indices[shape.m_first] : nullptr);
            } else if (IsShape(type)) {
                const auto shape = object.Read<VS_CanvasObj::ShapeRecord>(at);
                SetColor(colour);
                if (VS_CanvasObj::s_renderShape)
                    RenderVertices(type, shape.m_count, shape.m_first, nullptr, nullptr);
            } else if (type == VS_CanvasObj::kBeginColorRef) {
                // A picking colour replaces the fill's shader: no reference
                // is opened, so there is none to close at its end.
                const auto ref = object.Read<VS_CanvasObj::ColorRefRecord>(at);
                BeginColorRefImpl(nullptr, passMask, 0, &colour, ref.m_min, ref.m_max, VS_Matrix::CreateIdentity());
            } else if (type != VS_CanvasObj::kEndColorRef) {
                ReplayState(object, uint32_t(at));
            }
        }
        FlatObjectLeft();
    }
    // States recorded after the last object are replayed too, so that closing records such as a
    // final restore still take effect.
    while (state < states.size())
        ReplayState(object, states[state++]);
    ClearArrays();
}

// Clears only the draw area, leaving the pixels around it as they were. When the area is the whole
// map, a single fill covers all rows together with any padding at their ends.
bool VS_PickingCanvas::BeginDraw(bool, bool clear, bool)
{
    if (!m_image || !clear || !m_pixels)
        return true;
    if (m_areaLeft == 0 && m_areaTop == 0 && uint32_t(m_areaRight) == m_width && uint32_t(m_areaBottom) == m_height) {
        std::memset(m_pixels, 0, std::size_t(m_imageStride) * m_height);
        return true;
    }
    const std::size_t bytes = std::size_t(m_areaRight - m_areaLeft) * 4;
    for (int32_t y = m_areaTop; y < m_areaBottom; ++y)
        std::memset(m_pixels + std::size_t(y) * m_imageStride + std::size_t(m_areaLeft) * 4, 0, bytes);
    return true;
}

void VS_PickingCanvas::GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const
{
    x = 0;
    y = 0;
    width = m_width;
    height = m_height;
}

VS_RGBA VS_PickingCanvas::GetPixel(unsigned x, unsigned y)
{
    // Outside the map or the draw area the answer is opaque black. This differs from a cleared
    // pixel, whose alpha is 0 as well.
    if (x >= m_width || y >= m_height || !InArea(int32_t(x), int32_t(y)))
        return VS_RGBA(0, 0, 0, 255);
    const unsigned char* p = m_pixels + std::size_t(y) * m_imageStride + std::size_t(x) * 4;
    const VS_RGBA c(p[0], p[1], p[2], p[3]);
    // The bytes lie in the map in the order they were drawn, so a canvas that swaps red and blue
    // swaps them back for the caller.
    return GetRedBlueSwap() ? SwapColor(c) : c;
}

// Only the pointers are kept, so both arrays must stay alive and in place until the drawing that
// uses them is done.
void VS_PickingCanvas::SetArrays(const VS_Vector* vertices, const VS_RGBA* colours)
{
    m_vertices = vertices;
    m_colours = colours;
}

// The vertex count is ignored, so nothing later can check an index against it; callers must pass
// ranges that fit the array.
void VS_PickingCanvas::SetArray(const VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    m_vertices = vertices;
    m_colours = nullptr;
    m_singleColour = colour;
}

void VS_PickingCanvas::SetColor(VS_RGBA colour)
{
    // Per-vertex colours take precedence in the render methods, so they must go for the single
    // colour to be used.
    m_colours = nullptr;
    m_singleColour = colour;
}

void VS_PickingCanvas::SetProjectionMatrixImpl(const VS_Matrix& matrix)
{
    m_projection = matrix;
    UpdateFinalMatrix();
}

void VS_PickingCanvas::SetModelMatrixImpl(const VS_Matrix& matrix)
{
    m_model = matrix;
    UpdateFinalMatrix();
}

void VS_PickingCanvas::UpdateFinalMatrix()
{
    // The cached product must be dropped before it is asked for, or m_final would be built from
    // the previous matrices. The viewport comes last, as it works on normalized device
    // coordinates.
    InvalidateWorld2NormalizedDevice();
    m_final = GetWorld2NormalizedDeviceMatrix() * m_viewport;
    m_zProjected = DBL_MAX;
}

void VS_PickingCanvas::SetPointSizeImpl(float size)
{
    m_pointSize = size;
}

void VS_PickingCanvas::GetProjectionMatrix(VS_Matrix& matrix) const
{
    matrix = m_projection;
}

void VS_PickingCanvas::GetModelMatrix(VS_Matrix& matrix) const
{
    matrix = m_model;
}

float VS_PickingCanvas::GetZProjected()
{
    // DBL_MAX marks the value as not yet worked out; UpdateFinalMatrix puts it back whenever a
    // matrix changes.
    if (m_zProjected == DBL_MAX) {
        VS_Matrix m;
        m.MatrixMult(m_model, m_projection);
        m_zProjected = m.TransformVector(VS_Vector()).m_z;
    }
    return float(m_zProjected);
}

void VS_PickingCanvas::RenderVertices(
    unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*, const VS_CanvasTextureObj*)
{
    if (!m_vertices || count == 0)
        return;
    // One colour serves the whole primitive, taken from its first vertex. Blending between
    // vertices would produce colours that nobody passed in.
    DrawPrimitive(kind, count, m_vertices, first, nullptr, m_colours ? m_colours[first] : m_singleColour);
}

void VS_PickingCanvas::RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices)
{
    if (!m_vertices || !indices || count == 0)
        return;
    DrawPrimitive(kind, count, m_vertices, 0, indices, m_colours ? m_colours[indices[0]] : m_singleColour);
}

// Splits a primitive into triangles or lines. With indices, first is not used; without them,
// vertex i is vertices[first + i]. A vertex that has no pixel drops only the triangles or lines
// that touch it.
void VS_PickingCanvas::DrawPrimitive(unsigned kind, unsigned count, const VS_Vector* vertices, unsigned first,
    const uint32_t* indices, const VS_RGBA& colour)
{
    if (!m_pixels)
        return;
    m_colour = colour;
    if (!CanWrite())
        return;
    // The pixel of vertex i of the primitive; false when it is not a number.
    const auto pixel = [&](unsigned i, Point& p) {
        const VS_Vector& v = indices ? vertices[indices[i]] : vertices[first + i];
        return VS_ScanConvert::ToPixel(m_final.TransformVector(v), p);
    };
    Point a, b, c;
    switch (kind) {
    case kTriangleList:
    case kIndexedTriangleSet:
        // Comparing i + 2 with count leaves out an incomplete last triangle and avoids the wrap of
        // count - 2 for small counts. A count of 7 draws the triangles at 0 and 3.
        for (unsigned i = 0; i + 2 < count; i += 3)
            if (pixel(i, a) && pixel(i + 1, b) && pixel(i + 2, c))
                FillTriangle(a, b, c);
        break;
    case kTriangleFan:
    case kIndexedTriangleFan: {
        if (count < 3)
            break;
        // Corner a belongs to every triangle of the fan, so if it has no pixel nothing is drawn.
        // Any other bad vertex costs only its two neighbours, because its validity moves along
        // with it in prev.
        const bool first0 = pixel(0, a);
        bool prev = pixel(1, b);
        for (unsigned i = 2; i < count; ++i) {
            const bool cur = pixel(i, c);
            if (first0 && prev && cur)
                FillTriangle(a, b, c);
            b = c;
            prev = cur;
        }
        break;
    }
    case kTriangleStrip:
    case kIndexedTriangleStrip: {
        if (count < 3)
            break;
        bool okA = pixel(0, a);
        bool okB = pixel(1, b);
        for (unsigned i = 2; i < count; ++i) {
            const bool okC = pixel(i, c);
            if (okA && okB && okC)
                FillTriangle(a, b, c);
            // The last two corners move down together with their flags. A bad vertex in the middle
            // thus suppresses three triangles, and the strip then goes on.
            a = b;
            okA = okB;
            b = c;
            okB = okC;
        }
        break;
    }
    case kLineList:
    case kIndexedLineSet:
        for (unsigned i = 0; i + 1 < count; i += 2)
            if (pixel(i, a) && pixel(i + 1, b))
                DrawLine(a, b);
        break;
    case kPolyline:
    case kIndexedPolylineSet: {
        if (count < 2)
            break;
        bool okA = pixel(0, a);
        for (unsigned i = 1; i < count; ++i) {
            const bool okB = pixel(i, b);
            if (okA && okB)
                DrawLine(a, b);
            // The end point is carried on even when it is bad, which leaves a gap there instead of
            // joining its neighbours with a line.
            a = b;
            okA = okB;
        }
        break;
    }
    default:
        break;
    }
}

// Draws each point as a square of two triangles that share a diagonal. Sizes under 2 draw nothing,
// and the negated test also turns away NaN. Points beyond the colours given take the first colour.
void VS_PickingCanvas::Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours)
{
    if (!m_pixels || !points || m_pointSize < 2.0f || !(m_pointSize < VS_ScanConvert::kCoordinateLimit))
        return;
    // The fraction is cut off: a size of 5 gives 2, so the corners lie 2 pixels to each side of
    // the centre.
    const int32_t half = int32_t(m_pointSize * 0.5f);
    for (unsigned i = 0; i < count; ++i) {
        if (colours && colourCount > 0)
            m_colour = i < colourCount ? colours[i] : colours[0];
        else
            m_colour = m_singleColour;
        if (!CanWrite())
            continue;
        Point p;
        if (!VS_ScanConvert::ToPixel(m_final.TransformVector(points[i]), p))
            continue;
        const Point topLeft {p.x - half, p.y - half};
        const Point bottomLeft {p.x - half, p.y + half};
        const Point topRight {p.x + half, p.y - half};
        const Point bottomRight {p.x + half, p.y + half};
        FillTriangle(bottomLeft, topLeft, bottomRight);
        FillTriangle(topLeft, bottomRight, topRight);
    }
}

void VS_PickingCanvas::FillTriangle(Point a, Point b, Point c)
{
    // Spans stay within the corners' box; a pixel of margin keeps the test
    // safe. Rows below the area are not scanned: the rows above them are
    // stepped exactly as in a whole frame.
    if (!MeetsArea(std::min({a.x, b.x, c.x}) - 1, std::min({a.y, b.y, c.y}) - 1, std::max({a.x, b.x, c.x}) + 1,
            std::max({a.y, b.y, c.y}) + 1))
        return;
    VS_ScanConvert::Triangle(
        m_edges, a, b, c, m_areaBottom, true, [this](int32_t y, int32_t x0, int32_t x1) { WriteSpan(y, x0, x1); });
}

void VS_PickingCanvas::DrawLine(Point a, Point b)
{
    if (!MeetsArea(std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1))
        return;
    // Clips against the whole map, not the draw area, so that a line is stepped through the same
    // pixels whatever the area is. WritePixel then drops those outside it.
    if (VS_ScanConvert::ClipToMargin(a, b, int32_t(m_width), int32_t(m_height)))
        VS_ScanConvert::Line(a, b, [this](int32_t x, int32_t y) { WritePixel(x, y); });
}

// Lets callers skip work that could leave no mark. Levels opened beyond the maximum have no bit in
// the stencil, so nothing is drawn until they are closed again.
bool VS_PickingCanvas::CanWrite() const
{
    if (m_stencilDepth > kMaxStencilDepth)
        return false;
    return m_stencilMode == kNoStencil || m_stencilMode == kWriteVisible || m_stencilMode == kTest;
}

// Both ends of the span belong to it, whereas the right edge of the area does not. With an area
// from 10 to 20, a span from 5 to 30 is cut to 10 to 19.
void VS_PickingCanvas::WriteSpan(int32_t y, int32_t x0, int32_t x1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y < m_areaTop || y >= m_areaBottom || x1 < m_areaLeft || x0 >= m_areaRight)
        return;
    x0 = std::max(x0, m_areaLeft);
    x1 = std::min(x1, m_areaRight - 1);
    // Without a stencil the cut span needs no further test and is filled directly; otherwise each
    // pixel has to be decided in WritePixel.
    if (m_stencilMode == kNoStencil) {
        unsigned char* p = m_pixels + std::size_t(y) * m_imageStride + std::size_t(x0) * 4;
        for (int32_t x = x0; x <= x1; ++x, p += 4)
            std::memcpy(p, &m_colour, 4);
        return;
    }
    for (int32_t x = x0; x <= x1; ++x)
        WritePixel(x, y);
}

void VS_PickingCanvas::WritePixel(int32_t x, int32_t y)
{
    if (!InArea(x, y))
        return;
    bool colour = false;
    switch (m_stencilMode) {
    case kNoStencil:
        colour = true;
        break;
    case kWriteVisible: {
        if (!m_stencilBytes)
            return;
        uint8_t& s = m_stencilBytes[std::size_t(y) * m_stencilStride + std::size_t(x)];
        // Passes only where all outer levels are set and this level is not yet. The write below
        // sets this level's bit, so where shapes of one mask overlap, the first one keeps its
        // colour.
        if ((s & m_testMask) != m_expected)
            return;
        s = m_testMask;
        colour = !m_maskOnly;
        break;
    }
    case kTest: {
        if (!m_stencilBytes)
            return;
        const uint8_t s = m_stencilBytes[std::size_t(y) * m_stencilStride + std::size_t(x)];
        // Drawing inside a finished mask needs the bits of all open levels, so nested masks cut
        // each other down to their common part.
        colour = (s & m_testMask) == m_testMask;
        break;
    }
    default:
        return;
    }
    if (colour)
        std::memcpy(m_pixels + std::size_t(y) * m_imageStride + std::size_t(x) * 4, &m_colour, 4);
}

// Opens one more level, stored as one bit per pixel. The previous mode and flag are pushed even
// beyond the maximum depth, so that each ClearStencil finds its matching entry.
void VS_PickingCanvas::BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&)
{
    const unsigned d = m_stencilDepth;
    m_stencilModes.push_back(m_stencilMode);
    m_maskOnlyStack.push_back(m_maskOnly);
    m_stencilMode = kWriteVisible;
    m_maskOnly = maskOnly;
    m_stencilDepth = d + 1;
    if (d >= kMaxStencilDepth)
        return;
    if (m_stencil && m_stencil->GetWidth() == m_width && m_stencil->GetHeight() == m_height) {
        // Only the draw area is ever written or tested.
        const uint8_t keep = uint8_t(~(1u << d));
        for (int32_t y = m_areaTop; y < m_areaBottom; ++y) {
            uint8_t* row = m_stencilBytes + std::size_t(y) * m_stencilStride;
            for (int32_t x = m_areaLeft; x < m_areaRight; ++x)
                row[x] &= keep;
        }
    } else {
        m_stencilRef.Reset(nullptr);
        m_stencil.reset();
        m_stencilBytes = nullptr;
        m_stencilStride = 0;
        m_stencil = std::make_unique<BM_PixelMap<BM_PixelGray8>>(
            m_width, m_height, BM_PixelMap<BM_PixelGray8>::OwnerPersData {true, true});
        m_stencil->GetRef(m_stencilRef, true);
        m_stencilBytes = m_stencil->GetBufferStart();
        m_stencilStride = m_stencil->GetBytesPerRow();
        if (m_stencilBytes)
            std::memset(m_stencilBytes, 0, std::size_t(m_stencilStride) * m_height);
    }
    // Expected has the bits of the outer levels, the mask has those plus the new one. At d = 0
    // they are 0 and 1; at d = 2 they are 3 and 7.
    m_expected = uint8_t((1u << d) - 1);
    m_testMask = uint8_t((1u << (d + 1)) - 1);
}

// Ends the drawing of the mask itself: from here on shapes are tested against it. The level stays
// open until ClearStencil.
void VS_PickingCanvas::EndStencil()
{
    m_stencilMode = kTest;
}

// Closes the innermost level and goes back to the mode that was in force around it. A call with no
// open level does nothing.
void VS_PickingCanvas::ClearStencil()
{
    if (m_stencilDepth == 0 || m_stencilModes.empty())
        return;
    --m_stencilDepth;
    m_stencilMode = m_stencilModes.back();
    m_stencilModes.pop_back();
    if (!m_maskOnlyStack.empty()) {
        m_maskOnly = m_maskOnlyStack.back();
        m_maskOnlyStack.pop_back();
    }
    const unsigned depth = m_stencilDepth;
    if (depth > kMaxStencilDepth)
        return;
    // The masks are not stacked but worked out again from the depth. Back at depth 2, a mask still
    // being drawn gets expected 1 and mask 3, the values BeginStencil gave it at d = 1.
    if (m_stencilMode == kWriteVisible && depth > 0) {
        m_expected = uint8_t((1u << (depth - 1)) - 1);
        m_testMask = uint8_t((1u << depth) - 1);
    } else if (m_stencilMode == kTest) {
        m_testMask = uint8_t((1u << depth) - 1);
    }
}

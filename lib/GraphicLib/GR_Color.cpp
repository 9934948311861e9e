/*
 * Creates, places, compares and stores references to palette colours. A reference pairs a colour
 * id with a matrix and a flag saying whether that matrix was set, and the three are copied,
 * assigned, stored and loaded together. The sequence number stays outside that state: every
 * constructor draws a fresh one, and it is neither assigned nor written to the store. Shared
 * references go through the stream operators, while Store and Load handle the fields of one
 * object.
 */
#include "GR_Color.h"

#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "CM_Texture.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_UtilitiesStream.h"
#include "GR_Box2d.h"
#include "GR_RecordBuffer.h"
#include "GR_Sequence.h"

#include "BM_Bitmap.h"

#include <cmath>
#include <initializer_list>

template <> const uint16_t CPersistentType<GR_Color>::s_id = DB_ClassId::GR_Color;
static CPersistentType<GR_Color> s_colorType(DB_ClassName::GR_Color);

namespace {

constexpr int kKindPlain = 0;
constexpr int kKindTexture = 1;

// A first style with an image of 64 by 32 pixels gives scales of 640 and 320; without an image
// both scales are 0.
GR_Matrix2x3 TexturePlacement(const CM_Texture& texture)
{
    const BM_Bitmap* bitmap = texture.GetBitmap(texture.GetFirstStyle());
    const double width = bitmap ? bitmap->GetWidth() : 0.0;
    const double height = bitmap ? bitmap->GetHeight() : 0.0;
    return GR_Matrix2x3::CreateScale({10.0 * width, 10.0 * height});
}

} // namespace

GR_Color::GR_Color()
    : m_colorId(-1)
    , m_sequence(GR_Sequence::Next())
{ }

GR_Color::GR_Color(const CM_ColorId_t& colorId)
    : m_colorId(colorId)
    , m_sequence(GR_Sequence::Next())
{ }

GR_Color::GR_Color(const CM_ColorId_t& colorId, const GR_Matrix2x3& matrix)
    : m_colorId(colorId)
    , m_matrix(matrix)
    , m_matrixInitialized(true)
    , m_sequence(GR_Sequence::Next())
{ }

// Only a texture gets a matrix here. For other kinds the flag stays false, so a gradient still
// needs its placement from elsewhere.
GR_Color::GR_Color(const CM_BaseColorObj* colour)
    : GR_Color()
{
    if (!colour)
        return;
    m_colorId = colour->GetColorId();
    if (colour->GetKindOfColor() == kKindTexture) {
        if (const auto* texture = dynamic_cast<const CM_Texture*>(colour)) {
            m_matrix = TexturePlacement(*texture);
            m_matrixInitialized = true;
        }
    }
}

// The matrix is taken whatever the kind of colour. A null colour drops it, unlike
// CopyMovedVersion, which keeps the move.
GR_Color::GR_Color(const CM_BaseColorObj* colour, const GR_Matrix2x3& matrix)
    : GR_Color()
{
    if (!colour)
        return;
    m_colorId = colour->GetColorId();
    m_matrix = matrix;
    m_matrixInitialized = true;
}

// A copy is a separate reference, so it takes its own place in the creation order instead of
// sharing the source's number.
GR_Color::GR_Color(const GR_Color& other)
    : CPersistentObjBase(other)
    , UT_ShareBase(other)
    , m_colorId(other.m_colorId)
    , m_matrix(other.m_matrix)
    , m_matrixInitialized(other.m_matrixInitialized)
    , m_sequence(GR_Sequence::Next())
{ }

// The sequence number is left alone, so a reference already ordered by it keeps its position.
GR_Color& GR_Color::operator=(const GR_Color& other)
{
    m_colorId = other.m_colorId;
    m_matrix = other.m_matrix;
    m_matrixInitialized = other.m_matrixInitialized;
    return *this;
}

GR_Color::~GR_Color() = default;

UT_SharedPtr<GR_Color> GR_Color::CreateWith(const CM_ColorId_t& colorId)
{
    return UT_SharedPtr<GR_Color>(new GR_Color(colorId));
}

UT_SharedPtr<GR_Color> GR_Color::CreateWith(const CM_ColorId_t& colorId, const GR_Matrix2x3& matrix)
{
    return UT_SharedPtr<GR_Color>(new GR_Color(colorId, matrix));
}

UT_SharedPtr<GR_Color> GR_Color::CopyMovedVersion(const GR_Color* colour, const GR_Matrix2x3& move)
{
    if (!colour)
        return CreateWith(CM_ColorId_t(-1), move);
    // The left factor applies first. The result counts as having its matrix set even when the
    // source's flag was false.
    return CreateWith(colour->m_colorId, colour->m_matrix * move);
}

GR_Matrix2x3 GR_Color::CalculateMatrixFrom2Point(const GR_Point2d& from, const GR_Point2d& to)
{
    const GR_Vector2d v = to - from;
    const double length = v.GetLength();
    // Scale, turn, then shift: shifting first would scale and turn the start point too. From (10,
    // 20) to (10, 25), the unit x vector becomes (5, 0), then (0, 5), then ends at (10, 25).
    GR_Matrix2x3 m = GR_Matrix2x3::CreateScale({length, length});
    m.Rotate(v.GetRadian());
    m.Translate(from.GetVector());
    return m;
}

// For a box from (0, 0) to (200, 100), a radial gradient gets scales 100 and 50 around (100, 50).
// Any other type gets 200 on both axes from (0, 50), so the height affects only the origin.
GR_Matrix2x3 GR_Color::GetDefaultMatrix(const GR_Box2d& box, const CM_Color::enColorType& type)
{
    const GR_Point2d& lo = box.m_min;
    const GR_Point2d& hi = box.m_max;
    GR_Matrix2x3 m;
    if (type == CM_Color::kRadialGradient) {
        m = GR_Matrix2x3::CreateScale({(hi.m_x - lo.m_x) / 2.0, (hi.m_y - lo.m_y) / 2.0});
        m.Translate({(lo.m_x + hi.m_x) / 2.0, (lo.m_y + hi.m_y) / 2.0});
    } else {
        const double w = hi.m_x - lo.m_x;
        m = GR_Matrix2x3::CreateScale({w, w});
        m.Translate({lo.m_x, (lo.m_y + hi.m_y) / 2.0});
    }
    return m;
}

bool GR_Color::LookTheSame(const GR_Color& other, const CGraphicOps& ops) const
{
    const CM_BaseColorObj* mine = ops.GetColor(m_colorId).m_color;
    const CM_BaseColorObj* theirs = ops.GetColor(other.m_colorId).m_color;
    // An id the context has no colour for matches nothing, not even itself.
    if (!mine || !theirs)
        return false;
    const int kind = mine->GetKindOfColor();
    if (kind != theirs->GetKindOfColor() || m_colorId != other.m_colorId)
        return false;
    if (kind == kKindTexture)
        return m_matrix == other.m_matrix;
    // Kinds other than plain and texture have no comparison here, so they count as different.
    if (kind != kKindPlain)
        return false;
    const auto* a = dynamic_cast<const CM_Color*>(mine);
    const auto* b = dynamic_cast<const CM_Color*>(theirs);
    if (!a || !b || a->GetColorType() != b->GetColorType())
        return false;
    // A solid colour looks the same wherever it is placed, so its matrix is ignored.
    return a->GetColorType() == CM_Color::kSolid || m_matrix == other.m_matrix;
}

// The order of the fields must match the branch of Load for version 32 and up.
void GR_Color::Store(CPersistentStore& store) const
{
    store << m_matrixInitialized;
    store << m_matrix.m_xAxis.m_x << m_matrix.m_xAxis.m_y << m_matrix.m_yAxis.m_x << m_matrix.m_yAxis.m_y
          << m_matrix.m_origin.m_x << m_matrix.m_origin.m_y;
    store << m_colorId;
}

void GR_Color::Load(CPersistentStore& store)
{
    GR_Matrix2x3 matrix;
    bool initialized = false;
    if (store.GetFileVersion() >= 32) {
        store >> initialized;
        store >> matrix.m_xAxis.m_x >> matrix.m_xAxis.m_y >> matrix.m_yAxis.m_x >> matrix.m_yAxis.m_y
            >> matrix.m_origin.m_x >> matrix.m_origin.m_y;
    } else {
        // Older data holds two points instead of a flag and a matrix. Four zeros mean that no
        // placement was set; two equal points elsewhere still count as set, with a scale of 0.
        GR_Point2d from;
        GR_Point2d to;
        store >> from.m_x >> from.m_y >> to.m_x >> to.m_y;
        matrix = CalculateMatrixFrom2Point(from, to);
        initialized = !(from.m_x == 0.0 && from.m_y == 0.0 && to.m_x == 0.0 && to.m_y == 0.0);
    }
    // A gradient placed by a non-finite matrix (read, or made from points
    // too far apart) has no colour anywhere and poisons every comparison of
    // references.
    for (const double v : {matrix.m_xAxis.m_x, matrix.m_xAxis.m_y, matrix.m_yAxis.m_x, matrix.m_yAxis.m_y,
             matrix.m_origin.m_x, matrix.m_origin.m_y})
        if (!std::isfinite(v))
            store.ThrowUnexpectedData();
    store >> m_colorId;
    // Assigned only after all reads and the finite check, so an exception before this keeps the
    // old matrix and flag.
    m_matrix = matrix;
    m_matrixInitialized = initialized;
}

CPersistentStore& operator<<(CPersistentStore& store, const UT_SharedPtr<GR_Color>& colour)
{
    store.StoreRegisteredObj(colour.Get());
    return store;
}

void GR_AppendColorReference(GR_RecordBuffer& out, const UT_SharedPtr<GR_Color>& colour)
{
    // The store numbers null 0 in every store; it needs no look-up.
    if (!colour) {
        out.PutU16(0);
        out.PutU32(0);
        return;
    }
    // What is buffered must reach the store first, or the reference would land ahead of values
    // appended before it.
    out.Flush();
    out.Store() << colour;
}

CPersistentStore& operator>>(CPersistentStore& store, UT_SharedPtr<GR_Color>& colour)
{
    DB_LoadSharedObj(store, colour, false);
    return store;
}

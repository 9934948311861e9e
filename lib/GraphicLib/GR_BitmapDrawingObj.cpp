/*
 * Keeps at most one owned bitmap and provides its persistence, extent, hit test and drawing. The
 * world box follows from the bitmap's proportions alone; the device box and the path test are both
 * built on it, while drawing is passed to the renderer adaptor. Having no bitmap is a valid state:
 * it is stored as a false flag, gives an empty box, meets no path and draws nothing.
 */
#include "GR_BitmapDrawingObj.h"

#include "BM_QYRBitmap.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "GR_BezierPath2d.h"
#include "GR_RendererAdaptor.h"
#include "UT_Coordinate.h"

#include <memory>

template <> const uint16_t CPersistentType<GR_BitmapDrawingObj>::s_id = DB_ClassId::GR_BitmapDrawingObj;
static CPersistentType<GR_BitmapDrawingObj> s_bitmapDrawingType(DB_ClassName::GR_BitmapDrawingObj);

namespace {

// Records of this version and older begin with a word nobody reads.
constexpr int32_t kLastVersionWithLeadingWord = 31;

} // namespace

GR_BitmapDrawingObj::GR_BitmapDrawingObj() = default;

GR_BitmapDrawingObj::GR_BitmapDrawingObj(BM_QYRBitmap* bitmap)
    : m_bitmap(bitmap)
{ }

GR_BitmapDrawingObj::~GR_BitmapDrawingObj()
{
    delete m_bitmap;
}

void GR_BitmapDrawingObj::Load(CPersistentStore& store)
{
    // The word must be consumed although its value is dropped, because the bitmap flag comes after
    // it. Version 31 still has it, version 32 does not.
    if (store.GetFileVersion() <= kLastVersionWithLeadingWord) {
        int32_t unused = 0;
        store >> unused;
    }
    bool hasBitmap = false;
    store >> hasBitmap;
    // The new bitmap stays in a local owner until its record is read, so an exception on the way
    // frees it and leaves m_bitmap untouched.
    std::unique_ptr<BM_QYRBitmap> bitmap;
    if (hasBitmap) {
        bitmap = std::make_unique<BM_QYRBitmap>();
        bitmap->Load(store);
    }
    delete m_bitmap;
    m_bitmap = bitmap.release();
    // Owners comparing stamps see a reloaded drawing as changed; the
    // modified flag stays theirs.
    m_modif.Renew();
}

void GR_BitmapDrawingObj::Store(CPersistentStore& store) const
{
    store << (m_bitmap != nullptr);
    if (m_bitmap)
        m_bitmap->Store(store);
}

GR_Box2d GR_BitmapDrawingObj::GetWorldBBox() const
{
    GR_Box2d box;
    if (!m_bitmap)
        return box;
    const double world = UT_COORDINATE_WORLD_SIZE;
    // Height is scaled by the same factor as width: a 200 by 100 bitmap reaches a quarter of the
    // world size above and below the origin. A zero width counts as 1 to avoid dividing by zero.
    const float width = m_bitmap->GetWidth() == 0 ? 1.0f : static_cast<float>(m_bitmap->GetWidth());
    const double halfHeight = m_bitmap->GetHeight() * world / (2.0 * width);
    box.AddClosed({-world / 2.0, -halfHeight});
    box.AddClosed({world / 2.0, halfHeight});
    return box;
}

GR_Box2d GR_BitmapDrawingObj::GetDeviceBBox(CGraphicOps& ops) const
{
    GR_Box2d device;
    ops.WorldToDevice(GetWorldBBox(), device);
    return device;
}

bool GR_BitmapDrawingObj::IsIntersecting(const GR_BezierPath2d& path) const
{
    if (path.GetNumPoints() == 0 || !m_bitmap)
        return false;
    const GR_Box2d box = GetWorldBBox();
    // When one shape lies wholly inside the other no edges cross, so one point of each is tested
    // before the outlines are compared.
    if (box.IsContaining(path.GetFromPoint()) || path.IsContaining(box.m_min, GR_Constants::NonZero))
        return true;
    GR_BezierPath2d rectangle;
    rectangle.Append({box.m_min.m_x, box.m_min.m_y}, true);
    rectangle.Append({box.m_min.m_x, box.m_max.m_y}, true);
    rectangle.Append({box.m_max.m_x, box.m_max.m_y}, true);
    rectangle.Append({box.m_max.m_x, box.m_min.m_y}, true);
    rectangle.Append({box.m_min.m_x, box.m_min.m_y}, true);
    return path.IsIntersecting(rectangle, true);
}

void GR_BitmapDrawingObj::Draw(CGraphicOps& ops)
{
    if (m_bitmap)
        ops.GetRendererAdaptor()->DrawImage(ops, m_bitmap);
}

void GR_BitmapDrawingObj::DrawOutline(CGraphicOps& ops, VS_RGBA colour)
{
    if (m_bitmap)
        ops.GetRendererAdaptor()->DrawImageBoundingBox(ops, m_bitmap, colour);
}

void GR_BitmapDrawingObj::SetBitmap(BM_QYRBitmap* bitmap)
{
    // Without this test, setting the bitmap already held would delete it and keep a dangling
    // pointer.
    if (bitmap == m_bitmap)
        return;
    delete m_bitmap;
    m_bitmap = bitmap;
}

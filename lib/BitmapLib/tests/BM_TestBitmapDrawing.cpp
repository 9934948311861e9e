/*
 * Reads and writes bitmap drawings for the storage tests. A project's own stream holds just a
 * count and the drawing names; the bitmap records go through CDatabaseManager to one path per name
 * in the Bitmap folder. Store builds those paths from m_root, while Load asks CDatabaseManager for
 * the project root.
 */
#include "BM_TestBitmapDrawing.h"

#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

#include <cstdint>
#include <filesystem>

template <> const uint16_t CPersistentType<GR_BitmapDrawingObj>::s_id = DB_ClassId::GR_BitmapDrawingObj;
static CPersistentType<GR_BitmapDrawingObj> s_bitmapDrawingType(DB_ClassName::GR_BitmapDrawingObj);

void GR_BitmapDrawingObj::Load(CPersistentStore& store)
{
    // Files up to version 31 carry an extra int32 ahead of the flag. It has to be consumed, or the
    // flag would be read from the wrong bytes; Store does not write it.
    if (store.GetFileVersion() <= 31) {
        int32_t unused = 0;
        store >> unused;
    }
    bool hasBitmap = false;
    store >> hasBitmap;
    if (hasBitmap) {
        auto bitmap = std::make_unique<BM_QYRBitmap>();
        bitmap->Load(store);
        m_bitmap = std::move(bitmap);
    }
}

void GR_BitmapDrawingObj::Store(CPersistentStore& store) const
{
    store << bool(m_bitmap);
    if (m_bitmap)
        m_bitmap->Store(store);
}

namespace bmtest {

namespace {

PL_FileSpec DrawingFile(const PL_FileSpec& root, const UT_String& name)
{
    // Runs for loading as well as storing; a folder that already exists is no error.
    std::filesystem::create_directories(std::filesystem::path(root.GetUTF8Path()) / "Bitmap");
    return PL_FileSpec(root.GetFilePath() + u"/Bitmap/" + name);
}

} // namespace

void TestProject::Load(CPersistentStore& store)
{
    const PL_FileSpec root = CDatabaseManager::GetProjectRoot();
    int32_t count = 0;
    store >> count;
    for (int32_t i = 0; i < count; ++i) {
        UT_String name;
        store >> name;
        auto drawing = std::make_unique<GR_BitmapDrawingObj>(new BM_QYRBitmap);
        CDatabaseManager::LoadBitmapObj(DrawingFile(root, name), drawing.get());
        m_drawings.emplace_back(name, std::move(drawing));
    }
}

void TestProject::Store(CPersistentStore& store) const
{
    store << int32_t(m_drawings.size());
    for (const auto& [name, drawing] : m_drawings) {
        store << name;
        CDatabaseManager::StoreBitmapObj(DrawingFile(m_root, name), drawing.get());
    }
}

} // namespace bmtest

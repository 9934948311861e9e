/*
 * Stores the drawings of a bitmap level as files, handing the reading and writing to the database
 * manager. Each method first casts the generic drawing to a bitmap drawing and does nothing if it
 * is another kind or, when saving or updating, has no bitmap. The path comes from the drawing's
 * name, with the extension and subdirectory given at the end.
 */
#include "AS_CommonBitmapDrawingLevel.h"

#include "AS_DrawingFilePath.h"
#include "BM_QYRBitmap.h"
#include "CDatabaseManager.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "GR_BitmapDrawingObj.h"
#include "UT_Cache.h"

template <> const uint16_t CPersistentType<AS_CommonBitmapDrawingLevel>::s_id = DB_ClassId::AS_CommonBitmapDrawingLevel;
static CPersistentType<AS_CommonBitmapDrawingLevel> s_commonBitmapType(DB_ClassName::AS_CommonBitmapDrawingLevel);

GR_DrawingObj* AS_CommonBitmapDrawingLevel::Create()
{
    return new GR_BitmapDrawingObj;
}

void AS_CommonBitmapDrawingLevel::Load(GR_DrawingObj* content, const UT_String& name)
{
    auto* drawing = dynamic_cast<GR_BitmapDrawingObj*>(content);
    PL_FileSpec path;
    if (!drawing || !GetFullFileSpec(name, path))
        return;
    // The load is given a drawing that already holds a bitmap; an existing one is reused.
    if (!drawing->GetBitmap())
        drawing->SetBitmap(new BM_QYRBitmap);
    CDatabaseManager::LoadBitmapObj(path, drawing);
}

void AS_CommonBitmapDrawingLevel::Save(GR_DrawingObj* content, const UT_String& name, const AS_DopeSheetId&)
{
    auto* drawing = dynamic_cast<GR_BitmapDrawingObj*>(content);
    if (!drawing || !drawing->GetBitmap())
        return;
    CDatabaseManager::StoreBitmapObj(AS_RequireDrawingPath(*this, name), drawing);
}

void AS_CommonBitmapDrawingLevel::UpdateCachePath(GR_DrawingObj* content, const UT_String& name, bool flag)
{
    auto* drawing = dynamic_cast<GR_BitmapDrawingObj*>(content);
    if (!drawing || !drawing->GetBitmap())
        return;
    const PL_FileSpec path = AS_RequireDrawingPath(*this, name);
    // A nonzero access result means the file can't be reached, so the bitmap is written out;
    // otherwise just its path is updated.
    if (path.TestAccess(false) != 0)
        CDatabaseManager::StoreBitmapObj(path, drawing);
    else
        CDatabaseManager::UpdateBitmapPath(path, drawing, flag);
}

bool AS_CommonBitmapDrawingLevel::DeleteDrawingFiles(const UT_String& name)
{
    PL_FileSpec path;
    if (!GetFullFileSpec(name, path))
        return false;
    UT_Cache* cache = UT_Cache::Existing();
    // Without a cache, the file's own path serves as the kept path. With one, the temporary path
    // must be fetched before its entry is cleared below.
    const UT_String kept = cache ? cache->GetDeletedEntryTempPath(path.GetFilePath()) : path.GetFilePath();
    CDatabaseManager::AddDeleteCachedFileEntry(path, PL_FileSpec(kept));
    if (cache)
        cache->ClearDeletedEntryTempPath(path.GetFilePath());
    return true;
}

UT_String AS_CommonBitmapDrawingLevel::GetExtension() const
{
    return UT_String(u"tga");
}

UT_String AS_CommonBitmapDrawingLevel::GetSubDir() const
{
    return UT_String(u"Bitmap");
}

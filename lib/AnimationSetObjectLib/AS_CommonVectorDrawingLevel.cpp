/*
 * Connects vector drawing levels to their files: content arrives as a general drawing object, is
 * narrowed to the vector type, and goes to the database manager with a path built from the drawing
 * name and with the level's palettes. The extension and subfolder methods supply this level kind's
 * parts of the file location.
 */
#include "AS_CommonVectorDrawingLevel.h"

#include "AS_DrawingFilePath.h"
#include "CDatabaseManager.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "GR_VectorDrawingObj.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

template <> const uint16_t CPersistentType<AS_CommonVectorDrawingLevel>::s_id = DB_ClassId::AS_CommonVectorDrawingLevel;
static CPersistentType<AS_CommonVectorDrawingLevel> s_commonVectorType(DB_ClassName::AS_CommonVectorDrawingLevel);

GR_DrawingObj* AS_CommonVectorDrawingLevel::Create()
{
    return new GR_VectorDrawingObj;
}

// Content of another type, or a name that gives no path, leaves the object untouched and raises no
// error here.
void AS_CommonVectorDrawingLevel::Load(GR_DrawingObj* content, const UT_String& name)
{
    PL_FileSpec path;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(content);
    if (drawing && GetFullFileSpec(name, path))
        CDatabaseManager::LoadVectorObj(path, drawing, GetPalettes());
}

void AS_CommonVectorDrawingLevel::Save(GR_DrawingObj* content, const UT_String& name, const AS_DopeSheetId& scene)
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(content);
    if (!drawing)
        return;
    CDatabaseManager::StoreVectorObj(AS_RequireDrawingPath(*this, name), drawing, GetPalettes(), scene);
}

bool AS_CommonVectorDrawingLevel::DeleteDrawingFiles(const UT_String& name)
{
    PL_FileSpec path;
    if (!GetFullFileSpec(name, path))
        return false;
    // The path is handed over as a delete entry; nothing is erased directly here.
    CDatabaseManager::AddDeleteFileEntry(path);
    return true;
}

UT_String AS_CommonVectorDrawingLevel::GetExtension() const
{
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration instance the extension falls back to "kvd".
    return config ? config->GetConfig(UT_ConfigKey::kDrawingExtension) : UT_String(u"kvd");
}

UT_String AS_CommonVectorDrawingLevel::GetSubDir() const
{
    return UT_String(u"Drawing");
}

#pragma once

#include "AS_DopeSheetId.h"
#include "UT_String.h"

class AS_DopeSheetDrawingObj;
class GR_DrawingObj;

// What a drawing object asks of its shared drawing data: new content of the
// level's kind, and the content file of a drawing, named by its full name.
class AS_DrawingObjCreator
{
public:
    virtual ~AS_DrawingObjCreator() = default;

    // New empty content; the caller owns it.
    virtual GR_DrawingObj* Create() = 0;
    virtual bool FileExists(const UT_String& name) = 0;
    // Errors are thrown as DB_Exception.
    virtual void Load(GR_DrawingObj* content, const UT_String& name) = 0;
    virtual void Save(GR_DrawingObj* content, const UT_String& name, const AS_DopeSheetId& scene) = 0;
    // The level name: the first half of every full drawing name.
    virtual UT_String GetDrawingBaseName() const = 0;
    // Registers the deletion with the save journal; false when the path
    // cannot be built.
    virtual bool DeleteDrawingFiles(const UT_String& name) = 0;
    // Brings files kept outside the drawing record up to date without
    // rewriting unchanged content.
    virtual void UpdateCachePath(GR_DrawingObj* content, const UT_String& name, bool flag) = 0;
    // Told after the drawing's name suffix changed, so that data finding
    // drawings by name stays in step. Nothing by default.
    virtual void NameSuffixChanged(const AS_DopeSheetDrawingObj& drawing);
};

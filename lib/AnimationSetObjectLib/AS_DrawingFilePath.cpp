/*
 * Turns a failed lookup of a drawing's full path into an exception whose message names the file by
 * name, dot and extension.
 */
#include "AS_DrawingFilePath.h"

#include "AS_CommonDrawingLevel.h"
#include "DB_Exception.h"
#include "UT_FormatMessage.h"

PL_FileSpec AS_RequireDrawingPath(const AS_CommonDrawingLevel& data, const UT_String& name)
{
    PL_FileSpec path;
    if (!data.GetFullFileSpec(name, path))
        throw DB_Exception(UT_FormatMessage(
            DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), UT_String(name + u'.' + data.GetExtension())));
    return path;
}

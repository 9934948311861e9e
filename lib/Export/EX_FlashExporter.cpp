#include "EX_FlashExporter.h"

bool EX_FlashExporter::PrepareExport(
    int32_t, const PL_FileSpec&, AS_SceneExportIterator&, const VL_View&, int32_t, const void*)
{
    m_prepared = false;
    return m_prepared;
}

bool EX_FlashExporter::DoExport(UT_Progress*, UT_String& message, int32_t)
{
    message = UT_String();
    return m_prepared;
}

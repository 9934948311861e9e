/*
 * Keeps an ordered set of update entries and answers questions by walking it from the start to the
 * first match. SetMatching chooses which drawing keys the authorisation lookups compare, while the
 * lookups by shared data and template alone ignore it. Where several entries fit, set order
 * decides which one answers.
 */
#include "DD_DrawingUpdateInfoCol.h"

void DD_DrawingUpdateInfoCol::AddInfo(const DD_DrawingUpdateInfo& info)
{
    // std::set::insert keeps an equivalent element that is already there, so the old entry has to
    // go first or the new decision would be dropped.
    m_infos.erase(info);
    m_infos.insert(info);
}

void DD_DrawingUpdateInfoCol::SetMatching(bool byDrawingId, bool byDrawingName)
{
    m_byDrawingId = byDrawingId;
    m_byDrawingName = byDrawingName;
}

bool DD_DrawingUpdateInfoCol::IsElementReference(int32_t commonLevelId, const UT_Id& templateId) const
{
    for (const DD_DrawingUpdateInfo& info : m_infos) {
        if (info.GetCommonLevelId() == commonLevelId && info.GetTemplateId() == templateId)
            return true;
    }
    return false;
}

bool DD_DrawingUpdateInfoCol::IsElementName(int32_t commonLevelId, const UT_Id& templateId, bool& isReference) const
{
    for (const DD_DrawingUpdateInfo& info : m_infos) {
        if (info.GetCommonLevelId() == commonLevelId && info.GetTemplateId() == templateId) {
            // Written only on a match: when the result is false, the caller's variable keeps the
            // value it had.
            isReference = !info.IsSameLevelName();
            return true;
        }
    }
    return false;
}

void DD_DrawingUpdateInfoCol::DeleteAllReference(int32_t commonLevelId, const UT_Id& templateId)
{
    std::erase_if(m_infos, [&](const DD_DrawingUpdateInfo& info) {
        return info.GetCommonLevelId() == commonLevelId && info.GetTemplateId() == templateId;
    });
}

bool DD_DrawingUpdateInfoCol::GetAuthorisation(
    int32_t commonLevelId, int32_t drawingId, const UT_String& drawingName) const
{
    // With both keys off, neither test below would filter by drawing, and the first entry of the
    // level would decide for every drawing.
    if (!m_byDrawingId && !m_byDrawingName)
        return false;
    for (const DD_DrawingUpdateInfo& info : m_infos) {
        if (info.GetCommonLevelId() != commonLevelId)
            continue;
        if (m_byDrawingId && info.GetDrawingId() != drawingId)
            continue;
        if (m_byDrawingName && info.GetDrawingName().compare_nocase(drawingName) != 0)
            continue;
        // The first fit ends the search even when its decision is false; later entries are not
        // consulted.
        return info.IsAuthorised();
    }
    return false;
}

bool DD_DrawingUpdateInfoCol::GetAuthorisation(
    int32_t commonLevelId, const UT_Id& templateId, const UT_Id& templateDrawingId) const
{
    if (!m_byDrawingId && !m_byDrawingName)
        return false;
    for (const DD_DrawingUpdateInfo& info : m_infos) {
        if (info.GetCommonLevelId() != commonLevelId || info.GetTemplateId() != templateId)
            continue;
        if (m_byDrawingId && info.GetTemplateDrawingId() != templateDrawingId)
            continue;
        return info.IsAuthorised();
    }
    return false;
}

/*
 * Describes one drawing affected by a template update, with three ways to match it and an order
 * for sorting. All three matches require the same common level id and differ in what identifies
 * the drawing within it.
 */
#include "DD_DrawingUpdateInfo.h"

// Three ids share the type UT_Id, and templateDrawingId comes after the names, so swapped
// arguments would still compile.
DD_DrawingUpdateInfo::DD_DrawingUpdateInfo(int32_t commonLevelId, int32_t drawingId, const UT_Id& templateId,
    const UT_Id& templateVersionId, const UT_String& drawingName, const UT_String& displayName,
    const UT_Id& templateDrawingId, bool modified, bool isNew, bool sameLevelName)
    : m_commonLevelId(commonLevelId)
    , m_drawingId(drawingId)
    , m_templateDrawingId(templateDrawingId)
    , m_templateId(templateId)
    , m_templateVersionId(templateVersionId)
    , m_drawingName(drawingName)
    , m_displayName(displayName)
    , m_modified(modified)
    , m_new(isNew)
    , m_sameLevelName(sameLevelName)
{ }

// New drawings of one level all carry -1 and look equal here; the name and template overloads can
// tell them apart.
bool DD_DrawingUpdateInfo::IsEqual(int32_t commonLevelId, int32_t drawingId) const
{
    return m_commonLevelId == commonLevelId && m_drawingId == drawingId;
}

bool DD_DrawingUpdateInfo::IsEqual(int32_t commonLevelId, const UT_String& drawingName) const
{
    return m_commonLevelId == commonLevelId && m_drawingName.compare_nocase(drawingName) == 0;
}

bool DD_DrawingUpdateInfo::IsEqual(int32_t commonLevelId, const UT_Id& templateId, const UT_Id& templateDrawingId) const
{
    return m_commonLevelId == commonLevelId && m_templateId == templateId && m_templateDrawingId == templateDrawingId;
}

bool DD_DrawingUpdateInfo::operator<(const DD_DrawingUpdateInfo& other) const
{
    if (m_commonLevelId != other.m_commonLevelId)
        return m_commonLevelId < other.m_commonLevelId;
    if (m_drawingId != other.m_drawingId)
        return m_drawingId < other.m_drawingId;
    // Within level 5, new drawings "A" and "B" sort in that order, both before drawing 3, as -1 is
    // less than 3.
    if (m_drawingId == -1)
        return m_displayName < other.m_displayName;
    return false;
}

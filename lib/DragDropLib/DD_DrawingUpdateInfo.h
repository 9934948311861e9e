#pragma once

#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>

// One drawing that an update from a library template would touch: an
// existing drawing (its id) or one the template has and the level lacks
// (drawing id -1). Shared data ids and drawing ids are the scene model's
// 32-bit ids.
class DD_DrawingUpdateInfo
{
public:
    DD_DrawingUpdateInfo(int32_t commonLevelId, int32_t drawingId, const UT_Id& templateId,
        const UT_Id& templateVersionId, const UT_String& drawingName, const UT_String& displayName,
        const UT_Id& templateDrawingId, bool modified, bool isNew, bool sameLevelName);

    int32_t GetCommonLevelId() const { return m_commonLevelId; }
    int32_t GetDrawingId() const { return m_drawingId; }
    const UT_Id& GetTemplateDrawingId() const { return m_templateDrawingId; }
    const UT_Id& GetTemplateId() const { return m_templateId; }
    const UT_Id& GetTemplateVersionId() const { return m_templateVersionId; }
    const UT_String& GetDrawingName() const { return m_drawingName; }
    const UT_String& GetDisplayName() const { return m_displayName; }
    bool IsModified() const { return m_modified; }
    bool IsNew() const { return m_new; }
    bool IsAuthorised() const { return m_authorised; }
    void SetAuthorised(bool authorised) { m_authorised = authorised; }
    bool IsSameLevelName() const { return m_sameLevelName; }

    bool IsEqual(int32_t commonLevelId, int32_t drawingId) const;
    // The name compared without regard to case.
    bool IsEqual(int32_t commonLevelId, const UT_String& drawingName) const;
    bool IsEqual(int32_t commonLevelId, const UT_Id& templateId, const UT_Id& templateDrawingId) const;

    // By shared data id, then drawing id, and between two new drawings by
    // display name.
    bool operator<(const DD_DrawingUpdateInfo& other) const;

private:
    int32_t m_commonLevelId;
    int32_t m_drawingId;
    UT_Id m_templateDrawingId;
    UT_Id m_templateId;
    UT_Id m_templateVersionId;
    UT_String m_drawingName;
    UT_String m_displayName;
    bool m_modified;
    bool m_new;
    bool m_authorised = true;
    bool m_sameLevelName;
};

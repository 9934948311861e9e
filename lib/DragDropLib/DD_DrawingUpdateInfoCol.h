#pragma once

#include "DD_DrawingUpdateInfo.h"
#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>
#include <set>

// The drawings an update from one library template would touch, with the
// user's decision for each, the name of the template's level and whether
// drawings are matched by template drawing id, by name, or both.
class DD_DrawingUpdateInfoCol
{
public:
    using Infos = std::set<DD_DrawingUpdateInfo>;

    // An entry equal in order to one present replaces it.
    void AddInfo(const DD_DrawingUpdateInfo& info);
    Infos::const_iterator Begin() const { return m_infos.begin(); }
    Infos::const_iterator End() const { return m_infos.end(); }
    std::size_t Count() const { return m_infos.size(); }

    const UT_String& GetTemplateLevelName() const { return m_templateLevelName; }
    void SetTemplateLevelName(const UT_String& name) { m_templateLevelName = name; }
    bool IsDrawingId() const { return m_byDrawingId; }
    bool IsDrawingName() const { return m_byDrawingName; }
    void SetMatching(bool byDrawingId, bool byDrawingName);

    // Whether an entry has that shared data and template.
    bool IsElementReference(int32_t commonLevelId, const UT_Id& templateId) const;
    // Whether an entry has that shared data and template; `isReference`
    // tells whether the first such entry came from a template level of
    // another name than the drawing's level.
    bool IsElementName(int32_t commonLevelId, const UT_Id& templateId, bool& isReference) const;
    void DeleteAllReference(int32_t commonLevelId, const UT_Id& templateId);

    // The decision for an existing drawing; false when nothing matches or
    // no matching is asked.
    bool GetAuthorisation(int32_t commonLevelId, int32_t drawingId, const UT_String& drawingName) const;
    // The decision for a new drawing from a template drawing.
    bool GetAuthorisation(int32_t commonLevelId, const UT_Id& templateId, const UT_Id& templateDrawingId) const;

private:
    Infos m_infos;
    UT_String m_templateLevelName;
    bool m_byDrawingId = true;
    bool m_byDrawingName = true;
};

#pragma once

#include "AS_DopeSheetId.h"
#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

class DD_DragLevel;

// The data of dragged cells: one dragged level per column, left to right,
// with the name and id of the scene they were taken from.
class DD_DragLevelList : public CPersistentObjBase
{
public:
    DD_DragLevelList() = default;
    DD_DragLevelList(const UT_String& name, const AS_DopeSheetId& sceneId)
        : m_name(name)
        , m_sceneId(sceneId)
    { }
    DD_DragLevelList(const DD_DragLevelList&) = delete;
    DD_DragLevelList& operator=(const DD_DragLevelList&) = delete;
    ~DD_DragLevelList() override;

    // The count and each level behind an absent flag, the name (read from
    // file version 45) and the scene id (read from file version 51).
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void AddLevel(DD_DragLevel* level, bool owned);
    virtual uint32_t CountLevel() const;
    // Null beyond the levels.
    virtual DD_DragLevel* GetLevel(uint32_t index) const;
    virtual DD_DragLevel* ChangeOwnership(uint32_t index, bool owned);
    const UT_String& GetName() const { return m_name; }
    const AS_DopeSheetId& GetSceneId() const { return m_sceneId; }

private:
    void Clear();

    std::vector<DD_DragLevel*> m_levels;
    std::vector<bool> m_owned;
    UT_String m_name;
    AS_DopeSheetId m_sceneId;
};

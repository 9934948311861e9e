#pragma once

#include "AS_DopeSheetId.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"

#include <set>

// One scene. This is the stand-in the lower layers are built and tested
// against: it carries the scene id and the level ids only.
class CDopeSheetObj : public CPersistentObjBase
{
public:
    CDopeSheetObj() = default;
    explicit CDopeSheetObj(const AS_DopeSheetId& id)
        : m_id(id)
    { }

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const AS_DopeSheetId& GetId() const { return m_id; }
    bool IsLevelIdExist(DopeSheetLevelId id) const { return m_levelIds.count(id) != 0; }
    void AddLevelId(DopeSheetLevelId id) { m_levelIds.insert(id); }

    AS_DopeSheetId m_id;

private:
    std::set<int32_t> m_levelIds;
};

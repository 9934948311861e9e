#include "AS_ParamGroupLevel.h"

#include "AS_CommonLevel.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<AS_ParamGroupLevel>::s_id = DB_ClassId::AS_ParamGroupLevel;
static CPersistentType<AS_ParamGroupLevel> s_paramGroupLevelType(DB_ClassName::AS_ParamGroupLevel);

AS_ParamGroupLevel::AS_ParamGroupLevel()
    : AS_ClonableLevel(nullptr, DopeSheetLevelId(), kParamGroupLevel)
{ }

AS_ParamGroupLevel::AS_ParamGroupLevel(AS_CommonParamGroupLevel* common, DopeSheetLevelId id)
    : AS_ClonableLevel(common, id, kParamGroupLevel)
{ }

AS_ParamGroupLevel::~AS_ParamGroupLevel() = default;

AS_ParamGroupLevel* AS_ParamGroupLevel::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return new AS_ParamGroupLevel(new AS_CommonParamGroupLevel(name, AS_CommonLevelId(id)), id);
}

void AS_ParamGroupLevel::CreateLevelProperties(CPersistentStore& store) const
{
    if (const AS_CommonLevel* common = GetCommon())
        common->StoreLevelProperties(store);
}

void AS_ParamGroupLevel::DropProperties(CPersistentStore&)
{
    // The shared data's part is read by the drop itself and never renames
    // a parameter group.
}

/*
 * Builds parameter group levels, registers their class for persistence and carries their
 * properties through a drag. What CreateLevelProperties writes is read back by DropProperties in
 * the same order, the base's part first and the shared data's part second.
 */
#include "AS_ParamGroupLevel.h"

#include "AS_CommonLevel.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DD_DragDataStore.h"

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
    // The shared data takes its id from the level's, so both halves carry the same identity.
    return new AS_ParamGroupLevel(new AS_CommonParamGroupLevel(name, AS_CommonLevelId(id)), id);
}

std::unique_ptr<DD_DragDataStore> AS_ParamGroupLevel::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(data.get());
    if (const auto* common = dynamic_cast<const AS_CommonParamGroupLevel*>(GetCommon()))
        common->CreateLevelProperties(data.get());
    return data;
}

void AS_ParamGroupLevel::DropProperties(DD_DragDataStore* data, bool)
{
    if (!data)
        return;
    const DroppedProperties base = ReadDroppedProperties(data->GetStore());
    // The result is discarded, but reading it moves the store past that part; `base`, read first,
    // is what gets applied.
    AS_CommonLevel::LoadLevelProperties(data->GetStore());
    ApplyDroppedProperties(base, false);
}

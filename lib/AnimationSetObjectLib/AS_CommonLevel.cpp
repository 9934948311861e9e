/*
 * Stores the name, clone counter and id that clones share, and registers the two kinds that add no
 * fields. The three values form one fixed sequence, written by Store and read by both Load and
 * LoadLevelProperties, so a change to it concerns all three.
 */
#include "AS_CommonLevel.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DD_DragDataStore.h"

template <> const uint16_t CPersistentType<AS_CommonSoundLevel>::s_id = DB_ClassId::AS_CommonSoundLevel;
static CPersistentType<AS_CommonSoundLevel> s_commonSoundLevelType(DB_ClassName::AS_CommonSoundLevel);
template <> const uint16_t CPersistentType<AS_CommonParamGroupLevel>::s_id = DB_ClassId::AS_CommonParamGroupLevel;
static CPersistentType<AS_CommonParamGroupLevel> s_commonParamGroupLevelType(DB_ClassName::AS_CommonParamGroupLevel);

namespace {
// From this file version the record carries the common level id.
constexpr int32_t kCommonIdVersion = 32;
} // namespace

AS_CommonLevel::AS_CommonLevel(const UT_String& name, AS_CommonLevelId id)
    : m_levelName(name)
    , m_commonLevelId(id)
{ }

AS_CommonLevel::~AS_CommonLevel() = default;

void AS_CommonLevel::Load(CPersistentStore& store)
{
    UT_String name;
    int32_t counter = -1;
    int32_t id = -1;
    // Read into locals first, so a read that throws leaves the level unchanged.
    store >> name >> counter >> id;
    m_levelName = name;
    m_cloneCounter = counter;
    // In a version 31 record the third number is read but ignored, and the level keeps the id it
    // had.
    if (store.GetFileVersion() >= kCommonIdVersion)
        m_commonLevelId = id;
}

void AS_CommonLevel::Store(CPersistentStore& store) const
{
    store << m_levelName << m_cloneCounter << m_commonLevelId;
}

void AS_CommonLevel::SetLevelName(const UT_String& name)
{
    m_levelName = name;
}

const UT_String& AS_CommonLevel::GetLevelName() const
{
    return m_levelName;
}

void AS_CommonLevel::ClearModifiedFlag(bool) { }

// The qualified call avoids virtual dispatch, which would run a derived Store and write the kind's
// own properties twice.
void AS_CommonLevel::StoreLevelProperties(CPersistentStore& store) const
{
    // This part alone: the kinds append their own properties after it.
    AS_CommonLevel::Store(store);
}

void AS_CommonLevel::LoadLevelProperties(CPersistentStore& store)
{
    UT_String name;
    int32_t counter = 0;
    int32_t id = 0;
    store >> name >> counter >> id;
}

void AS_CommonParamGroupLevel::CreateLevelProperties(DD_DragDataStore* store) const
{
    if (store)
        StoreLevelProperties(store->GetStore());
}

void AS_CommonParamGroupLevel::DropLevelProperties(DD_DragDataStore* store)
{
    if (store)
        LoadLevelProperties(store->GetStore());
}

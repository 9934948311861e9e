/*
 * Connects a level to shared data that several clones may own together. Names and the common id
 * are read through that data, so renaming one clone renames its siblings, while the clone number
 * belongs to the level itself. A stored record is the base level, the clone number and then the
 * shared data, and loading must read them in that order. Duplicating and cloning are refused at
 * this level by returning null and false.
 */
#include "AS_ClonableLevel.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "UT_FormatMessage.h"

namespace {
// Shared data of these versions always takes the reading level's id.
constexpr int32_t kLastOldCommonIdVersion = 31;
} // namespace

AS_ClonableLevel::AS_ClonableLevel(AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type)
    : AS_DopeSheetLevelObj(id, type)
    , m_common(common)
{
    // Draws a number from the shared counter, which advances it. Loading later replaces the number
    // with the stored one.
    m_cloneNumber = GetNextCloneId();
}

AS_ClonableLevel::~AS_ClonableLevel() = default;

int32_t AS_ClonableLevel::GetNextCloneId()
{
    return m_common ? m_common->NextCloneNumber() : 0;
}

void AS_ClonableLevel::Load(CPersistentStore& store)
{
    // The qualified name bypasses virtual dispatch, so an override in a derived level does not run
    // here and read its own fields too early.
    AS_ClonableLevel::LoadWithoutCommon(store);
    UT_SharedPtr<AS_CommonLevel> common;
    store >> common;
    m_common = common;
    // The first clone read creates the data; later clones of the same store
    // get the same object back through the store's table of shared objects.
    // A level read with no id (-1) has none to give.
    if (m_common && GetLevelId() != -1) {
        // In a version 31 store, data with id 12 read by level 7 becomes 7; in version 32 it keeps
        // 12, and an id is filled in just when it is -1.
        if (store.GetFileVersion() <= kLastOldCommonIdVersion || m_common->GetId() == -1)
            m_common->SetId(GetLevelId());
    }
}

void AS_ClonableLevel::Store(CPersistentStore& store) const
{
    AS_DopeSheetLevelObj::Store(store);
    store << m_cloneNumber << m_common;
}

void AS_ClonableLevel::StoreWithoutCommon(CPersistentStore& store)
{
    AS_DopeSheetLevelObj::Store(store);
    store << m_cloneNumber;
}

void AS_ClonableLevel::LoadWithoutCommon(CPersistentStore& store)
{
    AS_DopeSheetLevelObj::Load(store);
    int32_t cloneNumber = 0;
    store >> cloneNumber;
    m_cloneNumber = cloneNumber;
}

AS_CommonLevelId AS_ClonableLevel::GetCommonLevelId() const
{
    return m_common ? m_common->GetId() : AS_CommonLevelId(-1);
}

UT_String AS_ClonableLevel::GetLevelName() const
{
    return m_common ? m_common->GetLevelName() : UT_String();
}

UT_String AS_ClonableLevel::GetDecoratedLevelName() const
{
    if (m_common.UseCount() < 2)
        return GetLevelName();
    return UT_FormatMessage(u"%S(%d)", GetLevelName(), m_cloneNumber);
}

void AS_ClonableLevel::SetLevelName(const UT_String& name)
{
    if (m_common)
        m_common->SetLevelName(name);
}

bool AS_ClonableLevel::IsLastClone()
{
    return m_common.UseCount() < 2;
}

bool AS_ClonableLevel::IsCloneBrotherLevel(const AS_DopeSheetLevelObj* other)
{
    return other && other->GetCommonLevelId() == GetCommonLevelId();
}

void AS_ClonableLevel::SetCloneBrother(AS_ClonableLevel* brother)
{
    // The clone number is left as it was, since taking over the data draws no new one.
    if (!m_common && brother)
        m_common = brother->m_common;
}

AS_ClonableLevel* AS_ClonableLevel::Duplicate(const UT_String&, DopeSheetLevelId, bool)
{
    return nullptr;
}

bool AS_ClonableLevel::IsDuplicatable() const
{
    return false;
}

AS_ClonableLevel* AS_ClonableLevel::Clone(const DopeSheetLevelId&, bool)
{
    return nullptr;
}

bool AS_ClonableLevel::IsClonable() const
{
    return false;
}

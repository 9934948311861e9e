/*
 * Owns or borrows the levels of dragged cells and moves them through a store together with the
 * scene's name and id. m_levels and m_owned are parallel, and Clear deletes just the levels whose
 * flag is set. Load builds the new list in locals and swaps it in after the last read, so a failed
 * read keeps the old list. The version limits are tested alike in Store and Load; changing one
 * side alone would shift every field that follows in the stream.
 */
#include "DD_DragLevelList.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DD_DataVersion.h"
#include "DD_DragLevel.h"

#include <memory>

namespace {

constexpr int32_t kFirstNameVersion = 45;
constexpr int32_t kFirstSceneVersion = 51;

} // namespace

DD_DragLevelList::~DD_DragLevelList()
{
    Clear();
}

void DD_DragLevelList::Clear()
{
    for (size_t i = 0; i < m_levels.size(); ++i) {
        if (m_owned[i])
            delete m_levels[i];
    }
    m_levels.clear();
    m_owned.clear();
}

void DD_DragLevelList::AddLevel(DD_DragLevel* level, bool owned)
{
    m_levels.push_back(level);
    m_owned.push_back(owned);
}

uint32_t DD_DragLevelList::CountLevel() const
{
    return static_cast<uint32_t>(m_levels.size());
}

DD_DragLevel* DD_DragLevelList::GetLevel(uint32_t index) const
{
    return index < m_levels.size() ? m_levels[index] : nullptr;
}

DD_DragLevel* DD_DragLevelList::ChangeOwnership(uint32_t index, bool owned)
{
    if (index >= m_levels.size())
        return nullptr;
    // Passing false hands the returned level to the caller, who must then delete it; the list goes
    // on pointing to it.
    m_owned[index] = owned;
    return m_levels[index];
}

void DD_DragLevelList::Store(CPersistentStore& store) const
{
    store << CountLevel();
    for (const DD_DragLevel* level : m_levels) {
        store << (level == nullptr);
        if (level)
            store.StoreObject(level);
    }
    // The name and the scene id are written only where a reader looks for
    // them, so that a list inside a larger record ends where it is read.
    if (store.GetFileVersion() >= kFirstNameVersion)
        store << m_name;
    if (store.GetFileVersion() >= kFirstSceneVersion)
        store << m_sceneId;
}

void DD_DragLevelList::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    uint32_t count = 0;
    store >> count;
    // Each entry holds at least its absent flag.
    store.RequireRemaining(count);
    std::vector<std::unique_ptr<DD_DragLevel>> levels;
    for (uint32_t i = 0; i < count; ++i) {
        bool absent = true;
        store >> absent;
        if (absent) {
            // An absent level keeps its place, so the index of each later level still matches its
            // column.
            levels.emplace_back();
            continue;
        }
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        // The object stays in its unique_ptr until its class is known, so one of the wrong class
        // is freed by the throw.
        auto* level = dynamic_cast<DD_DragLevel*>(object.get());
        if (!level)
            throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
        object.release();
        levels.emplace_back(level);
    }
    UT_String name;
    AS_DopeSheetId sceneId;
    // A version 50 stream has a name but no scene id. What the stream lacks keeps its default here
    // and still replaces the old member below.
    if (store.GetFileVersion() >= kFirstNameVersion)
        DD_LoadText(store, name);
    if (store.GetFileVersion() >= kFirstSceneVersion)
        store >> sceneId;
    Clear();
    for (auto& level : levels) {
        m_levels.push_back(level.release());
        // Set for an absent level as well, which does no harm because deleting null does nothing.
        m_owned.push_back(true);
    }
    m_name = std::move(name);
    m_sceneId = sceneId;
}

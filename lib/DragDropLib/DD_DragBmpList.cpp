/*
 * Keeps image names with their paths and streams them as a counted list. Loading builds a new list
 * aside, so a failed read leaves the old one whole.
 */
#include "DD_DragBmpList.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"

#include <cstdint>

void DD_DragBmpList::AddBmpPath(const UT_String& name, const UT_String& path)
{
    m_paths[name] = path;
}

void DD_DragBmpList::Store(CPersistentStore& store) const
{
    store << static_cast<int32_t>(m_paths.size());
    for (const auto& [name, path] : m_paths)
        store << name << path;
    store << m_basePath;
}

void DD_DragBmpList::Load(CPersistentStore& store)
{
    int32_t count = 0;
    // A count of 3 asks for 24 bytes up front; a negative one asks for none and gives an empty
    // list.
    store >> count;
    // Each pair holds at least two string lengths.
    store.RequireRemaining(uint64_t(count > 0 ? count : 0) * 8);
    std::map<UT_String, UT_String> paths;
    for (int32_t i = 0; i < count; ++i) {
        UT_String name;
        UT_String path;
        DD_LoadText(store, name);
        DD_LoadText(store, path);
        // Of two pairs with the same name, the later wins.
        paths[name] = std::move(path);
    }
    UT_String basePath;
    DD_LoadText(store, basePath);
    m_paths = std::move(paths);
    m_basePath = std::move(basePath);
}

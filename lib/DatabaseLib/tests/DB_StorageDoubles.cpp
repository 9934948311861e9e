/*
 * Persistent test objects whose storing can be made to fail part-way, and helpers that turn a
 * folder tree into a map for comparison. Load reads fields in the order Store writes them. Each
 * failure switch throws after something has already been written, so the caller is left with
 * partial output to deal with.
 */
#include "DB_StorageDoubles.h"

#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"

#include <fstream>
#include <iterator>

// Specialised ahead of the type objects below, because an explicit specialisation must come before
// any use that would instantiate the member.
template <> const uint16_t CPersistentType<GR_VectorDrawingObj>::s_id = DB_ClassId::GR_VectorDrawingObj;
template <> const uint16_t CPersistentType<TB_CatalogRootNode>::s_id = DB_ClassId::TB_CatalogRootNode;

namespace {
CPersistentType<GR_VectorDrawingObj> s_drawingType(DB_ClassName::GR_VectorDrawingObj);
CPersistentType<TB_CatalogRootNode> s_rootType(DB_ClassName::TB_CatalogRootNode);
} // namespace

void GR_VectorDrawingObj::Load(CPersistentStore& store)
{
    int32_t count = 0;
    store >> count;
    // Checked before the resize: a count of -1 cast to size_t would ask for an enormous vector.
    if (count < 0 || count > 100000)
        throw DB_Exception("bad count");
    m_values.resize(static_cast<std::size_t>(count));
    for (int32_t& v : m_values)
        store >> v;
}

void GR_VectorDrawingObj::Store(CPersistentStore& store) const
{
    store << static_cast<int32_t>(m_values.size());
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // With m_failAfter 2 and five values, the count 5 and two values are written before the
        // throw; a limit of 5 or more never triggers.
        if (m_failAfter >= 0 && static_cast<int>(i) == m_failAfter)
            throw DB_Exception("drawing store failed");
        store << m_values[i];
    }
}

void TB_CatalogRootNode::Load(CPersistentStore& store)
{
    store >> m_name;
}

void TB_CatalogRootNode::Store(CPersistentStore& store) const
{
    store << m_name;
    if (m_fail)
        throw DB_Exception("catalogue store failed");
}

namespace dbtest {

void TestAnimationSet::Load(CPersistentStore& store)
{
    m_rootSeen = CDatabaseManager::GetProjectRootBeingStoredOrLoaded();
    store >> m_text;
}

void TestAnimationSet::Store(CPersistentStore& store) const
{
    // Captured during the call; the member is mutable because Store is const.
    m_rootSeen = CDatabaseManager::GetProjectRootBeingStoredOrLoaded();
    store << m_text;
    if (m_fail)
        throw DB_Exception("set store failed");
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> items;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        // Keys are relative to the root, so trees in different places can compare equal.
        items[name] = entry.is_directory() ? std::string("<dir>") : ReadFile(entry.path());
    }
    return items;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PL_FileSpec Spec(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.c_str()));
}

} // namespace dbtest

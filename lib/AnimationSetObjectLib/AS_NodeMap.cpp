/*
 * Keeps library nodes in a map ordered by the id that the accessor from
 * AS_TemplateLibraryAccess::Get() gives them. Without that accessor nothing can be inserted or
 * found by path, while Find and Remove work on the map alone.
 */
#include "AS_NodeMap.h"

#include "AS_TemplateLibraryAccess.h"

bool AS_NodeMap::Insert(TB_Node* node)
{
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    if (!node || !access)
        return false;
    return m_nodes.emplace(access->GetGuid(*node), node).second;
}

TB_Node* AS_NodeMap::Find(const UT_Id& id) const
{
    const auto found = m_nodes.find(id);
    return found == m_nodes.end() ? nullptr : found->second;
}

TB_Node* AS_NodeMap::Remove(const UT_Id& id)
{
    const auto found = m_nodes.find(id);
    if (found == m_nodes.end())
        return nullptr;
    TB_Node* node = found->second;
    m_nodes.erase(found);
    return node;
}

TB_TemplateNode* AS_NodeMap::CompatibilityFind(UT_String path, bool local) const
{
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    if (!access)
        return nullptr;
    const UT_String key = UT_String(local ? u"Local/" : u"Global/") + path;
    for (const auto& [id, node] : m_nodes) {
        if (node && access->GetFullDisplayName(*node) == key) {
            if (TB_TemplateNode* found = access->AsTemplate(node))
                return found;
            // A node with the right name that is no template ends the scan; the lookup then goes
            // on to TryRecover instead of trying further nodes.
            break;
        }
    }
    TB_Node* recovered = access->TryRecover(key, local);
    return recovered ? access->AsTemplate(recovered) : nullptr;
}

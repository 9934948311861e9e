#include "TB_Node.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "TB_CatalogNode.h"

#include <algorithm>

namespace {

UT_String ExtensionOf(const UT_String& name)
{
    const auto dot = name.rfind(u'.');
    return dot == UT_String::npos ? UT_String() : UT_String(name.substr(dot + 1));
}

bool EqualIgnoringCase(const UT_String& a, const UT_String& b)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

} // namespace

TB_Node::TB_Node(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified)
    : m_modified(modified)
    , m_parent(parent)
    , m_name(name)
    , m_extension(ExtensionOf(name))
    , m_type(type)
{ }

UT_String TB_Node::GetFullDisplayName() const
{
    return m_parent ? m_parent->GetFullDisplayName() + UT_String(u"/") + m_name : m_name;
}

bool TB_Node::Rename(const UT_String& name)
{
    UT_String target = name;
    if (target.find(u'.') == UT_String::npos && m_type != kCatalog && !m_extension.empty())
        target += UT_String(u".") + m_extension;
    if (EqualIgnoringCase(target, m_name))
        return false;
    if (m_previousName.empty())
        m_previousName = m_name;
    m_name = target;
    m_modified = true;
    return true;
}

bool TB_Node::IsRename() const
{
    return !m_previousName.empty() && m_previousName != m_name;
}

void TB_Node::Store(CPersistentStore& store) const
{
    if (store.IsStream1File())
        store << m_previousName;
    store << m_name << m_id << m_extension << m_savePath << uint32_t(m_type);
}

void TB_Node::Load(CPersistentStore& store)
{
    UT_String previousName;
    if (store.IsStream1File())
        store >> previousName;
    UT_String name;
    UT_Id id(0);
    UT_String extension;
    UT_String savePath;
    uint32_t type = 0;
    store >> name >> id >> extension >> savePath >> type;
    UT_Id linkSourceId(0);
    if (store.GetFileVersion() > 10001)
        store >> linkSourceId;
    m_previousName = std::move(previousName);
    m_name = std::move(name);
    m_id = id;
    m_extension = std::move(extension);
    m_savePath = std::move(savePath);
    m_type = NodeType(type);
    m_linkSourceId = linkSourceId;
    m_modified = store.IsStream1File();
}

#include "TB_CatalogNode.h"

#include "AS_MediaManager.h"
#include "CPersistentStore.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragObject.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <algorithm>
#include <memory>
#include <string>

TB_CatalogNode::TB_CatalogNode(TB_CatalogNode* parent, const UT_String& name, bool modified)
    : TB_Node(parent, name, kCatalog, modified)
{ }

TB_CatalogNode::~TB_CatalogNode()
{
    for (TB_Node* child : m_children)
        delete child;
}

DD_DragFileDescriptor* TB_CatalogNode::CreateDragFileDescriptor() const
{
    return new DD_DragCatalogFileDescriptor;
}

void TB_CatalogNode::AddChild(TB_Node* node)
{
    if (!node)
        return;
    const bool present = std::any_of(m_children.begin(), m_children.end(),
        [node](const TB_Node* child) { return child->GetGuid() == node->GetGuid(); });
    if (!present)
        m_children.push_back(node);
    if (AS_MediaManager* manager = AS_MediaManager::GetInstance())
        manager->InsertTemplateNode(node);
    if (auto* folder = dynamic_cast<TB_CatalogNode*>(node)) {
        // Registers the subtree; no child is appended twice.
        const std::vector<TB_Node*> children = folder->m_children;
        for (TB_Node* child : children)
            folder->AddChild(child);
    }
    SetModif(true);
}

void TB_CatalogNode::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_children.size());
    for (const TB_Node* child : m_children)
        store.StoreObject(child);
    TB_Node::Store(store);
}

void TB_CatalogNode::Load(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    // Each child holds at least its class id.
    store.RequireRemaining(uint64_t(count) * 2);
    std::vector<std::unique_ptr<TB_Node>> children;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        if (auto* node = dynamic_cast<TB_Node*>(object.get())) {
            object.release();
            children.emplace_back(node);
        }
    }
    TB_Node::Load(store);
    for (TB_Node* child : m_children)
        delete child;
    m_children.clear();
    for (auto& child : children)
        m_children.push_back(child.release());
}

TB_Node* TB_CatalogNode::RemoveChild(TB_Node* node)
{
    const auto at = std::find(m_children.begin(), m_children.end(), node);
    if (!node || at == m_children.end())
        return nullptr;
    m_children.erase(at);
    if (AS_MediaManager* manager = AS_MediaManager::GetInstance())
        manager->RemoveTemplateNode(node->GetGuid());
    SetModif(true);
    return node;
}

bool TB_CatalogNode::DetermineFileName(
    UT_String& extension, DD_DragObject& drag, const DD_DropMode&, const TB_Node*, bool& isTemplate)
{
    isTemplate = dynamic_cast<DD_DragLevelDescriptorList*>(drag.GetDragObjectDescriptor()) != nullptr;
    if (!isTemplate)
        return false;
    const UT_Config* config = UT_Config::Instance();
    extension = config ? config->GetConfig(UT_ConfigKey::kTemplateExtension) : UT_String(u"kvt");
    return true;
}

UT_String TB_CatalogNode::GetUniqName(const UT_String& name) const
{
    const auto taken = [this](const UT_String& candidate) {
        return std::any_of(m_children.begin(), m_children.end(),
            [&candidate](const TB_Node* child) { return UT_CompareNoCase(child->GetName(), candidate) == 0; });
    };
    if (!taken(name))
        return name;
    const auto dot = name.rfind(u'.');
    const UT_String stem = dot == UT_String::npos ? name : UT_String(name.substr(0, dot));
    const UT_String extension = dot == UT_String::npos ? UT_String() : UT_String(name.substr(dot));
    for (int n = 2;; ++n) {
        UT_String candidate(stem);
        candidate.append(UT_String((" " + std::to_string(n)).c_str()));
        candidate.append(extension);
        if (!taken(candidate))
            return candidate;
    }
}

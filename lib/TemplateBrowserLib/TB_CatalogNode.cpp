#include "TB_CatalogNode.h"

#include "AS_MediaManager.h"
#include "CPersistentStore.h"
#include "DD_DragFileDescriptor.h"

#include <algorithm>
#include <memory>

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

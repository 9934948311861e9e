/*
 * Adds a node to a catalogue folder or takes it out, as a pair of commands that create each other
 * as their reverse. Ownership of the node moves with them: the folder holds it while it is in the
 * catalogue, the TB_NewNodeCommand while it is out.
 */
#include "TB_NewNodeCommand.h"

#include "TB_CatalogNode.h"

TB_NewNodeCommand::TB_NewNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
    const UT_Id& catalogueId, const UT_String& name, const AS_DopeSheetId& scene)
    : m_node(node)
    , m_list(list)
    , m_tree(tree)
    , m_catalogueId(catalogueId)
    , m_name(name)
    , m_scene(scene)
{ }

TB_NewNodeCommand::~TB_NewNodeCommand()
{
    // Frees a node that is still outside the catalogue; after a successful Execute the pointer is
    // null.
    delete m_node;
}

UT_Command* TB_NewNodeCommand::Execute()
{
    TB_CatalogNode* catalogue = m_node ? m_node->GetParentNode() : nullptr;
    if (!catalogue || catalogue->GetGuid() != m_catalogueId)
        return NothingChanged();
    TB_Node* node = m_node;
    // Cleared before the folder takes the node, or the destructor would delete a node in use.
    m_node = nullptr;
    catalogue->AddChild(node);
    return new TB_DeleteNodeCommand(node, m_list, m_tree, m_catalogueId, m_name, m_scene);
}

TB_DeleteNodeCommand::TB_DeleteNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree,
    const UT_Id& catalogueId, const UT_String& name, const AS_DopeSheetId& scene)
    : m_node(node)
    , m_list(list)
    , m_tree(tree)
    , m_catalogueId(catalogueId)
    , m_name(name)
    , m_scene(scene)
{ }

UT_Command* TB_DeleteNodeCommand::Execute()
{
    TB_CatalogNode* catalogue = m_node ? m_node->GetParentNode() : nullptr;
    if (!catalogue || !catalogue->RemoveChild(m_node))
        return NothingChanged();
    return new TB_NewNodeCommand(m_node, m_list, m_tree, m_catalogueId, m_name, m_scene);
}

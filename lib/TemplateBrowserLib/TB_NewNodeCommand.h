#pragma once

#include "AS_DopeSheetId.h"
#include "UT_Command.h"
#include "UT_Id.h"
#include "UT_String.h"

class TB_LeftTreeCtrlIntr;
class TB_Node;
class TB_RightListCtrlIntr;

// Adds a node to its catalogue folder (the node's parent); the reverse is the
// TB_DeleteNodeCommand that takes it out again. Owns the node until it runs.
// TODO(TemplateBrowserLib): the two views are kept but not yet refreshed
// (the item list has no refresh interface yet); the art-library panel
// refreshes after its own export.
class TB_NewNodeCommand : public UT_Command
{
public:
    TB_NewNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, const UT_Id& catalogueId,
        const UT_String& name, const AS_DopeSheetId& scene);
    TB_NewNodeCommand(const TB_NewNodeCommand&) = delete;
    TB_NewNodeCommand& operator=(const TB_NewNodeCommand&) = delete;
    ~TB_NewNodeCommand() override;

    // Null when the node has no catalogue folder of that id.
    UT_Command* Execute() override;

private:
    TB_Node* m_node;
    TB_RightListCtrlIntr* m_list;
    TB_LeftTreeCtrlIntr* m_tree;
    UT_Id m_catalogueId;
    UT_String m_name;
    AS_DopeSheetId m_scene;
};

// Takes a node out of its catalogue folder; the reverse adds it back.
class TB_DeleteNodeCommand : public UT_Command
{
public:
    TB_DeleteNodeCommand(TB_Node* node, TB_RightListCtrlIntr* list, TB_LeftTreeCtrlIntr* tree, const UT_Id& catalogueId,
        const UT_String& name, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;

private:
    TB_Node* m_node;
    TB_RightListCtrlIntr* m_list;
    TB_LeftTreeCtrlIntr* m_tree;
    UT_Id m_catalogueId;
    UT_String m_name;
    AS_DopeSheetId m_scene;
};

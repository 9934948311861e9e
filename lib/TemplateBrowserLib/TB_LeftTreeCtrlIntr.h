#pragma once

#include "TB_ItemId.h"

class CAnimationSetObj;
class TB_ItemElem;
class UT_Id;
class TB_CatalogRootNode;
class TB_Node;
class TB_RightListCtrl;

// What the art library's left pane shows an element with (a carousel
// button or a tree item); the collection's elements point to it.
class TB_LeftTreeCtrlItemIntr
{
public:
    virtual ~TB_LeftTreeCtrlItemIntr() = default;
};

// The left pane of the art library as the panel, the item list and the
// library commands reach it: it shows the collections, and the item list
// shows the content of its selection.
class TB_LeftTreeCtrlIntr
{
public:
    virtual ~TB_LeftTreeCtrlIntr() = default;

    virtual void SetRightPane(TB_RightListCtrl* list) = 0;
    virtual void ConnectToAnimationSet(CAnimationSetObj* set) = 0;
    // Rebuilds from the template manager's open catalogues.
    virtual void CrtlSyncToRootNodes() = 0;
    // The item showing the node with `id` (a deleted catalogue folder) goes;
    // true when there was one.
    virtual bool RemoveTBItem(TB_Node* node, const UT_Id& id) = 0;
    // Shows the node (a new catalogue folder) beside the item of its parent
    // catalogue `parentId`; true when it was added.
    virtual bool InsertTBItem(TB_Node* node, const UT_Id& parentId) = 0;
    // The node with `id` has a new name to show.
    virtual bool SetParentNameAndSort(TB_Node* node, const UT_Id& id) = 0;
    // 0 when nothing is selected.
    virtual TB_ItemId GetSelectedItemId() const = 0;
    virtual bool CopyToClipboard(const TB_ItemElem&) { return false; }
    virtual void Paste() { }
    // The node `nodeId` left the catalogue `catalogueId`.
    virtual void RefreshForRemove(const UT_Id& /*catalogueId*/, const UT_Id& /*nodeId*/) { }
    // The node entered the catalogue `catalogueId`.
    virtual void RefreshForAdd(const UT_Id& /*catalogueId*/, TB_Node* /*node*/) { }
    // The selected item's catalogue read afresh from its file, or null.
    virtual TB_CatalogRootNode* ReloadRoot() = 0;
    virtual void triggerUpdate() { }
};

#pragma once

#include "TB_Node.h"

#include <vector>

class DD_DragObject;
class DD_DropMode;

// A folder of a catalogue: its children in the order they were added.
// Owns them.
class TB_CatalogNode : public TB_Node
{
public:
    TB_CatalogNode(TB_CatalogNode* parent, const UT_String& name, bool modified);
    TB_CatalogNode(const TB_CatalogNode&) = delete;
    TB_CatalogNode& operator=(const TB_CatalogNode&) = delete;
    ~TB_CatalogNode() override;

    // The children (a count, then each framed by its class id; a loaded
    // child that is no node is dropped), then the node's own record. A
    // count beyond the bytes left is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;

    std::vector<TB_Node*>::const_iterator Begin() const { return m_children.begin(); }
    std::vector<TB_Node*>::const_iterator End() const { return m_children.end(); }
    // Appends the node unless a child has its id, registers it (and, for a
    // folder, its whole subtree) with the current project's media manager
    // and marks this folder modified. The caller sets the node's parent.
    void AddChild(TB_Node* node);
    // Takes the child out of the folder (and out of the project's media
    // manager) and hands it to the caller; null when it is no child.
    TB_Node* RemoveChild(TB_Node* node);

    // The file name a drag object becomes in a catalogue: for a drag of
    // levels, the extension of template files (`isTemplate` set); false for
    // any other drag.
    static bool DetermineFileName(
        UT_String& extension, DD_DragObject& drag, const DD_DropMode& mode, const TB_Node* node, bool& isTemplate);
    // `name`, or the name with " 2", " 3", ... before its extension, whichever
    // no child has (letter case ignored).
    UT_String GetUniqName(const UT_String& name) const;

private:
    std::vector<TB_Node*> m_children;
};

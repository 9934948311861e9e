#pragma once

#include "TB_Node.h"

#include <vector>

class DD_DragObject;
class DD_DropMode;
class TB_TemplateNode;

// A folder of a catalogue: its children in the order they were added.
// Owns them.
class TB_CatalogNode : public TB_Node
{
public:
    // For the class registry: no parent, no name.
    TB_CatalogNode();
    TB_CatalogNode(TB_CatalogNode* parent, const UT_String& name, bool modified);
    TB_CatalogNode(const TB_CatalogNode&) = delete;
    TB_CatalogNode& operator=(const TB_CatalogNode&) = delete;
    ~TB_CatalogNode() override;

    // The children (a count, then each framed by its class id; a loaded
    // child that is no node is dropped), then the node's own record. A
    // count beyond the bytes left is the storage error; on any error nothing
    // read is kept.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;
    UT_String GetArtistName() const override { return UT_String(); }
    UT_String GetCopyright() const override { return UT_String(); }
    uint32_t GetSize() const override { return 0; }
    // An empty folder of the same parent and name, not modified.
    TB_Node* DuplicateNode() const override;
    // True when the folder's own mark or, in child order, a child's is set.
    bool IsSomethingModified() const override;
    // The folder's own, then each child's.
    void SaveWasSuccessfull() override;
    // Every child's parent becomes this folder, then this folder's parent.
    void SetParentNode(TB_CatalogNode* parent) override;
    // Applied to each child.
    void RemoveFromOldPath(const PL_FileSpec& folder) const override;
    bool IsUniqueSavePath(const UT_String& fileName) const override;
    void GetAllSavePath(std::set<UT_String>& paths) const override;

    std::vector<TB_Node*>::const_iterator Begin() const { return m_children.begin(); }
    std::vector<TB_Node*>::const_iterator End() const { return m_children.end(); }
    std::size_t GetChildCount() const { return m_children.size(); }
    // Appends the node unless a child has its id, registers it (and, for a
    // folder, its whole subtree) with the current project's media manager
    // and marks this folder modified. The caller sets the node's parent.
    void AddChild(TB_Node* node);
    // Destroys the child (a folder's children first), takes it out of the
    // project's media manager and puts its file on the catalogue's list of
    // files to delete at the next save. Returns the position after it; End()
    // when it is no child.
    std::vector<TB_Node*>::const_iterator DeleteChild(TB_Node* node);
    // Takes the child out of the folder (and out of the project's media
    // manager) and hands it to the caller; null when it is no child.
    TB_Node* RemoveChild(TB_Node* node);
    // Appends copies of the children, in their order, to `destination`:
    // each remembers the node it copies (its link source id); copied
    // folders receive copies of their children the same way. Nothing is
    // registered or marked modified.
    void CopyChildren(TB_CatalogNode* destination) const;
    // The node of that full display name in this subtree, descending only
    // into children whose full display name is a whole-component prefix of
    // `fullDisplayName`; null when there is none.
    TB_Node* Find(const UT_String& fullDisplayName);
    // At least one child is a folder.
    bool HasChildren() const;
    // A direct child has this name, letter case ignored.
    bool IsPresentInVisibleList(const UT_String& name) const;
    bool IsDuplicateName(const UT_String& name) const;

    // The name of a new item for a drop of `drag` (without its extension),
    // and the extension returned: a library or file drag names its file
    // (`node`'s name when given), a drag of levels takes the level list's
    // name and the template extension. `renameAfter` tells that the user
    // should be offered to rename the new item. Any other drag leaves `name`
    // alone and returns it.
    static UT_String DetermineFileName(
        UT_String& name, DD_DragObject& drag, const DD_DropMode& mode, const TB_Node* node, bool& renameAfter);
    // `name`, or the first of GetNewName's successors that no child has
    // (letter case ignored).
    UT_String GetUniqName(const UT_String& name) const;
    // The next name of the sequence Walk.kvt, Walk(2).kvt, Walk(3).kvt.
    static void GetNewName(UT_String& name);

    // A new unattached node for a dragged object: a copy of the library item
    // or folder a file drag names, or a template of dragged levels; null for
    // any other drag. A file drag naming no library node throws
    // std::runtime_error "can't paste".
    TB_Node* CreateFileNode(const UT_String& name, DD_DragObject& drag, TB_Node* source);
    // A new unattached item of the kind (1 template, 2 image, 3 movie, 4
    // sound) for the file, named `name` or the file's name, made unique in
    // this folder; null, after a warning, for another kind.
    TB_Node* CreateNodeFromFile(const PL_FileSpec& file, int kind, const UT_String& name);

protected:
    // Destroys the children without unregistering them.
    void DestroyChildren();

private:
    // Copies the children into `destination` (see CopyChildren).
    void CopyChildrenInto(TB_CatalogNode& destination) const;

    std::vector<TB_Node*> m_children;
    bool m_warnOnChangedName = false;
    bool m_uniqueNames = true;
};

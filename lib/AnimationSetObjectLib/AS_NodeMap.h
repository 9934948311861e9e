#pragma once

#include "UT_Id.h"
#include "UT_String.h"

#include <map>

class CDopeSheetObj;
class CM_PaletteList;
class TB_Node;
class TB_TemplateNode;

// What the scene model asks of the art library's nodes and template manager.
// The library lives above the scene model, so it installs this once at
// start-up; without it no node has a name and nothing is recovered.
class AS_TemplateLibraryAccess
{
public:
    virtual ~AS_TemplateLibraryAccess() = default;

    virtual UT_Id GetNodeId(const TB_Node& node) const = 0;
    // The node's path as the user sees it: library, folders, node name.
    virtual UT_String GetFullDisplayName(const TB_Node& node) const = 0;
    // The node as a template item, null when it is none.
    virtual TB_TemplateNode* AsTemplate(TB_Node* node) const = 0;
    // The template manager's rebuilding of an item from a library path whose
    // catalogue entry is missing; null when its file is gone too.
    virtual TB_TemplateNode* TryRecover(const UT_String& path, bool local) const = 0;
    // The template item as a node (its base); null by default.
    virtual TB_Node* AsNode(TB_TemplateNode* node) const;
    // The node's own name; empty by default.
    virtual UT_String GetNodeName(const TB_Node& node) const;
    // Drops the template's animation into an empty private scene (inserting
    // at the first visible position, copying its drawings, palettes going to
    // `palettes`); false when it cannot. No template loads by default.
    virtual bool DropTemplateToDopeSheet(TB_TemplateNode& node, CDopeSheetObj& scene, CM_PaletteList& palettes);
    // Tells the library that the template could not be loaded.
    virtual void FailToLoad(TB_TemplateNode& node);

    // Not owned; null uninstalls.
    static void Install(AS_TemplateLibraryAccess* access);
    static AS_TemplateLibraryAccess* Get();
};

// The media manager's index of the library nodes that linked animations
// refer to, by the node's own id (the nodes are not owned). It also finds a
// template by its library path for projects that name templates by path.
class AS_NodeMap
{
public:
    // False, and nothing changes, when the id is mapped already.
    bool Insert(TB_Node* node);
    TB_Node* Find(const UT_Id& id) const;
    // The removed node; null when the id is not mapped.
    TB_Node* Remove(const UT_Id& id);
    // The template displayed as "Local/<path>" (local) or "Global/<path>",
    // first in id order; else the template manager's recovery of that path.
    TB_TemplateNode* CompatibilityFind(UT_String path, bool local) const;

    bool IsEmpty() const { return m_nodes.empty(); }

private:
    std::map<UT_Id, TB_Node*> m_nodes;
};

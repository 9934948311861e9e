#pragma once

#include "UT_Id.h"
#include "UT_String.h"

class AS_COVisIdx;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DropMode;
class TB_Node;
class TB_TemplateNode;

// What the scene model asks of the art library (its nodes, template items
// and template manager) and of the drop of a library template into a scene.
// Both live above the scene model, so the application installs this once at
// start-up; each operation stands for the library's operation of the same
// name. Without it no node has an id or a name, nothing is recovered and no
// template loads.
class AS_TemplateLibraryAccess
{
public:
    virtual ~AS_TemplateLibraryAccess() = default;

    // TB_Node: its id, its name, and its path as the user sees it (library,
    // folders, node name).
    virtual UT_Id GetGuid(const TB_Node& node) const = 0;
    virtual UT_String GetName(const TB_Node& node) const = 0;
    virtual UT_String GetFullDisplayName(const TB_Node& node) const = 0;
    // The node as a template item (null when it is none), and back.
    virtual TB_TemplateNode* AsTemplate(TB_Node* node) const = 0;
    virtual TB_Node* AsNode(TB_TemplateNode* node) const = 0;
    // TB_TemplateNode::FailToLoad: opening the item's animation failed.
    virtual void FailToLoad(const TB_TemplateNode& node) const = 0;
    // TB_TemplateMgr::GetInstance()->TryRecover: rebuilds an item from a
    // library path ("Global/..." or "Local/...") whose catalogue entry is
    // missing while its file is there; null otherwise.
    virtual TB_Node* TryRecover(const UT_String& path, bool local) const = 0;
    // DD_DropTemplateNodeUtil::DropTemplateToDopeSheet, with the drag file
    // descriptor the template item makes (CreateDragFileDescriptor): drops
    // the template's levels into `scene`; whether it did.
    virtual bool DropTemplateToDopeSheet(TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        CAnimationSetObj* set, const DD_DropMode& mode, const AS_COVisIdx& position, int frame, bool asChild,
        bool notify) const = 0;

    // Not owned; null uninstalls.
    static void Install(AS_TemplateLibraryAccess* access);
    static AS_TemplateLibraryAccess* Get();
};

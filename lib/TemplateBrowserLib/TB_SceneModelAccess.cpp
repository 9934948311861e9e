/*
 * Lets the scene model use library nodes through the abstract AS_TemplateLibraryAccess, without
 * knowing the node classes. Most calls go straight to the node or the template manager; the
 * template drop goes through a function pointer that is installed separately.
 */
#include "TB_SceneModelAccess.h"

#include "AS_TemplateLibraryAccess.h"
#include "TB_Node.h"
#include "TB_PersistentClasses.h"
#include "TB_TemplateMgr.h"
#include "TB_TemplateNode.h"

namespace {

TB_TemplateDropFunction s_templateDrop = nullptr;

class SceneModelAccess : public AS_TemplateLibraryAccess
{
public:
    UT_Id GetGuid(const TB_Node& node) const override { return node.GetGuid(); }
    UT_String GetName(const TB_Node& node) const override { return node.GetName(); }
    UT_String GetFullDisplayName(const TB_Node& node) const override { return node.GetFullDisplayName(); }
    // Null for a node that is no template, such as a folder or an image.
    TB_TemplateNode* AsTemplate(TB_Node* node) const override { return dynamic_cast<TB_TemplateNode*>(node); }
    TB_Node* AsNode(TB_TemplateNode* node) const override { return node; }
    void FailToLoad(const TB_TemplateNode& node) const override { node.FailToLoad(); }
    TB_Node* TryRecover(const UT_String& path, bool local) const override
    {
        return TB_TemplateMgr::GetInstance()->TryRecover(path, local);
    }
    bool DropTemplateToDopeSheet(TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        CAnimationSetObj* set, const DD_DropMode& mode, const AS_COVisIdx& position, int frame, bool asChild,
        bool notify) const override
    {
        // Without an installed drop function the answer is false and nothing is called.
        return s_templateDrop && s_templateDrop(node, scene, order, set, mode, position, frame, asChild, notify);
    }
};

} // namespace

void TB_InstallSceneModelAccess()
{
    // Static because Install receives its address, which must stay valid after this function
    // returns.
    static SceneModelAccess access;
    AS_TemplateLibraryAccess::Install(&access);
    TB_InstallPersistentClasses();
}

void TB_InstallTemplateDrop(TB_TemplateDropFunction drop)
{
    s_templateDrop = drop;
}

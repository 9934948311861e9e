#include "TB_SceneModelAccess.h"

#include "AS_TemplateLibraryAccess.h"
#include "TB_Node.h"
#include "TB_TemplateMgr.h"
#include "TB_TemplateNode.h"

namespace {

class SceneModelAccess : public AS_TemplateLibraryAccess
{
public:
    UT_Id GetGuid(const TB_Node& node) const override { return node.GetGuid(); }
    UT_String GetName(const TB_Node& node) const override { return node.GetName(); }
    UT_String GetFullDisplayName(const TB_Node& node) const override { return node.GetFullDisplayName(); }
    TB_TemplateNode* AsTemplate(TB_Node* node) const override { return dynamic_cast<TB_TemplateNode*>(node); }
    TB_Node* AsNode(TB_TemplateNode* node) const override { return node; }
    void FailToLoad(const TB_TemplateNode& node) const override { node.FailToLoad(); }
    TB_Node* TryRecover(const UT_String& path, bool local) const override
    {
        return TB_TemplateMgr::GetInstance()->TryRecover(path, local);
    }
    // TODO(TemplateBrowserLib): dropping a template's levels into a scene is
    // not built yet, so no template loads.
    bool DropTemplateToDopeSheet(TB_TemplateNode&, CDopeSheetObj&, AS_SPCompositionOrder&, CAnimationSetObj*,
        const DD_DropMode&, const AS_COVisIdx&, int, bool, bool) const override
    {
        return false;
    }
};

} // namespace

void TB_InstallSceneModelAccess()
{
    static SceneModelAccess access;
    AS_TemplateLibraryAccess::Install(&access);
}

#include "TB_TemplateMgr.h"

#include "CAnimationSetObj.h"
#include "UT_UndoRedoManager.h"

TB_TemplateMgr* TB_TemplateMgr::GetInstance()
{
    static TB_TemplateMgr instance;
    return &instance;
}

void TB_TemplateMgr::Clear()
{
    GetInstance()->Clear_priv();
}

void TB_TemplateMgr::SaveTemplates(bool onlyGlobal, bool askUpgrade)
{
    GetInstance()->SaveTemplates_priv(onlyGlobal, askUpgrade);
}

void TB_TemplateMgr::LoadGlobals()
{
    // TODO(TemplateBrowserLib): open the catalogues of the resource and
    // library folders.
    m_globalsLoaded = true;
}

void TB_TemplateMgr::Clear_priv()
{
    m_globalsLoaded = false;
}

void TB_TemplateMgr::SaveTemplates_priv(bool, bool)
{
    // TODO(TemplateBrowserLib): store the open catalogues; none is open.
}

void TB_TemplateMgr::SaveWasSuccessfull(bool)
{
    if (CAnimationSetObj* set = CAnimationSetObj::s_pAS) {
        if (UT_UndoRedoManager* undo = set->GetUndoRedoManager())
            undo->SetGlobalTemplatesUnmodifiedMarker();
    }
}

TB_Node* TB_TemplateMgr::TryRecover(const UT_String&, bool) const
{
    return nullptr;
}

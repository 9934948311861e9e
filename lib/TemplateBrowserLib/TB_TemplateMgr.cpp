#include "TB_TemplateMgr.h"

TB_TemplateMgr* TB_TemplateMgr::GetInstance()
{
    static TB_TemplateMgr instance;
    return &instance;
}

TB_Node* TB_TemplateMgr::TryRecover(const UT_String&, bool) const
{
    return nullptr;
}

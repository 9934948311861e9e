#include "DS_BkgAutoExtention.h"

#include "AS_BitmapLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

DS_BkgAutoExtention* DS_BkgAutoExtention::GetInstance()
{
    static DS_BkgAutoExtention instance;
    return &instance;
}

void DS_BkgAutoExtention::AllImageLevelsAsBkg(CDopeSheetObj* scene, bool addImages)
{
    m_levels.clear();
    if (!scene && CAnimationSetObj::s_pAS)
        scene = CAnimationSetObj::s_pAS->GetCurrentDopeSheet();
    if (!scene || !addImages)
        return;
    for (const auto& element : scene->GetLevelList()) {
        if (element.m_removed || !dynamic_cast<AS_DrawingLevelObj*>(element.m_level))
            continue;
        if (!dynamic_cast<AS_BitmapLevelObj*>(element.m_level))
            break;
        m_levels.push_back(element.m_level->GetLevelId());
    }
}

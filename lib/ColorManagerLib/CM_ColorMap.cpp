/*
 * Maps colour ids to entries it does not own; RemoveColor searches by the colour's present id, so
 * it must run before that id changes.
 */
#include "CM_ColorMap.h"

#include "CM_BaseColorObj.h"

bool CM_ColorMap::AddColor(CM_BaseColorObj* colour)
{
    return colour && m_map.emplace(colour->GetColorId(), colour).second;
}

size_t CM_ColorMap::RemoveColor(const CM_BaseColorObj* colour)
{
    if (!colour)
        return 0;
    auto it = m_map.find(colour->GetColorId());
    if (it == m_map.end() || it->second != colour)
        return 0;
    m_map.erase(it);
    return 1;
}

uint64_t CM_ModelGeneration::s_value = 0;

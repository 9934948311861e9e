/*
 * Looks placements up by depth with a linear search from the front, so where a depth occurs twice,
 * Get and Remove act on the first in the list.
 */
#include "flaDisplayList.h"

#include <algorithm>

flaDisplayList::Placements::iterator flaDisplayList::FindIter(int depth)
{
    return std::find_if(
        m_placements.begin(), m_placements.end(), [depth](const flaCharacterInfo& p) { return p.GetDepth() == depth; });
}

flaCharacterInfo* flaDisplayList::Get(int depth)
{
    const auto it = FindIter(depth);
    return it == m_placements.end() ? nullptr : &*it;
}

void flaDisplayList::Remove(int depth)
{
    const auto it = FindIter(depth);
    if (it != m_placements.end())
        m_placements.erase(it);
}

#pragma once

#include "flaCharacterInfo.h"

#include <list>

// The objects placed while a timeline is read, between ShowFrame tags, in
// the order of placement. A depth may hold more than one; the first counts.
class flaDisplayList
{
public:
    using Placements = std::list<flaCharacterInfo>;

    void Add(const flaCharacterInfo& placement) { m_placements.push_back(placement); }
    flaCharacterInfo* Get(int depth);
    void Remove(int depth);
    Placements::iterator FindIter(int depth);

    Placements& GetPlacements() { return m_placements; }

private:
    Placements m_placements;
};

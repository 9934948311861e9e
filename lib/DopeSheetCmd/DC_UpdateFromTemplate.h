#pragma once

#include "AS_COVisIdx.h"
#include "AS_CellIterator.h"
#include "UT_Id.h"

#include <vector>

class AS_DrawingLevelObj;
class CAnimationSetObj;
class DD_DrawingUpdateInfoCol;
class UT_ComplexCommand;

// Brings drawings that came from library templates up to date with their
// templates, over the levels at the selected positions: first the list of
// what would change, which the user authorises entry by entry, then the
// update itself.
class DC_UpdateFromTemplate
{
public:
    DC_UpdateFromTemplate(CAnimationSetObj* set, const AS_CellIterator& iterator, const AS_COVisIdxCol& positions);

    // The templates the level's drawings came from, sorted, each once.
    static void GetTemplateIds(AS_DrawingLevelObj* level, std::vector<UT_Id>& ids);
    void CheckChangedDrawings(DD_DrawingUpdateInfoCol& list);
    // Applies the authorised entries; the group of inverses, or null when
    // nothing changed. A storage error in any template takes back what the
    // whole update did and gives null.
    UT_ComplexCommand* Update(DD_DrawingUpdateInfoCol& list, bool updateColors);

private:
    template <class Work> void ForEachTemplate(bool updateColors, Work work);

    AS_CellIterator m_iterator;
    CAnimationSetObj* m_animationSet;
    AS_COVisIdxCol m_positions;
};

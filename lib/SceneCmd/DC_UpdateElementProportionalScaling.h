#pragma once

#include "AS_DopeSheetId.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

class CAnimationSetObj;

// Both static scales of an element at once.
class DC_UpdateElementProportionalScaling : public UT_Command
{
public:
    DC_UpdateElementProportionalScaling(
        CAnimationSetObj* set, DopeSheetLevelId element, double scaleEW, double scaleNS, const AS_DopeSheetId& scene);
    ~DC_UpdateElementProportionalScaling() override;

    // Null, changing nothing, without the element or with a scale that is
    // no finite number.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

private:
    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    double m_scaleEW;
    double m_scaleNS;
    AS_DopeSheetId m_sceneId;
};

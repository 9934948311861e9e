#pragma once

#include "AS_COVisIdx.h"
#include "DC_Command.h"
#include "UT_String.h"

// Adds effect levels of one effect type under names made unique from a base
// name, each with one parameter-group child level per parameter of its
// effect. The reverse removes every level it created.
class DC_CreateEffectCommand : public DC_Command
{
public:
    DC_CreateEffectCommand(CAnimationSetObj* set, bool notify, const UT_String& name, int count, int effectType,
        AS_COVisIdx position, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, when a level cannot be made (no
    // usable name, an unknown effect type): the levels of earlier rounds are
    // taken away again first.
    UT_Command* Execute() override;

private:
    UT_String m_name;
    int m_effectType;
    AS_COVisIdx m_position;
    int m_count;
};

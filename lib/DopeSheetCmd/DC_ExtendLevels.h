#pragma once

#include "AS_COVisIdx.h"
#include "AS_CellIterator.h"
#include "UT_Command.h"

#include <memory>
#include <vector>

class CAnimationSetObj;

// Extends the listed levels' exposures and pegs to a frame the user picks in
// the extend-exposure dialog (set with setDialog). The command is its own
// reverse: the reverse runs the recorded commands.
class DC_ExtendLevels : public UT_Command
{
public:
    DC_ExtendLevels(CAnimationSetObj* set, const AS_COVisIdxCol& levels, const AS_CellIterator& iterator);

    // Null, changing nothing, when the dialog was cancelled or no level
    // changed.
    UT_Command* Execute() override;

    // The beep of a peg that cannot be extended that far; silent until the
    // application installs one.
    using BeepHook = void (*)();
    static void SetBeepHook(BeepHook hook);

private:
    UT_Command* ExtendExposure(AS_DopeSheetLevelObj& level, int target);
    UT_Command* ExtendPeg(AS_DopeSheetLevelObj& level, int target);

    std::vector<std::unique_ptr<UT_Command>> m_recorded;
    AS_COVisIdxCol m_levels;
    CAnimationSetObj* m_animationSet;
    AS_CellIterator m_target;
};

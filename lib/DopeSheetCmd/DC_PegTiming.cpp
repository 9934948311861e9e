/*
 * Translates a timing kind into a peg update, runs it once on a local command and returns the
 * reverse.
 */
#include "DC_PegTiming.h"

#include "DC_UpdatePegCommand.h"

UT_Command* DC_RunPegTimingUpdate(CAnimationSetObj* set, const AS_DopeSheetId& scene, DopeSheetLevelId level,
    DC_PegTimingKind kind, int frame, int duration)
{
    DC_UpdatePegCommand::stPegData_t data;
    DC_UpdatePegCommand::enPegDataType type = DC_UpdatePegCommand::kExtend;
    if (kind == kDC_AddRemovePegExposure) {
        type = DC_UpdatePegCommand::kAddRemoveExposure;
        // Only this kind sets a frame; an extension passes on the duration alone.
        data.m_frame = frame;
    }
    data.m_duration = duration;
    DC_UpdatePegCommand command(set, level, type, std::move(data), scene);
    return command.Execute();
}

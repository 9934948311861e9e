#pragma once

#include "DopeSheetLevelId.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

#include <array>
#include <cstdint>
#include <memory>

class CAnimationSetObj;
class CFunctionBase;

// Changes the timing of an effect level (start frame, range, animation
// length) and, for the undo of such a change, the eight functions of its
// colour transform.
class DC_GeneralEffectCommand : public UT_Command
{
public:
    enum enCTDataType : int32_t
    {
        kNothing = 0,
        kTiming = 1,
        kTimingAndFunctions = 2
    };

    struct stCTData_t
    {
        // Truncated to a whole frame when set.
        double m_startFrame = 0.0;
        int32_t m_range = 0;
        int32_t m_functionDuration = 0;
        // Red, green, blue and alpha multipliers, then the addends. A command
        // of kind 2 owns them until it runs and hands them to the effect.
        std::array<CFunctionBase*, 8> m_functions {};
    };

    DC_GeneralEffectCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enCTDataType dataType, stCTData_t data,
        const AS_DopeSheetId& scene);
    ~DC_GeneralEffectCommand() override;
    DC_GeneralEffectCommand(const DC_GeneralEffectCommand&) = delete;
    DC_GeneralEffectCommand& operator=(const DC_GeneralEffectCommand&) = delete;

    // Applies the change to the level in the current scene and sends an
    // effect notice. Returns the command that undoes it; null, changing
    // nothing, when the current scene has no effect level of that id.
    UT_Command* Execute() override;
    void RestoreContext() override;

    // The undo of this command, from the level as it is now: a timing
    // change comes back with the functions as they are (a new length
    // reshapes them), a change of functions with the timing alone. Null
    // when the current scene has no effect level of that id.
    std::unique_ptr<DC_GeneralEffectCommand> GetReverseCommand() const;

    enCTDataType GetDataType() const { return m_dataType; }
    const stCTData_t& GetData() const { return m_data; }
    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

private:
    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    GUT_CommandContext m_context;
    enCTDataType m_dataType;
    stCTData_t m_data;
    bool m_executed = false;
};

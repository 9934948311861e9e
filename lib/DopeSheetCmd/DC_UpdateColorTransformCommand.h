#pragma once

#include "DopeSheetLevelId.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;
class CFunctionBase;

// Replaces the function of one channel of an effect level's colour
// transform, optionally moving the value of its key at one frame first.
class DC_UpdateColorTransformCommand : public UT_Command
{
public:
    enum enCTDataType : int32_t
    {
        kRedMultiplier = 0,
        kGreenMultiplier = 1,
        kBlueMultiplier = 2,
        kAlphaMultiplier = 3,
        kRedAddend = 4,
        kGreenAddend = 5,
        kBlueAddend = 6,
        kAlphaAddend = 7
    };

    // A function with the scene frame and the value of the key to move in
    // it; frame -1 takes the function as it is. Holds its own copy of the
    // function; copies copy it again.
    struct FunctionWithInfo
    {
        FunctionWithInfo(int frame, double value, const CFunctionBase& function);
        // No function: the channel is left as it is.
        FunctionWithInfo(int frame, double value);
        FunctionWithInfo(const FunctionWithInfo& other);
        FunctionWithInfo& operator=(const FunctionWithInfo&) = delete;
        ~FunctionWithInfo();

        int32_t m_frame = -1;
        double m_value = 0.0;
        std::unique_ptr<CFunctionBase> m_function;
    };

    DC_UpdateColorTransformCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enCTDataType channel,
        const FunctionWithInfo& function, const AS_DopeSheetId& scene);
    ~DC_UpdateColorTransformCommand() override;
    DC_UpdateColorTransformCommand(const DC_UpdateColorTransformCommand&) = delete;
    DC_UpdateColorTransformCommand& operator=(const DC_UpdateColorTransformCommand&) = delete;

    // Gives the channel a copy of the command's function, with the key at
    // the frame (taken relative to the effect's start) set to the value when
    // there is one, and sends an effect notice. Returns the command that
    // puts the channel's whole former function back; null, changing
    // nothing, when the current scene has no colour-transform effect level
    // of that id or the channel is out of range.
    UT_Command* Execute() override;
    void RestoreContext() override;

    // The channel's current function as a command that puts it back whole.
    std::unique_ptr<DC_UpdateColorTransformCommand> GetReverseCommand() const;

    enCTDataType GetChannel() const { return m_channel; }
    const FunctionWithInfo& GetFunctionWithInfo() const { return m_function; }
    DopeSheetLevelId GetLevelId() const { return m_levelId; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

private:
    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    GUT_CommandContext m_context;
    enCTDataType m_channel;
    FunctionWithInfo m_function;
};

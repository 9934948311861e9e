/*
 * Sets the start frame, range and function length of an effect level, and for kTimingAndFunctions
 * also replaces the functions of its colour transform. Execute looks up the level, builds the
 * reverse from its present state, applies the change and sends a notice. Undo and redo alternate
 * between the two kinds: a length change from 10 to 20 is undone with length 10 and the saved
 * functions, and redone as plain timing with length 20.
 */
#include "DC_GeneralEffectCommand.h"

#include "AS_EffectLevel.h"
#include "CFunctionBase.h"
#include "DC_EffectCommandUtils.h"
#include "FX_ColorTransform.h"

using namespace DC_EffectCommandUtils;

// For kTimingAndFunctions the command takes over the functions in data; the caller must not delete
// them.
DC_GeneralEffectCommand::DC_GeneralEffectCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enCTDataType dataType,
    stCTData_t data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_context(scene)
    , m_dataType(dataType)
    , m_data(data)
{ }

DC_GeneralEffectCommand::~DC_GeneralEffectCommand()
{
    // A command that never ran, or whose Execute found no level, still owns its functions.
    if (m_dataType == kTimingAndFunctions && !m_executed)
        for (CFunctionBase* function : m_data.m_functions)
            delete function;
}

void DC_GeneralEffectCommand::RestoreContext()
{
    m_context.Restore();
}

std::unique_ptr<DC_GeneralEffectCommand> DC_GeneralEffectCommand::GetReverseCommand() const
{
    const AS_EffectLevel* level = FindEffectLevel(m_animationSet, m_levelId);
    if (!level)
        return nullptr;
    stCTData_t data;
    enCTDataType dataType = kNothing;
    if (m_dataType == kTiming || m_dataType == kTimingAndFunctions) {
        data.m_startFrame = level->GetStartFrame();
        data.m_range = level->Range();
        data.m_functionDuration = level->GetFunctionDuration();
        dataType = kTiming;
        if (m_dataType == kTiming) {
            dataType = kTimingAndFunctions;
            if (const FX_ColorTransform* transform = GetColorTransform(level)) {
                DC_ColorTransformFunctions functions = Snapshot(*transform);
                // Ownership passes from the snapshot to the raw pointers, and from there to the
                // new command, whose kind makes it responsible for them.
                for (size_t c = 0; c < functions.size(); ++c)
                    data.m_functions[c] = functions[c].release();
            }
        }
    } else {
        // Execute does not read the data of a kNothing command; it only sends a kOtherChange
        // notice.
        data.m_startFrame = -1.0;
    }
    return std::make_unique<DC_GeneralEffectCommand>(m_animationSet, m_levelId, dataType, data, m_context.GetSceneId());
}

UT_Command* DC_GeneralEffectCommand::Execute()
{
    AS_EffectLevel* level = FindEffectLevel(m_animationSet, m_levelId);
    if (!level)
        return nullptr;
    // Must precede the changes below, because it reads the old values from the level.
    std::unique_ptr<DC_GeneralEffectCommand> reverse = GetReverseCommand();
    FX_ColorTransform* transform = GetColorTransform(level);
    AS_DopeSheetUpdateData::enNotifKind kind = AS_DopeSheetUpdateData::kOtherChange;
    if (m_dataType == kTiming || m_dataType == kTimingAndFunctions) {
        level->SetStartFrame(TruncatedFrame(m_data.m_startFrame));
        if (m_dataType == kTiming) {
            if (transform)
                transform->SetAllFunctionDuration(m_data.m_functionDuration);
        } else {
            for (size_t c = 0; c < m_data.m_functions.size(); ++c) {
                // Each pointer is owned locally and cleared in m_data, so it cannot be deleted
                // twice. Without a colour transform the function is deleted here, while the timing
                // still changes.
                std::unique_ptr<CFunctionBase> function(m_data.m_functions[c]);
                m_data.m_functions[c] = nullptr;
                if (transform)
                    HandFunction(*transform, static_cast<int>(c), std::move(function));
            }
        }
        level->SetFunctionDuration(m_data.m_functionDuration);
        level->SetRange(m_data.m_range);
        kind = AS_DopeSheetUpdateData::kEffectParametersChanged;
    }
    SendNotice(m_animationSet, AS_DopeSheetUpdateData::kEffectCategory, kind);
    m_executed = true;
    return reverse.release();
}

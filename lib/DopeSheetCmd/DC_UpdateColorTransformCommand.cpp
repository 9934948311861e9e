/*
 * Swaps in a new function for one channel and undoes this with another command of the same class.
 * Execute finds the effect level by its id on each run, takes the channel's present function into
 * the reverse, and then hands over a copy of its own function, in which one key may have been
 * given a new value. Functions are duplicated when they change hands, so the command and the
 * transform do not share one.
 */
#include "DC_UpdateColorTransformCommand.h"

#include "AS_EffectLevel.h"
#include "CFunctionBase.h"
#include "CInterpolation.h"
#include "DC_EffectCommandUtils.h"
#include "FX_ColorTransform.h"

using namespace DC_EffectCommandUtils;

DC_UpdateColorTransformCommand::FunctionWithInfo::FunctionWithInfo(
    int frame, double value, const CFunctionBase& function)
    : m_frame(frame)
    , m_value(value)
    , m_function(function.Duplicate(true))
{ }

DC_UpdateColorTransformCommand::FunctionWithInfo::FunctionWithInfo(int frame, double value)
    : m_frame(frame)
    , m_value(value)
{ }

DC_UpdateColorTransformCommand::FunctionWithInfo::FunctionWithInfo(const FunctionWithInfo& other)
    : m_frame(other.m_frame)
    , m_value(other.m_value)
    , m_function(other.m_function ? other.m_function->Duplicate(true) : nullptr)
{ }

// Defined here because the header just declares CFunctionBase, and the unique_ptr needs the full
// type to delete it.
DC_UpdateColorTransformCommand::FunctionWithInfo::~FunctionWithInfo() = default;

DC_UpdateColorTransformCommand::DC_UpdateColorTransformCommand(CAnimationSetObj* set, DopeSheetLevelId levelId,
    enCTDataType channel, const FunctionWithInfo& function, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_context(scene)
    , m_channel(channel)
    , m_function(function)
{ }

DC_UpdateColorTransformCommand::~DC_UpdateColorTransformCommand() = default;

void DC_UpdateColorTransformCommand::RestoreContext()
{
    m_context.Restore();
}

namespace {

bool IsChannel(int channel)
{
    return channel >= 0 && channel < FX_ColorTransform::kChannelCount;
}

} // namespace

std::unique_ptr<DC_UpdateColorTransformCommand> DC_UpdateColorTransformCommand::GetReverseCommand() const
{
    const FX_ColorTransform* transform = GetColorTransform(FindEffectLevel(m_animationSet, m_levelId));
    if (!transform || !IsChannel(m_channel))
        return nullptr;
    const CFunctionBase* current = transform->GetFunction(static_cast<FX_ColorTransform::Channel>(m_channel));
    // Frame -1 makes the reverse skip the key search, so a former function goes back as it was.
    const FunctionWithInfo whole
        = current ? FunctionWithInfo(-1, m_function.m_value, *current) : FunctionWithInfo(-1, m_function.m_value);
    return std::make_unique<DC_UpdateColorTransformCommand>(
        m_animationSet, m_levelId, m_channel, whole, m_context.GetSceneId());
}

UT_Command* DC_UpdateColorTransformCommand::Execute()
{
    AS_EffectLevel* level = FindEffectLevel(m_animationSet, m_levelId);
    FX_ColorTransform* transform = GetColorTransform(level);
    if (!transform || !IsChannel(m_channel))
        return nullptr;
    std::unique_ptr<DC_UpdateColorTransformCommand> reverse = GetReverseCommand();
    // Without a function the channel is not touched, but the notice is still sent and a reverse
    // returned.
    if (m_function.m_function) {
        std::unique_ptr<CFunctionBase> function(m_function.m_function->Duplicate(true));
        if (m_function.m_frame >= 0) {
            // Keys count from the effect's start: scene frame 12 in an effect that starts at 5
            // looks for a key at 7. When there is none, the function is handed over with its keys
            // as they are.
            const double effectFrame = static_cast<double>(m_function.m_frame) - level->GetStartFrame();
            const int16_t key = function->GetKeyPointNumber(effectFrame);
            if (key >= 0) {
                double value = m_function.m_value;
                double frame = 0.0;
                function->MovePoint(key, value, frame);
            }
        }
        HandFunction(*transform, m_channel, std::move(function));
    }
    SendNotice(m_animationSet, AS_DopeSheetUpdateData::kEffectCategory, AS_DopeSheetUpdateData::kColorTransformUpdated);
    return reverse.release();
}

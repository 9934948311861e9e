/*
 * Changes the drop shadow of an effect level and builds the command that undoes it. Execute finds
 * the shadow by level id, saves its present fields through GetReverseCommand, writes the fields
 * its data kind names and sends a notice. The reverse is the same kind of command, so running it
 * yields the redo in turn. The lookup does not switch scenes; RestoreContext has to run first when
 * another scene is current.
 */
#include "FX_UpdateDropShadowCommand.h"

#include "AS_EffectLevel.h"
#include "DC_EffectCommandUtils.h"
#include "FX_DropShadow.h"

#include <algorithm>

using namespace DC_EffectCommandUtils;

namespace {

FX_DropShadow* FindDropShadow(const CAnimationSetObj* set, DopeSheetLevelId id)
{
    const AS_EffectLevel* level = FindEffectLevel(set, id);
    // Null both when the level is not found and when its effect is of another kind, so callers
    // need one test only.
    return level ? dynamic_cast<FX_DropShadow*>(level->GetEffect()) : nullptr;
}

// 255 x opacity truncated; an opacity outside 0 to 1 is held at its ends.
int32_t AlphaOf(float opacity)
{
    const double alpha = 255.0 * static_cast<double>(opacity);
    // Written as a negated comparison so that a NaN opacity also gives 0. An opacity of 0.5 gives
    // 127.5, returned as 127.
    if (!(alpha > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(alpha, 255.0));
}

VS_RGBA UnpackColor(uint32_t color)
{
    // Each cast keeps the low eight bits: 0x80203040 gives red 0x40, green 0x30, blue 0x20 and
    // alpha 0x80.
    return VS_RGBA(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16),
        static_cast<uint8_t>(color >> 24));
}

} // namespace

FX_UpdateDropShadowCommand::FX_UpdateDropShadowCommand(CAnimationSetObj* set, DopeSheetLevelId levelId,
    enDSDataType dataType, const DropShadowData& data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_context(scene)
    , m_dataType(dataType)
    , m_data(data)
{ }

FX_UpdateDropShadowCommand::~FX_UpdateDropShadowCommand() = default;

void FX_UpdateDropShadowCommand::RestoreContext()
{
    m_context.Restore();
}

float FX_UpdateDropShadowCommand::Opacity() const
{
    // An opacity of 0.5 kept only as alpha 127 would come back as about 0.498; the exact value
    // avoids that drift over undo and redo.
    return m_exactOpacity ? *m_exactOpacity : static_cast<float>(m_data.m_alpha) / 255.0f;
}

std::unique_ptr<FX_UpdateDropShadowCommand> FX_UpdateDropShadowCommand::GetReverseCommand() const
{
    const FX_DropShadow* shadow = FindDropShadow(m_animationSet, m_levelId);
    if (!shadow)
        return nullptr;
    DropShadowData data;
    data.m_originX = shadow->m_originX;
    data.m_originY = shadow->m_originY;
    data.m_axis1X = shadow->m_axis1X;
    data.m_axis1Y = shadow->m_axis1Y;
    data.m_axis2X = shadow->m_axis2X;
    data.m_axis2Y = shadow->m_axis2Y;
    // All fields are copied whatever the data kind, but the reverse writes only those its kind
    // names.
    data.m_alpha = AlphaOf(shadow->m_opacity);
    data.m_color = shadow->m_color.Packed();
    data.m_shadowOnly = shadow->m_shadowOnly;
    auto reverse = std::make_unique<FX_UpdateDropShadowCommand>(
        m_animationSet, m_levelId, m_dataType, data, m_context.GetSceneId());
    reverse->m_exactOpacity = shadow->m_opacity;
    return reverse;
}

UT_Command* FX_UpdateDropShadowCommand::Execute()
{
    FX_DropShadow* shadow = FindDropShadow(m_animationSet, m_levelId);
    if (!shadow)
        return nullptr;
    // Must come before the switch, because it reads the live shadow that the switch overwrites.
    std::unique_ptr<FX_UpdateDropShadowCommand> reverse = GetReverseCommand();
    switch (m_dataType) {
    case kAxis1X:
        shadow->m_axis1X = m_data.m_axis1X;
        break;
    case kAxis1Y:
        shadow->m_axis1Y = m_data.m_axis1Y;
        break;
    case kAxis2X:
        shadow->m_axis2X = m_data.m_axis2X;
        break;
    case kAxis2Y:
        shadow->m_axis2Y = m_data.m_axis2Y;
        break;
    case kOriginX:
        shadow->m_originX = m_data.m_originX;
        break;
    case kOriginY:
        shadow->m_originY = m_data.m_originY;
        break;
    case kAll:
        shadow->m_axis1X = m_data.m_axis1X;
        shadow->m_axis1Y = m_data.m_axis1Y;
        shadow->m_axis2X = m_data.m_axis2X;
        shadow->m_axis2Y = m_data.m_axis2Y;
        shadow->m_originX = m_data.m_originX;
        shadow->m_originY = m_data.m_originY;
        // The opacity comes from m_alpha or the exact value, not from the alpha byte of the
        // colour.
        shadow->m_opacity = Opacity();
        shadow->m_color = UnpackColor(m_data.m_color);
        shadow->m_shadowOnly = m_data.m_shadowOnly;
        break;
    case kOpacity:
        shadow->m_opacity = Opacity();
        break;
    case kColor:
        shadow->m_color = UnpackColor(m_data.m_color);
        break;
    case kShadowOnly:
        shadow->m_shadowOnly = m_data.m_shadowOnly;
        break;
    }
    SendNotice(m_animationSet, AS_DopeSheetUpdateData::kScenePlanningCategory, AS_DopeSheetUpdateData::kOtherChange);
    return reverse.release();
}

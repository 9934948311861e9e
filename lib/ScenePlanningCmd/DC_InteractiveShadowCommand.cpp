/*
 * Drags a drop shadow on the live effect and records the result as one undoable change. Initialize
 * takes the six starting numbers and sets m_interactive, which Transform, Finalize and the
 * destructor test before they touch the shadow. Transform writes each step straight into the
 * effect. Finalize puts the starting numbers back before it runs the command that sets the dragged
 * ones, and a drag cut short is put back by the destructor.
 */
#include "DC_InteractiveShadowCommand.h"

#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_SceneCommandUtils.h"
#include "FX_DropShadow.h"
#include "FX_UpdateDropShadowCommand.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "SP_ToolContext.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <cmath>

DC_InteractiveShadowCommand::DC_InteractiveShadowCommand(SPO_SettingsMgr* settings, AS_EffectLevel* level)
    : DC_InteractiveCommand(settings)
    , m_level(level)
{ }

DC_InteractiveShadowCommand::~DC_InteractiveShadowCommand()
{
    // The flag comes first because m_level can be null when no drag runs, as after Finalize. If
    // the set no longer gives this same level for the id, nothing is written.
    if (!m_interactive || DC_SceneCommandUtils::FindLevel(m_animationSet, m_level->GetLevelId()) != m_level)
        return;
    if (FX_DropShadow* shadow = Shadow()) {
        PutBack(*shadow);
        Notify(m_level, AS_DopeSheetUpdateData::kEffectParametersChanged);
    }
}

FX_DropShadow* DC_InteractiveShadowCommand::Shadow() const
{
    // The cast is made afresh on each call, so a level whose effect is no longer a drop shadow
    // gives null and the callers stop there.
    return m_level ? dynamic_cast<FX_DropShadow*>(m_level->GetEffect()) : nullptr;
}

void DC_InteractiveShadowCommand::PutBack(FX_DropShadow& shadow) const
{
    shadow.m_axis1X = m_start[0];
    shadow.m_axis1Y = m_start[1];
    shadow.m_axis2X = m_start[2];
    shadow.m_axis2Y = m_start[3];
    shadow.m_originX = m_start[4];
    shadow.m_originY = m_start[5];
}

void DC_InteractiveShadowCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    auto* effectLevel = dynamic_cast<AS_EffectLevel*>(level);
    auto* shadow = effectLevel ? dynamic_cast<FX_DropShadow*>(effectLevel->GetEffect()) : nullptr;
    if (!shadow)
        return;
    m_level = effectLevel;
    m_animationSet = set;
    const double start[6] = {
        shadow->m_axis1X, shadow->m_axis1Y, shadow->m_axis2X, shadow->m_axis2Y, shadow->m_originX, shadow->m_originY};
    std::copy(std::begin(start), std::end(start), m_start);
    m_interactive = true;
}

void DC_InteractiveShadowCommand::Transform(
    const GR_Vector2d& firstAxis, const GR_Vector2d& secondAxis, const GR_Point2d& origin)
{
    FX_DropShadow* shadow = m_interactive ? Shadow() : nullptr;
    if (!shadow)
        return;
    // One value that is not finite drops the whole step: an infinite origin x also keeps the axes
    // of the last good step.
    for (double v : {firstAxis.m_x, firstAxis.m_y, secondAxis.m_x, secondAxis.m_y, origin.m_x, origin.m_y})
        if (!std::isfinite(v))
            return;
    shadow->m_axis1X = firstAxis.m_x;
    shadow->m_axis1Y = firstAxis.m_y;
    shadow->m_axis2X = secondAxis.m_x;
    shadow->m_axis2Y = secondAxis.m_y;
    shadow->m_originX = origin.m_x;
    shadow->m_originY = origin.m_y;
    Notify(m_level, AS_DopeSheetUpdateData::kEffectParametersChanged);
}

void DC_InteractiveShadowCommand::Finalize(SP_ToolContext& context)
{
    FX_DropShadow* shadow = m_interactive ? Shadow() : nullptr;
    if (!shadow)
        return;
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // The command that sets every value as the drag left it, the opacity
    // exact rather than through its 0 to 255 alpha.
    const FX_UpdateDropShadowCommand probe(
        set, m_level->GetLevelId(), FX_UpdateDropShadowCommand::kAll, {}, set->GetCurrentDopeSheet()->GetId());
    // Taken before PutBack, while the effect still holds the dragged values, since those are what
    // it has to set. The command then runs from the starting values.
    std::unique_ptr<FX_UpdateDropShadowCommand> update = probe.GetReverseCommand();
    PutBack(*shadow);
    if (update && context.m_undoManager)
        context.m_undoManager->ExecuteCommand(
            update.get(), UT_LoadString(UT_String("IDS_FXUI_CHANGE_DROP_SHADOW"), "FXUI_Strings"));
    m_level = nullptr;
    m_interactive = false;
}

/*
 * Holds what the drag tools share: the flag for a drag in progress, the parent matrix with its
 * inverse, and the choice of drawing colour. The matrices are computed on construction from the
 * global cell iterator's level and frame, and do not follow it until InitializeMatrix is called
 * again.
 */
#include "DC_InteractiveCommand.h"

#include "AS_CellIteratorObservable.h"
#include "CGraphicOps.h"
#include "DC_SceneCommandUtils.h"
#include "GR_PickingColorTransform.h"
#include "SP_Utils.h"
#include "VS_CanvasObjBuilder.h"

DC_InteractiveCommand::DC_InteractiveCommand(SPO_SettingsMgr* settings)
    : m_settings(settings)
{
    InitializeMatrix();
}

DC_InteractiveCommand::~DC_InteractiveCommand() = default;

UT_Command* DC_InteractiveCommand::Execute()
{
    return NothingChanged();
}

// Sets only the flag and stores neither argument, so m_animationSet, which Notify passes on, has
// to be set elsewhere.
void DC_InteractiveCommand::Initialize(CAnimationSetObj*, AS_DopeSheetLevelObj*)
{
    m_interactive = true;
}

void DC_InteractiveCommand::Finalize(SP_ToolContext&)
{
    m_interactive = false;
}

void DC_InteractiveCommand::SetSelectedHandle(int) { }

int DC_InteractiveCommand::CurrentFrame()
{
    return AS_GlobalCellIteratorObservable().GetCurrentFrame();
}

void DC_InteractiveCommand::InitializeMatrix()
{
    m_matricesReady = true;
    SP_Utils::GetParentMatrix(m_parentMatrix, CurrentFrame(), AS_GlobalCellIteratorObservable().GetCurrentLevelPtr());
    // A parent scaled to zero has no inverse; the identity then leaves points unchanged.
    if (!m_inverseParentMatrix.MatrixInverse(m_parentMatrix))
        m_inverseParentMatrix.IdentityMatrix();
}

void DC_InteractiveCommand::AddDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool picking)
{
    if (!builder)
        return;
    if (!picking) {
        builder->AddColor(VS_RGBA(0, 0, 0, 255));
        return;
    }
    // Without a transform no colour is added, so the builder keeps what it had.
    if (GR_PickingColorTransform* transform = ops.GetPickingTransform())
        builder->AddColor(transform->GetColor(ops.GetColor(CM_ColorId_t(0))));
}

void DC_InteractiveCommand::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    AddDefaultColor(builder, ops, m_pickingPass);
}

void DC_InteractiveCommand::SetColor(VS_CanvasObjBuilder* builder, const VS_RGBA& colour)
{
    if (builder)
        builder->AddColor(colour);
}

void DC_InteractiveCommand::Notify(AS_DopeSheetLevelObj* level, AS_DopeSheetUpdateData::enNotifKind kind) const
{
    DC_SceneCommandUtils::SendNotice(m_animationSet, level, kind);
}

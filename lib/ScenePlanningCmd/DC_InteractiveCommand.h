#pragma once

#include "AS_DopeSheetUpdateData.h"
#include "UT_Command.h"
#include "VS_Matrix.h"

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CGraphicOps;
class SPO_SettingsMgr;
class SP_ToolContext;
class VS_CanvasObjBuilder;
struct VS_RGBA;

// The driver of one drag of a scene-planning tool (rotate, scale, select,
// drop shadow). Initialize remembers what the drag starts from, the
// tool-specific moves change the model directly, relative to that, and
// Finalize puts the starting values back and records the whole change as
// one undo step through the update commands. The undo manager never runs
// it: Execute changes nothing and gives no reverse.
class DC_InteractiveCommand : public UT_Command
{
public:
    explicit DC_InteractiveCommand(SPO_SettingsMgr* settings);
    DC_InteractiveCommand(const DC_InteractiveCommand&) = delete;
    DC_InteractiveCommand& operator=(const DC_InteractiveCommand&) = delete;
    ~DC_InteractiveCommand() override;

    UT_Command* Execute() override;

    virtual void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level);
    virtual void Finalize(SP_ToolContext& context);
    // The handle under the pointer, -1 for none.
    virtual void SetSelectedHandle(int handle);

    // The parent-peg matrix of the current level at the current frame, and
    // its inverse.
    void InitializeMatrix();
    // Black in a display pass; in a picking pass the colour of the pickable
    // being drawn, or nothing without a picking transform.
    void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
    void SetColor(VS_CanvasObjBuilder* builder, const VS_RGBA& colour);
    static void AddDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool picking);

    bool IsInteractive() const { return m_interactive; }
    void SetPickingPass(bool on) { m_pickingPass = on; }
    bool IsPickingPass() const { return m_pickingPass; }
    const VS_Matrix& GetParentMatrix() const { return m_parentMatrix; }
    const VS_Matrix& GetInverseParentMatrix() const { return m_inverseParentMatrix; }

    // The global cell iterator's current frame.
    static int CurrentFrame();

protected:
    // One scene-planning notice about the level, from no sender.
    void Notify(AS_DopeSheetLevelObj* level, AS_DopeSheetUpdateData::enNotifKind kind) const;

    VS_Matrix m_parentMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix m_inverseParentMatrix = VS_Matrix::CreateIdentity();
    bool m_matricesReady = false;
    CAnimationSetObj* m_animationSet = nullptr;
    SPO_SettingsMgr* m_settings;
    bool m_interactive = false;
    bool m_pickingPass = false;
};

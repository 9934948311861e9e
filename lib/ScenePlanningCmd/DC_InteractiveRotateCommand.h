#pragma once

#include "DC_InteractiveCommand.h"
#include "VS_Vector.h"

class AS_PegLevelBase;
class VS_CanvasObjBuilder;

// Base of the rotate tool's drag commands, and by itself the command of a
// level that is no peg: it draws nothing and moves nothing. It keeps what
// the last drawing of the rotation furniture placed (the pivot and the arm
// end, in world coordinates), which the moves read back.
class DC_InteractiveRotateCommand : public DC_InteractiveCommand
{
public:
    explicit DC_InteractiveRotateCommand(SPO_SettingsMgr* settings);

    void SetSelectedHandle(int handle) override { m_selectedHandle = handle; }
    virtual void Draw(CGraphicOps& ops, bool full);
    virtual void DrawOnlyPivot(CGraphicOps& ops);
    // True when the level is a peg or an element, which the command keeps.
    virtual bool SetLevelObj(AS_DopeSheetLevelObj* level);
    virtual VS_Vector GetPivotWorldCoordinates(CGraphicOps& ops);
    // The pointer unprojected at the pivot's depth; shift snaps angles.
    virtual VS_Vector MoveHandle(CGraphicOps& ops, VS_Vector& point, bool shift);
    virtual bool SetDraggedElement(AS_PegLevelBase* element);
    virtual bool IsDraggingLevel();

    int GetSelectedHandle() const { return m_selectedHandle; }
    // Where the level drag started, in device coordinates.
    void SetButtonDownPoint(const VS_Vector& device) { m_buttonDown = device; }
    // Furniture farther than this (front-back) is not drawn.
    void SetDepthLimit(double limit) { m_depthLimit = limit; }
    const VS_Vector& GetArmEnd() const { return m_armEnd; }
    const VS_Vector& GetPivot() const { return m_pivot; }

    static bool IsVisibleAt(AS_DopeSheetLevelObj* level, int frame);
    // Negates the angle under a parent that mirrors the level.
    static void AdjustForScaling(int frame, AS_DopeSheetLevelObj* level, double& angle);

    // The arm from the pivot towards the origin (at least 50 pixels long),
    // the grey reference arm, the arc, the anchor and the circle; returns
    // the arm end.
    VS_Vector DrawRotationArmsAndCircle(
        CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& pivot, VS_Vector& origin, double angle);
    void DrawRotationCue(CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& pivot, VS_Vector& referenceEnd,
        VS_Vector& armEnd, double angle, bool unused = false);
    void DrawRotationCircle(
        CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& centre, double radius, bool shortened);

protected:
    AS_DopeSheetLevelObj* m_level = nullptr;
    VS_Vector m_buttonDown;
    int32_t m_selectedHandle = -1;
    VS_Matrix m_savedModel = VS_Matrix::CreateIdentity();
    VS_Vector m_armEnd;
    VS_Vector m_pivot;
    double m_depthLimit = 1e30;
};

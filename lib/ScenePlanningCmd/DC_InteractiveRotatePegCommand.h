#pragma once

#include "C3DFunction.h"
#include "C3DPoint.h"
#include "CFunctionBase.h"
#include "DC_InteractiveRotateCommand.h"

#include <memory>
#include <vector>

class UT_ComplexCommand;
class VS_Canvas;

// The rotate tool's drag of a peg or an element: its rotation by the arm's
// end handle, its rotation pivot (a key, the whole pivot path, or an
// element's own pivot), or the level itself about its pivot. Handles, as
// the furniture numbers them: 1 the pivot, 2 the arm end, and for the i-th
// child element with an arm 3 + 2i its pivot and 4 + 2i its arm end.
class DC_InteractiveRotatePegCommand : public DC_InteractiveRotateCommand
{
public:
    explicit DC_InteractiveRotatePegCommand(SPO_SettingsMgr* settings);
    // A drag still running puts the level back as it was at button down.
    ~DC_InteractiveRotatePegCommand() override;

    void Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level) override;
    void Finalize(SP_ToolContext& context) override;
    void Draw(CGraphicOps& ops, bool full) override;
    void DrawOnlyPivot(CGraphicOps& ops) override;
    bool SetLevelObj(AS_DopeSheetLevelObj* level) override;
    VS_Vector GetPivotWorldCoordinates(CGraphicOps& ops) override;
    VS_Vector MoveHandle(CGraphicOps& ops, VS_Vector& point, bool shift) override;
    bool SetDraggedElement(AS_PegLevelBase* element) override;
    bool IsDraggingLevel() override { return m_draggingLevel; }

    double GetAccumulatedAngle() const { return m_angle; }
    const std::vector<VS_Vector>& GetChildArmEnds() const { return m_childArmEnds; }

protected:
    // Whether shift is held now; pivot moves read the keyboard itself.
    virtual bool IsShiftHeld() const;

private:
    // Moves the rotation pivot so that the dragged level follows the
    // pointer while its rotation and scale stay.
    VS_Vector MovePivotThroughElement(CGraphicOps& ops, VS_Vector& point);
    void MoveRotation(VS_Vector& point, bool shift, int handle);
    void MovePivot(CGraphicOps& ops, VS_Vector& point);
    // Keys the pivot at the frame, or moves the whole path, by the pivot
    // found in the peg's space.
    void SetPegPivot(const C3DPoint& pivot, int r, bool keyed);
    // In the camera view, for a peg or element current: the builder, with
    // the model matrix saved and set to identity, and the level's
    // translation-rotation matrix in the world; null when nothing is drawn
    // (also, when limited, beyond the depth limit).
    VS_Canvas* BeginFurniture(CGraphicOps& ops, VS_Matrix& w, bool limited);
    // The local pivot the furniture turns about.
    C3DPoint LocalPivot(int frame) const;
    void PutBack();

    bool m_draggingLevel = false;
    AS_PegLevelBase* m_peg = nullptr;
    bool m_pivotMoved = false;
    std::vector<VS_Vector> m_childArmEnds;
    std::unique_ptr<CFunctionBase> m_rotationCopy;
    std::unique_ptr<C3DFunction> m_pivotCopy;
    C3DPoint m_elementPivot;
    double m_angle = 0.0;
    bool m_atLastFrame = false;
    std::unique_ptr<UT_ComplexCommand> m_group;
};

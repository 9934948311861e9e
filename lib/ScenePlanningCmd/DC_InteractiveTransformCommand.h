#pragma once

#include "DopeSheetLevelId.h"
#include "UT_Command.h"

#include <functional>

class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class C3DPoint;
class CGraphicOps;
class SP_ToolContext;
class UT_ComplexCommand;
class VS_CanvasObjBuilder;
class VS_Matrix;
struct VS_Vector;

// The driver of the transform tools' drags: Initialize takes a snapshot of
// every selected level, ApplyTransform derives each level's new values from
// its snapshot and the drag's whole matrix on every move, and Finalize
// records the change as one undo step. The four flags of the transform
// operations: mirror east-west, mirror north-south, allow front-back
// changes, change the skew only.
class DC_InteractiveTransformCommand : public UT_Command
{
public:
    DC_InteractiveTransformCommand() = default;
    DC_InteractiveTransformCommand(const DC_InteractiveTransformCommand&) = delete;
    DC_InteractiveTransformCommand& operator=(const DC_InteractiveTransformCommand&) = delete;

    UT_Command* Execute() override = 0;
    virtual void Initialize() = 0;
    virtual void Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth) = 0;
    virtual void FinalizePivotMove(SP_ToolContext& context);
    virtual bool IsInInteractiveMode() = 0;
    virtual void ApplyTransform(
        SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly)
        = 0;
    virtual void MovePivot(const VS_Vector& pivot);
    virtual void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
    // Live change without a group, the final recording into it with one.
    virtual void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth,
        UT_ComplexCommand* group, bool skewOnly)
        = 0;

protected:
    // One level the selection walk found and what it moves: a peg part, or
    // a camera (static command only).
    struct Target
    {
        AS_DopeSheetLevelObj* m_level = nullptr;
        AS_PegLevelBase* m_peg = nullptr;
        AS_CameraLevelObj* m_camera = nullptr;
    };
    // Walks the global cell iterator's selection in order: a level with a
    // peg part is its own target; otherwise the peg it hangs under (when
    // `parentPegs`) or a camera itself (when `cameras`); anything else is
    // skipped. Every operation walks the same way, so the i-th target has
    // the i-th snapshot.
    static void ForEachTarget(bool parentPegs, bool cameras, const std::function<void(const Target&)>& visit);
    // The pivots a snapshot keeps: an element's rotation and scaling pivots;
    // a peg's pivot at the frame as the one its pivot applies to.
    static void TakePivots(AS_PegLevelBase& peg, int frame, C3DPoint& rotationPivot, C3DPoint& scalingPivot);
};

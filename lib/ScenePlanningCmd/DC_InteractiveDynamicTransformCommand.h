#pragma once

#include "C3DFunction.h"
#include "C3DPoint.h"
#include "CFunctionBase.h"
#include "DC_InteractiveTransformCommand.h"
#include "VS_Matrix.h"

#include <memory>
#include <vector>

class UT_ComplexCommand;

// The transform and skew tools' drag: keys at the current frame on the
// motion path, rotation, skew and scale curves of every selected peg (or of
// the peg a selected level hangs under), recorded as one step of peg
// transform updates behind the range fixes the drag needed.
class DC_InteractiveDynamicTransformCommand : public DC_InteractiveTransformCommand
{
public:
    // What a peg was at the start of the drag.
    struct pegProperties
    {
        pegProperties() = default;
        pegProperties(const pegProperties& other);
        pegProperties& operator=(const pegProperties& other);

        DopeSheetLevelId m_levelId {-1};
        bool m_proportionalScaling = false;
        // Last-frame snapping of the motion path, rotation, skew,
        // north-south and east-west scales.
        bool m_snap[5] = {};
        VS_Matrix m_world = VS_Matrix::CreateIdentity();
        VS_Matrix m_own = VS_Matrix::CreateIdentity();
        std::unique_ptr<C3DFunction> m_motionPath;
        std::unique_ptr<CFunctionBase> m_rotation;
        std::unique_ptr<CFunctionBase> m_skew;
        std::unique_ptr<CFunctionBase> m_scaleEW;
        std::unique_ptr<CFunctionBase> m_scaleNS;
        C3DPoint m_position;
        C3DPoint m_rotationPivot;
        C3DPoint m_scalingPivot;
        double m_rotationAngle = 0.0;
        double m_skewAngle = 0.0;
        C3DPoint m_scale;
    };

    DC_InteractiveDynamicTransformCommand();
    // A drag still running when the tool goes puts every peg back as it was.
    ~DC_InteractiveDynamicTransformCommand() override;

    UT_Command* Execute() override;
    void Initialize() override;
    void Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth) override;
    bool IsInInteractiveMode() override { return m_interactive; }
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth,
        bool skewOnly) override;
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth,
        UT_ComplexCommand* group, bool skewOnly) override;

    const std::vector<pegProperties>& GetSnapshots() const { return m_snapshots; }

private:
    void LiveChange(CGraphicOps& ops, AS_PegLevelBase& peg, const pegProperties& s, const VS_Matrix& matrix,
        bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly);
    void Record(AS_PegLevelBase& peg, pegProperties& s, UT_ComplexCommand& group, bool skewOnly);
    void Cancel();

    std::vector<pegProperties> m_snapshots;
    bool m_interactive = false;
    std::unique_ptr<UT_ComplexCommand> m_group;
};

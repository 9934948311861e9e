#pragma once

#include "C3DPoint.h"
#include "DC_InteractiveTransformCommand.h"
#include "VS_Matrix.h"

#include <vector>

// The static-transform tool's drag: the offsets, static rotation, skew and
// scales of every selected peg or element and the position of every
// selected camera, recorded as one step of peg and camera updates.
class DC_InteractiveStaticTransformCommand : public DC_InteractiveTransformCommand
{
public:
    // What a peg or a camera was at the start of the drag.
    struct staticProperties
    {
        DopeSheetLevelId m_levelId {-1};
        bool m_proportionalScaling = false;
        VS_Matrix m_world = VS_Matrix::CreateIdentity();
        VS_Matrix m_own = VS_Matrix::CreateIdentity();
        // A peg's offsets, a camera's position, and the same exactly.
        C3DPoint m_offsets;
        double m_exact[3] = {};
        double m_staticRotation = 0.0;
        double m_staticSkew = 0.0;
        double m_staticScaleEW = 0.0;
        double m_staticScaleNS = 0.0;
        C3DPoint m_rotationPivot;
        C3DPoint m_scalingPivot;
    };

    DC_InteractiveStaticTransformCommand() = default;
    // A drag still running when the tool goes puts every level back.
    ~DC_InteractiveStaticTransformCommand() override;

    UT_Command* Execute() override;
    void Initialize() override;
    void Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth) override;
    bool IsInInteractiveMode() override { return m_interactive; }
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth,
        bool skewOnly) override;
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth,
        UT_ComplexCommand* group, bool skewOnly) override;

private:
    void MovePeg(CGraphicOps& ops, AS_PegLevelBase& peg, const staticProperties& s, const VS_Matrix& matrix,
        bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly);
    void MoveCamera(SP_ToolContext& context, AS_CameraLevelObj& camera, const staticProperties& s,
        const VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth);
    void Record(const Target& target, const staticProperties& s, UT_ComplexCommand& group);
    // Puts the starting values back.
    static void Restore(const Target& target, const staticProperties& s);

    std::vector<staticProperties> m_snapshots;
    bool m_interactive = false;
};

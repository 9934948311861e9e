#pragma once

#include "AS_DopeSheetRenderer.h"

// The scene-planning tools' hook in the frame renderer: the camera view's
// pegs and cameras drawn with their furniture, and the pickable of each
// level in a picking pass. Pegs drawn here lie a little nearer than their
// levels (a post-projection depth offset of -2^-13), so that a path stays
// visible over the drawings it carries.
class SP_RenderingImpl : public AS_DopeSheetRenderer::SPRendering
{
public:
    SP_RenderingImpl() = default;
    ~SP_RenderingImpl() override;

    // A camera, element or effect pickable for the level begun on the
    // context's picking transform; the base's context (nothing begun)
    // without a picking transform or a level of another kind.
    GR_PickingColorTransform::Context CreatePickingObject(CGraphicOps& ops, AS_DopeSheetLevelObj* level) override;
    void DrawPeg(AS_DopeSheetRenderer& renderer, const AS_DopeSheetRenderData::LevelInfo& entry) override;
    void DrawCamera(AS_DopeSheetRenderer& renderer, const AS_DopeSheetRenderData::LevelInfo& entry) override;

    // The depth offset of the pegs drawn here.
    static constexpr float kPegDepthOffset = -0.0001220703125f;
};

// Installs the scene-planning tools' drawing in the scene model: the
// renderer hook above and the cameras' bounding cubes. The program calls it
// once at start-up; later calls change nothing. Always true.
bool Sg_InitSP();

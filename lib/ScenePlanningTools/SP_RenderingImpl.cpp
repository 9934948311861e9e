/*
 * Draws pegs and cameras for the frame renderer and begins the pickables of levels in a picking
 * pass. Sg_InitSP hangs one shared instance on AS_DopeSheetRenderer, which reaches the methods
 * through it. DrawPeg and DrawCamera set the model matrix, save the builder's state, choose
 * smoothing and transparency, and leave the shapes to a drawing object that lives for one call.
 * Smoothing and transparency stay untouched in a picking pass, where a colour stands for a
 * pickable and must not be mixed.
 */
#include "SP_RenderingImpl.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_EffectLevel.h"
#include "CGraphicOps.h"
#include "GR_PickingColorTransform.h"
#include "SP_CameraDrawingObj.h"
#include "SP_PegDrawingObj.h"
#include "SP_PickableLevelObj.h"
#include "VS_Canvas.h"
#include "VS_Matrix.h"

namespace {

bool IsPicking(const CGraphicOps& ops)
{
    return ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking;
}

// Puts the builder's state back however the drawing ends.
class SavedState
{
public:
    explicit SavedState(VS_CanvasObjBuilder* builder)
        : m_builder(builder)
    {
        m_builder->SaveGraphicState();
    }
    ~SavedState() { m_builder->RestoreGraphicState(); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    VS_CanvasObjBuilder* m_builder;
};

} // namespace

SP_RenderingImpl::~SP_RenderingImpl() = default;

GR_PickingColorTransform::Context SP_RenderingImpl::CreatePickingObject(CGraphicOps& ops, AS_DopeSheetLevelObj* level)
{
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    if (!picking || !level)
        return SPRendering::CreatePickingObject(ops, level);
    SP_PickableObject* pickable = nullptr;
    if (AS_BaseLevelElement* element = level->AsLevelElement())
        pickable = new SP_PickableBaseLevelObj(element);
    else if (auto* effect = dynamic_cast<AS_EffectLevel*>(level))
        pickable = new SP_PickableEffectLevelObj(effect);
    else if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level))
        pickable = new SP_PickableCameraLevelObj(camera);
    if (!pickable)
        return SPRendering::CreatePickingObject(ops, level);
    // The context returned belongs to a pickable that is now open, so the caller must hand it to
    // EndPickableObj, as DrawCamera does.
    return picking->BeginPickableObj(pickable);
}

void SP_RenderingImpl::DrawPeg(AS_DopeSheetRenderer& renderer, const AS_DopeSheetRenderData::LevelInfo& entry)
{
    CGraphicOps* ops = renderer.GetGraphicOps();
    AS_DopeSheetLevelObj* level = entry.m_level;
    if (!ops || !level || level->GetLevelType() != kPegLevel || !level->AsPegLevel())
        return;
    VS_Canvas* builder = ops->GetVisualBuilder();
    if (!builder)
        return;
    const bool picking = IsPicking(*ops);
    SavedState saved(builder);
    // Must follow SavedState: an offset added before the save would still be in force for the
    // levels drawn next.
    builder->AddPostProjectionMatrix(VS_Matrix::CreateTranslate(VS_Vector(0.0f, 0.0f, kPegDepthOffset)));
    ops->SetModelMatrix(entry.m_pegMatrix);
    const uint32_t kind = AS_GlobalCellIteratorObservable().GetSelectionType();
    // Either flag is enough to leave the curve unselected: with a key or frame point selected, the
    // point is what is being edited, not the whole path.
    const bool curveSelected = level == renderer.m_editedLevel
        && (kind & (AS_CellIterator::kSplinePointSelection | AS_CellIterator::kFramePointSelection)) == 0;
    if (renderer.m_smoothPegs && !picking) {
        builder->SetSmoothing(true);
        builder->SetTransparency(true);
    }
    builder->SetDepthMode(true, true);
    builder->SetDepthTest(VS_CanvasObjBuilder::kLessOrEqual);
    SP_PegDrawingObj peg(level);
    peg.SetPicking(picking);
    peg.DrawCatmullCurve(*ops, renderer.m_showPivotPath, renderer.m_showPegGhosts, renderer.m_showPegTicks,
        entry.m_frame, renderer.m_pegPath, curveSelected);
}

void SP_RenderingImpl::DrawCamera(AS_DopeSheetRenderer& renderer, const AS_DopeSheetRenderData::LevelInfo& entry)
{
    CGraphicOps* ops = renderer.GetGraphicOps();
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(entry.m_level);
    if (!ops || !camera)
        return;
    VS_Canvas* builder = ops->GetVisualBuilder();
    if (!builder)
        return;
    const bool picking = IsPicking(*ops);
    ops->SetModelMatrix(entry.m_matrix);
    GR_PickingColorTransform::Context context {};
    // Stays null outside picking, and EndPickable tests the same pointer, so nothing is ended that
    // was not begun.
    GR_PickingColorTransform* transform = picking ? ops->GetPickingTransform() : nullptr;
    if (transform)
        context = CreatePickingObject(*ops, camera);
    // Built before SavedState and so destroyed after it: the builder's state is restored first,
    // then the pickable is ended, also when the drawing throws.
    struct EndPickable
    {
        GR_PickingColorTransform* m_transform;
        GR_PickingColorTransform::Context& m_context;
        ~EndPickable()
        {
            if (m_transform)
                m_transform->EndPickableObj(m_context);
        }
    } endPickable {transform, context};
    SavedState saved(builder);
    const bool isView = camera == renderer.m_currentCamera;
    // The views always fill the selected camera's frame.
    const bool fillFrame = true;
    // Outside picking both cases get transparency; smoothing is added only for a camera other than
    // the one looked through.
    if (!isView && !picking) {
        builder->SetSmoothing(true);
        builder->SetTransparency(true);
    } else if (fillFrame && !picking) {
        builder->SetTransparency(true);
    }
    SP_CameraDrawingObj drawing(camera, renderer.m_currentCamera);
    drawing.SetPicking(picking);
    drawing.DrawCamera(*ops, short(entry.m_frame), camera == renderer.m_editedLevel, isView,
        camera == renderer.m_markedCamera, fillFrame);
}

bool Sg_InitSP()
{
    // Built on the first call and kept until the program ends, so the plain pointer stored below
    // stays valid. A later call stores the same address again.
    static SP_RenderingImpl s_hook;
    AS_DopeSheetRenderer::m_spRendering = &s_hook;
    SP_CameraDrawingObj::InstallBoundingCubeProvider();
    return true;
}

/*
 * Draws a composed render list onto the canvas of a CGraphicOps, entry by entry in stacking order.
 * BeginFrame comes first: it saves the canvas state and stores in m_ops the CGraphicOps that the
 * drawing methods below it use. Each entry then goes through PrepareDepth and on to DrawLevel,
 * which picks the routine by the level's kind; link and effect levels walk the nested list of
 * their entry and come back to the same routines. How a drawing comes out depends on members that
 * the levels around it set and put back: the link's matrix and colours, the shadow pass with its
 * effect, picking as an effect, and the flatten depth. The entry of the viewed camera is not drawn
 * in its turn but kept as the pending camera.
 */
#include "AS_DopeSheetRenderer.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_EffectLevel.h"
#include "CCanvas.h"
#include "CGraphicOps.h"
#include "FX_DropShadow.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_RendererAdaptor.h"
#include "PR_Preferences.h"
#include "VS_Canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

using DepthMode = VS_CanvasObjBuilder::DepthMode;

// Used for selected drawings and for the edited link level, so that both highlights have the same
// strength.
constexpr float kHighlightAmount = 0.6f;
constexpr float kWashBase = 0.6f;
constexpr float kWashPerFrame = 0.125f;
// The mask of a clip effect is shown black at a quarter of full alpha.
constexpr float kMaskAlpha = 64.0f;

// How far ahead of the entry being drawn its list's levels are asked for.
// Every entry reads its level's kind first, and in a scene of many levels
// those are rarely still in the cache when the renderer reaches them: asking
// early lets their loads run alongside the drawing of the entries before.
constexpr std::ptrdiff_t kLevelsAhead = 4;

void PrefetchLevel(const AS_DopeSheetRenderData::LevelInfo& entry)
{
    // A prefetch is only a hint and does not fault, so a null level needs no test here.
    __builtin_prefetch(entry.m_level);
}

// Each entry of a list holding a level, in order, each level asked for a
// few entries ahead of its turn.
template <typename Each> void ForEachLevelAskedAhead(const AS_DopeSheetRenderData::RenderingList& list, Each&& each)
{
    // Reading the list puts it in order first. The iterators are held for the whole walk, so
    // `each` must not insert into this list.
    const auto first = list.begin();
    const auto last = list.end();
    // With six entries, levels 0 to 3 are asked for here, level 4 at the turn of entry 0 and level
    // 5 at the turn of entry 1: each once.
    for (auto it = first; it != last && it - first < kLevelsAhead; ++it)
        PrefetchLevel(*it);
    for (auto it = first; it != last; ++it) {
        // `last - it` counts the entries left, this one included, so `it[kLevelsAhead]` exists
        // only when more than kLevelsAhead are left.
        if (last - it > kLevelsAhead)
            PrefetchLevel(it[kLevelsAhead]);
        // The callbacks of both Draw methods dereference m_level without a test and rely on this
        // one.
        if (it->m_level)
            each(*it);
    }
}

// A nested list's levels, all asked for before its first pass: the shadow
// pass and the drawing after it read them in turn.
void PrefetchLevels(const AS_DopeSheetRenderData::RenderingList& list)
{
    for (const AS_DopeSheetRenderData::LevelInfo& entry : list)
        PrefetchLevel(entry);
}

bool IsDrawing(const AS_DopeSheetLevelObj* level)
{
    return level && (level->GetLevelType() == kVectorDrawingLevel || level->GetLevelType() == kBitmapDrawingLevel);
}

bool IsKind(const AS_DopeSheetLevelObj* level, AS_DopeSheetLevelType kind)
{
    return level && level->GetLevelType() == kind;
}

// Gives null for a null level, for a level of another kind and for an effect level that holds no
// effect, so callers need to test only the result.
FX_Base* EffectOf(const AS_DopeSheetLevelObj* level)
{
    if (!IsKind(level, kEffectLevel))
        return nullptr;
    const AS_EffectLevel* effectLevel = level->AsEffectLevel();
    return effectLevel ? effectLevel->GetEffect() : nullptr;
}

void SetFactors(GR_GraphicOpsColorTransform& transform, const float* mul, const float* add)
{
    // Read before any is written (the factors may come from anywhere), so
    // that neighbouring factors are copied together.
    const float m0 = mul[0], m1 = mul[1], m2 = mul[2], m3 = mul[3];
    const float a0 = add[0], a1 = add[1], a2 = add[2], a3 = add[3];
    transform.m_redMult = m0;
    transform.m_greenMult = m1;
    transform.m_blueMult = m2;
    transform.m_alphaMult = m3;
    transform.m_redAdd = a0;
    transform.m_greenAdd = a1;
    transform.m_blueAdd = a2;
    transform.m_alphaAdd = a3;
}

// The highlight of selected drawings, made when first asked for.
GR_GraphicOpsColorTransform* SelectionHighlight()
{
    // One object serves the whole process, so the pointer stays good for as long as it is
    // installed as a colour transform.
    static GR_GraphicOpsHiliteColorTransform s_highlight(kHighlightAmount);
    return &s_highlight;
}

// Adds the picking colour of the object just begun to the canvas.
void AddPickingColor(CGraphicOps& ops)
{
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (picking && canvas)
        canvas->AddColor(picking->GetCurrentColor());
}

// Takes the context that CreatePickingObject gave for the same object; does nothing when there is
// no picking transform.
void EndPickable(CGraphicOps& ops, GR_PickingColorTransform::Context& context)
{
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        picking->EndPickableObj(context);
}

} // namespace

// Null means that the base implementation is used, which draws neither pegs nor cameras.
AS_DopeSheetRenderer::SPRendering* AS_DopeSheetRenderer::m_spRendering = nullptr;

AS_DopeSheetRenderer::SPRendering::~SPRendering() = default;

// The base implementation does not tell objects apart: it ignores the level and gives the same
// context each time.
GR_PickingColorTransform::Context AS_DopeSheetRenderer::SPRendering::CreatePickingObject(
    CGraphicOps&, AS_DopeSheetLevelObj*)
{
    return GR_PickingColorTransform::Context {VS_RGBA(0, 0, 0, 255)};
}

// Called for peg levels and also, by DrawDrawingLevel, for a selected drawing, so an
// implementation must expect entries of both kinds.
void AS_DopeSheetRenderer::SPRendering::DrawPeg(AS_DopeSheetRenderer&, const LevelInfo&) { }

void AS_DopeSheetRenderer::SPRendering::DrawCamera(AS_DopeSheetRenderer&, const LevelInfo&) { }

// Falls back on a function static, so callers use the result without a null test.
AS_DopeSheetRenderer::SPRendering* AS_DopeSheetRenderer::GetSPRenderingImplementation()
{
    static SPRendering s_base;
    return m_spRendering ? m_spRendering : &s_base;
}

AS_DopeSheetRenderer::AS_DopeSheetRenderer() = default;

AS_DopeSheetRenderer::~AS_DopeSheetRenderer() = default;

// The settings hold until the next call; no draw resets them. The viewed camera and the edited
// level are matched with entries by pointer, so they must be the very objects that the render list
// names.
void AS_DopeSheetRenderer::ApplySceneViewSettings(const SceneViewSettings& settings)
{
    m_currentCamera = settings.m_viewCamera;
    m_markedCamera = settings.m_defaultCamera;
    m_pegPath = settings.m_drawMotionPoints;
    m_showPivotPath = settings.m_showPivotPath;
    m_showPegGhosts = settings.m_showPegGhosts;
    m_showPegTicks = settings.m_showPegTicks;
    m_smoothPegs = settings.m_smoothPegs;
    m_smoothElements = settings.m_smoothDrawings;
    m_editedLevel = settings.m_currentLevel;
    m_drawEditedLevel = settings.m_currentLevelVisible;
    m_editedLevelMode = settings.m_currentDrawingMode;
    m_editedLevelCanvas = settings.m_cameraViewCanvas;
}

// Keeps a copy of the entry, so that clearing or refilling the list leaves it alone. When several
// cameras are met, the last one stays.
inline void AS_DopeSheetRenderer::SetPendingCamera(const LevelInfo& entry)
{
    m_pendingCamera = entry;
    m_pendingCameraSet = true;
}

inline bool AS_DopeSheetRenderer::IsSelected(const AS_DopeSheetLevelObj* level)
{
    // The global cursor lives as long as the process: looked up once.
    if (!m_cursor)
        m_cursor = &AS_GlobalCellIteratorObservable();
    // Finding the level's place in the tree costs a scan: skipped while
    // nothing is selected.
    return !m_cursor->IsEmptySelection() && m_cursor->IsLevelSelected(level->GetLevelId());
}

// Asks for the purpose afresh each time. DrawClipEffectLevel can change it around a mask, and this
// answers false until it is put back.
bool AS_DopeSheetRenderer::IsPicking() const
{
    return m_ops->GetRenderPurpose() == CGraphicOps::kScenePlanningPicking;
}

// Returns null with nothing saved when there is no canvas; otherwise the caller must end with
// RestoreGraphicState. `clipping` receives the depth clipping as found on the canvas, which
// PrepareDepth then keeps up to date. With `alwaysPass` the depth test starts as kAlways even when
// clipping is on.
VS_Canvas* AS_DopeSheetRenderer::BeginFrame(CGraphicOps& ops, bool alwaysPass, bool& clipping)
{
    m_ops = &ops;
    // Done before the canvas is tested, so that the camera of an earlier frame is dropped even
    // when nothing can be drawn. The flag saves building an empty LevelInfo, three matrices
    // included, when no camera is held.
    if (m_pendingCameraSet) {
        m_pendingCamera = LevelInfo();
        m_pendingCameraSet = false;
    }
    m_insideLink = false;
    m_linkMatrix.IdentityMatrix();
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas)
        return nullptr;
    canvas->SaveGraphicState();
    clipping = canvas->IsDepthClippingEnabled();
    if (!canvas->IsDepthModeEnabled())
        canvas->SetDepthMode(true, clipping);
    // With kAlways the order of the list alone decides what covers what; with kLessOrEqual the
    // depth already written can hide parts of an entry.
    canvas->SetDepthTest(clipping && !alwaysPass ? VS_CanvasObjBuilder::kLessOrEqual : VS_CanvasObjBuilder::kAlways);
    return canvas;
}

// Must run in list order, before the entry is drawn. The caller keeps `depthCleared` and
// `clipping` from one entry to the next, so the canvas is touched only on a change: a run of pegs
// after the elements switches clipping on once, not once per peg.
void AS_DopeSheetRenderer::PrepareDepth(const LevelInfo& entry, bool& depthCleared, bool& clipping)
{
    VS_Canvas* canvas = m_ops->GetVisualBuilder();
    // Elements of prime order 0 lie behind everything and must not hide
    // what follows them: the depth they wrote goes before the first other
    // entry.
    if (!depthCleared && entry.CalculatePrimeOrder() != 0) {
        // Set even when drawing mode leaves the buffer alone, so that the prime order is not
        // worked out again for the entries that follow.
        depthCleared = true;
        if (!m_ops->IsInDrawingMode())
            canvas->ClearDepthBuffer();
    }
    const bool need = entry.NeedDepthClipping();
    if (need != clipping) {
        canvas->SetDepthMode(true, need);
        canvas->SetDepthTest(need ? VS_CanvasObjBuilder::kLessOrEqual : VS_CanvasObjBuilder::kAlways);
        clipping = need;
    }
}

// Leaves the caller's matrix as it was unless the edited level is met; if it is met more than
// once, the last report stands. The test of m_editedLevel matters because nested entries may have
// no level: with no edited level set, null would match null.
void AS_DopeSheetRenderer::ReportEditedMatrix(const LevelInfo& entry, VS_Matrix* editedMatrix) const
{
    if (editedMatrix && m_editedLevel && entry.m_level == m_editedLevel)
        *editedMatrix = entry.m_matrix;
}

bool AS_DopeSheetRenderer::IsCurrentCamera(const LevelInfo& entry) const
{
    return m_currentCamera && entry.m_level == static_cast<AS_DopeSheetLevelObj*>(m_currentCamera);
}

bool AS_DopeSheetRenderer::IsEditedVectorDrawing(const LevelInfo& entry) const
{
    return m_editedLevel && entry.m_level == m_editedLevel && IsKind(entry.m_level, kVectorDrawingLevel);
}

// The mode counts only for the edited vector drawing: 1 draws its level, 2 draws the objects of
// m_editedLevelCanvas in its place when there is such a canvas, and other values draw nothing. Any
// other entry is drawn whatever the mode.
void AS_DopeSheetRenderer::DrawCurrentEntry(const LevelInfo& entry, VS_Matrix* editedMatrix)
{
    if (!IsEditedVectorDrawing(entry)) {
        DrawLevel(entry, editedMatrix, false);
        return;
    }
    if (m_editedLevelMode == 1)
        DrawLevel(entry, editedMatrix, false);
    else if (m_editedLevelMode == 2 && m_editedLevelCanvas)
        m_editedLevelCanvas->DrawAllCanvasObj(*m_ops, 1);
}

void AS_DopeSheetRenderer::Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data, VS_Matrix* editedMatrix)
{
    bool clipping = false;
    VS_Canvas* canvas = BeginFrame(ops, false, clipping);
    if (!canvas)
        return;
    bool depthCleared = false;
    ForEachLevelAskedAhead(data.GetRenderingList(), [&](const LevelInfo& entry) {
        // Comes first, so that the matrix is reported even for an entry that is then not drawn: a
        // hidden edited level, the viewed camera, or a locked level while picking.
        ReportEditedMatrix(entry, editedMatrix);
        // The edited level is left out only when the caller also asks for its matrix; without
        // `editedMatrix` it is drawn even with m_drawEditedLevel off.
        if (m_editedLevel && entry.m_level == m_editedLevel && editedMatrix && !m_drawEditedLevel)
            return;
        if (IsCurrentCamera(entry)) {
            SetPendingCamera(entry);
            return;
        }
        // Before the test for locked levels, so a locked level that is not drawn still clears the
        // depth or switches the clipping for the entries after it.
        PrepareDepth(entry, depthCleared, clipping);
        if (IsPicking() && entry.m_level->IsScenePlanningLocked())
            return;
        DrawCurrentEntry(entry, editedMatrix);
    });
    // Pairs with the save in BeginFrame. The returns inside the lambda end only one entry's turn
    // and do not skip this.
    canvas->RestoreGraphicState();
}

// Draws a list that mixes frames: entries of the list's own frame as usual, those of other frames
// washed, as onion skins. `frames` gives the projection and view of each frame. On entry `ops`
// must already hold those of the list's own frame, since they are not set until an entry of
// another frame has been met.
void AS_DopeSheetRenderer::Draw(CGraphicOps& ops, AS_DopeSheetRenderData& data,
    std::map<unsigned, RenderFrameInfo>& frames, VS_Matrix* editedMatrix)
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    // Read once, so that all skins of one draw share the same colours and outline setting.
    const OnionSkinColors onion {
        prefs.m_colorBefore, prefs.m_colorAfter, prefs.m_enableOSShade, prefs.m_outlineOnOnionSkin};
    bool clipping = false;
    VS_Canvas* canvas = BeginFrame(ops, true, clipping);
    if (!canvas)
        return;
    bool depthCleared = false;
    const int32_t current = data.GetFrame();
    // The frame whose projection and view `ops` holds. With the list at frame 5 and entries of
    // frames 4, 4, 5, the matrices are set at the first and the third entry only.
    int32_t lastSet = current;
    ForEachLevelAskedAhead(data.GetRenderingList(), [&](const LevelInfo& entry) {
        if (entry.m_frame == current)
            ReportEditedMatrix(entry, editedMatrix);
        if (IsCurrentCamera(entry)) {
            SetPendingCamera(entry);
            return;
        }
        PrepareDepth(entry, depthCleared, clipping);
        // Mode 0 leaves the edited drawing out at its own frame; its skins at other frames are
        // still drawn.
        if (entry.m_frame == current && m_editedLevelMode == 0 && IsEditedVectorDrawing(entry))
            return;
        if (entry.m_frame != lastSet) {
            const auto it = frames.find(unsigned(entry.m_frame));
            // A frame without matrices is drawn with those set last, and lastSet goes on naming
            // the frame they belong to.
            if (it != frames.end()) {
                ops.SetProjectionMatrix(it->second.m_projection);
                ops.SetViewMatrix(it->second.m_view);
                lastSet = entry.m_frame;
            }
        }
        if (entry.m_frame == current)
            DrawCurrentEntry(entry, editedMatrix);
        else
            DrawWashed(entry, current, onion, editedMatrix);
    });
    // What the caller draws next (the pending camera, the selection, the
    // tools) belongs to the list's own frame.
    if (lastSet != current) {
        const auto it = frames.find(unsigned(current));
        if (it != frames.end()) {
            ops.SetProjectionMatrix(it->second.m_projection);
            ops.SetViewMatrix(it->second.m_view);
        }
    }
    canvas->RestoreGraphicState();
}

void AS_DopeSheetRenderer::DrawWashed(
    const LevelInfo& entry, int32_t currentFrame, const OnionSkinColors& onion, VS_Matrix* editedMatrix)
{
    // The distance is taken in 64 bits, so that frames far apart cannot overflow the subtraction.
    // One frame away gives 0.6 + 0.125 = 0.725, three frames 0.6 + 0.375 = 0.975, before or after
    // alike.
    const float amount = float(std::abs(int64_t(entry.m_frame) - currentFrame)) * kWashPerFrame + kWashBase;
    const uint32_t colour = entry.m_frame < currentFrame ? onion.m_before : onion.m_after;
    GR_GraphicOpsColorWashColorTransform shade(amount, colour);
    GR_GraphicOpsWashColorTransform wash(amount);
    // Both transforms live on this method's stack, so the previous one must be back in `m_ops`
    // before the return. The before and after colours count only when the shade is on; the plain
    // wash takes the amount alone.
    GR_GraphicOpsColorTransform* transform = onion.m_shade ? static_cast<GR_GraphicOpsColorTransform*>(&shade)
                                                           : static_cast<GR_GraphicOpsColorTransform*>(&wash);
    GR_GraphicOpsColorTransform* previous = m_ops->SetColorTransform(transform);
    m_ops->SetOutlineOnly(onion.m_outlineOnly);
    // Passing true keeps DrawDrawingLevel from calling DrawPeg for the skins of a selected
    // drawing.
    DrawLevel(entry, editedMatrix, true);
    m_ops->SetOutlineOnly(false);
    m_ops->SetColorTransform(previous);
}

// Chooses the routine by the level's kind; kinds not named here draw nothing. A colour transform
// that is not composite and a drop shadow that is not enabled draw nothing either, and their
// nested lists are not walked. `onionSkin` reaches drawing levels only.
void AS_DopeSheetRenderer::DrawLevel(const LevelInfo& entry, VS_Matrix* editedMatrix, bool onionSkin)
{
    AS_DopeSheetLevelObj* level = entry.m_level;
    if (!level)
        return;
    switch (level->GetLevelType()) {
    case kVectorDrawingLevel:
    case kBitmapDrawingLevel:
        DrawDrawingLevel(entry, onionSkin);
        break;
    case kPegLevel:
        GetSPRenderingImplementation()->DrawPeg(*this, entry);
        break;
    case kCameraLevel:
        GetSPRenderingImplementation()->DrawCamera(*this, entry);
        break;
    case kMediaLinkLevel:
        DrawLinkLevel(entry, editedMatrix);
        break;
    case kEffectLevel: {
        FX_Base* effect = EffectOf(level);
        if (!effect)
            break;
        switch (effect->GetEffectType()) {
        case FX_Base::kClipMaskEffect:
            DrawClipEffectLevel(entry, editedMatrix);
            break;
        case FX_Base::kColorTransformEffect:
            if (effect->IsComposite())
                DrawColorTransformEffectLevel(entry, editedMatrix);
            break;
        case FX_Base::kDropShadowEffect:
            if (static_cast<FX_DropShadow*>(effect)->m_enabled)
                DrawDropShadowEffectLevel(entry, editedMatrix);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

// While a drop shadow is being filled, a drawing gives only its shadow here; the drawing itself
// comes in the second walk of DrawDropShadowEffectLevel, after m_shadowPass is put back.
inline void AS_DopeSheetRenderer::DrawDrawingLevel(const LevelInfo& entry, bool onionSkin)
{
    if (m_shadowPass) {
        DrawShadowElement(entry);
        return;
    }
    DrawElement(entry);
    if (!onionSkin && IsSelected(entry.m_level))
        GetSPRenderingImplementation()->DrawPeg(*this, entry);
}

void AS_DopeSheetRenderer::DrawShadowElement(const LevelInfo& entry)
{
    VS_Matrix offset;
    // The offset is in scene space, so it is applied after the entry's own matrix; the other way
    // round, the drawing's rotation and scale would act on it too.
    offset.MatrixMult(entry.m_matrix, entry.m_shadowMatrix);
    if (!m_shadowEffect) {
        DrawElementAs(entry, offset, entry.m_colorMul, entry.m_colorAdd);
        return;
    }
    // The entries of one list share their frame: the flat colour is asked
    // for again only when the frame changes.
    if (!m_shadowColorsValid || m_shadowColorsFrame != entry.m_frame) {
        m_shadowEffect->GetColorTransform(m_shadowMul, m_shadowAdd, entry.m_frame);
        m_shadowColorsFrame = entry.m_frame;
        m_shadowColorsValid = true;
    }
    DrawElementAs(entry, offset, m_shadowMul, m_shadowAdd);
}

void AS_DopeSheetRenderer::SetEntryColors(const LevelInfo& entry)
{
    SetEntryColors(entry.m_colorMul, entry.m_colorAdd);
}

inline void AS_DopeSheetRenderer::SetEntryColors(const float* entryMul, const float* entryAdd)
{
    GR_GraphicOpsColorTransform* transform = m_ops->GetColorTransform();
    if (!transform)
        return;
    if (!m_insideLink) {
        SetFactors(*transform, entryMul, entryAdd);
        return;
    }
    float mul[4];
    float add[4];
    for (int c = 0; c < 4; ++c) {
        // The entry's factors act first and the link's on their result, folded into one step. With
        // link factors 0.5 and 10 and entry factors 0.8 and 20, mul is 0.4 and add is 0.5 x 20 +
        // 10 = 20: a colour of 100 gives 60, the same as 100 x 0.8 + 20 = 100 and then 100 x 0.5 +
        // 10.
        mul[c] = m_linkMult[c] * entryMul[c];
        add[c] = m_linkMult[c] * entryAdd[c] + m_linkAdd[c];
    }
    SetFactors(*transform, mul, add);
}

// Writes neutral factors into whichever transform is installed now. It does not bring back the
// factors that were there before, so it suits only code that sets its own for each drawing.
void AS_DopeSheetRenderer::ResetColors()
{
    static constexpr float kNeutralMul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kNeutralAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (GR_GraphicOpsColorTransform* transform = m_ops->GetColorTransform())
        SetFactors(*transform, kNeutralMul, kNeutralAdd);
}

void AS_DopeSheetRenderer::DrawElement(const LevelInfo& entry)
{
    DrawElementAs(entry, entry.m_matrix, entry.m_colorMul, entry.m_colorAdd);
}

// The level draws inside a canvas state of its own, smoothed or
// transparent as the renderer is set (a picking pass draws it plain).
[[gnu::always_inline]] inline void AS_DopeSheetRenderer::DrawInOwnState(
    const LevelInfo& entry, VS_Canvas* canvas, bool picking)
{
    // Without a canvas the level still draws; only the state around it is left out.
    if (canvas) {
        canvas->SaveGraphicState();
        if (!picking) {
            // Smoothing turns transparency on as well, whatever m_transparentElements says.
            if (m_smoothElements) {
                canvas->SetSmoothing(true);
                canvas->SetTransparency(true);
            } else if (m_transparentElements) {
                canvas->SetTransparency(true);
            }
        }
    }
    entry.m_level->Draw(*m_ops, entry.m_frame);
    if (canvas)
        canvas->RestoreGraphicState();
}

// Takes the matrix and factors apart from the entry, so that drawings and their shadows share one
// path. The pass kind and model matrix are put back afterwards, while the colour factors end up
// neutral.
[[gnu::always_inline]] inline void AS_DopeSheetRenderer::DrawElementAs(
    const LevelInfo& entry, const VS_Matrix& matrix, const float* mul, const float* add)
{
    // Most drawings are neither picked nor highlighted, nor inside a link:
    // their colours are set and reset around them and nothing else.
    if (IsPicking() || m_pickAsEffect || m_insideLink || (!m_shadowPass && !m_noSelectionHighlight)) {
        // An ordinary drawing goes this way too while selection highlighting is on, because it is
        // BeginElementMark that decides whether it gets the highlight.
        DrawMarkedElementAs(entry, matrix, mul, add);
        return;
    }
    CGraphicOps& ops = *m_ops;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const int32_t passKind = ops.GetPassKind();
    ops.SetPassKind(CGraphicOps::kNormalPass);
    // A copy, since SetModelMatrix replaces the matrix before it is needed again.
    const VS_Matrix model = ops.GetModelMatrix();
    if (GR_GraphicOpsColorTransform* transform = ops.GetColorTransform())
        SetFactors(*transform, mul, add);
    ops.SetModelMatrix(matrix);
    DrawInOwnState(entry, canvas, false);
    ResetColors();
    ops.SetPassKind(passKind);
    ops.SetModelMatrix(model);
}

// The full form of DrawElementAs, which adds the link's matrix and colours, the picking object and
// the highlight. The steps at the end undo those at the start, so a change to one side needs its
// match on the other.
void AS_DopeSheetRenderer::DrawMarkedElementAs(
    const LevelInfo& entry, const VS_Matrix& matrix, const float* mul, const float* add)
{
    CGraphicOps& ops = *m_ops;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const bool picking = IsPicking();
    const int32_t passKind = ops.GetPassKind();
    ops.SetPassKind(CGraphicOps::kNormalPass);
    const VS_Matrix model = ops.GetModelMatrix();

    // Comes before BeginElementMark, which may install the highlight: the factors must go into the
    // transform that was there before it. In a picking pass the colour stands for the object, so
    // the entry's factors are left out.
    if (!picking)
        SetEntryColors(mul, add);
    // The entry's matrix places the drawing in the linked scene and the link's matrix then places
    // that scene, hence this order.
    if (m_insideLink)
        ops.SetModelMatrix(matrix * m_linkMatrix);
    else
        ops.SetModelMatrix(matrix);

    // A picking object or the selection highlight around the drawing; most
    // drawings have neither.
    ElementMark mark;
    const bool marked = (picking || m_pickAsEffect || (!m_insideLink && !m_shadowPass && !m_noSelectionHighlight))
        && BeginElementMark(entry, picking, mark);

    DrawInOwnState(entry, canvas, picking);

    if (marked && mark.m_pickable) {
        // Balanced inside links too, so that the entries after it keep the
        // link's picking colour.
        EndPickable(ops, mark.m_context);
    } else if (!m_insideLink || !picking) {
        // The transform from before the highlight must be back before ResetColors. Otherwise the
        // shared highlight would be made neutral and the entry's factors would stay in the other
        // transform.
        if (marked)
            ops.SetColorTransform(mark.m_beforeHighlight);
        ResetColors();
    }
    ops.SetPassKind(passKind);
    ops.SetModelMatrix(model);
}

// On true the caller must undo what was begun: end the picking object when m_pickable is set, else
// put m_beforeHighlight back. Drawings inside a link get neither a picking object of their own nor
// the highlight, since DrawLinkLevel picks and highlights the link as a whole.
bool AS_DopeSheetRenderer::BeginElementMark(const LevelInfo& entry, bool picking, ElementMark& mark)
{
    CGraphicOps& ops = *m_ops;
    if (!m_insideLink && !m_pickAsEffect && picking) {
        mark.m_context = GetSPRenderingImplementation()->CreatePickingObject(ops, entry.m_level);
        AddPickingColor(ops);
        mark.m_pickable = true;
        return true;
    }
    if (m_pickAsEffect) {
        // A drop shadow picks as its effect level.
        mark.m_context = GetSPRenderingImplementation()->CreatePickingObject(ops, m_shadowEffectLevel);
        AddPickingColor(ops);
        mark.m_pickable = true;
        return true;
    }
    // The highlight takes the place of the default transform only, so another one, such as the
    // wash of an onion skin, is not pushed out.
    if (!m_insideLink && !m_shadowPass && !m_noSelectionHighlight && ops.IsDefaultColorTransform()
        && IsSelected(entry.m_level)) {
        mark.m_beforeHighlight = ops.SetColorTransform(SelectionHighlight());
        return true;
    }
    return false;
}

void AS_DopeSheetRenderer::DrawLinkLevel(const LevelInfo& entry, VS_Matrix* editedMatrix)
{
    const AS_DopeSheetRenderData* nested = entry.m_nestedData;
    // The colours of a linked scene resolve through its own palettes, so without them nothing of
    // it is drawn.
    if (!nested || !nested->GetPaletteList())
        return;
    CGraphicOps& ops = *m_ops;
    GR_GraphicOpsHiliteColorTransform highlight(kHighlightAmount);
    const bool picking = IsPicking();
    GR_PickingColorTransform::Context context {};
    GR_GraphicOpsColorTransform* beforeHighlight = nullptr;
    bool highlighted = false;
    if (picking) {
        context = GetSPRenderingImplementation()->CreatePickingObject(ops, entry.m_level);
        AddPickingColor(ops);
    } else if (m_editedLevel && entry.m_level == m_editedLevel && !PR_Preferences::GetInstance().m_useBoxHiliting) {
        beforeHighlight = ops.SetColorTransform(&highlight);
        highlighted = true;
    }

    // The link's matrix and factors go into members, so that drawings deep inside the nested lists
    // of effects find them too.
    m_insideLink = true;
    for (int c = 0; c < 4; ++c) {
        m_linkMult[c] = entry.m_colorMul[c];
        m_linkAdd[c] = entry.m_colorAdd[c];
    }
    m_linkMatrix = entry.m_matrix;
    // Read before AttachPalettes sets the linked scene: that call gives back only the previous
    // palettes, and both are needed to undo it.
    const AS_DopeSheetId previousScene = ops.GetScene();
    const CM_PaletteList* previousPalettes = ops.AttachPalettes(nested->GetPaletteList(), nested->GetScene());
    // Only drawings and effects get through: pegs, cameras, sound and links that stand in the
    // linked scene's own list are passed over.
    for (const LevelInfo& inner : nested->GetRenderingList())
        if (IsDrawing(inner.m_level) || IsKind(inner.m_level, kEffectLevel))
            DrawLevel(inner, editedMatrix, false);
    ops.AttachPalettes(previousPalettes, previousScene);
    m_insideLink = false;

    if (picking)
        EndPickable(ops, context);
    else if (highlighted)
        ops.SetColorTransform(beforeHighlight);
}

// Returns true for a peg, which is not drawn here, so that the caller knows to draw the pegs after
// the rest with DrawNestedPegs. For all else it returns false.
inline bool AS_DopeSheetRenderer::DrawNestedEntry(const LevelInfo& entry, VS_Matrix* editedMatrix)
{
    ReportEditedMatrix(entry, editedMatrix);
    // An entry without a level draws nothing.
    if (!entry.m_level)
        return false;
    switch (entry.m_level->GetLevelType()) {
    case kCameraLevel:
        // In a nested list any camera becomes the pending one; only the Draw methods compare it
        // with m_currentCamera.
        SetPendingCamera(entry);
        break;
    case kPegLevel:
        return true;
    case kVectorDrawingLevel:
    case kBitmapDrawingLevel:
        DrawDrawingLevel(entry, false);
        break;
    default:
        DrawLevel(entry, editedMatrix, false);
        break;
    }
    return false;
}

bool AS_DopeSheetRenderer::DrawNestedContent(
    const AS_DopeSheetRenderData& nested, bool reverseWhileFlattening, VS_Matrix* editedMatrix)
{
    const AS_DopeSheetRenderData::RenderingList& list = nested.GetRenderingList();
    // Gathered with `|=`, which makes the call for each entry. Writing `pegs ||
    // DrawNestedEntry(...)` would stop drawing at the first peg.
    bool pegs = false;
    // The list runs from back to front, so reversing it draws the front entry first. Both the
    // caller's flag and an active flattening are needed for that.
    if (reverseWhileFlattening && m_ops->IsFlattening())
        for (auto it = list.rbegin(), stop = list.rend(); it != stop; ++it)
            pegs |= DrawNestedEntry(*it, editedMatrix);
    else
        for (const LevelInfo& entry : list)
            pegs |= DrawNestedEntry(entry, editedMatrix);
    return pegs;
}

// Runs once the other entries are drawn, so that no later entry of the same list is painted over a
// peg.
void AS_DopeSheetRenderer::DrawNestedPegs(const AS_DopeSheetRenderData& nested, VS_Matrix* editedMatrix)
{
    for (const LevelInfo& entry : nested.GetRenderingList())
        if (IsKind(entry.m_level, kPegLevel)) {
            DrawLevel(entry, editedMatrix, false);
            ReportEditedMatrix(entry, editedMatrix);
        }
}

void AS_DopeSheetRenderer::DrawColorTransformEffectLevel(const LevelInfo& entry, VS_Matrix* editedMatrix)
{
    if (!entry.m_nestedData)
        return;
    CGraphicOps& ops = *m_ops;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    // Only the outermost effect begins and ends the flattening, and the depth is shared with drop
    // shadows. For a shadow inside a colour transform it goes 0, 1, 2, 1, 0, with a single
    // BeginFlatten and a single EndFlatten.
    if (m_flattenDepth == 0) {
        canvas->SaveGraphicState();
        ops.GetRendererAdaptor()->BeginFlatten(ops, false);
    }
    ++m_flattenDepth;
    if (DrawNestedContent(*entry.m_nestedData, true, editedMatrix))
        DrawNestedPegs(*entry.m_nestedData, editedMatrix);
    if (--m_flattenDepth == 0) {
        ops.GetRendererAdaptor()->EndFlatten(ops, false, VS_RGBA(0, 0, 0, 0));
        canvas->RestoreGraphicState();
    }
}

// Pegs get no shadow: DrawNestedEntry returns true for them without drawing, and the answer is
// dropped here.
void AS_DopeSheetRenderer::DrawShadowForLevel(const LevelInfo& entry, FX_DropShadow*, VS_Matrix* editedMatrix)
{
    // In the shadow pass DrawLevel offsets the entry and flattens its colour.
    DrawNestedEntry(entry, editedMatrix);
}

// Walks the same nested list twice: first for the shadows, which are flattened into one image with
// the effect's colour, then for the entries themselves on top, unless the effect shows its shadow
// only.
void AS_DopeSheetRenderer::DrawDropShadowEffectLevel(const LevelInfo& entry, VS_Matrix* editedMatrix)
{
    if (!entry.m_nestedData)
        return;
    // Only drop shadows give the drop-shadow effect type.
    FX_Base* effect = EffectOf(entry.m_level);
    if (!effect || effect->GetEffectType() != FX_Base::kDropShadowEffect)
        return;
    auto* shadow = static_cast<FX_DropShadow*>(effect);
    CGraphicOps& ops = *m_ops;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    GR_RendererAdaptor* adaptor = ops.GetRendererAdaptor();
    const AS_DopeSheetRenderData& nested = *entry.m_nestedData;
    // The covered list may hold another drop shadow, which changes the same members. Each call
    // keeps the outer values in locals and puts them back.
    const bool pickAsEffect = m_pickAsEffect;
    const bool shadowPass = m_shadowPass;
    AS_EffectLevel* shadowLevel = m_shadowEffectLevel;
    FX_DropShadow* shadowEffect = m_shadowEffect;
    const bool picking = IsPicking();
    // While picking, what is drawn for the shadow answers as the effect's level. Once the flag is
    // put back, the second walk picks each drawing as itself, unless an outer shadow has set the
    // flag already.
    if (picking)
        m_pickAsEffect = true;
    if (m_flattenDepth == 0) {
        canvas->SaveGraphicState();
        adaptor->BeginFlatten(ops, !m_pickAsEffect);
        ops.SetDropShadowPass(true);
    }
    ++m_flattenDepth;
    m_shadowPass = true;
    m_shadowEffectLevel = static_cast<AS_EffectLevel*>(entry.m_level);
    m_shadowEffect = shadow;
    // The stored flat colour belongs to one effect. It is dropped here for the new effect, and
    // again after the walk so that an outer shadow asks for its own.
    m_shadowColorsValid = false;
    const AS_DopeSheetRenderData::RenderingList& list = nested.GetRenderingList();
    PrefetchLevels(list);
    if (ops.IsFlattening())
        for (auto it = list.rbegin(), stop = list.rend(); it != stop; ++it)
            DrawShadowForLevel(*it, shadow, editedMatrix);
    else
        for (const LevelInfo& inner : list)
            DrawShadowForLevel(inner, shadow, editedMatrix);
    // Put back before the second walk, or the drawings would come out as shadows once more.
    m_shadowPass = shadowPass;
    m_shadowEffectLevel = shadowLevel;
    m_shadowEffect = shadowEffect;
    m_shadowColorsValid = false;
    if (--m_flattenDepth == 0) {
        VS_RGBA colour = shadow->m_color;
        // The opacity comes from the effect's record: outside 0..1, or not a
        // number, it must not overflow the byte.
        const float opacity = shadow->m_opacity > 0.0f ? std::min(shadow->m_opacity, 1.0f) : 0.0f;
        // The conversion cuts off the fraction: an opacity of 0.5 gives 127.5 and so 127. A value
        // that is not a number fails the comparison above and gives 0.
        colour.m_alpha = uint8_t(255.0f * opacity);
        ops.SetDropShadowPass(false);
        // m_pickAsEffect still has the value that BeginFlatten was given. Putting it back before
        // this call would hand the pair two different flags when picking.
        adaptor->EndFlatten(ops, !m_pickAsEffect, colour);
        canvas->RestoreGraphicState();
    }
    if (picking)
        m_pickAsEffect = pickAsEffect;
    if (shadow->m_shadowOnly)
        return;
    canvas->SaveGraphicState();
    if (DrawNestedContent(nested, false, editedMatrix))
        DrawNestedPegs(nested, editedMatrix);
    canvas->RestoreGraphicState();
}

// Draws the mask into the stencil, then the covered entries within it, clears the stencil and
// draws the pegs last. Without a mask the covered entries are drawn unclipped.
void AS_DopeSheetRenderer::DrawClipEffectLevel(const LevelInfo& entry, VS_Matrix* editedMatrix)
{
    if (!entry.m_nestedData)
        return;
    CGraphicOps& ops = *m_ops;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    GR_RendererAdaptor* adaptor = ops.GetRendererAdaptor();
    const AS_DopeSheetRenderData::RenderingList& list = entry.m_nestedData->GetRenderingList();
    canvas->SaveGraphicState();

    // The masked entries come first; the first vector drawing among them is
    // the mask and the others are not drawn.
    auto content = list.begin();
    // The loop relies on the stacking order, which puts masked entries first. It stops at the
    // first entry of group 0, so the masked entries are passed over even when none of them can
    // serve as the mask.
    const LevelInfo* mask = nullptr;
    for (; content != list.end() && content->m_maskGroup != 0; ++content)
        if (!mask && IsKind(content->m_level, kVectorDrawingLevel))
            mask = &*content;

    if (mask) {
        // Serves both the depth check, which reads the matrix back from the canvas, and the
        // drawing of the mask further down.
        ops.SetModelMatrix(m_insideLink ? mask->m_matrix * m_linkMatrix : mask->m_matrix);
        VS_Matrix model = VS_Matrix::CreateIdentity();
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        canvas->GetModelMatrix(model);
        canvas->GetProjectionMatrix(projection);
        // Where the mask's own origin lands after projection. Its z is checked against the depth
        // range and is also the depth that the flattened mask gets.
        const VS_Vector origin = (model * projection).TransformVector(VS_Vector());
        // A mask outside the depth range would clip everything away.
        if (mask->m_checkMaskDepth && (origin.m_z < -1.0f || origin.m_z > 1.0f)) {
            // The covered entries and the pegs are not drawn either. Only the state saved at the
            // top is open at this point, so one restore is enough.
            canvas->RestoreGraphicState();
            return;
        }
        if (canvas->GetStencilCount() == 0) {
            // Scales z by 0 and adds the origin's, so that the whole mask lies at one depth and a
            // tilted one is not cut by the depth range. With the origin at 0.3, points at 0.1 and
            // 1.4 both come out at 0.3.
            VS_Matrix flatten = VS_Matrix::CreateIdentity();
            flatten.m[2][2] = 0.0f;
            flatten.m[3][2] = origin.m_z;
            canvas->AddPostProjectionMatrix(flatten);
        }
        GR_GraphicNormalColorTransform maskColors;
        // With the multipliers at 0 only the added alpha is left, so the mask is black whatever
        // its own colours. The cases that must not show it set that alpha to 0 as well.
        maskColors.m_redMult = maskColors.m_greenMult = maskColors.m_blueMult = maskColors.m_alphaMult = 0.0f;
        maskColors.m_alphaAdd = kMaskAlpha;

        const int32_t passKind = ops.GetPassKind();
        ops.SetPassKind(CGraphicOps::kClipMaskPass);
        const bool picking = IsPicking() && !ops.IsInDrawingMode();
        canvas->SaveGraphicState();
        enum
        {
            kDrawingMode,
            kPickingHidden,
            kInsideLink,
            kPicking,
            kDisplay
        } mode;
        GR_GraphicOpsColorTransform* previous = nullptr;
        GR_PickingColorTransform::Context context {};
        // The order of the tests settles the overlaps. Inside a link while picking, a hidden mask
        // is kPickingHidden and a shown one kInsideLink; drawing mode comes before both.
        if (ops.IsInDrawingMode())
            mode = kDrawingMode;
        else if (picking && !mask->m_showMask)
            mode = kPickingHidden;
        else if (m_insideLink)
            mode = kInsideLink;
        else if (picking)
            mode = kPicking;
        else
            mode = kDisplay;
        switch (mode) {
        case kDrawingMode:
            maskColors.m_alphaAdd = 0.0f;
            break;
        case kPickingHidden:
            // Keeps the mask itself out of the picking. The purpose is put back after the mask,
            // because the covered entries ask IsPicking() again.
            ops.SetRenderPurpose(CGraphicOps::kDisplay);
            // With kNever no pixel passes the depth test, so the mask leaves neither colour nor
            // depth behind and serves only to shape the stencil.
            canvas->SetDepthTest(VS_CanvasObjBuilder::kNever);
            maskColors.m_alphaAdd = 0.0f;
            break;
        case kInsideLink:
            if (picking)
                ops.SetRenderPurpose(CGraphicOps::kDisplay);
            canvas->SetDepthTest(VS_CanvasObjBuilder::kNever);
            maskColors.m_alphaAdd = 0.0f;
            break;
        case kPicking:
            context = GetSPRenderingImplementation()->CreatePickingObject(ops, mask->m_level);
            AddPickingColor(ops);
            break;
        case kDisplay:
            // A shown mask is blended over what lies below it, so its quarter alpha needs
            // transparency on.
            if (mask->m_showMask) {
                canvas->SetTransparency(true);
            } else {
                canvas->SetDepthTest(VS_CanvasObjBuilder::kNever);
                maskColors.m_alphaAdd = 0.0f;
            }
            break;
        }
        // A mask being picked must keep its picking colour, which maskColors would turn black.
        if (mode != kPicking)
            previous = ops.SetColorTransform(&maskColors);

        // What is drawn up to EndStencil gives the shape that clips the covered entries until
        // ClearStencil.
        adaptor->BeginStencil(!picking);
        mask->m_level->Draw(ops, mask->m_frame);
        ReportEditedMatrix(*mask, editedMatrix);
        adaptor->EndStencil();

        if (mode == kPicking) {
            EndPickable(ops, context);
        } else {
            ops.SetColorTransform(previous);
            // Matches the two cases that changed the purpose. IsPicking() answers false by now, so
            // the test uses `picking`, read before the change.
            if (mode == kPickingHidden || (mode == kInsideLink && picking))
                ops.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
            if (mode == kPickingHidden)
                canvas->SetTransparency(false);
        }
        ops.SetPassKind(passKind);
        // Ends the mask's depth test and transparency, which must not reach the covered entries.
        canvas->RestoreGraphicState();
    }

    // Pegs are passed over here; the result is not needed, since DrawNestedPegs is called below in
    // any case.
    for (auto it = content; it != list.end(); ++it)
        DrawNestedEntry(*it, editedMatrix);
    if (mask)
        adaptor->ClearStencil();
    // After ClearStencil, so that the mask does not clip the pegs.
    DrawNestedPegs(*entry.m_nestedData, editedMatrix);
    canvas->RestoreGraphicState();
}

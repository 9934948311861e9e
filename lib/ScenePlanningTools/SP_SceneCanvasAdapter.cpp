/*
 * Paints a scene view, or its picking pass, at the cell cursor's current frame. Draw reads the
 * preferences, then MatrixSetup composes the frame and any onion-skin frames into render data and
 * sets up the projection. A camera view goes to AS_DopeSheetRenderer, while the other views walk
 * the rendering list and draw level by level. Highlights, the view's camera and lastly the tool go
 * on top. The current level's matrix, nested data and clipping are noted during that walk for the
 * later steps, so they hold for one paint only.
 */
#include "SP_SceneCanvasAdapter.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_CompositionOrder.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_DrawingLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DT_DrawingToolManager.h"
#include "GR_Box2d.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_PickingColorTransform.h"
#include "GR_VectorDrawingObj.h"
#include "KVOAppCommandInterface.h"
#include "PR_Preferences.h"
#include "SPO_SettingsMgr.h"
#include "SP_CameraDrawingObj.h"
#include "SP_CanvasTool.h"
#include "SP_CanvasTransformTool.h"
#include "SP_CanvasZoomTool.h"
#include "SP_Cube.h"
#include "SP_ElementDrawingObj.h"
#include "SP_PegDrawingObj.h"
#include "SP_PickableLevelObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "VL_View.h"
#include "VS_Canvas.h"
#include "VU_Utils.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>

namespace {

constexpr unsigned long kOriginMarkers = 0xC0C0C0;
// The renderer type whose full-screen anti-aliasing smooths everything.
constexpr int32_t kAntiAliasedRenderer = 14;

bool InPlayback()
{
    // Without an application interface the answer is false, so the view paints as if stopped.
    return KVOAppCommandInterface::_instance && KVOAppCommandInterface::_instance->InPlayback();
}

bool IsPicking(const CGraphicOps& ops)
{
    return ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking;
}

// Puts the drawing pass back however the drawing ends.
class PassKind
{
public:
    // The initialiser list reads the old kind before the body sets the new one, so the destructor
    // has the right value to put back.
    PassKind(CGraphicOps& ops, int32_t kind)
        : m_ops(ops)
        , m_saved(ops.GetPassKind())
    {
        ops.SetPassKind(kind);
    }
    ~PassKind() { m_ops.SetPassKind(m_saved); }
    PassKind(const PassKind&) = delete;
    PassKind& operator=(const PassKind&) = delete;

private:
    CGraphicOps& m_ops;
    int32_t m_saved;
};

// Pairs the save and the restore of a builder's state. A null builder makes both do nothing, so
// callers can pass GetVisualBuilder() unchecked. Copying is deleted because two copies would
// restore twice for one save.
class SavedState
{
public:
    explicit SavedState(VS_CanvasObjBuilder* builder)
        : m_builder(builder)
    {
        if (m_builder)
            m_builder->SaveGraphicState();
    }
    ~SavedState()
    {
        if (m_builder)
            m_builder->RestoreGraphicState();
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    VS_CanvasObjBuilder* m_builder;
};

} // namespace

// Only the compositor is created here; the rest comes from the caller. Manager, drawing tools,
// settings and onion skin may be null and are tested where they are used. The view is tested at
// the top of Draw, and MatrixSetup relies on that test.
SP_SceneCanvasAdapter::SP_SceneCanvasAdapter(SP_ScenePlanningToolManager* manager, DT_DrawingToolManager* drawingTools,
    SPO_SettingsMgr* settings, VL_View* view, COnionSkinControl* onionSkin)
    : m_manager(manager)
    , m_drawingTools(drawingTools)
    , m_settings(settings)
    , m_view(view)
    , m_compositor(std::make_unique<AS_DopeSheetCompositor>())
    , m_onionSkin(onionSkin)
{ }

SP_SceneCanvasAdapter::~SP_SceneCanvasAdapter() = default;

int SP_SceneCanvasAdapter::CurrentFrame() const
{
    return AS_GlobalCellIteratorObservable().GetCurrentFrame();
}

// Called at the start of each paint, so a changed preference shows at the next one.
void SP_SceneCanvasAdapter::GetDisplayPrefs()
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    // Needs both the renderer type and its anti-aliasing switch. The three smoothing flags then go
    // off whatever the user chose, since the whole picture is smoothed already.
    const bool smoothedByRenderer = prefs.m_startupRendererType == kAntiAliasedRenderer && prefs.m_startupOpenGLFSAA;
    m_smoothPegs = prefs.m_smoothPegs && !smoothedByRenderer;
    m_smoothDrawings = prefs.m_smoothDrawings && !smoothedByRenderer;
    m_smoothTools = prefs.m_smoothTools && !smoothedByRenderer;
    m_fillFrame = true;
    m_boxHighlighting = prefs.m_useBoxHiliting;
}

// Gives 1 outside the camera view, or when no drawing tool is active. With a drawing tool active
// in the camera view it gives 0 if the current drawing is to lie on top, else 2; playback turns
// that 0 into 2. Draw highlights selected levels in mode 1 only.
int32_t SP_SceneCanvasAdapter::CurrentDrawingMode(CGraphicOps& ops) const
{
    if (ops.CurrentViewType() != VL_ViewType::kCameraView || !m_drawingTools || !m_drawingTools->IsCurrentToolManager()
        || m_drawingTools->GetDrawingToolID() == 0)
        return 1;
    return m_currentDrawingOnTop && !InPlayback() ? 0 : 2;
}

// The test for the display purpose keeps onion frames out of picking, so a click cannot land on a
// drawing from another frame.
bool SP_SceneCanvasAdapter::OnionSkinShown(CGraphicOps& ops) const
{
    // Playback never shows onion frames in this product.
    return !InPlayback() && m_onionSkin && m_view && m_view->GetViewType() == VL_ViewType::kCameraView
        && ops.GetRenderPurpose() == CGraphicOps::kDisplay;
}

// Fills the render data, the view's cube and order, and the projection, in that order. The frames
// map gets entries only for onion skin; left empty, it tells Draw to use the renderer's simpler
// call.
void SP_SceneCanvasAdapter::MatrixSetup(CGraphicOps& ops, int frame, DopeSheetLevelId& currentLevel,
    AS_DopeSheetRenderData& data, std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo>& frames)
{
    const UT_Rect& window = ops.GetWindowCoord();
    const float width = float(window.right - window.left);
    const float height = float(window.bottom - window.top);
    // A window of no height has no aspect ratio: the last one stays.
    const float aspect = width / height;
    if (height != 0.0f && std::isfinite(aspect))
        m_view->SetAspectRatio(aspect);
    m_currentTool = m_manager && m_manager->IsCurrentToolManager() ? m_manager->GetCurrentTool() : nullptr;
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    frames.clear();
    AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable().GetCompositionOrder();
    const int viewType = m_view->GetViewType();
    const bool allPegs = m_settings && m_settings->DisplayAllPegs();
    const bool noEffects = m_settings && m_settings->DisableAllEffects();
    AS_DopeSheetCompositor& compositor = *m_compositor;
    compositor.Compose(&data, order, frame, currentLevel, m_viewCamera, true, allPegs, noEffects, true, viewType);
    // The offset handed to Merge, moved on by the size of the order for each onion frame. With 10
    // levels the main frame has 0 to 9, the first onion frame gets 10 and the second 20, so no two
    // frames share indices.
    unsigned offset = order ? unsigned(order->GetSize()) : 0u;
    SP_Cube cube;
    data.GetBoundingCube(cube);
    const bool onion = OnionSkinShown(ops);
    if (onion) {
        std::vector<int> onionFrames;
        // Earlier frames come nearest first and stop at frame 0. At frame 2, with 4 previous and 1
        // next, the list is 1, 0, 3.
        for (int i = 1; i <= m_onionPrevious; ++i)
            if (frame - i >= 0)
                onionFrames.push_back(frame - i);
        for (int i = 1; i <= m_onionNext; ++i)
            onionFrames.push_back(frame + i);
        for (int f : onionFrames) {
            // Merging empties it for the next onion frame.
            AS_DopeSheetRenderData& temp = m_onionData;
            // The id -1 means no current level, as in Draw, so an onion frame is composed without
            // one. The setting that shows all pegs is not passed on here either.
            compositor.Compose(
                &temp, order, f, DopeSheetLevelId(-1), m_viewCamera, false, false, noEffects, true, viewType);
            SP_Cube tempCube;
            temp.GetBoundingCube(tempCube);
            // The cube must be widened by each onion frame before the view receives it, or it
            // would cover the main frame alone.
            cube = cube.Union(tempCube);
            data.Merge(temp, offset);
            offset += order ? unsigned(order->GetSize()) : 0u;
        }
    }
    // Cube and order are stored before SetupGraphicOps, which is given only the context and the
    // frame and can find them nowhere but in the view.
    m_view->m_sceneCube = cube;
    m_view->m_compositionOrder = order;
    m_view->SetupGraphicOps(ops, frame);
    if (onion) {
        // Spans the frames composed above: frame 2 with 4 previous and 1 next gives 0 to 3.
        // Negative counts are treated as 0. If only the current frame is left, the map stays
        // empty.
        const int start = std::max(frame - std::max(m_onionPrevious, 0), 0);
        const int end = frame + std::max(m_onionNext, 0);
        if (start != end) {
            for (int f = start; f <= end; ++f) {
                AS_DopeSheetRenderer::RenderFrameInfo info;
                // Each frame gets its own projection and view matrix, because a moving camera sees
                // every onion frame from another place.
                info.m_projection = m_view->GetProjectionMatrix(f);
                info.m_view = m_view->GetViewMatrix(f);
                frames[unsigned(f)] = info;
            }
        }
    }
}

// Later steps draw over earlier ones, so the order of the blocks below decides what is seen and
// what is picked.
void SP_SceneCanvasAdapter::Draw(CGraphicOps& ops)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !m_view)
        return;
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
    AS_DopeSheetLevelObj* currentLevel = cursor.GetCurrentLevelPtr();
    const bool emptySelection = cursor.IsEmptySelection();
    DopeSheetLevelId currentId = currentLevel ? currentLevel->GetLevelId() : DopeSheetLevelId(-1);
    const int frame = cursor.GetCurrentFrame();
    GetDisplayPrefs();
    // Reset before composing: a current level that this paint does not meet must not leave the
    // last paint's matrices, or a pointer into render data about to be filled anew.
    m_currentLevelMatrix.IdentityMatrix();
    m_currentLevelSecondMatrix.IdentityMatrix();
    m_currentLevelData = nullptr;
    m_viewCamera = m_view->GetCamera();
    CAnimationSetObj* set = m_manager ? m_manager->GetAnimationSet() : nullptr;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    m_defaultCamera = scene ? scene->GetDefaultCamera() : nullptr;

    // A paint inside this one composes into storage of its own.
    const bool nested = m_drawing;
    std::unique_ptr<AS_DopeSheetRenderData> ownData = nested ? std::make_unique<AS_DopeSheetRenderData>() : nullptr;
    AS_DopeSheetRenderData& data = nested ? *ownData : m_renderData;
    m_drawing = true;
    // Puts back the earlier value instead of false. When a nested paint ends, the outer one is
    // still running, and a further paint inside it must again take storage of its own.
    struct Leave
    {
        bool& drawing;
        bool was;
        ~Leave() { drawing = was; }
    } leave {m_drawing, nested};
    std::map<unsigned, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    MatrixSetup(ops, frame, currentId, data, frames);
    // Wider than IsPicking: any purpose other than display skips the highlights below.
    const bool picking = ops.GetRenderPurpose() != CGraphicOps::kDisplay;
    const bool playing = InPlayback();
    const int viewType = ops.CurrentViewType();
    const bool cameraView = viewType == VL_ViewType::kCameraView;
    const bool planView = viewType == VL_ViewType::kTopView || viewType == VL_ViewType::kSideView;
    AS_SPCompositionOrder* order = cursor.GetCompositionOrder();
    const PR_Preferences& prefs = PR_Preferences::GetInstance();

    // Filled by whichever branch meets the view's own camera, and drawn after the other levels so
    // that its frame lies over them.
    AS_DopeSheetRenderData::LevelInfo cameraEntry;
    {
        SavedState saved(canvas);
        m_drawMotionPoints = m_currentTool ? m_currentTool->GetDrawMotionPoints() : false;
        if (planView)
            VU_Utils::DrawOriginMarkers(ops, kOriginMarkers);
        // Follows the canvas's clipping state through the loop below, so that the depth mode is
        // set again only when an entry's need differs.
        bool clipping = canvas->IsDepthClippingEnabled();
        const int32_t mode = CurrentDrawingMode(ops);
        if (cameraView) {
            if (!canvas->IsDepthModeEnabled())
                canvas->SetDepthMode(true, clipping);
            // With clipping, nearer or equal depth wins. Without it every pixel passes, and the
            // order of the list decides what lies on top.
            canvas->SetDepthTest(clipping ? VS_CanvasObjBuilder::kLessOrEqual : VS_CanvasObjBuilder::kAlways);
            AS_DopeSheetRenderer renderer;
            AS_DopeSheetRenderer::SceneViewSettings settings;
            settings.m_viewCamera = m_viewCamera;
            settings.m_defaultCamera = m_defaultCamera;
            settings.m_drawMotionPoints = m_drawMotionPoints;
            settings.m_showPivotPath = m_settings && m_settings->DisplayPivotPath();
            settings.m_showPegGhosts = m_settings && m_settings->DisplayPegGhosts();
            settings.m_showPegTicks = m_settings && m_settings->DisplayPegTicks();
            settings.m_smoothPegs = m_smoothPegs;
            settings.m_smoothDrawings = m_smoothDrawings;
            settings.m_currentLevel = currentLevel;
            bool visible = true;
            // Unless the preference keeps the selection visible, a current level that is hidden in
            // the scene, or has no valid index in the order, counts as invisible. Without an order
            // it stays visible.
            if (currentLevel && !prefs.m_selectionAlwaysVisible && order) {
                const int index = order->GetIdxFromLevelId(currentId);
                visible = index >= 0 && index < order->GetSize() && order->IsSceneVisible(index);
            }
            settings.m_currentLevelVisible = visible;
            settings.m_currentDrawingMode = mode;
            CSceneViewInterface* cameraWindow = m_manager ? m_manager->GetCameraView() : nullptr;
            settings.m_cameraViewCanvas = cameraWindow ? cameraWindow->GetCanvas() : nullptr;
            renderer.ApplySceneViewSettings(settings);
            // The window's flag is true during the renderer's draw in mode 2 alone, and is turned
            // round straight after it.
            if (cameraWindow)
                cameraWindow->SetDrawSelectionAndDecorationNow(mode == 2);
            if (!frames.empty())
                renderer.Draw(ops, data, frames, &m_currentLevelMatrix);
            else
                renderer.Draw(ops, data, &m_currentLevelMatrix);
            cameraEntry = renderer.GetPendingCameraEntry();
            if (cameraWindow)
                cameraWindow->SetDrawSelectionAndDecorationNow(mode != 2);
        } else {
            for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
                AS_DopeSheetLevelObj* level = entry.m_level;
                if (!level)
                    continue;
                const bool isCurrent = level == currentLevel;
                if (level == m_viewCamera) {
                    cameraEntry = entry;
                } else {
                    const bool need = entry.NeedDepthClipping();
                    if (need != clipping) {
                        canvas->SetDepthMode(true, need);
                        canvas->SetDepthTest(need ? VS_CanvasObjBuilder::kLessOrEqual : VS_CanvasObjBuilder::kAlways);
                        clipping = need;
                    }
                    // Noted before the level is drawn or held back, because the steps after the
                    // loop use it either way.
                    if (isCurrent) {
                        m_currentLevelDepthClipping = need;
                        m_currentLevelData = entry.m_nestedData;
                    }
                    // Selected levels are held back: on display a later pass draws them over the
                    // others, and in plan-view picking the current level is drawn last.
                    if (!cursor.IsLevelSelected(level->GetLevelId()))
                        DrawLevel(ops, level, level->GetLevelId() == currentId, entry.m_matrix, entry.m_pegMatrix,
                            entry.m_nestedData);
                }
                // Also noted for a level that was held back. The tool draws in this matrix, and
                // plan-view picking draws the level with both.
                if (isCurrent) {
                    m_currentLevelMatrix = entry.m_matrix;
                    m_currentLevelSecondMatrix = entry.m_pegMatrix;
                }
            }
        }
    }

    // Elements under selected pegs.
    if (!picking && order && !playing) {
        // Walks a copy, so that the shared cursor keeps its current level and the rest of the
        // program sees no move.
        AS_CellIterator walk(cursor);
        std::set<const AS_PegLevelBase*> handled;
        for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
            AS_PegLevelBase* peg = walk.GetCurrentPegLevelBasePtr();
            // The walk can meet the same peg more than once. The set lets it through the first
            // time only, so its elements are not highlighted twice.
            if (!peg || !handled.insert(peg).second)
                continue;
            const int p = order->GetIdxFromLevelId(peg->GetLevelId());
            if (p < 0)
                continue;
            for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
                AS_BaseLevelElement* element = entry.m_level ? entry.m_level->AsLevelElement() : nullptr;
                // Merged onion frames share this list, so the frame number is what keeps the
                // highlight on the current frame.
                if (!element || entry.m_frame != frame)
                    continue;
                const int e = order->GetIdxFromLevelId(element->GetLevelId());
                // Both indices come from the composition order; only elements that hang below the
                // peg go on.
                if (e < 0 || e == p || !order->IsAncestorOf(p, e))
                    continue;
                // Plan views redraw the element's box in the highlight colour, with depth mode off
                // so that it shows over the others. Without nested data for the current level, and
                // in the other views, an outline or a bounding box marks the element instead.
                if (planView && m_currentLevelData) {
                    canvas->SetDepthMode(false, m_currentLevelDepthClipping);
                    const AS_DopeSheetLevelType kind = element->GetLevelType();
                    if (kind == kVectorDrawingLevel || kind == kBitmapDrawingLevel)
                        DrawElement(ops, element, false, true, entry.m_matrix);
                    else if (kind == kMediaLinkLevel)
                        DrawLinkLevel(ops, element, false, true, entry.m_matrix, entry.m_nestedData);
                } else if (prefs.m_outlineOnSelection) {
                    DrawSelectionOutline(ops, element, entry.m_matrix, true);
                } else {
                    DrawBoundingBoxHilite(ops, element, entry.m_matrix, true);
                }
            }
        }
    }

    const int32_t mode = CurrentDrawingMode(ops);
    // Selected levels, over the others.
    if (!picking) {
        for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
            AS_DopeSheetLevelObj* level = entry.m_level;
            if (!level || entry.m_frame != frame)
                continue;
            // Without the preference, a level that is hidden or missing from the order gets no
            // highlight. A missing order gives index -1, which ends the test before the order is
            // used.
            if (!prefs.m_selectionAlwaysVisible) {
                const int index = order ? order->GetIdxFromLevelId(level->GetLevelId()) : -1;
                if (index < 0 || index >= order->GetSize() || !order->IsSceneVisible(index))
                    continue;
            }
            // An entry without nested data is passed over, and so is everything while a drawing
            // tool is active in the camera view (mode 0 or 2) or during playback.
            if (!cursor.IsLevelSelected(level->GetLevelId()) || !entry.m_nestedData || mode != 1 || playing)
                continue;
            AS_BaseLevelElement* element = level->AsLevelElement();
            if (element && m_boxHighlighting && cameraView) {
                if (prefs.m_outlineOnSelection)
                    DrawSelectionOutline(ops, element, entry.m_matrix, false);
                else
                    DrawBoundingBoxHilite(ops, element, entry.m_matrix, false);
            } else if (planView) {
                // Depth mode is off, so the selected level covers what the first walk drew,
                // whatever its depth.
                canvas->SetDepthMode(false, entry.NeedDepthClipping());
                DrawLevel(ops, level, true, entry.m_matrix, entry.m_pegMatrix, entry.m_nestedData);
            }
        }
    }

    // The current level over everything else in the plan views' picking.
    if (picking && planView && currentLevel && m_currentLevelData) {
        // With depth mode off this last pick colour covers those already there, so the current
        // level wins where levels overlap.
        canvas->SetDepthMode(false, m_currentLevelDepthClipping);
        DrawLevel(ops, currentLevel, true, m_currentLevelMatrix, m_currentLevelSecondMatrix, m_currentLevelData);
    }

    canvas->SetDepthMode(false, true);
    // If the composed data held the view's camera, it is drawn with its own matrix. If not, the
    // scene's default camera is still drawn when the view looks through it, with the identity
    // matrix and on display only.
    if (cameraEntry.m_level) {
        DrawLevel(ops, cameraEntry.m_level, cameraEntry.m_level == currentLevel && !emptySelection,
            cameraEntry.m_matrix, cameraEntry.m_matrix, nullptr);
    } else if (m_defaultCamera && m_defaultCamera == m_viewCamera && !picking) {
        DrawLevel(ops, m_viewCamera, false, VS_Matrix::CreateIdentity(), VS_Matrix::CreateIdentity(), nullptr);
    }
    // Last, so that the tool's handles lie over levels and highlights.
    DrawTool(ops, currentLevel != nullptr);
}

// Draws nothing during playback. Without a current level only the zoom and transform tools are
// drawn, as the others have nothing to work on.
void SP_SceneCanvasAdapter::DrawTool(CGraphicOps& ops, bool hasCurrentLevel)
{
    if (InPlayback() || !m_currentTool)
        return;
    if (!hasCurrentLevel && !dynamic_cast<SP_CanvasZoomTool*>(m_currentTool)
        && !dynamic_cast<SP_CanvasTransformTool*>(m_currentTool))
        return;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    SavedState saved(canvas);
    if (m_smoothTools && ops.GetRenderPurpose() != CGraphicOps::kScenePlanningPicking) {
        canvas->SetSmoothing(true);
        canvas->SetTransparency(true);
    }
    // The tool draws in the current level's space. If the paint met no current level this is still
    // the identity set at the start of Draw.
    ops.SetModelMatrix(m_currentLevelMatrix);
    m_currentTool->SetSettingsMgr(m_settings);
    m_currentTool->SetCameraDepth(m_viewCamera ? float(m_viewCamera->GetZ()) : 0.0f);
    // A tool that fails to draw is left out of this paint; the view and the
    // next paint carry on.
    try {
        m_currentTool->Draw(ops);
    } catch (const char* what) {
        // For code that throws a plain string. A null one is replaced, because %s needs a valid
        // pointer.
        qWarning("scene tool failed to draw: %s", what ? what : "unknown error");
    } catch (const std::exception& error) {
        qWarning("scene tool failed to draw: %s", error.what());
    } catch (...) {
        // The catch-all has to come last, after the two handlers that can print a reason. In all
        // three cases the canvas state is still restored when the function ends.
        qWarning("scene tool failed to draw");
    }
}

// Sends a level to the method for its kind; kinds not listed draw nothing. Pegs use the second
// matrix and the others the first. An effect comes back here for each level in its nested data, so
// calls can nest as deep as the effects do.
void SP_SceneCanvasAdapter::DrawLevel(CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected,
    const VS_Matrix& model, const VS_Matrix& second, AS_DopeSheetRenderData* data)
{
    if (!level)
        return;
    switch (level->GetLevelType()) {
    case kVectorDrawingLevel:
    case kBitmapDrawingLevel:
        DrawElement(ops, level->AsLevelElement(), selected, false, model);
        break;
    case kPegLevel:
        DrawPeg(ops, level, selected, second);
        break;
    case kCameraLevel:
        DrawCamera(ops, dynamic_cast<AS_CameraLevelObj*>(level), selected, model);
        break;
    case kMediaLinkLevel:
        // A media link's box is measured from its nested data, so without data there is nothing to
        // draw.
        if (data)
            DrawLinkLevel(ops, level->AsLevelElement(), selected, false, model, data);
        break;
    case kEffectLevel:
        DrawClipEffectLevel(ops, dynamic_cast<AS_EffectLevel*>(level), selected, model, data);
        break;
    default:
        break;
    }
}

// Shared by drawings and media links, and draws in the side and top views only. In picking it
// opens a pickable and uses its colour; otherwise it swaps in a highlight colour. The data must
// not be null when the rectangle is taken from it, which DrawLinkLevel checks first.
void SP_SceneCanvasAdapter::DrawElementBox(CGraphicOps& ops, AS_BaseLevelElement* element, bool selected,
    bool highlighted, const VS_Matrix& model, bool rectangleFromData, AS_DopeSheetRenderData* data, bool setPass)
{
    if (!element)
        return;
    const bool picking = IsPicking(ops);
    // Static, so that the address given to the context stays valid and no transform is built for
    // each box.
    static GR_GraphicOpsHiliteColorTransform s_selected(0.6f);
    static GR_GraphicOpsHiliteColorTransform s_highlighted(0.8f);
    // Empty unless the caller wants the pass changed; when filled, its destructor puts the old
    // pass back at the end of the function.
    std::optional<PassKind> pass;
    if (setPass)
        pass.emplace(ops, 1);
    ops.SetModelMatrix(model);
    GR_PickingColorTransform* transform = picking ? ops.GetPickingTransform() : nullptr;
    GR_PickingColorTransform::Context context {};
    GR_GraphicOpsColorTransform* previous = nullptr;
    bool replaced = false;
    if (transform) {
        context = transform->BeginPickableObj(new SP_PickableBaseLevelObj(element));
        // Has to follow BeginPickableObj, so that the colour the transform gives is the one for
        // this element.
        if (VS_Canvas* canvas = ops.GetVisualBuilder())
            canvas->AddColor(transform->GetColor(ops.GetColor(CM_ColorId_t(0))));
    } else if (!picking && (selected || highlighted)) {
        // Selected wins if both flags are set.
        previous = ops.SetColorTransform(selected ? &s_selected : &s_highlighted);
        replaced = true;
    }
    // Undoes whichever branch ran above, also when the drawing throws. The replaced flag is kept
    // apart from the previous transform because that one may have been null, and null must then be
    // put back.
    struct Restore
    {
        CGraphicOps& m_ops;
        GR_PickingColorTransform* m_transform;
        GR_PickingColorTransform::Context& m_context;
        bool m_replaced;
        GR_GraphicOpsColorTransform* m_previous;
        ~Restore()
        {
            if (m_transform)
                m_transform->EndPickableObj(m_context);
            else if (m_replaced)
                m_ops.SetColorTransform(m_previous);
        }
    } restore {ops, transform, context, replaced, previous};
    GR_Rect2d rectangle;
    if (rectangleFromData) {
        SP_Cube cube;
        data->GetBoundingCube(cube);
        // An empty cube has no usable corners, so the rectangle keeps its default value.
        if (!cube.IsEmpty()) {
            VS_Vector low;
            VS_Vector high;
            cube.GetMinCorner(low);
            cube.GetMaxCorner(high);
            // The higher y goes second and the lower y last: corners (-2, -1) and (3, 4) give
            // GR_Rect2d(-2, 4, 3, -1). Depth is dropped here.
            rectangle = GR_Rect2d(low.m_x, high.m_y, high.m_x, low.m_y);
        }
    } else {
        rectangle = element->GetBBox(CurrentFrame()).GetRect();
    }
    SP_ElementDrawingObj drawing(element, rectangle);
    drawing.SetPicking(picking);
    CAnimationSetObj* set = m_manager ? m_manager->GetAnimationSet() : nullptr;
    if (ops.CurrentViewType() == VL_ViewType::kSideView)
        drawing.DrawOnSideView(set, ops, CurrentFrame());
    else if (ops.CurrentViewType() == VL_ViewType::kTopView)
        drawing.DrawOnTopView(set, ops, CurrentFrame());
}

// Takes the element's own box at the current frame and sets the drawing pass to 1 while it draws.
void SP_SceneCanvasAdapter::DrawElement(
    CGraphicOps& ops, AS_BaseLevelElement* element, bool selected, bool highlighted, const VS_Matrix& model)
{
    DrawElementBox(ops, element, selected, highlighted, model, false, nullptr, true);
}

// Takes the box from the bounding cube of what the link contains, and leaves the drawing pass as
// it is.
void SP_SceneCanvasAdapter::DrawLinkLevel(CGraphicOps& ops, AS_BaseLevelElement* link, bool selected, bool highlighted,
    const VS_Matrix& model, AS_DopeSheetRenderData* data)
{
    if (!data)
        return;
    DrawElementBox(ops, link, selected, highlighted, model, true, data, false);
}

// Follows the same steps as SP_RenderingImpl::DrawPeg, but adds no depth offset, reads the path
// options from the settings and always uses the cursor's current frame. Without settings the pivot
// path, ghosts and ticks are off.
void SP_SceneCanvasAdapter::DrawPeg(
    CGraphicOps& ops, AS_DopeSheetLevelObj* level, bool selected, const VS_Matrix& matrix)
{
    if (!level || level->GetLevelType() != kPegLevel || !level->AsPegLevel())
        return;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const bool picking = IsPicking(ops);
    ops.SetModelMatrix(matrix);
    const uint32_t kind = AS_GlobalCellIteratorObservable().GetSelectionType();
    // A selected key or frame point takes the highlight away from the curve as a whole.
    const bool curveSelected
        = selected && (kind & (AS_CellIterator::kSplinePointSelection | AS_CellIterator::kFramePointSelection)) == 0;
    SavedState saved(canvas);
    if (m_smoothPegs && !picking) {
        canvas->SetSmoothing(true);
        canvas->SetTransparency(true);
    }
    canvas->SetDepthMode(true, true);
    canvas->SetDepthTest(VS_CanvasObjBuilder::kLessOrEqual);
    SP_PegDrawingObj peg(level);
    peg.SetPicking(picking);
    peg.DrawCatmullCurve(ops, m_settings && m_settings->DisplayPivotPath(),
        m_settings && m_settings->DisplayPegGhosts(), m_settings && m_settings->DisplayPegTicks(), CurrentFrame(),
        m_drawMotionPoints, curveSelected);
}

void SP_SceneCanvasAdapter::DrawCamera(
    CGraphicOps& ops, AS_CameraLevelObj* camera, bool selected, const VS_Matrix& matrix)
{
    if (!camera)
        return;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const bool picking = IsPicking(ops);
    ops.SetModelMatrix(matrix);
    GR_PickingColorTransform* transform = picking ? ops.GetPickingTransform() : nullptr;
    GR_PickingColorTransform::Context context {};
    if (transform)
        context = transform->BeginPickableObj(new SP_PickableCameraLevelObj(camera));
    // Built before the saved state and so destroyed after it: the canvas is restored first, then
    // the pickable is ended. The transform is null outside picking, and nothing is ended then.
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
    SavedState saved(canvas);
    // A camera other than the view's own gets smoothing as well as transparency. The view's own
    // gets transparency alone, for the filled frame. Picking gets neither, so that pick colours
    // stay unmixed.
    if (camera != m_viewCamera && !picking) {
        canvas->SetSmoothing(true);
        canvas->SetTransparency(true);
    } else if (m_fillFrame && !picking) {
        canvas->SetTransparency(true);
    }
    SP_CameraDrawingObj drawing(camera, m_viewCamera);
    drawing.SetPicking(picking);
    drawing.DrawCamera(
        ops, short(CurrentFrame()), selected, camera == m_viewCamera, camera == m_defaultCamera, m_fillFrame);
}

// Draws the levels inside the effect and nothing for the effect itself, which is why its level,
// selection and matrix go unused. Cameras inside it are left out.
void SP_SceneCanvasAdapter::DrawClipEffectLevel(
    CGraphicOps& ops, AS_EffectLevel*, bool, const VS_Matrix&, AS_DopeSheetRenderData* data)
{
    if (!data)
        return;
    AS_DopeSheetLevelObj* currentLevel = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    SavedState saved(ops.GetVisualBuilder());
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data->GetRenderingList()) {
        AS_DopeSheetLevelObj* level = entry.m_level;
        if (!level || level->GetLevelType() == kCameraLevel)
            continue;
        const bool isCurrent = level == currentLevel;
        // The walk in Draw sees only the effect's own entry, so a current level nested inside it
        // has to be noted here for the tool and for plan-view picking.
        if (isCurrent) {
            m_currentLevelDepthClipping = entry.NeedDepthClipping();
            m_currentLevelMatrix = entry.m_matrix;
            m_currentLevelData = entry.m_nestedData;
        }
        DrawLevel(ops, level, isCurrent, entry.m_matrix, entry.m_pegMatrix, entry.m_nestedData);
    }
}

// Outlines the vector drawing shown at the current frame. A bitmap, a media link or a frame with
// no drawing falls back to the bounding box, the one case where the highlighted flag is used.
void SP_SceneCanvasAdapter::DrawSelectionOutline(
    CGraphicOps& ops, AS_BaseLevelElement* element, const VS_Matrix& model, bool highlighted)
{
    if (!element)
        return;
    GR_VectorDrawingObj* vector = nullptr;
    if (auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(element)) {
        // Clamped before the conversion, because a frame of -1 would turn into a huge unsigned
        // number.
        AS_DopeSheetDrawingObj* drawing = drawingLevel->GetDrawing(unsigned(std::max(CurrentFrame(), 0)));
        vector = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    }
    if (!vector) {
        DrawBoundingBoxHilite(ops, element, model, highlighted);
        return;
    }
    PassKind pass(ops, 1);
    ops.SetModelMatrix(model);
    vector->DrawOutline(ops, VS_RGBA(0, 0, 255, 255));
}

// Marks an element with the box it fills at the current frame, in drawing pass 1; the old pass
// returns when the function ends.
void SP_SceneCanvasAdapter::DrawBoundingBoxHilite(
    CGraphicOps& ops, AS_BaseLevelElement* element, const VS_Matrix& model, bool highlighted)
{
    if (!element)
        return;
    PassKind pass(ops, 1);
    ops.SetModelMatrix(model);
    SP_ElementDrawingObj(element, element->GetBBox(CurrentFrame()).GetRect())
        .DrawSelectionBox(ops, CurrentFrame(), highlighted);
}

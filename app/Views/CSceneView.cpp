/*
 * Shows a scene through a camera view and finds what lies under the mouse. AttachCanvasObj
 * registers the scene adapter and a set of callbacks on the canvas; Draw hands the per-paint
 * settings to the adapter, sets up the context and lets the canvas run them. The callbacks draw
 * when IsValidDrawingContext holds. Draw counts a serial that tells the picking code when its own
 * picture is out of date. Observer callbacks mostly just invalidate the canvas, and CMainSceneView
 * adds the grid, onion skin, menus and commands.
 */
#include "CSceneView.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_PegLevelBase.h"
#include "C3DFunction.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CGridControl.h"
#include "COnionSkinControl.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolsSettings.h"
#include "GR_PickingCanvas.h"
#include "GUT_CmdUI.h"
#include "KVOAppRenderInterface.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "SP_PickableObject.h"
#include "SP_SceneCanvasAdapter.h"
#include "SP_ScenePlanningToolManager.h"
#include "VL_View.h"
#include "VL_ViewType.h"
#include "VS_Canvas.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <array>
#include <cmath>
#include <utility>

namespace {

// The neighbours wide picking tries, nearest first.
constexpr std::array<std::pair<int, int>, 24> kNeighbours {
    {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {2, 0}, {0, -2}, {-2, 0}, {0, 2}, {2, 1},
        {2, -1}, {-2, 1}, {-2, -1}, {1, -2}, {-1, -2}, {1, 2}, {-1, 2}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}}};

using Member = CCanvasObjFunctionAdapter<CSceneView>;

} // namespace

// About 56.12, the common factor behind the world range and the canvas position and dimension
// below.
double CSceneView::WorldScale()
{
    return std::pow(4.0 / 3.0, 14.0);
}

CSceneView::CSceneView(CAnimationSetObj* set, SPO_SettingsMgr* settings, bool sceneBackgroundAllowed, const char* name)
    : QYR_BaseDrawingView(set, sceneBackgroundAllowed, name)
    , m_settings(settings)
    , m_picking(std::make_unique<GR_PickingCanvas>())
{
    SetCellAdapterOwnedByView(true);
    GetGrOps()->SetRenderMode(false);
    if (m_settings)
        m_settings->AddObserver(this);
}

// Matches the registration in the constructor. The settings manager is not owned and has to
// outlive the view.
CSceneView::~CSceneView()
{
    if (m_settings)
        m_settings->RemoveObserver(this);
}

SP_ScenePlanningToolManager* CSceneView::SceneTools() const
{
    const KVOEditorEnvironment* environment = GetEnvironment();
    return environment ? environment->GetScenePlanningTools() : nullptr;
}

void CSceneView::OnInitialUpdate()
{
    if (COnionSkinControl* onionSkin = GetOnionSkinControl())
        onionSkin->SetCanvas(GetCanvas());
    if (CGridControl* grid = GetGridControl())
        grid->SetCanvas(GetCanvas());
    CCanvasView::OnInitialUpdate();
    SetupVisualCanvas();
    // Guards against a second initial update, which would otherwise register the canvas objects
    // twice.
    if (!m_attached)
        AttachCanvasObj();
}

void CSceneView::AttachCanvasObj()
{
    m_attached = true;
    CCanvas* canvas = GetCanvas();
    m_sceneAdapter = new SP_SceneCanvasAdapter(
        SceneTools(), DrawingTools(), m_settings, GetViewParameters(), GetOnionSkinControl());
    canvas->AddCanvasObj(m_sceneAdapter);
    if (GetGridControl())
        canvas->AddCanvasObj(new Member(this, &CSceneView::DrawGridUnderlay));
    if (GetOnionSkinControl())
        canvas->AddCanvasObj(new Member(this, &CSceneView::DrawOnionSkin));
    canvas->AddCanvasObj(new Member(this, &CSceneView::DrawCurrentDrawing));
    canvas->AddCanvasObj(new Member(this, &CSceneView::DrawToolManagerOverlay));
    if (GetGridControl())
        canvas->AddCanvasObj(new Member(this, &CSceneView::DrawGridOverlay));
    canvas->AddCanvasObj(new Member(this, &CSceneView::DrawToolManager));
    // Taken right after DrawToolManager is added, so the overlay part starts at that entry. On a
    // canvas that began empty, with grid and onion skin present, there are seven objects and the
    // index is 6. Adding another object before this line shifts it.
    canvas->SetFirstOverlayIndex(uint32_t(canvas->GetCount() - 1));
    CreateCellIteratorCanvasAdapter();
}

void CSceneView::OnDisconnect()
{
    CCanvasView::OnDisconnect();
    if (CGridControl* grid = GetGridControl())
        grid->SetCanvas(nullptr);
    if (COnionSkinControl* onionSkin = GetOnionSkinControl())
        onionSkin->SetCanvas(nullptr);
}

// The drawing tools win when they are current, have a tool selected and the view is a camera view.
// Otherwise the scene tools are returned, possibly null, and as a side effect are told that this
// view is current.
DT_ToolManager* CSceneView::GetToolManager()
{
    DT_DrawingToolManager* drawing = DrawingTools();
    VL_View* view = GetViewParameters();
    if (drawing && drawing->IsCurrentToolManager() && drawing->GetDrawingToolID() != 0 && view
        && view->GetViewType() == VL_ViewType::kCameraView)
        return drawing;
    SP_ScenePlanningToolManager* scene = SceneTools();
    if (scene)
        scene->SetCurrentView(this);
    return scene;
}

double CSceneView::GetTargetAspectRatio()
{
    VL_View* view = GetViewParameters();
    const AS_CameraLevelObj* camera = view ? view->GetCamera() : nullptr;
    // Written as a negated comparison so that a NaN height is refused along with zero and negative
    // ones.
    if (!camera || !(camera->GetHeight() > 0.0))
        return 1.0;
    return camera->GetWidth() / camera->GetHeight();
}

// Stricter than the test in GetToolManager: the current level must also be a vector drawing level
// and the decoration flag must be set. It gates the drawing callbacks and chooses the context
// menu.
bool CSceneView::IsValidDrawingContext()
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    DT_DrawingToolManager* drawing = DrawingTools();
    VL_View* view = GetViewParameters();
    return level && level->GetLevelType() == kVectorDrawingLevel && view
        && view->GetViewType() == VL_ViewType::kCameraView && drawing && drawing->IsCurrentToolManager()
        && drawing->GetDrawingToolID() != 0 && m_drawSelectionAndDecorationNow;
}

// On true, the context's model matrix has been moved to the current level and stays there. Callers
// test their own object first, so the matrix is left alone when they have nothing to draw.
bool CSceneView::BeginDrawingFurniture(CGraphicOps& ops)
{
    if (!IsValidDrawingContext())
        return false;
    if (m_sceneAdapter)
        ops.SetModelMatrix(m_sceneAdapter->GetCurrentLevelMatrix());
    return true;
}

void CSceneView::DrawGridUnderlay(CGraphicOps& ops)
{
    if (CGridControl* grid = GetGridControl(); grid && BeginDrawingFurniture(ops))
        grid->DrawUnderlay(ops);
}

// The scene canvas adapter draws the onion skin with the scene.
void CSceneView::DrawOnionSkin(CGraphicOps&) { }

void CSceneView::DrawCurrentDrawing(CGraphicOps& ops)
{
    if (GlobalCellIteratorCanvasAdapter* adapter = GetCellIteratorCanvasAdapter();
        adapter && BeginDrawingFurniture(ops))
        adapter->Draw(ops);
}

void CSceneView::DrawToolManagerOverlay(CGraphicOps& ops)
{
    if (DT_DrawingToolManager* tools = DrawingTools(); tools && BeginDrawingFurniture(ops))
        tools->DrawDrawingOverlay(ops);
}

void CSceneView::DrawGridOverlay(CGraphicOps& ops)
{
    if (CGridControl* grid = GetGridControl(); grid && BeginDrawingFurniture(ops))
        grid->DrawOverlay(ops);
}

void CSceneView::DrawToolManager(CGraphicOps& ops)
{
    if (DT_DrawingToolManager* tools = DrawingTools(); tools && BeginDrawingFurniture(ops))
        tools->Draw(ops);
}

void CSceneView::Draw(CGraphicOps& ops)
{
    // Counted even when this paint ends early, so the next pick builds its picture again.
    ++m_drawSerial;
    DT_DrawingToolManager* drawing = DrawingTools();
    if (m_sceneAdapter) {
        if (drawing)
            m_sceneAdapter->SetCurrentDrawingOnTop(drawing->GrabToolSettings()->GetDrawOnTop());
        KVOAppRenderInterface* app = KVOAppRenderInterface::_instance;
        m_sceneAdapter->SetOnionSkinFrames(
            app ? app->GetOnionSkinPreviousDrawing() : 0, app ? app->GetOnionSkinNextDrawing() : 0);
    }
    if (VS_Canvas* visual = GetVisualCanvas()) {
        visual->SetSmoothing(PR_Preferences::GetInstance().m_smoothDrawings);
        visual->SetTransparency(true);
    }
    if (CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr)
        ops.AttachPalettes(scene->GetPalList(), scene->GetId());
    SP_ScenePlanningToolManager* tools = SceneTools();
    // Until the document's editors are set up the view shows its background.
    if (!tools || !tools->GetCameraView()) {
        // An empty begin and end pair on the surface, with no canvas object drawn in between.
        if (VS_Canvas* surface = GetCanvas()->GetSurface(); surface && surface->BeginDraw(true, true, false))
            surface->EndDraw(true);
        return;
    }
    if (VL_View* view = GetViewParameters())
        view->SetupGraphicOps(ops, AS_GlobalCellIteratorObservable().GetCurrentFrame());
    GetCanvas()->Draw(ops);
}

void CSceneView::BuildPickingCanvas()
{
    BuildPickingCanvasNow();
}

// Builds at most one picture per Draw: several picks between two paints reuse the first result.
// When BeginDrawForPicking fails the serial is left unchanged, so the next call tries again.
bool CSceneView::BuildPickingCanvasNow()
{
    if (m_pickingSerial == m_drawSerial)
        return true;
    CGraphicOps& ops = *GetGrOps();
    if (!m_picking->BeginDrawForPicking(GetVisualPickingCanvas(), ops))
        return false;
    if (CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr)
        ops.AttachPalettes(scene->GetPalList(), scene->GetId());
    // The context is shared with normal painting, so the pass kind is saved here and put back
    // after the objects are drawn.
    const int32_t pass = ops.GetPassKind();
    ops.SetPassKind(CGraphicOps::kScenePlanningPicking);
    if (VL_View* view = GetViewParameters())
        view->SetupGraphicOps(ops, AS_GlobalCellIteratorObservable().GetCurrentFrame());
    GetCanvas()->DrawAllCanvasObj(ops, 0);
    m_pickingSerial = m_drawSerial;
    ++m_pickingPasses;
    m_picking->EndDraw();
    ops.SetPassKind(pass);
    m_picking->EndPicking();
    return true;
}

// Tests the exact point first. With aroundPoint it goes on through the 24 pixels around it and
// replaces the hit on a strictly higher priority, so ties stay with the nearer pixel. For example,
// 3 at the centre loses to a neighbour with 5 but not to another 3. With nothing at the centre, a
// neighbour needs a priority above 0.
SP_PickableObject* CSceneView::PerformPicking(const UT_Point& point, bool aroundPoint)
{
    if (!BuildPickingCanvasNow())
        return nullptr;
    if (!m_picking->BeginPicking(GetVisualPickingCanvas(), *GetGrOps()))
        return nullptr;
    SP_PickableObject* best = dynamic_cast<SP_PickableObject*>(m_picking->PickAt(point.x, point.y, 0));
    if (aroundPoint) {
        int bestPriority = best ? best->GetPickingPriority() : 0;
        for (const auto& [dx, dy] : kNeighbours) {
            auto* found = dynamic_cast<SP_PickableObject*>(m_picking->PickAt(point.x + dx, point.y + dy, 0));
            if (found && found->GetPickingPriority() > bestPriority) {
                best = found;
                bestPriority = found->GetPickingPriority();
            }
        }
    }
    m_picking->EndPicking();
    return best;
}

void CSceneView::AttachCurrentCamera()
{
    VL_View* view = GetViewParameters();
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    if (view && scene)
        view->SetCamera(scene->GetCurrentCamera());
}

void CSceneView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // The notice sent before a scene change is dropped. Whatever else arrives ends in
    // InvalidateCanvas, even if no branch below matches it.
    if (data.m_kind == AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged)
        return;
    if (data.m_category == 5 && data.m_kind == 32) {
        // A moved peg or element is drawn from its function again.
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(data.m_level))
            if (C3DFunction* function = peg->GetPegMotionPath())
                function->MakeDirty();
    } else if (data.m_category == 7) {
        UpdateCanvasBackgroundColor();
    } else if (data.m_category == 0) {
        if (data.m_kind == 1) {
            // Detaches the view from its camera. The code here copes with that:
            // GetTargetAspectRatio falls back to 1.0 when there is no camera.
            if (VL_View* view = GetViewParameters())
                view->SetCamera(nullptr);
        } else if (data.m_kind == 2 || data.m_kind == 5) {
            AttachCurrentCamera();
            UpdateCanvasBackgroundColor();
        } else if (data.m_kind == 8) {
            UpdateCanvasBackgroundColor();
        }
    }
    InvalidateCanvas();
}

// Values 6, 7 and 8 cause no repaint; the others do.
void CSceneView::OnUpdateSPSettings(const SPO_SettingsUpdateData& data)
{
    if (data < 6 || data > 8)
        InvalidateCanvas();
}

void CSceneView::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (data.m_kind >= 0 && data.m_kind <= 5)
        InvalidateCanvas();
}

// Truncation comes before the multiplication: 40 * 56.12 gives 2244, and 2244 * 25 = 56100. Since
// int() cuts towards zero, the range is symmetric, from -56100 to 56100.
void CSceneView::GetWorldHorizontalMinMaxRange(int& min, int& max)
{
    max = int(40.0 * WorldScale()) * 25;
    min = int(-40.0 * WorldScale()) * 25;
}

void CSceneView::GetWorldVerticalMinMaxRange(int& min, int& max)
{
    GetWorldHorizontalMinMaxRange(min, max);
}

void CSceneView::GetCanvasDimension(int& width, int& height)
{
    CanvasDimensionFor(WorldScale(), width, height);
}

void CSceneView::GetCanvasPosition(int& x, int& y)
{
    CanvasPositionFor(40.0 * WorldScale(), x, y);
}

void CSceneView::SetCanvasPosition(int x, int y)
{
    StoreCanvasPosition(40.0 * WorldScale(), x, y);
}

// Reads the position first so that x is written back as it was.
void CSceneView::SetVerticalCanvasPosition(int y)
{
    int x = 0;
    int current = 0;
    GetCanvasPosition(x, current);
    SetCanvasPosition(x, y);
}

void CSceneView::SetHorizontalCanvasPosition(int x)
{
    int current = 0;
    int y = 0;
    GetCanvasPosition(current, y);
    SetCanvasPosition(x, y);
}

int CSceneView::GetHorizontalUnitIncrement()
{
    VL_View* view = GetViewParameters();
    return UnitIncrement(view ? view->GetCurrentZoomFactor() : 1.0);
}

int CSceneView::GetVerticalUnitIncrement()
{
    return GetHorizontalUnitIncrement();
}

void CSceneView::ValidatePosition()
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    GetCanvasPosition(x, y);
    GetCanvasDimension(width, height);
    GetWorldHorizontalMinMaxRange(minX, maxX);
    GetWorldVerticalMinMaxRange(minY, maxY);
    // The upper limit is applied first and the lower one last, so a canvas larger than the world
    // ends at the minimum. With a range of ±56100 and a width of 10000, an x of 50000 becomes
    // 46100.
    const int newX = std::max(minX, std::min(x, maxX - width));
    const int newY = std::max(minY, std::min(y, maxY - height));
    if (newX != x || newY != y)
        SetCanvasPosition(newX, newY);
}

void CSceneView::OnCenterOnMouse()
{
    // Recentring would move the canvas under a tool action that is still going on.
    if (DT_DrawingToolManager* tools = DrawingTools(); tools && tools->ToolInUse())
        return;
    CCanvasView::OnCenterOnMouse();
}

// The controls are created here, before OnInitialUpdate runs, because AttachCanvasObj registers
// grid and onion skin callbacks only for controls that exist by then. The loaded menus are taken
// in the order of the names passed in.
CMainSceneView::CMainSceneView(
    CAnimationSetObj* set, SPO_SettingsMgr* settings, bool sceneBackgroundAllowed, const char* name)
    : CSceneView(set, settings, sceneBackgroundAllowed, name)
{
    InitGridControl();
    InitOnionSkinControl();
    auto menus = LoadPopupMenus({"camera", "drawing"});
    m_cameraMenu = std::move(menus[0]);
    m_drawingMenu = std::move(menus[1]);
}

CMainSceneView::~CMainSceneView() = default;

void CMainSceneView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted before a menu is chosen, so the event does not go on to the parent widget even when
    // there is no menu to show.
    event->accept();
    QMenu* menu = IsValidDrawingContext() ? m_drawingMenu.get() : m_cameraMenu.get();
    if (menu)
        menu->exec(event->globalPos());
}

void CMainSceneView::OnShowSceneBGColor()
{
    ToggleSceneBackground(PR_Preferences::GetInstance().m_useSceneBGColorInSV);
}

void CMainSceneView::OnUpdateShowSceneBGColor(GUT_CmdUI* state)
{
    UpdateSceneBackgroundCommand(state, PR_Preferences::GetInstance().m_useSceneBGColorInSV);
}

// The flag lives in the shared tool settings. CSceneView::Draw passes it to the scene adapter on
// each paint, so invalidating the canvas is enough to show the change.
void CMainSceneView::OnShowCurrentDrawingOnTop()
{
    DT_DrawingToolManager* tools = DrawingTools();
    if (!tools)
        return;
    DT_ToolsSettings* settings = tools->GrabToolSettings();
    settings->SetDrawOnTop(!settings->GetDrawOnTop());
    InvalidateCanvas();
}

void CMainSceneView::OnUpdateShowCurrentDrawingOnTop(GUT_CmdUI* state)
{
    DT_DrawingToolManager* tools = DrawingTools();
    if (tools && state)
        state->SetCheck(tools->GrabToolSettings()->GetDrawOnTop(), true);
}

/*
 * Shows the current drawing through a fixed display list and keeps that list, the scroll position,
 * the background and the status line in step with the rest of the editor. The first initial update
 * builds the list; later connects and disconnects only hand the canvas to the controls or take it
 * back. A paint sets up the view and then lets the canvas draw the list in order, the camera's
 * frame among its objects. Scrolling works in units of the view model's world size. Zooming and
 * pointer moves go through the base class first, then the cursor's world position is worked out
 * afresh.
 */
#include "CDrawingView.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetUpdateData.h"
#include "CAutoLightTableControl.h"
#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CGridControl.h"
#include "COnionSkinControl.h"
#include "DT_DrawingToolManager.h"
#include "GR_Point2d.h"
#include "KVOAppRenderInterface.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "SP_Utils.h"
#include "UT_Coordinate.h"
#include "VL_DrawingView.h"
#include "VS_Canvas.h"
#include "VS_CanvasObj.h"
#include "VS_CanvasObjBuilder.h"
#include "VS_Matrix.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

namespace {

// TODO(DopeSheet): the pinned reference drawings (the static light table)
// draw under and over the current drawing once the exposure sheet keeps them.
class PinnedDrawingsPlace : public CCanvasObj
{
public:
    // Draws nothing, yet its two instances hold slots 1 and 6 of the display list, on which the
    // overlay index depends.
    void Draw(CGraphicOps&) override { }
};

// The camera view's colour and width for a camera's frame, so that the
// panel's edge looks the same in both views.
constexpr VS_RGBA kCameraFrameColour(64, 0, 0, 255);
constexpr float kCameraFrameWidth = 4.0f;
// The passes the frame is drawn in: normal and overlay.
constexpr unsigned char kCameraFramePasses = 9;

// A world coordinate as the status line shows it: to the nearest 1/1024,
// then truncated.
int StatusCoordinate(double value)
{
    // Rounding first keeps a value a hair below a whole number from losing a unit: 2.9999 becomes
    // 3072/1024 and shows as 3, while 2.99 still shows as 2. The cast truncates toward zero, so
    // -0.7 shows as 0.
    return int(std::round(value * 1024.0) / 1024.0);
}

} // namespace

CDrawingView::CDrawingView(CAnimationSetObj* set, const char* name)
    : QYR_BaseDrawingView(set, true, name)
{
    GetGrOps()->SetRenderMode(true);
    InitGridControl();
    InitOnionSkinControl();
    InitAutoLightTableControl();
    auto menus = LoadPopupMenus({"drawing"});
    // One name was asked for, so there is one entry; it is null when the menu could not be loaded,
    // which contextMenuEvent checks for.
    m_drawingMenu = std::move(menus[0]);
}

CDrawingView::~CDrawingView() = default;

void CDrawingView::OnInitialUpdate()
{
    CCanvasView::OnInitialUpdate();
    if (CAutoLightTableControl* lightTable = GetAutoLightTableControl())
        lightTable->SetCanvas(GetCanvas());
    if (COnionSkinControl* onionSkin = GetOnionSkinControl())
        onionSkin->SetCanvas(GetCanvas());
    if (CGridControl* grid = GetGridControl())
        grid->SetCanvas(GetCanvas());
    SetupVisualCanvas();
    // The controls take the canvas on every initial update because OnDisconnect clears it, but the
    // display list must be added only once or each object would be drawn twice.
    if (!m_attached)
        AttachCanvasObj();
}

void CDrawingView::AttachCanvasObj()
{
    // The order of the calls below is the drawing order, back to front, and gives each object its
    // index. Objects from kFirstRedrawnIndex on are redrawn over tool feedback, so adding or
    // removing one before that point means changing the constant too. Without the two
    // placeholders, for example, the grid overlay would fall to index 5 and no longer be redrawn.
    m_attached = true;
    CCanvas* canvas = GetCanvas();
    DT_DrawingToolManager* tools = DrawingTools();
    CGridControl* grid = GetGridControl();
    canvas->AddCanvasObj(new CCanvasObjFunctionAdapter<CGridControl>(grid, &CGridControl::DrawUnderlay));
    canvas->AddCanvasObj(new PinnedDrawingsPlace);
    canvas->AddCanvasObj(new CCanvasObjAdapter<CAutoLightTableControl>(GetAutoLightTableControl()));
    canvas->AddCanvasObj(new CCanvasObjAdapter<COnionSkinControl>(GetOnionSkinControl()));
    canvas->AddCanvasObj(CreateCellIteratorCanvasAdapter());
    canvas->AddCanvasObj(
        new CCanvasObjFunctionAdapter<DT_DrawingToolManager>(tools, &DT_DrawingToolManager::DrawDrawingOverlay));
    canvas->AddCanvasObj(new PinnedDrawingsPlace);
    canvas->AddCanvasObj(new CCanvasObjFunctionAdapter<CGridControl>(grid, &CGridControl::DrawOverlay));
    canvas->AddCanvasObj(new CCanvasObjFunctionAdapter<CDrawingView>(this, &CDrawingView::DrawCameraFrame));
    canvas->AddCanvasObj(new CCanvasObjAdapter<DT_DrawingToolManager>(tools));
    canvas->SetFirstOverlayIndex(kFirstRedrawnIndex);
}

void CDrawingView::OnDisconnect()
{
    // The controls let go of the canvas before the base class disconnects. m_attached stays set,
    // so a later OnInitialUpdate reuses the display list.
    if (CGridControl* grid = GetGridControl())
        grid->SetCanvas(nullptr);
    if (COnionSkinControl* onionSkin = GetOnionSkinControl())
        onionSkin->SetCanvas(nullptr);
    if (CAutoLightTableControl* lightTable = GetAutoLightTableControl())
        lightTable->SetCanvas(nullptr);
    CCanvasView::OnDisconnect();
}

// The drawing view repaints when a tool or the application invalidates it,
// not on drawing notices; only what changes its background redraws it.
void CDrawingView::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // This test ignores the category and comes first: the scene is still the old one, so a
    // background read now would be out of date.
    if (data.m_kind == AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged)
        return;
    const bool preferences = data.m_category == 7;
    const bool scene = data.m_category == 0 && (data.m_kind == 5 || data.m_kind == 8);
    if (!preferences && !scene)
        return;
    UpdateCanvasBackgroundColor();
    InvalidateCanvas();
}

void CDrawingView::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    InvalidateCanvas();
}

double CDrawingView::WorldSize()
{
    // The cast gives null both without a view model and with one of another kind; either way the
    // default world size serves.
    if (auto* model = dynamic_cast<VL_DrawingView*>(GetViewParameters()))
        return double(model->GetWorldSize());
    return double(UT_COORDINATE_WORLD_SIZE);
}

void CDrawingView::GetWorldHorizontalMinMaxRange(int& min, int& max)
{
    // The world size is the reach on each side of the origin, not the full width: a size of 1000
    // gives -1000 to 1000.
    max = int(WorldSize());
    min = -max;
}

void CDrawingView::GetWorldVerticalMinMaxRange(int& min, int& max)
{
    GetWorldHorizontalMinMaxRange(min, max);
}

void CDrawingView::GetCanvasDimension(int& width, int& height)
{
    CanvasDimensionFor(WorldSize(), width, height);
}

void CDrawingView::GetCanvasPosition(int& x, int& y)
{
    CanvasPositionFor(WorldSize(), x, y);
}

void CDrawingView::SetCanvasPosition(int x, int y)
{
    // A repaint is asked for only when the base class reports true for the new position.
    if (StoreCanvasPosition(WorldSize(), x, y))
        InvalidateCanvas();
}

void CDrawingView::SetVerticalCanvasPosition(int y)
{
    // The other axis is read back and passed on unchanged, so that scrolling one way leaves the
    // other where it was.
    int x = 0;
    int current = 0;
    GetCanvasPosition(x, current);
    SetCanvasPosition(x, y);
}

void CDrawingView::SetHorizontalCanvasPosition(int x)
{
    int current = 0;
    int y = 0;
    GetCanvasPosition(current, y);
    SetCanvasPosition(x, y);
}

int CDrawingView::GetHorizontalUnitIncrement()
{
    VL_View* view = GetViewParameters();
    return UnitIncrement(view ? view->GetCurrentZoomFactor() : 1.0);
}

int CDrawingView::GetVerticalUnitIncrement()
{
    return GetHorizontalUnitIncrement();
}

double CDrawingView::GetTargetAspectRatio()
{
    const CGridControl* grid = GetGridControl();
    return grid ? grid->GetAspectRatio() : 1.0;
}

DT_ToolManager* CDrawingView::GetToolManager()
{
    const KVOEditorEnvironment* environment = GetEnvironment();
    return environment ? environment->GetDrawingToolManager() : nullptr;
}

void CDrawingView::Draw(CGraphicOps& ops)
{
    if (VS_Canvas* visual = GetVisualCanvas()) {
        // The preference is read at each paint, so the repaint that follows a preferences notice
        // already shows a new setting.
        visual->SetSmoothing(PR_Preferences::GetInstance().m_smoothDrawings);
        visual->SetTransparency(true);
    }
    if (VL_View* view = GetViewParameters())
        view->SetupGraphicOps(ops, 0);
    // With an identity model matrix the objects start out in the drawing's own coordinates, which
    // is why CameraFrameInDrawing converts its corners to them.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    GetCanvas()->Draw(ops);
}

// Finds the camera's field at the drawing's depth in scene coordinates, then takes its corners
// back through the inverse of the drawing's placement. With no current level, a camera at x = y =
// 0 and z = 1000, a clipped field of view of 90 degrees and an aspect of 2, the half width is 1000
// * tan(45°) = 1000 and the half height 500, so the first corner is (1000, 500).
bool CDrawingView::CameraFrameInDrawing(std::array<VS_Vector, 4>& corners)
{
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable();
    const CDopeSheetObj* scene = cursor.GetDopeSheet();
    const AS_CameraLevelObj* camera = scene ? scene->GetCurrentCamera() : nullptr;
    if (!camera)
        return false;
    const double frame = double(cursor.GetCurrentFrame());
    // Where the drawing sits in the scene: its own transformation under its
    // pegs'; without a current level the drawing is the scene's plane.
    VS_Matrix placement = VS_Matrix::CreateIdentity();
    if (AS_DopeSheetLevelObj* level = cursor.GetCurrentLevelPtr()) {
        VS_Matrix own = VS_Matrix::CreateIdentity();
        VS_Matrix parents = VS_Matrix::CreateIdentity();
        level->GetMatrix(own, frame);
        SP_Utils::GetParentMatrix(parents, frame, level);
        placement.MatrixMult(own, parents);
    }
    VS_Matrix toDrawing;
    // A placement that flattens the drawing, such as a zero scale, has no inverse and so no frame.
    if (!toDrawing.MatrixInverse(placement))
        return false;
    // The depth is that of the drawing's origin once placed in the scene, and the whole frame is
    // computed at that one depth.
    const double plane = placement.TransformVector(VS_Vector(0.0f, 0.0f, 0.0f)).m_z;
    const double distance = camera->GetZ() - plane;
    const double aspect = camera->GetWidth() / camera->GetHeight();
    const double fov = AS_CameraLevelObj::ClipFOV(camera->GetFOVValueAt(frame));
    // A camera level with the drawing or behind it sees none of it. The negated comparisons also
    // turn away NaN, which a plain "<= 0.0" would let through, and an infinite aspect would
    // flatten the frame to a line.
    if (!(distance > 0.0) || !std::isfinite(distance) || !(aspect > 0.0) || !std::isfinite(aspect))
        return false;
    // The camera's field at the drawing's depth, as wide as the frame the
    // camera view draws seen from the camera.
    const double halfWidth = distance * std::tan(fov * 0.5 * std::numbers::pi / 180.0);
    const double halfHeight = halfWidth / aspect;
    const double x = camera->GetX();
    const double y = camera->GetY();
    // Neighbouring rows differ in one sign only, so a line through the corners in this order
    // follows the sides and never crosses the frame.
    const double signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (size_t i = 0; i < corners.size(); ++i) {
        const VS_Vector world(float(x + signs[i][0] * halfWidth), float(y + signs[i][1] * halfHeight), float(plane));
        corners[i] = toDrawing.TransformVector(world);
        // Corners already written stay in the array on this return, so callers may use them only
        // when the result is true.
        if (!std::isfinite(corners[i].m_x) || !std::isfinite(corners[i].m_y))
            return false;
    }
    return true;
}

void CDrawingView::DrawCameraFrame(CGraphicOps& ops)
{
    std::array<VS_Vector, 4> corners;
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    if (!builder || !CameraFrameInDrawing(corners))
        return;
    builder->Begin(false);
    builder->SetLineWidth(kCameraFrameWidth);
    builder->AddColor(kCameraFrameColour);
    builder->BeginPolyline();
    // The depth left by the inverse transform is dropped, which keeps the line flat in the
    // drawing's plane.
    for (const VS_Vector& corner : corners)
        builder->AddVertice(VS_Vector(corner.m_x, corner.m_y, 0.0f));
    // The first corner is repeated to close the outline: five points for four sides.
    builder->AddVertice(VS_Vector(corners[0].m_x, corners[0].m_y, 0.0f));
    builder->EndObject();
    // The builder belongs to the graphics operations, not to this method, so the wide line is not
    // left set for whoever builds next.
    builder->SetLineWidth(1.0f);
    const SmPtr<VS_Shader> frame(builder->End());
    if (frame.Get())
        frame->Draw(ops, nullptr, false, VS_Vector(), VS_Vector(), kCameraFramePasses);
}

void CDrawingView::OnShowSceneBGColor()
{
    ToggleSceneBackground(PR_Preferences::GetInstance().m_useSceneBGColor);
}

void CDrawingView::OnUpdateShowSceneBGColor(GUT_CmdUI* state)
{
    UpdateSceneBackgroundCommand(state, PR_Preferences::GetInstance().m_useSceneBGColor);
}

void CDrawingView::contextMenuEvent(QContextMenuEvent* event)
{
    // The event counts as handled even when there is no menu to show.
    event->accept();
    if (m_drawingMenu)
        m_drawingMenu->exec(event->globalPos());
}

void CDrawingView::OnCenterOnMouse()
{
    // Moving the canvas under a stroke would bend it.
    if (DT_DrawingToolManager* tools = DrawingTools(); tools && tools->ToolInUse())
        return;
    // Also reached when there is no tool manager, since then no stroke can be under way.
    CCanvasView::OnCenterOnMouse();
}

void CDrawingView::OnResetCanvasZoom()
{
    CCanvasView::OnResetCanvasZoom();
    // The pointer has not moved, but after a zoom the same device point lies over another world
    // position; hence the refresh after the base call, here and in the two zoom commands below.
    UpdateStatusBar(GetCursorPosition());
}

void CDrawingView::OnCanvasZoomIn()
{
    CCanvasView::OnCanvasZoomIn();
    UpdateStatusBar(GetCursorPosition());
}

void CDrawingView::OnCanvasZoomOut()
{
    CCanvasView::OnCanvasZoomOut();
    UpdateStatusBar(GetCursorPosition());
}

void CDrawingView::keyReleaseEvent(QKeyEvent* event)
{
    CCanvasView::keyReleaseEvent(event);
    UpdateStatusBar(GetCursorPosition());
}

void CDrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsPainted())
        return;
    CCanvasView::mouseMoveEvent(event);
    // The event's own position is used, rounded to whole pixels, and only after the base class has
    // dealt with the move.
    const QPoint at = event->position().toPoint();
    UpdateStatusBar(UT_Point(at.x(), at.y()));
}

void CDrawingView::UpdateStatusBar(const UT_Point& devicePoint)
{
    // Checked here as well because the zoom commands and key releases arrive without a check of
    // their own.
    if (!IsPainted())
        return;
    GR_Point2d world;
    GetGrOps()->DeviceToWorld(devicePoint, world);
    m_statusX = UT_String(QStringLiteral("X = %1").arg(StatusCoordinate(world.m_x)));
    m_statusY = UT_String(QStringLiteral("Y = %1").arg(StatusCoordinate(world.m_y)));
    // The texts are stored before this test, so GetStatusX and GetStatusY are up to date even with
    // no application to show them.
    if (KVOAppRenderInterface* app = KVOAppRenderInterface::_instance)
        app->SetStatusBarShortMessages(m_statusX, m_statusY);
}

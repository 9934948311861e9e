// A frame of the editors as the user sees them: the drawing view and the
// camera view, each in its scrolled frame with the QPainter canvas widget,
// repainted whole, against a QGraphicsView of the same size painting the
// same paths antialiased.
//
// The drawing view: 10 drawing levels of 7 drawings (frames 0 to 6), each
// drawing 24 pencil lines (thick lines of palette colour 5); the current cell at frame 3 of the first level, onion
// skin 3 before and 3 after, the automatic light table (the other nine
// levels) and the 12-field grid over the drawing. The camera view: 10 or
// 50 pegs with a motion path and a drawing level each, the scene's camera,
// peg paths with their frame ticks.
//
// Ours, per frame: the canvas widget's repaint (the view sets up its
// context, draws its display list through the QPainter back end into the
// widget's backing store). The peer: every primitive our frame drew (taken
// once from the same display list drawn into a recording canvas: polylines
// as path items with the same pens, strips and fans as polygons, filled and
// stroked paths as path items of their rings, in the same order) as ready-made items of a QGraphicsScene, shown by an
// antialiased QGraphicsView of the same size, whose viewport is repainted.
// The peer neither composes nor evaluates anything. After the timed loop
// the item count is checked equal to the primitives, and the two pictures
// are compared (pixels whose grey differs by more than an eighth).
//
// Picking: one gesture over the camera view (a press and 20 moves, each
// picking widely around its point) must build the picking canvas once; the
// counter reports the passes a gesture made.

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CDrawingView.h"
#include "CGraphicOps.h"
#include "CGridControl.h"
#include "CSceneView.h"
#include "CScrollDrawView.h"
#include "DT_DrawingToolManager.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "KVOAppRenderInterface.h"
#include "KVOCanvasImplementation.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "SPO_SettingsMgr.h"
#include "SP_RenderingImpl.h"
#include "SP_ScenePlanningToolManager.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VS_BackEnds.h"
#include "VS_Framework.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_editor_views";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

// Onion skin 3 + 3 and the automatic light table, never playing.
class RenderServices : public KVOAppRenderInterface
{
public:
    RenderServices() { _instance = this; }
    ~RenderServices() override { _instance = nullptr; }
    void winFocus(QWidget*, bool) override { }
    bool InPlayback() override { return false; }
    int GetOnionSkinPreviousDrawing() override { return 3; }
    int GetOnionSkinNextDrawing() override { return 3; }
    bool AutoLightTableEnabled() override { return true; }
};

// Shown and exposed, so that a repaint paints.
void ShowExposed(QWidget& widget)
{
    widget.show();
    QElapsedTimer timer;
    timer.start();
    while ((!widget.windowHandle() || !widget.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

QColor ToQt(const VS_RGBA& c)
{
    return QColor(c.m_red, c.m_green, c.m_blue, c.m_alpha);
}

// The primitives of one drawing of a display list, as QGraphicsScene items.
class Peer
{
public:
    Peer()
    {
        m_scene.setSceneRect(0, 0, kWidth, kHeight);
        m_scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        m_scene.setBackgroundBrush(Qt::white);
        m_view.setScene(&m_scene);
        m_view.setRenderHint(QPainter::Antialiasing);
        m_view.setFrameShape(QFrame::NoFrame);
        m_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view.setSceneRect(0, 0, kWidth, kHeight);
        m_view.resize(kWidth, kHeight);
    }
    void Build(const VS_RecordingCanvas& recorded)
    {
        for (const VS_RecordingCanvas::Event& e : recorded.GetEvents()) {
            const VS_Matrix& t = recorded.GetTransform(e);
            const auto device = [&t](const VS_Vector& v) {
                const VS_Vector p = t.TransformVector(v);
                return QPointF((p.m_x + 1.0) * 0.5 * kWidth, (1.0 - p.m_y) * 0.5 * kHeight);
            };
            if (e.m_type == VS_RecordingCanvas::kFillPath || e.m_type == VS_RecordingCanvas::kStrokePath) {
                // Filled and stroked paths (thick lines, filled contours)
                // as path items of their rings.
                QPainterPath path;
                path.setFillRule(Qt::WindingFill);
                for (const std::vector<VS_Vector>& ring : recorded.GetRings(e)) {
                    QPolygonF points;
                    for (const VS_Vector& v : ring)
                        points << device(v);
                    path.addPolygon(points);
                    if (e.m_type == VS_RecordingCanvas::kFillPath)
                        path.closeSubpath();
                }
                const QColor colour = e.m_colours.empty() ? QColor(Qt::black) : ToQt(e.m_colours.front());
                auto* item = new QGraphicsPathItem(path);
                if (e.m_type == VS_RecordingCanvas::kFillPath) {
                    item->setPen(Qt::NoPen);
                    item->setBrush(colour);
                } else {
                    item->setPen(QPen(colour, e.m_lineWidth));
                }
                item->setZValue(double(m_items));
                m_scene.addItem(item);
                ++m_items;
                continue;
            }
            if (e.m_type != VS_RecordingCanvas::kPrimitive || e.m_vertices.empty())
                continue;
            QPolygonF points;
            for (const VS_Vector& v : e.m_vertices) {
                const VS_Vector p = t.TransformVector(v);
                points << QPointF((p.m_x + 1.0) * 0.5 * kWidth, (1.0 - p.m_y) * 0.5 * kHeight);
            }
            const QColor colour = e.m_colours.empty() ? QColor(Qt::black) : ToQt(e.m_colours.front());
            QGraphicsItem* item = nullptr;
            if (e.m_kind == VS_CanvasObjBuilder::kPolyline || e.m_kind == VS_CanvasObjBuilder::kPointList
                || e.m_kind == VS_CanvasObjBuilder::kLineList) {
                QPainterPath path;
                if (e.m_kind == VS_CanvasObjBuilder::kLineList) {
                    for (int i = 0; i + 1 < points.size(); i += 2) {
                        path.moveTo(points[i]);
                        path.lineTo(points[i + 1]);
                    }
                } else {
                    path.addPolygon(points);
                }
                auto* line = new QGraphicsPathItem(path);
                line->setPen(QPen(colour, e.m_lineWidth));
                item = line;
            } else {
                auto* polygon = new QGraphicsPolygonItem(points);
                polygon->setPen(Qt::NoPen);
                polygon->setBrush(colour);
                item = polygon;
            }
            item->setZValue(double(m_items));
            m_scene.addItem(item);
            ++m_items;
        }
        ShowExposed(m_view);
    }
    void Repaint() { m_view.viewport()->repaint(); }
    QImage Grab() { return m_view.viewport()->grab().toImage(); }
    std::size_t Items() const { return m_items; }

private:
    QGraphicsScene m_scene;
    QGraphicsView m_view;
    std::size_t m_items = 0;
};

std::size_t Primitives(const VS_RecordingCanvas& recorded)
{
    std::size_t n = 0;
    for (const VS_RecordingCanvas::Event& e : recorded.GetEvents())
        n += (e.m_type == VS_RecordingCanvas::kPrimitive && !e.m_vertices.empty())
            || e.m_type == VS_RecordingCanvas::kFillPath || e.m_type == VS_RecordingCanvas::kStrokePath;
    return n;
}

// Pixels whose grey differs by more than an eighth. Both pictures are saved
// in the folder PELLAR_SCREENSHOT_DIR names, when it names one.
int Differing(const QImage& a, const QImage& b)
{
    if (const QString folder = qEnvironmentVariable("PELLAR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        static int shot = 0;
        a.save(QStringLiteral("%1/editor_views_%2_ours.png").arg(folder).arg(shot));
        b.save(QStringLiteral("%1/editor_views_%2_peer.png").arg(folder).arg(shot));
        ++shot;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(x.size());
    int differing = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            differing += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j))) > 32;
    return differing;
}

// One editor in its frame, shown, with what its display list draws
// recorded once for the peer.
class EditorFrame
{
public:
    EditorFrame(CAnimationSetObj& set, std::unique_ptr<VL_View> model, std::unique_ptr<CCanvasView> view,
        SP_ScenePlanningToolManager* sceneTools = nullptr)
        : m_set(set)
        , m_tools(new DT_DrawingToolManager(&set))
        , m_recorded(kWidth, kHeight)
    {
        m_view = view.get();
        m_environment
            = std::make_unique<KVOEditorEnvironment>(m_tools, std::move(model), std::move(view), UT_String(u"Editor"));
        m_view->SetEnvironment(m_environment.get());
        if (sceneTools) {
            m_environment->SetScenePlanningTools(sceneTools);
            sceneTools->SetCameraView(dynamic_cast<CSceneViewInterface*>(m_view));
        }
        m_frame = std::make_unique<CScrollDrawView>(nullptr, "frame");
        m_frame->resize(kWidth, kHeight);
        m_frame->SetEditorEnvironment(m_environment.get());
        ShowExposed(*m_frame);
        Repaint();
    }
    ~EditorFrame()
    {
        m_frame.reset();
        m_environment.reset();
    }
    void Repaint() { m_frame->GetWidget()->GetWidget()->repaint(); }
    QImage Grab() { return m_frame->GetWidget()->GetWidget()->grab().toImage(); }
    // The display list drawn once into a recording canvas, as the view
    // draws it.
    const VS_RecordingCanvas& Record(int frame)
    {
        CGraphicOps ops;
        // In drawing mode as the view's own context.
        ops.SetRenderMode(m_view->GetGrOps()->IsInDrawingMode());
        ops.SetVisualCanvas(&m_recorded);
        m_recorded.SetBackground(VS_RGBA(255, 255, 255, 255));
        m_recorded.ClearEvents();
        ops.SetWindowCoord(0, 0, kWidth, kHeight);
        m_view->GetViewParameters()->SetupGraphicOps(ops, frame);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        if (CDopeSheetObj* scene = m_set.GetCurrentDopeSheet())
            ops.AttachPalettes(scene->GetPalList(), scene->GetId());
        m_recorded.BeginDraw(true, true, false);
        m_view->GetCanvas()->DrawAllCanvasObj(ops, 0);
        m_recorded.EndDraw(true);
        return m_recorded;
    }
    CCanvasView& View() { return *m_view; }

private:
    CAnimationSetObj& m_set;
    SmPtr<DT_DrawingToolManager> m_tools;
    CCanvasView* m_view = nullptr;
    std::unique_ptr<KVOEditorEnvironment> m_environment;
    std::unique_ptr<CScrollDrawView> m_frame;
    VS_RecordingCanvas m_recorded;
};

void UsePainterBackEnd()
{
    Application();
    PR_Preferences::GetInstance().SetRendererType(13);
    PR_Preferences::GetInstance().m_drawingViewBGColor = 0xFFFFFF;
    VS_InstallBackEnds();
    VS_Framework::CreateCoreGraphicsFramework();
    AS_InstallSceneModelHooks();
}

// Ten drawing levels of seven drawings of 24 lines each.
class DrawingScene
{
public:
    static constexpr int kLevels = 10;
    static constexpr int kFrames = 7;
    static constexpr int kCurrentFrame = 3;

    DrawingScene()
    {
        UsePainterBackEnd();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        CGraphicOps ops;
        for (int l = 0; l < kLevels; ++l) {
            AS_VectorGraphicLevelObj* level
                = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Ink"), scene->GetNextLevelId());
            scene->AddLevel(level);
            m_levels.push_back(level->GetLevelId());
            for (int f = 0; f < kFrames; ++f) {
                AS_DopeSheetDrawingObj* drawing = level->CreateDopeSheetDrawingObj();
                level->CreateCells(f, true, 1);
                level->SetCellDrawingId(drawing->GetDrawingId(), unsigned(f));
                auto* vector = dynamic_cast<GR_VectorDrawingObj*>(drawing->CreateDrawing());
                if (!vector)
                    continue;
                GR_DrawingAccess access(&ops);
                access.SetCurrentDrawing(vector);
                access.BeginOperations(GR_DrawingAccess::kTopological);
                GR_LayerNode* node = access.CreateLayerNodeAt(GR_Layer::kDefault, UT_NodePosition {0, 0});
                for (int s = 0; node && s < 24; ++s) {
                    GR_StrokeData data;
                    const double x = -1500.0 + 130.0 * s + 20.0 * l;
                    const double y = -1000.0 + 60.0 * f + 90.0 * l;
                    data.m_path.Append(GR_Point2d(x, y), true);
                    data.m_path.Append(GR_Point2d(x + 300.0, y + 500.0), true);
                    data.m_path.Append(GR_Point2d(x + 80.0, y + 900.0), true);
                    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(5), 4.0f);
                    access.Insert(data, node->m_layer);
                }
                access.EndOperations(false);
            }
        }
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.SetCurrentPos(
            kCurrentFrame, cells.GetCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, m_levels.front()));
        m_editor = std::make_unique<EditorFrame>(
            m_set, std::make_unique<VL_DrawingView>(), std::make_unique<CDrawingView>(&m_set, "DrawingView"));
        if (CGridControl* grid = m_editor->View().GetGridControl())
            grid->OnShowHideGrid();
        m_editor->Repaint();
        m_peer.Build(m_editor->Record(kCurrentFrame));
        m_peer.Repaint();
    }
    ~DrawingScene()
    {
        m_editor.reset();
        AS_GlobalCellIteratorObservable().SetEmptySelection();
        CAnimationSetObj::s_pAS = nullptr;
    }

    // The peer's widgets need the application first.
    QApplication* m_application = &Application();
    RenderServices m_services;
    CAnimationSetObj m_set;
    std::vector<DopeSheetLevelId> m_levels;
    std::unique_ptr<EditorFrame> m_editor;
    Peer m_peer;
};

// Pegs with a motion path and a drawing level each, and the scene's
// camera, shown by the camera view with the scene-planning tools.
class CameraScene
{
public:
    explicit CameraScene(int pegs)
        : m_settings(&m_set)
    {
        UsePainterBackEnd();
        Sg_InitSP();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CAnimationSetObj::s_pAS = &m_set;
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), 10, 24, 640, 480);
        scene->AddLevel(camera);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < pegs; ++i) {
            const int32_t pegId = 100 + 2 * i;
            const int32_t drawingId = pegId + 1;
            AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), pegId, 12);
            scene->AddLevel(peg);
            const float x = float(i % 10) * 30.0f - 150.0f;
            const float y = float(i / 10) * 25.0f - 60.0f;
            peg->SetPegMotionPath(new CCatmullCurve(
                C3DPoint(), 0, C3DPoint(x, y, 0), 11, C3DPoint(x + 20, y + 10, 0), peg->GetPegVelocityBox(), false));
            AS_VectorGraphicLevelObj* drawing = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), drawingId);
            scene->AddLevel(drawing);
            drawing->SetCellDrawingId(DopeSheetDrawingId(1), 0, 24);
            order->ChangeParent(order->GetIdxFromLevelId(drawingId), order->GetIdxFromLevelId(pegId));
        }
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
        cursor.SetSelection(scene->GetLevelPtr(100));
        cursor.SetCurrentFrame(6);
        m_settings.SetDisplayPegTicks(true);
        m_sceneTools = std::make_unique<SP_ScenePlanningToolManager>(&m_set, &m_settings);
        auto model = std::make_unique<VL_CameraView>();
        model->SetCamera(camera);
        m_editor = std::make_unique<EditorFrame>(m_set, std::move(model),
            std::make_unique<CMainSceneView>(&m_set, &m_settings, true, "CameraView"), m_sceneTools.get());
        m_editor->Repaint();
        m_peer.Build(m_editor->Record(6));
        m_peer.Repaint();
    }
    ~CameraScene()
    {
        m_editor.reset();
        m_sceneTools.reset();
        AS_GlobalCellIteratorObservable().SetEmptySelection();
        CAnimationSetObj::s_pAS = nullptr;
        AS_CameraLevelObj::SetBoundingCubeProvider(nullptr);
    }
    CSceneView& View() { return static_cast<CSceneView&>(m_editor->View()); }

    // The peer's widgets need the application first.
    QApplication* m_application = &Application();
    RenderServices m_services;
    CAnimationSetObj m_set;
    SPO_SettingsMgr m_settings;
    std::unique_ptr<SP_ScenePlanningToolManager> m_sceneTools;
    std::unique_ptr<EditorFrame> m_editor;
    Peer m_peer;
};

template <class Scene> void Check(benchmark::State& state, Scene& scene, const QImage& ours)
{
    const std::size_t primitives = Primitives(scene.m_editor->Record(6));
    state.counters["primitives"] = double(primitives);
    if (primitives == 0 || primitives != scene.m_peer.Items())
        state.SkipWithError("the peer does not hold what we drew");
    const int differing = Differing(ours, scene.m_peer.Grab());
    state.counters["differing_pixels"] = differing;
    if (differing > kWidth * kHeight / 10)
        state.SkipWithError("the two pictures differ");
}

void BM_Ours_DrawingViewFrame(benchmark::State& state)
{
    DrawingScene scene;
    for (auto _ : state)
        scene.m_editor->Repaint();
    // The recording for the check is taken at the view's own frame.
    const std::size_t primitives = Primitives(scene.m_editor->Record(DrawingScene::kCurrentFrame));
    state.counters["primitives"] = double(primitives);
    if (primitives == 0 || primitives != scene.m_peer.Items())
        state.SkipWithError("the peer does not hold what we drew");
    const int differing = Differing(scene.m_editor->Grab(), scene.m_peer.Grab());
    state.counters["differing_pixels"] = differing;
    if (differing > kWidth * kHeight / 10)
        state.SkipWithError("the two pictures differ");
}

void BM_QGraphicsView_DrawingViewPaths(benchmark::State& state)
{
    DrawingScene scene;
    for (auto _ : state)
        scene.m_peer.Repaint();
    state.counters["items"] = double(scene.m_peer.Items());
}

void BM_Ours_CameraViewFrame(benchmark::State& state)
{
    CameraScene scene(int(state.range(0)));
    for (auto _ : state)
        scene.m_editor->Repaint();
    Check(state, scene, scene.m_editor->Grab());
}

void BM_QGraphicsView_CameraViewPaths(benchmark::State& state)
{
    CameraScene scene(int(state.range(0)));
    for (auto _ : state)
        scene.m_peer.Repaint();
    state.counters["items"] = double(scene.m_peer.Items());
}

// A gesture: the scene drawn once, then a press and 20 moves, each
// picking widely around its point.
void BM_Ours_CameraViewPickingGesture(benchmark::State& state)
{
    CameraScene scene(int(state.range(0)));
    CSceneView& view = scene.View();
    int gestures = 0;
    int passes = 0;
    for (auto _ : state) {
        scene.m_editor->Repaint();
        const int before = view.PickingPasses();
        for (int i = 0; i <= 20; ++i)
            benchmark::DoNotOptimize(view.PerformPicking(UT_Point(150 + 3 * i, 140 + i), true));
        passes += view.PickingPasses() - before;
        ++gestures;
    }
    state.counters["picking_passes_per_gesture"] = gestures ? double(passes) / gestures : 0.0;
    if (passes > gestures)
        state.SkipWithError("a gesture built the picking canvas more than once");
    if (passes == 0)
        state.SkipWithError("no picking canvas was built");
}

} // namespace

BENCHMARK(BM_Ours_DrawingViewFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QGraphicsView_DrawingViewPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_CameraViewFrame)->ArgName("levels")->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QGraphicsView_CameraViewPaths)->ArgName("levels")->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_CameraViewPickingGesture)->ArgName("levels")->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

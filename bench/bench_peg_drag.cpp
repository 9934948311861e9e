// One move of a dragged peg against QGraphicsScene moving a parent item.
//
// The scene: a peg 12 frames long with a motion path and 20 drawing levels
// under it, and the scene's camera; the peg is selected at frame 6.
//
// Ours, per move: the select command of a peg drag changes the peg's
// offsets live (the scene-planning notice goes out), then the scene canvas
// adapter redraws the camera view (composition, the frame renderer and the
// scene-planning hook into a recording canvas) and the canvas paints its
// record with QPainter into its image. As the views draw: the same move
// redrawn through the QPainter back end's canvas (antialiased, into its own
// image of the same size), checked against the recording canvas's picture.
//
// The peer: a QGraphicsScene holding every primitive our camera view drew
// as ready-made items (polylines as path items with the same pens, strips
// and fans as polygons), all children of one parent item; per move the
// parent item is moved and the scene rendered with QPainter into a QImage
// of the same size. The peer neither composes nor evaluates anything.
// After the timed loop the item count is checked equal to the primitives we
// drew and both sides are checked to have moved.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <memory>

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DC_InteractiveSelectCommand.h"
#include "SPO_SettingsMgr.h"
#include "SP_RenderingImpl.h"
#include "SP_SceneCanvasAdapter.h"
#include "VL_CameraView.h"
#include "VS_CanvasCG.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kFrame = 6;
constexpr int kChildren = 20;
constexpr int32_t kPeg = 100;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_peg_drag";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

class Fixture
{
public:
    Fixture()
        : m_application(&Application())
        , m_settings(&m_set)
        , m_display(kWidth, kHeight)
        , m_command(&m_settings, false, nullptr)
        , m_painterCanvas(kWidth, kHeight, true)
    {
        Sg_InitSP();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        m_camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), 10, 24, 640, 480);
        scene->AddLevel(m_camera);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        m_peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), kPeg, 12);
        scene->AddLevel(m_peg);
        m_peg->SetPegMotionPath(new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(-100, -50, 0), 11, C3DPoint(100, 50, 0), m_peg->GetPegVelocityBox(), false));
        for (int i = 0; i < kChildren; ++i) {
            const int32_t id = kPeg + 1 + i;
            AS_VectorGraphicLevelObj* drawing = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), id);
            scene->AddLevel(drawing);
            drawing->SetCellDrawingId(DopeSheetDrawingId(1), 0, 24);
            order->ChangeParent(order->GetIdxFromLevelId(id), order->GetIdxFromLevelId(kPeg));
        }
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
        cursor.SetSelection(m_peg);
        cursor.SetCurrentFrame(kFrame);
        m_settings.SetDisplayPegTicks(true);
        m_view.SetCamera(m_camera);
        m_adapter = std::make_unique<SP_SceneCanvasAdapter>(nullptr, nullptr, &m_settings, &m_view, nullptr);
        m_ops.SetView(&m_view, VL_ViewType::kCameraView, VS_Matrix::CreateIdentity());
        m_ops.SetWindowCoord(0, 0, kWidth, kHeight);
        m_ops.SetVisualCanvas(&m_display);
        m_display.SetBackground(VS_RGBA(255, 255, 255, 255));
        m_painterOps.SetView(&m_view, VL_ViewType::kCameraView, VS_Matrix::CreateIdentity());
        m_painterOps.SetWindowCoord(0, 0, kWidth, kHeight);
        m_painterOps.SetVisualCanvas(&m_painterCanvas);
        m_painterCanvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        m_command.Initialize(&m_set, m_peg);
        DrawOurs();
        BuildPeer();
    }
    ~Fixture() { AS_CameraLevelObj::SetBoundingCubeProvider(nullptr); }

    // One move of the drag, to one of two places in turn.
    const QImage& MoveOurs()
    {
        Move();
        return DrawOurs();
    }
    // The move redrawn as a view of the QPainter back end redraws it.
    const QImage& MoveThroughPainterCanvas()
    {
        Move();
        m_painterCanvas.BeginDraw(true, true, false);
        m_adapter->Draw(m_painterOps);
        m_painterCanvas.EndDraw(true);
        return m_painterCanvas.GetImage();
    }
    // The picture of the recording canvas at the current position.
    const QImage& Recorded() { return DrawOurs(); }
    // The move and the drawing alone: the record is not painted.
    std::size_t MoveAndRecordOurs()
    {
        Move();
        m_display.ClearEvents();
        m_adapter->Draw(m_ops);
        return m_display.GetEvents().size();
    }
    const QImage& MovePeer()
    {
        m_parent->setPos(double(m_peerStep), 0.0);
        m_peerStep = m_peerStep == 10 ? 0 : 10;
        m_peerImage.fill(Qt::white);
        QPainter painter(&m_peerImage);
        m_peer.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        return m_peerImage;
    }

    std::size_t OurPrimitives() const { return m_primitives; }
    std::size_t PeerItems() const { return std::size_t(m_parent->childItems().size()); }
    double PegOffset() { return m_peg->GetOffsetEW(); }
    double ParentX() const { return m_parent->pos().x(); }

private:
    void Move()
    {
        const C3DPoint& start = m_command.GetStartPosition();
        m_command.ChangePosition(C3DPoint(start.GetX() + float(m_step), start.GetY(), start.GetZ()));
        m_step = m_step == 10 ? 0 : 10;
    }
    const QImage& DrawOurs()
    {
        m_display.ClearEvents();
        m_adapter->Draw(m_ops);
        return m_display.GetImage();
    }
    void BuildPeer()
    {
        m_peer.setSceneRect(0, 0, kWidth, kHeight);
        m_peer.setItemIndexMethod(QGraphicsScene::NoIndex);
        m_peerImage = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        m_parent = new QGraphicsRectItem(QRectF(0, 0, 1, 1));
        m_parent->setPen(Qt::NoPen);
        m_peer.addItem(m_parent);
        for (const VS_RecordingCanvas::Event& e : m_display.GetEvents()) {
            if (e.m_type != VS_RecordingCanvas::kPrimitive || e.m_vertices.empty())
                continue;
            const VS_Matrix& t = m_display.GetTransform(e);
            QPolygonF points;
            for (const VS_Vector& v : e.m_vertices) {
                const VS_Vector p = t.TransformVector(v);
                points << QPointF((p.m_x + 1.0) * 0.5 * kWidth, (1.0 - p.m_y) * 0.5 * kHeight);
            }
            const VS_RGBA c = e.m_colours.empty() ? VS_RGBA(0, 0, 0, 255) : e.m_colours.front();
            const QColor colour(c.m_red, c.m_green, c.m_blue, c.m_alpha);
            QGraphicsItem* item = nullptr;
            if (e.m_kind == VS_CanvasObjBuilder::kPolyline || e.m_kind == VS_CanvasObjBuilder::kPointList) {
                QPainterPath path;
                path.addPolygon(points);
                auto* line = new QGraphicsPathItem(path, m_parent);
                line->setPen(QPen(colour, e.m_lineWidth));
                item = line;
            } else {
                auto* polygon = new QGraphicsPolygonItem(points, m_parent);
                polygon->setPen(Qt::NoPen);
                polygon->setBrush(colour);
                item = polygon;
            }
            item->setZValue(double(++m_primitives));
        }
    }

    // The peer's scene needs the application first.
    QApplication* m_application;
    CAnimationSetObj m_set;
    SPO_SettingsMgr m_settings;
    AS_CameraLevelObj* m_camera = nullptr;
    AS_PegLevelObj* m_peg = nullptr;
    VL_CameraView m_view;
    std::unique_ptr<SP_SceneCanvasAdapter> m_adapter;
    CGraphicOps m_ops;
    VS_RecordingCanvas m_display;
    DC_InteractiveSelectPegCommand m_command;
    VS_CanvasCG m_painterCanvas;
    CGraphicOps m_painterOps;
    QGraphicsScene m_peer;
    QGraphicsRectItem* m_parent = nullptr;
    QImage m_peerImage;
    std::size_t m_primitives = 0;
    int m_step = 10;
    int m_peerStep = 10;
};

void Check(benchmark::State& state, Fixture& fixture, bool moved)
{
    if (fixture.OurPrimitives() != fixture.PeerItems() || fixture.PeerItems() == 0)
        state.SkipWithError("the peer does not hold what we drew");
    if (!moved)
        state.SkipWithError("nothing moved");
    state.counters["primitives"] = double(fixture.OurPrimitives());
}

void BM_Ours_PegDragMove(benchmark::State& state)
{
    Fixture fixture;
    const double start = fixture.PegOffset();
    bool moved = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.MoveOurs().constBits());
        moved = moved || fixture.PegOffset() != start;
    }
    Check(state, fixture, moved);
}

void BM_Ours_PegDragMovePainterCanvas(benchmark::State& state)
{
    Fixture fixture;
    const double start = fixture.PegOffset();
    bool moved = false;
    const QImage* image = nullptr;
    for (auto _ : state) {
        image = &fixture.MoveThroughPainterCanvas();
        benchmark::DoNotOptimize(image->constBits());
        moved = moved || fixture.PegOffset() != start;
    }
    Check(state, fixture, moved);
    // Both back ends paint the same drawing: their images match but for
    // antialiasing at the edges.
    const QImage& recorded = fixture.Recorded();
    const QImage converted = image->convertToFormat(recorded.format());
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += qGray(converted.pixel(x, y)) / 32 != qGray(recorded.pixel(x, y)) / 32;
    state.counters["differing_pixels"] = differing;
    if (differing > kWidth * kHeight / 20)
        state.SkipWithError("the QPainter canvas drew another picture");
}

// Not a side-by-side figure: how much of the move is the live change and
// the drawing, before the canvas paints.
void BM_Ours_PegDragMoveRecordOnly(benchmark::State& state)
{
    Fixture fixture;
    const double start = fixture.PegOffset();
    bool moved = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.MoveAndRecordOurs());
        moved = moved || fixture.PegOffset() != start;
    }
    Check(state, fixture, moved);
}

void BM_QGraphicsScene_ParentItemMove(benchmark::State& state)
{
    Fixture fixture;
    bool moved = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.MovePeer().constBits());
        moved = moved || fixture.ParentX() != 0.0;
    }
    Check(state, fixture, moved);
}

} // namespace

BENCHMARK(BM_Ours_PegDragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_PegDragMovePainterCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_PegDragMoveRecordOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QGraphicsScene_ParentItemMove)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

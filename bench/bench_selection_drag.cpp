// One move of a drag of 200 selected zones with the select tool, against
// QGraphicsScene moving the same outlines as a group.
//
// The drawing: 800 short lines in a bottom layer and, above them, 200
// painted squares (one closed stroke each) in a 20 x 10 grid: 1,000
// strokes. Every square's zone is selected. The view is 800 x 600, one
// drawing unit a pixel, y upward, the origin in the middle.
//
// Ours: the real select tool. The button goes down on a selected zone
// (picked through the picking canvas, as a view picks), then each timed
// iteration is one mouse move, 10 and 20 pixels right of the press in turn:
// the manipulator makes the move's matrix, and the tool draws its feedback
// (the selection's outlines under that matrix) into the view's recording
// canvas, whose record is then painted into its image. The "with copies"
// variant also makes the selection's transformed copies under the move's
// matrix, as a release would apply them.
//
// The peer: a QGraphicsScene holding the same 200 outlines as
// QGraphicsPathItems (same pen: one pixel, the selection's colour, flat
// caps, no antialiasing) in one QGraphicsItemGroup; per move the group is
// moved and the scene rendered with QPainter into a cleared QImage of the
// same size. After the loop both images must agree: the box of the drawn
// pixels equal within a pixel, and not one pixel drawn on one side only.

#include <benchmark/benchmark.h>

#include "AS_CellIteratorObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DT_DrawingSelection.h"
#include "DT_DrawingToolManager.h"
#include "DT_SelectTool.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_SolidContourData.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "PL_Window.h"
#include "UT_UndoRedoManager.h"
#include "VL_DrawingView.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

#include <QApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int32_t kScene = 1;
constexpr int32_t kInkLevel = 3001;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr double kSpacing = 36.0;
constexpr double kSide = 24.0;

QApplication& Application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_selection_drag";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

GR_BezierPath2d PathOf(const std::vector<GR_Point2d>& points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

// The corners of square (i, j), closed.
std::vector<GR_Point2d> Square(int i, int j)
{
    const double x = -360.0 + i * kSpacing + 0.25;
    const double y = -180.0 + j * kSpacing + 0.25;
    return {{x, y}, {x + kSide, y}, {x + kSide, y + kSide}, {x, y + kSide}, {x, y}};
}

QPointF Device(const GR_Point2d& p)
{
    return QPointF(p.m_x + kWidth / 2.0, kHeight / 2.0 - p.m_y);
}

class Fixture
{
public:
    Fixture()
        : m_surface(kWidth, kHeight)
        , m_picking(kWidth, kHeight)
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInkLevel));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(kInkLevel));
        const DopeSheetDrawingId id = level.CreateDrawing(UT_String("1"));
        level.GetDrawing(id)->SetDrawingObj(new GR_VectorDrawingObj);
        level.SetCellDrawingId(id, 0, 1);
        AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
        cells.Initialize(scene, scene->GetSPCompositionOrder());
        const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, kInkLevel);
        m_manager = std::make_unique<DT_DrawingToolManager>(&m_set);
        cells.SetSelection(0, column, 0, column);
        cells.SetCurrentPos(0, column);
        cells.UpdateAllObserver(nullptr, AS_CellIteratorObserverData());
        m_context = m_manager->GetVectorContext();

        // The view, as a drawing view hands it to its tools.
        m_ops.SetView(&m_view, VL_ViewType::kDrawingView, VS_Matrix::CreateIdentity());
        m_ops.SetWindowCoord(0, 0, kWidth, kHeight);
        m_ops.SetProjectionMatrix(VS_Matrix::CreateScale(VS_Vector(2.0f / kWidth, 2.0f / kHeight, 1.0f)));
        m_ops.AttachPalettes(m_set.GetMainPaletteList(), AS_DopeSheetId(kScene));
        m_ops.SetVisualCanvas(&m_surface);
        m_surface.SetBackground(VS_RGBA(255, 255, 255, 255));
        m_canvas.SetWindow(m_window, &m_surface);
        m_context->m_canvas = &m_canvas;
        m_context->SetGrOps(&m_ops);
        m_context->m_pickingCanvas = &m_picking;

        BuildDrawing();
        m_tool = std::make_unique<DT_SelectTool>(m_manager->GetSelection().GetPaintedZoneSelection(), *m_context);
        // The press on the first square's middle, away from its outline.
        const GR_Point2d middle = Square(0, 0)[0] + GR_Vector2d(kSide / 2, kSide / 2);
        const QPointF press = Device(middle);
        m_press = UT_Point(int(press.x()), int(press.y()));
        m_tool->OnLButtonDown(PL_Keyboard::Flags(false), m_press, 1.0f);
        BuildPeer();
    }

    // One move of the drag; the image of the feedback.
    const QImage& MoveOurs()
    {
        m_step = m_step == 10 ? 20 : 10;
        return MoveOursTo(m_step);
    }
    // The pointer `dx` pixels right of the press.
    const QImage& MoveOursTo(int dx)
    {
        Record(dx);
        return m_surface.GetImage();
    }
    // The move drawn into the record, not painted.
    std::size_t MoveAndRecordOurs()
    {
        m_step = m_step == 10 ? 20 : 10;
        Record(m_step);
        return m_surface.GetEvents().size();
    }
    // The move with the selection's copies under its matrix.
    const QImage& MoveOursWithCopies(size_t& copies)
    {
        const QImage& image = MoveOurs();
        DT_SelectableObjectManipulator& manipulator = m_tool->GetManipulator();
        DT_SelectionManipulator::StrokeDataMap strokes;
        manipulator.GetTransformedStrokes(m_tool->GetSelection(), strokes, manipulator.m_transformation);
        copies = 0;
        for (const auto& [position, container] : strokes)
            copies += container.m_strokes.size();
        DT_SelectionManipulator::ClearContainer(strokes);
        return image;
    }
    const QImage& MovePeer()
    {
        m_peerStep = m_peerStep == 10 ? 20 : 10;
        return MovePeerTo(m_peerStep);
    }
    const QImage& MovePeerTo(int dx)
    {
        m_group->setPos(double(dx), 0.0);
        m_peerImage.fill(Qt::white);
        QPainter painter(&m_peerImage);
        m_peer.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        return m_peerImage;
    }

    bool Dragging() const { return m_tool->IsDragging(); }
    size_t SelectedZones() const { return m_zones; }
    size_t PeerItems() const { return size_t(m_group->childItems().size()); }
    size_t Strokes() const { return m_strokes; }

private:
    void Record(int dx)
    {
        const UT_Point point(m_press.x + dx, m_press.y);
        const float pressure = 1.0f;
        m_tool->OnMouseMove(PL_Keyboard::Flags(false), &point, &pressure, 1);
    }
    void BuildDrawing()
    {
        GR_DrawingAccess& access = m_context->GetCurrentDrawingAccess();
        // The lines, one in each 18-unit cell of a 40 x 20 grid, below the
        // squares.
        std::vector<GR_StrokeData*> lines;
        for (int i = 0; i < 800; ++i) {
            const double x = -360.0 + (i % 40) * 18.0 + 2.5;
            const double y = -180.0 + (i / 40) * 18.0 + 2.5;
            auto* stroke = new GR_StrokeData;
            stroke->m_path = PathOf({{x, y}, {x + 6.0 + (i % 5), y + 4.0 + (i % 3)}});
            stroke->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(1), 2.0f);
            lines.push_back(stroke);
        }
        if (!access.CreateLayerAbove(lines, GR_Layer::kLine, nullptr))
            std::abort();
        std::vector<GR_StrokeData*> squares;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                auto* stroke = new GR_StrokeData;
                stroke->m_path = PathOf(Square(i, j));
                stroke->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(4), 1.0f);
                squares.push_back(stroke);
            }
        const GR_Layer* top = access.GetCurrentDrawing()->GetLayerAt(0u);
        GR_Layer* layer = access.CreateLayerAbove(squares, GR_Layer::kPen, top);
        if (!layer)
            std::abort();
        std::vector<GR_Contour*> zones;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour())
                zones.push_back(*it);
        UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(5));
        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (GR_Contour* zone : zones)
            access.SetContourAndChildrenColor(zone, fill);
        access.EndOperations(true);
        DT_DrawingSelection& selection = m_manager->GetSelection().GetPaintedZoneSelection();
        for (GR_Contour* zone : zones) {
            GR_SolidContourData data(zone, layer);
            if (selection.AddToSelection(access, &data))
                ++m_zones;
        }
        const auto* drawing = dynamic_cast<const GR_VectorDrawingObj*>(m_context->GetDrawingObj());
        for (unsigned k = 0; drawing && drawing->GetLayerAt(k); ++k)
            m_strokes += drawing->GetLayerAt(k)->GetNumStrokes();
        m_set.GetUndoRedoManager()->ClearAll();
    }
    void BuildPeer()
    {
        m_peer.setSceneRect(0, 0, kWidth, kHeight);
        m_peerImage = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        m_group = new QGraphicsItemGroup;
        m_peer.addItem(m_group);
        QPen pen(QColor(255, 128, 0), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                QPainterPath path;
                const std::vector<GR_Point2d> corners = Square(i, j);
                path.moveTo(Device(corners[0]));
                for (size_t k = 1; k < corners.size(); ++k)
                    path.lineTo(Device(corners[k]));
                auto* item = new QGraphicsPathItem(path);
                item->setPen(pen);
                m_group->addToGroup(item);
            }
    }

    // The application comes before the scene and the canvases.
    QApplication& m_application = Application();
    CAnimationSetObj m_set;
    std::unique_ptr<DT_DrawingToolManager> m_manager;
    DT_VectorToolContext* m_context = nullptr;
    VL_DrawingView m_view;
    CGraphicOps m_ops;
    VS_RecordingCanvas m_surface;
    VS_RecordingCanvas m_picking;
    PL_Window m_window;
    CCanvas m_canvas;
    std::unique_ptr<DT_SelectTool> m_tool;
    UT_Point m_press;
    int m_step = 10;
    size_t m_zones = 0;
    size_t m_strokes = 0;
    QGraphicsScene m_peer;
    QGraphicsItemGroup* m_group = nullptr;
    QImage m_peerImage;
    int m_peerStep = 10;
};

Fixture& TheFixture()
{
    static Fixture* fixture = new Fixture;
    return *fixture;
}

// The box of the pixels that are not white, and their count.
struct Drawn
{
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    int count = 0;
};

bool Ink(QRgb p)
{
    return qGray(p) < 240;
}

Drawn DrawnPixels(const QImage& image)
{
    Drawn drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Ink(image.pixel(x, y))) {
                drawn.left = std::min(drawn.left, x);
                drawn.right = std::max(drawn.right, x);
                drawn.top = std::min(drawn.top, y);
                drawn.bottom = std::max(drawn.bottom, y);
                ++drawn.count;
            }
    return drawn;
}

// Both sides moved to the same place must show the same outlines.
void Check(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    const QImage ours = fixture.MoveOursTo(20).copy();
    const QImage& peer = fixture.MovePeerTo(20);
    if (!fixture.Dragging())
        state.SkipWithError("the press did not start a drag of the selection");
    if (fixture.SelectedZones() != fixture.PeerItems() || fixture.SelectedZones() != size_t(kColumns * kRows))
        state.SkipWithError("the selection is not the peer's items");
    const Drawn a = DrawnPixels(ours);
    const Drawn b = DrawnPixels(peer);
    if (const QByteArray folder = qgetenv("PELLAR_BENCH_IMAGES"); !folder.isEmpty()) {
        ours.save(QString::fromLocal8Bit(folder) + QStringLiteral("/selection_drag_ours.png"));
        peer.save(QString::fromLocal8Bit(folder) + QStringLiteral("/selection_drag_peer.png"));
    }
    state.counters["ours_left"] = a.left;
    state.counters["ours_top"] = a.top;
    state.counters["peer_left"] = b.left;
    state.counters["peer_top"] = b.top;
    if (a.count == 0 || std::abs(a.left - b.left) > 1 || std::abs(a.right - b.right) > 1 || std::abs(a.top - b.top) > 1
        || std::abs(a.bottom - b.bottom) > 1)
        state.SkipWithError("the two sides moved the outlines to different places");
    const QImage converted = peer.convertToFormat(ours.format());
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += Ink(ours.pixel(x, y)) != Ink(converted.pixel(x, y));
    state.counters["drawn_pixels"] = a.count;
    state.counters["differing"] = differing;
    state.counters["strokes"] = double(fixture.Strokes());
    if (differing != 0)
        state.SkipWithError("the two sides drew different outlines");
}

void BM_Ours_SelectionDragMove(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.MoveOurs().constBits());
    Check(state);
}

void BM_Ours_SelectionDragMoveWithCopies(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    size_t copies = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.MoveOursWithCopies(copies).constBits());
    state.counters["copies"] = double(copies);
    if (copies != fixture.SelectedZones())
        state.SkipWithError("not every zone was copied");
    Check(state);
}

// Not a side-by-side figure: how much of the move is the tool's own work
// and the drawing into the record, before the canvas paints it.
void BM_Ours_SelectionDragMoveRecordOnly(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.MoveAndRecordOurs());
    Check(state);
}

void BM_QGraphicsScene_GroupMove(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.MovePeer().constBits());
    Check(state);
}

} // namespace

BENCHMARK(BM_Ours_SelectionDragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_SelectionDragMoveWithCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_SelectionDragMoveRecordOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QGraphicsScene_GroupMove)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Redrawing the camera view against QGraphicsScene drawing the same items.
//
// The scene: N pegs (10 or 50), each 12 frames long with a motion path and a
// drawing level under it, and the scene's camera. The camera view shows the
// current frame with two onion frames before and two after (each composed
// as well), every peg's path with a tick at every frame, the current peg's
// key markers and the current-frame rings.
//
// Ours, per redraw: the scene canvas adapter composes the five frames,
// draws the render list through the frame renderer and the scene-planning
// hook into a recording canvas, and the canvas paints its record with
// QPainter into its image. As the views draw: the same through the QPainter
// back end's canvas (antialiased, into its own image of the same size). The picking pass draws the same into a second
// recording canvas in index colours, registering every pickable, and reads
// the pixel under a point.
//
// The peer: a QGraphicsScene holding, as ready-made items, every primitive
// our display pass drew (polylines as path items with the same pens, strips
// and fans as polygons, in the same order), rendered with QPainter into a
// QImage of the same size each time; its picking pass renders a second
// scene of every primitive our picking pass drew (with its pens, wider than
// the display's so that a click need not be exact), each in its own index
// colour, and reads the same pixel. The peer neither composes nor evaluates
// anything. After the timed loop the item count is checked equal to the
// primitives we drew in that pass, and the picked pixel of both sides is
// checked to be ink.
//
// Both sides may keep what they rasterised between frames: our QPainter
// canvas keeps its pictures, keyed by their exact device points; the
// peer's items can keep theirs with QGraphicsItem::DeviceCoordinateCache
// (the "PeerCached" rows, with a pixmap cache large enough for every item,
// their images checked against the uncached peer's). The "Panned" rows draw
// a different frame every iteration: the view is panned by a fraction of a
// pixel each time, on our side through the camera view's offset and on the
// peer's side by the same shift on its painter, so no picture of the last
// iteration lies at the same device points. Qt's device cache survives a
// pure translation (it blits the kept pixmap at the rounded position), ours
// does not; the panned peer rows are shown without and with the cache, and
// (a reference) with round caps and joins on its lines, as our QPainter
// canvas strokes them: the items' default pens join with bevels.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "GR_PickingCanvas.h"
#include "GR_PickingColorTransform.h"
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

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_scene_views";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

QColor ToQt(const VS_RGBA& c)
{
    return QColor(c.m_red, c.m_green, c.m_blue, c.m_alpha);
}

class Fixture
{
public:
    // With round pens, the peer strokes its lines with round caps and
    // joins, as the QPainter canvas does.
    explicit Fixture(int pegs, bool roundPens = false)
        : m_application(&Application())
        , m_roundPens(roundPens)
        , m_settings(&m_set)
        , m_display(kWidth, kHeight)
        , m_pickingCanvas(kWidth, kHeight)
        , m_painterCanvas(kWidth, kHeight, true)
        , m_painterPickingCanvas(kWidth, kHeight, false)
    {
        Sg_InitSP();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        m_camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), 10, 24, 640, 480);
        scene->AddLevel(m_camera);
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
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
        cursor.SetSelection(scene->GetLevelPtr(100));
        cursor.SetCurrentFrame(kFrame);
        m_settings.SetDisplayPegTicks(true);
        m_view.SetCamera(m_camera);
        // Only the presence of an onion-skin control counts.
        m_adapter = std::make_unique<SP_SceneCanvasAdapter>(
            nullptr, nullptr, &m_settings, &m_view, reinterpret_cast<COnionSkinControl*>(&m_onionStandIn));
        m_adapter->SetOnionSkinFrames(2, 2);
        for (CGraphicOps* ops : {&m_displayOps, &m_pickingOps, &m_painterOps, &m_painterPickingOps}) {
            ops->SetView(&m_view, VL_ViewType::kCameraView, VS_Matrix::CreateIdentity());
            ops->SetWindowCoord(0, 0, kWidth, kHeight);
        }
        m_displayOps.SetVisualCanvas(&m_display);
        m_painterOps.SetVisualCanvas(&m_painterCanvas);
        m_painterCanvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        m_pickingOps.SetVisualCanvas(&m_pickingCanvas);
        m_pickingOps.SetColorTransform(&m_picking);
        m_pickingOps.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
        m_painterPickingOps.SetVisualCanvas(&m_painterPickingCanvas);
        m_painterPickingOps.SetRenderPurpose(CGraphicOps::kScenePlanningPicking);
        m_display.SetBackground(VS_RGBA(255, 255, 255, 255));
        m_pickingCanvas.SetBackground(VS_RGBA(0, 0, 0, 255));
        DrawOurs();
        PickOurs(0, 0);
        BuildPeer(m_display, m_peer, m_items, false);
        BuildPeer(m_pickingCanvas, m_peerPickingScene, m_pickingItems, true);
        MeasurePan();
    }
    ~Fixture() { AS_CameraLevelObj::SetBoundingCubeProvider(nullptr); }

    const QImage& DrawOurs()
    {
        m_display.ClearEvents();
        m_adapter->Draw(m_displayOps);
        return m_display.GetImage();
    }
    // The redraw as a view of the QPainter back end makes it.
    const QImage& DrawThroughPainterCanvas()
    {
        m_painterCanvas.BeginDraw(true, true, false);
        m_adapter->Draw(m_painterOps);
        m_painterCanvas.EndDraw(true);
        return m_painterCanvas.GetImage();
    }
    // The composition and drawing alone: the record is not painted.
    std::size_t RecordOurs()
    {
        m_display.ClearEvents();
        m_adapter->Draw(m_displayOps);
        return m_display.GetEvents().size();
    }
    VS_RGBA PickOurs(int x, int y)
    {
        m_picking.ClearPickingObjCol();
        m_pickingCanvas.ClearEvents();
        m_adapter->Draw(m_pickingOps);
        return m_pickingCanvas.GetPixel(unsigned(x), unsigned(y));
    }
    // The picking pass as a view of the QPainter back end runs it: into
    // its unsmoothed picking canvas, then the object under the point.
    GR_PickableObj* PickThroughPainterCanvas(int x, int y)
    {
        if (!m_painterPicking.BeginDrawForPicking(&m_painterPickingCanvas, m_painterPickingOps))
            return nullptr;
        m_adapter->Draw(m_painterPickingOps);
        m_painterPicking.EndDraw();
        m_painterPicking.EndPicking();
        m_painterPicking.BeginPicking(&m_painterPickingCanvas, m_painterPickingOps);
        GR_PickableObj* picked = m_painterPicking.PickAt(x, y, 0);
        m_painterPicking.EndPicking();
        return picked;
    }
    const QImage& PainterPickingImage() const { return m_painterPickingCanvas.GetImage(); }
    const QImage& RecordedPickingImage() { return m_pickingCanvas.GetImage(); }
    const QImage& DrawPeer(bool picking)
    {
        m_peerImage.fill(picking ? Qt::black : Qt::white);
        QPainter painter(&m_peerImage);
        painter.setRenderHint(QPainter::Antialiasing, m_peerSmooth && !picking);
        painter.translate(m_pan, 0.0);
        (picking ? m_peerPickingScene : m_peer)
            .render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
        return m_peerImage;
    }
    // The peer's display pass smoothed as the QPainter canvas smooths its own
    // (the picking pass stays aliased on both sides).
    void SmoothPeer(bool on) { m_peerSmooth = on; }
    // Every peer item keeps its rasterisation in device coordinates.
    void CachePeerItems(bool on)
    {
        if (on)
            QPixmapCache::setCacheLimit(256 * 1024);
        for (const std::vector<QGraphicsItem*>* items : {&m_items, &m_pickingItems})
            for (QGraphicsItem* item : *items)
                item->setCacheMode(on ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache);
    }
    // Pans both sides' views right by the given pixels: ours through the
    // camera view's offset, the peer's painter by the same shift.
    void Pan(double pixels)
    {
        m_pan = pixels;
        m_view.SetViewOffset(pixels * m_offsetPerPixel, 0.0);
    }
    double PanPixels() const { return m_pan; }
    // How far the record's vertices strayed from one shift, in pixels.
    double PanError() const { return m_panError; }

    std::size_t OurPrimitives() const { return Primitives(m_display); }
    std::size_t PeerItems() const { return m_items.size(); }
    // The same for the picking pass.
    std::size_t OurPickingPrimitives() const { return Primitives(m_pickingCanvas); }
    std::size_t PeerPickingItems() const { return m_pickingItems.size(); }
    // A pixel on the first peg's path.
    QPoint Probe() const { return m_probe; }

private:
    static std::size_t Primitives(const VS_RecordingCanvas& record)
    {
        std::size_t n = 0;
        for (const VS_RecordingCanvas::Event& e : record.GetEvents())
            n += e.m_type == VS_RecordingCanvas::kPrimitive && !e.m_vertices.empty();
        return n;
    }
    // The device points of every primitive vertex in the last record.
    std::vector<QPointF> RecordedPoints() const
    {
        std::vector<QPointF> points;
        for (const VS_RecordingCanvas::Event& e : m_display.GetEvents()) {
            if (e.m_type != VS_RecordingCanvas::kPrimitive)
                continue;
            const VS_Matrix& t = m_display.GetTransform(e);
            for (const VS_Vector& v : e.m_vertices) {
                const VS_Vector p = t.TransformVector(v);
                points.emplace_back((p.m_x + 1.0) * 0.5 * kWidth, (1.0 - p.m_y) * 0.5 * kHeight);
            }
        }
        return points;
    }
    // The camera view's offset that moves the picture one pixel right, and
    // how evenly it moves every vertex (the peer can only translate).
    void MeasurePan()
    {
        constexpr double kProbeOffset = 0.05;
        const std::vector<QPointF> before = RecordedPoints();
        m_view.SetViewOffset(kProbeOffset, 0.0);
        DrawOurs();
        const std::vector<QPointF> after = RecordedPoints();
        m_view.SetViewOffset(0.0, 0.0);
        DrawOurs();
        if (before.empty() || before.size() != after.size()) {
            m_panError = 1e9;
            return;
        }
        const double shift = after.front().x() - before.front().x();
        m_offsetPerPixel = kProbeOffset / shift;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const QPointF d = after[i] - before[i];
            m_panError = std::max({m_panError, std::abs(d.x() - shift), std::abs(d.y())});
        }
        m_panError /= std::abs(shift);
    }
    // The peer's items: every primitive of the record as a ready-made item
    // with its pen or brush, in its colour, or for the picking pass in the
    // index colour of its place (so the picking scene draws what our picking
    // pass draws, at its widths).
    void BuildPeer(
        const VS_RecordingCanvas& record, QGraphicsScene& scene, std::vector<QGraphicsItem*>& items, bool picking)
    {
        scene.setSceneRect(0, 0, kWidth, kHeight);
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        m_peerImage = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        bool probed = picking;
        for (const VS_RecordingCanvas::Event& e : record.GetEvents()) {
            if (e.m_type != VS_RecordingCanvas::kPrimitive || e.m_vertices.empty())
                continue;
            const VS_Matrix& t = record.GetTransform(e);
            QPolygonF points;
            for (const VS_Vector& v : e.m_vertices) {
                const VS_Vector p = t.TransformVector(v);
                points << QPointF((p.m_x + 1.0) * 0.5 * kWidth, (1.0 - p.m_y) * 0.5 * kHeight);
            }
            const QColor drawn = e.m_colours.empty() ? QColor(Qt::black) : ToQt(e.m_colours.front());
            const QColor colour = picking ? QColor::fromRgb(QRgb(0xff000000u | uint32_t(items.size() + 1))) : drawn;
            QGraphicsItem* item = nullptr;
            if (e.m_kind == VS_CanvasObjBuilder::kPolyline || e.m_kind == VS_CanvasObjBuilder::kPointList) {
                QPainterPath path;
                path.addPolygon(points);
                auto* line = new QGraphicsPathItem(path);
                line->setPen(m_roundPens ? QPen(colour, e.m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                                         : QPen(colour, e.m_lineWidth));
                item = line;
                if (!probed && e.m_kind == VS_CanvasObjBuilder::kPolyline && points.size() > 1
                    && Same(colour, 100, 75, 40)) {
                    m_probe = ((points[0] + points[1]) / 2.0).toPoint();
                    probed = true;
                }
            } else {
                auto* polygon = new QGraphicsPolygonItem(points);
                polygon->setPen(Qt::NoPen);
                polygon->setBrush(colour);
                item = polygon;
            }
            item->setZValue(double(items.size()));
            scene.addItem(item);
            items.push_back(item);
        }
    }
    static bool Same(const QColor& c, int r, int g, int b) { return c.red() == r && c.green() == g && c.blue() == b; }

    // The peer's scene needs the application first.
    QApplication* m_application;
    bool m_roundPens;
    CAnimationSetObj m_set;
    SPO_SettingsMgr m_settings;
    AS_CameraLevelObj* m_camera = nullptr;
    VL_CameraView m_view;
    int m_onionStandIn = 0;
    std::unique_ptr<SP_SceneCanvasAdapter> m_adapter;
    CGraphicOps m_displayOps;
    CGraphicOps m_pickingOps;
    VS_RecordingCanvas m_display;
    VS_RecordingCanvas m_pickingCanvas;
    VS_CanvasCG m_painterCanvas;
    CGraphicOps m_painterOps;
    VS_CanvasCG m_painterPickingCanvas;
    CGraphicOps m_painterPickingOps;
    GR_PickingCanvas m_painterPicking;
    GR_PickingColorTransform m_picking;
    QGraphicsScene m_peer;
    QGraphicsScene m_peerPickingScene;
    QImage m_peerImage;
    std::vector<QGraphicsItem*> m_items;
    std::vector<QGraphicsItem*> m_pickingItems;
    QPoint m_probe {kWidth / 2, kHeight / 2};
    double m_pan = 0.0;
    bool m_peerSmooth = false;
    double m_offsetPerPixel = 0.0;
    double m_panError = 0.0;
};

void Check(benchmark::State& state, Fixture& fixture, bool picking = false)
{
    const std::size_t ours = picking ? fixture.OurPickingPrimitives() : fixture.OurPrimitives();
    if (ours != (picking ? fixture.PeerPickingItems() : fixture.PeerItems()))
        state.SkipWithError("the peer does not hold what we drew");
    state.counters["primitives"] = double(ours);
}

// A different pan every iteration, never the same device points twice.
double PanAt(int64_t iteration)
{
    return std::fmod(double(iteration) * 0.618034, 40.0);
}
// Where the panned rows check their outputs: a whole-pixel pan.
constexpr double kCheckedPan = 7.0;

// The kept pictures must not change what the peer draws (index colours
// exactly).
void CheckPeerCache(benchmark::State& state, Fixture& fixture, bool picking)
{
    const QImage cached = fixture.DrawPeer(picking).copy();
    fixture.CachePeerItems(false);
    const QImage& plain = fixture.DrawPeer(picking);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += picking ? cached.pixel(x, y) != plain.pixel(x, y)
                                 : qGray(cached.pixel(x, y)) / 32 != qGray(plain.pixel(x, y)) / 32;
    state.counters["differing_pixels"] = differing;
    if (differing > kWidth * kHeight / 20)
        state.SkipWithError("the cached peer drew another picture");
}

// Both back ends paint the same record: their images match but for
// antialiasing at the edges.
void CheckPainterCanvas(benchmark::State& state, Fixture& fixture)
{
    const QImage painted = fixture.DrawThroughPainterCanvas().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage& recorded = fixture.DrawOurs();
    const QImage converted = painted.convertToFormat(recorded.format());
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += qGray(converted.pixel(x, y)) / 32 != qGray(recorded.pixel(x, y)) / 32;
    state.counters["differing_pixels"] = differing;
    if (differing > kWidth * kHeight / 20)
        state.SkipWithError("the QPainter canvas drew another picture");
}

// Both sides moved by the same pan: the peer's picture matches ours (the
// recording canvas's, unsmoothed like the peer) but for edges.
void CheckPanned(benchmark::State& state, Fixture& fixture)
{
    state.counters["pan_error_px"] = fixture.PanError() * 40.0;
    if (fixture.PanError() * 40.0 > 0.05)
        state.SkipWithError("the camera view's offset does not pan the picture evenly");
    fixture.Pan(kCheckedPan);
    const QImage ours = fixture.DrawOurs().convertToFormat(QImage::Format_RGB32);
    const QImage peer = fixture.DrawPeer(false).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += qGray(ours.pixel(x, y)) / 32 != qGray(peer.pixel(x, y)) / 32;
    state.counters["differing_pixels_vs_peer"] = differing;
    if (differing > kWidth * kHeight / 20)
        state.SkipWithError("the panned sides drew other pictures");
}

void BM_Ours_CameraViewRedraw(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.DrawOurs().constBits());
    Check(state, fixture);
}

void BM_Ours_CameraViewRedrawPainterCanvas(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const QImage* image = nullptr;
    for (auto _ : state) {
        image = &fixture.DrawThroughPainterCanvas();
        benchmark::DoNotOptimize(image->constBits());
    }
    Check(state, fixture);
    CheckPainterCanvas(state, fixture);
}

// Not a side-by-side figure: how much of the redraw is composing and
// drawing, before the canvas paints.
void BM_Ours_CameraViewRecordOnly(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.RecordOurs());
    Check(state, fixture);
}

void BM_QGraphicsScene_RenderIntoImage(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.DrawPeer(false).constBits());
    Check(state, fixture);
}

// The like-for-like peer of the QPainter canvas's rows: smoothed, with the
// canvas's round caps and joins.
void BM_QGraphicsScene_RenderIntoImageSmoothed(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)), true);
    fixture.SmoothPeer(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.DrawPeer(false).constBits());
    Check(state, fixture);
}

void BM_Ours_CameraViewPicking(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const QPoint probe = fixture.Probe();
    VS_RGBA picked;
    for (auto _ : state) {
        picked = fixture.PickOurs(probe.x(), probe.y());
        benchmark::DoNotOptimize(picked);
    }
    Check(state, fixture, true);
    if (picked.m_red == 0 && picked.m_green == 0 && picked.m_blue == 0)
        state.SkipWithError("nothing picked on the path");
}

void BM_Ours_CameraViewPickingPainterCanvas(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const QPoint probe = fixture.Probe();
    GR_PickableObj* picked = nullptr;
    for (auto _ : state) {
        picked = fixture.PickThroughPainterCanvas(probe.x(), probe.y());
        benchmark::DoNotOptimize(picked);
    }
    Check(state, fixture, true);
    if (!picked)
        state.SkipWithError("nothing picked on the path");
    // Both picking canvases draw the same index colours: their images
    // match but for the edges of shapes.
    fixture.PickOurs(probe.x(), probe.y());
    const QImage recorded = fixture.RecordedPickingImage().convertToFormat(QImage::Format_RGB32);
    const QImage painter = fixture.PainterPickingImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += recorded.pixel(x, y) != painter.pixel(x, y);
    state.counters["differing_pixels"] = differing;
    if (differing > kWidth * kHeight / 20)
        state.SkipWithError("the QPainter picking canvas drew another picture");
    if (const char* folder = std::getenv("PELLAR_BENCH_IMAGES")) {
        const QString suffix = QString::number(state.range(0)) + QStringLiteral(".png");
        painter.save(QString::fromLocal8Bit(folder) + QStringLiteral("/picking_") + suffix);
        fixture.DrawThroughPainterCanvas()
            .convertToFormat(QImage::Format_ARGB32)
            .save(QString::fromLocal8Bit(folder) + QStringLiteral("/redraw_") + suffix);
    }
}

void BM_QGraphicsScene_PickingRender(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const QPoint probe = fixture.Probe();
    QRgb picked = 0;
    for (auto _ : state) {
        picked = fixture.DrawPeer(true).pixel(probe);
        benchmark::DoNotOptimize(picked);
    }
    Check(state, fixture, true);
    if ((picked & 0xffffffu) == 0)
        state.SkipWithError("nothing picked on the path");
}

void BM_QGraphicsScene_RenderIntoImagePeerCached(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    fixture.CachePeerItems(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.DrawPeer(false).constBits());
    Check(state, fixture);
    CheckPeerCache(state, fixture, false);
}

void BM_QGraphicsScene_PickingRenderPeerCached(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    fixture.CachePeerItems(true);
    const QPoint probe = fixture.Probe();
    QRgb picked = 0;
    for (auto _ : state) {
        picked = fixture.DrawPeer(true).pixel(probe);
        benchmark::DoNotOptimize(picked);
    }
    Check(state, fixture, true);
    if ((picked & 0xffffffu) == 0)
        state.SkipWithError("nothing picked on the path");
    CheckPeerCache(state, fixture, true);
}

// A different frame every iteration: the view panned a fraction of a pixel.
void BM_Ours_CameraViewRedrawPanned(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) {
        fixture.Pan(PanAt(++i));
        benchmark::DoNotOptimize(fixture.DrawOurs().constBits());
    }
    Check(state, fixture);
    CheckPanned(state, fixture);
}

void BM_Ours_CameraViewRedrawPainterCanvasPanned(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) {
        fixture.Pan(PanAt(++i));
        benchmark::DoNotOptimize(fixture.DrawThroughPainterCanvas().constBits());
    }
    Check(state, fixture);
    CheckPanned(state, fixture);
    CheckPainterCanvas(state, fixture);
}

void PeerPanned(benchmark::State& state, bool cached, bool roundPens = false, bool smooth = false)
{
    Fixture fixture(int(state.range(0)), roundPens);
    fixture.CachePeerItems(cached);
    fixture.SmoothPeer(smooth);
    int64_t i = 0;
    for (auto _ : state) {
        fixture.Pan(PanAt(++i));
        benchmark::DoNotOptimize(fixture.DrawPeer(false).constBits());
    }
    Check(state, fixture);
    CheckPanned(state, fixture);
    if (cached)
        CheckPeerCache(state, fixture, false);
}
void BM_QGraphicsScene_RenderIntoImagePanned(benchmark::State& state)
{
    PeerPanned(state, false);
}
void BM_QGraphicsScene_RenderIntoImagePannedPeerCached(benchmark::State& state)
{
    PeerPanned(state, true);
}

void BM_Ours_CameraViewPickingPainterCanvasPanned(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const QPoint probe = fixture.Probe();
    int64_t i = 0;
    GR_PickableObj* picked = nullptr;
    for (auto _ : state) {
        fixture.Pan(PanAt(++i));
        picked = fixture.PickThroughPainterCanvas(probe.x(), probe.y());
        benchmark::DoNotOptimize(picked);
    }
    Check(state, fixture, true);
    CheckPanned(state, fixture);
    // The path moved with the view: picked where it went.
    if (!fixture.PickThroughPainterCanvas(probe.x() + int(kCheckedPan), probe.y()))
        state.SkipWithError("nothing picked on the panned path");
}

void PeerPickingPanned(benchmark::State& state, bool cached, bool roundPens = false)
{
    Fixture fixture(int(state.range(0)), roundPens);
    fixture.CachePeerItems(cached);
    const QPoint probe = fixture.Probe();
    int64_t i = 0;
    QRgb picked = 0;
    for (auto _ : state) {
        fixture.Pan(PanAt(++i));
        picked = fixture.DrawPeer(true).pixel(probe);
        benchmark::DoNotOptimize(picked);
    }
    Check(state, fixture, true);
    CheckPanned(state, fixture);
    if ((fixture.DrawPeer(true).pixel(probe + QPoint(int(kCheckedPan), 0)) & 0xffffffu) == 0)
        state.SkipWithError("nothing picked on the panned path");
    if (cached)
        CheckPeerCache(state, fixture, true);
}
void BM_QGraphicsScene_PickingRenderPanned(benchmark::State& state)
{
    PeerPickingPanned(state, false);
}
void BM_QGraphicsScene_PickingRenderPannedPeerCached(benchmark::State& state)
{
    PeerPickingPanned(state, true);
}
// A reference: the peer's lines with the QPainter canvas's round caps and
// joins (the items' default pens join with bevels, which cost less to
// stroke wide).
void BM_QGraphicsScene_RenderIntoImagePannedRoundPens(benchmark::State& state)
{
    PeerPanned(state, false, true);
}
void BM_QGraphicsScene_PickingRenderPannedRoundPens(benchmark::State& state)
{
    PeerPickingPanned(state, false, true);
}
// The panned QPainter canvas's like-for-like peer: round pens, smoothed.
void BM_QGraphicsScene_RenderIntoImagePannedSmoothed(benchmark::State& state)
{
    PeerPanned(state, false, true, true);
}

} // namespace

// Every row runs at 10 and 50 levels, timed in microseconds.
static void Levels(benchmark::internal::Benchmark* b)
{
    b->ArgName("levels")->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Ours_CameraViewRedraw)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewRedrawPainterCanvas)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewRecordOnly)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_RenderIntoImage)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewPicking)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewPickingPainterCanvas)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_PickingRender)->Apply(Levels);

BENCHMARK(BM_QGraphicsScene_RenderIntoImagePeerCached)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_PickingRenderPeerCached)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewRedrawPanned)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewRedrawPainterCanvasPanned)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_RenderIntoImagePanned)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_RenderIntoImagePannedPeerCached)->Apply(Levels);
BENCHMARK(BM_Ours_CameraViewPickingPainterCanvasPanned)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_PickingRenderPanned)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_PickingRenderPannedPeerCached)->Apply(Levels);

BENCHMARK(BM_QGraphicsScene_RenderIntoImagePannedRoundPens)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_PickingRenderPannedRoundPens)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_RenderIntoImageSmoothed)->Apply(Levels);
BENCHMARK(BM_QGraphicsScene_RenderIntoImagePannedSmoothed)->Apply(Levels);

BENCHMARK_MAIN();

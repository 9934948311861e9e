// One move of a handle drag in the contour editor on a closed shape of 500
// smooth anchors, beside Qt doing the same edit to a QPainterPath.
//
// The shape: one closed stroke of 500 cubics through points of a wavy ring
// (radius 300 plus 80 along 50 waves), handles a sixth of the chord between
// the neighbours (every anchor smooth). One pixel a drawing unit, a 1000 x
// 1000 view drawn by the QPainter canvas (antialiased) into its QImage.
//
// Ours: the editor's own pointer move during a handle drag: the handle and
// its opposite (kept in line) moved in the anchor model, then the overlay
// drawn: the selected outline, the preview beziers rebuilt from the edited
// anchors, every anchor and the shown handles.
//
// Peer: the dragged handle and its opposite moved in a QPainterPath of the
// same cubics (setElementPositionAt), and the path stroked with a one-pixel
// pen by QPainter into a QImage of the same size, cleared first as our
// overlay is; then what a user sees of the editor on top: the 500 anchor
// marks (5-pixel squares, filled and outlined, one drawRects call a fill
// colour) and the shown handles (lines from their anchors, 6-pixel circles
// at the handles and anchors) of the dragged anchor and its neighbours.
// BM_Ours_ContourPreviewOnly sets our share without the marks beside the
// peer's stroke alone (BM_QPainterPath_HandleDragMove/0).
//
// Release: the editor's button up after such a move, which rebuilds the
// stroke in the drawing in one batch and one undo step (no peer: Qt has no
// drawing model to rebuild).
//
// Checked: after the timed moves the preview bezier of the dragged segment
// and of the segment before it equal the peer's path elements. With
// PELLAR_BENCH_DUMP set to a file name, the surface after a fixed drag is
// written there, to compare the overlay's pixels across changes.

#include <benchmark/benchmark.h>

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchDrawingScene.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DT_ContourEditingTool.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "GR_Layer.h"
#include "GR_LayerRenderer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_UndoRedoManager.h"
#include "VS_CanvasCG.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kSize = 1000;
constexpr int kAnchors = 500;

struct Shape
{
    std::vector<GR_Point2d> on, out, in; // anchor, handle after it, handle before it
};

// Points on the drawing's grid, so that the drawing holds them as given.
GR_Point2d OnGrid(const GR_Point2d& p)
{
    return GR_Point2d(std::round(p.m_x * 1024) / 1024, std::round(p.m_y * 1024) / 1024);
}

Shape MakeShape()
{
    Shape s;
    for (int i = 0; i < kAnchors; ++i) {
        const double t = 2 * std::numbers::pi * i / kAnchors;
        const double r = 300 + 80 * std::sin(50 * t);
        s.on.push_back(OnGrid(GR_Point2d(500 + r * std::cos(t), 500 + r * std::sin(t))));
    }
    for (int i = 0; i < kAnchors; ++i) {
        const GR_Point2d& prev = s.on[size_t((i + kAnchors - 1) % kAnchors)];
        const GR_Point2d& next = s.on[size_t((i + 1) % kAnchors)];
        const GR_Vector2d d((next.m_x - prev.m_x) / 6, (next.m_y - prev.m_y) / 6);
        s.out.push_back(OnGrid(s.on[size_t(i)] + d));
        s.in.push_back(OnGrid(s.on[size_t(i)] - d));
    }
    return s;
}

GR_BezierPath2d PathOf(const Shape& s)
{
    GR_BezierPath2d path;
    path.Append(s.on[0], true);
    for (int i = 0; i < kAnchors; ++i) {
        const size_t j = size_t((i + 1) % kAnchors);
        path.Append(s.out[size_t(i)], false);
        path.Append(s.in[j], false);
        path.Append(s.on[j], true);
    }
    return path;
}

QPainterPath PeerPathOf(const Shape& s)
{
    QPainterPath path(QPointF(s.on[0].m_x, s.on[0].m_y));
    for (int i = 0; i < kAnchors; ++i) {
        const size_t j = size_t((i + 1) % kAnchors);
        path.cubicTo(QPointF(s.out[size_t(i)].m_x, s.out[size_t(i)].m_y), QPointF(s.in[j].m_x, s.in[j].m_y),
            QPointF(s.on[j].m_x, s.on[j].m_y));
    }
    return path;
}

// The anchor with the longest handles: its handle lies well clear of every
// anchor, so a press there picks the handle.
int DraggedAnchor(const Shape& s)
{
    int best = 1;
    for (int i = 1; i < kAnchors; ++i)
        if ((s.out[size_t(i)] - s.on[size_t(i)]).GetLength() > (s.out[size_t(best)] - s.on[size_t(best)]).GetLength())
            best = i;
    return best;
}

// Two pointer targets the drag alternates between, either side of the
// handle.
GR_Point2d Target(const Shape& s, int anchor, int k)
{
    const GR_Point2d& a = s.on[size_t(anchor)];
    const GR_Vector2d h = s.out[size_t(anchor)] - a;
    const double turn = (k % 2 ? 0.3 : -0.3);
    const double c = std::cos(turn), sn = std::sin(turn);
    // On a pixel, as the pointer is.
    return GR_Point2d(
        std::round(a.m_x + 1.2 * (h.m_x * c - h.m_y * sn)), std::round(a.m_y + 1.2 * (h.m_x * sn + h.m_y * c)));
}

UT_Point Device(const GR_Point2d& p)
{
    return UT_Point(int(std::lround(p.m_x)), int(std::lround(p.m_y)));
}

// One drawing unit a pixel, y downward like the image.
void PixelOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, kSize, kSize);
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    projection.Scale(2.0f / kSize, -2.0f / kSize, 1.0f);
    projection.Translate(-1.0f, 1.0f, 0.0f);
    ops.SetProjectionMatrix(projection);
}

// A project with one vector drawing holding the shape, the drawing tools
// over it drawing into a QPainter canvas, and the contour editor with the
// shape selected and the dragged anchor's handles shown.
struct OurWorld
{
    CAnimationSetObj set;
    std::unique_ptr<DT_DrawingToolManager> manager;
    VS_CanvasCG surface {kSize, kSize, true};
    CCanvas canvas;
    CGraphicOps ops;
    DT_ContourEditingTool* tool = nullptr;
    Shape shape = MakeShape();
    int anchor = DraggedAnchor(shape);
    // Where the dragged handle is in the drawing: released drags move it.
    GR_Point2d handle = shape.out[size_t(anchor)];

    OurWorld()
    {
        manager = BenchOneDrawingScene(set);

        PixelOps(ops);
        canvas.SetWindow(PL_Window(), &surface);
        auto& context = dynamic_cast<DT_VectorToolContext&>(*manager->GetCurrentToolContext());
        context.SetGrOps(&ops);
        context.m_canvas = &canvas;
        auto* data = new GR_StrokeData;
        data->m_path = PathOf(shape);
        data->m_lineStyle = GR_LineStyle(GR_LineStyle::kColoredLine, CM_ColorId_t(0), 1.0f);
        std::vector<GR_StrokeData*> strokes {data};
        if (!context.GetCurrentDrawingAccess().CreateLayerAbove(strokes, GR_Layer::kPen, nullptr))
            std::abort();
        tool = dynamic_cast<DT_ContourEditingTool*>(manager->GetTool(1, DT_DrawingToolManager::kContourEditorTool));
        if (!tool)
            std::abort();
        Select();
    }
    ~OurWorld()
    {
        tool = nullptr;
        manager.reset();
        CAnimationSetObj::s_pAS = nullptr;
    }

    // The shape, then the anchor.
    void Select()
    {
        tool->ResetTool();
        Click(PathOf(shape).Evaluate(anchor + 0.5));
        Click(shape.on[size_t(anchor)]);
    }
    void Click(const GR_Point2d& p)
    {
        const PL_Keyboard::Flags none(false);
        tool->OnLButtonDown(none, Device(p), 1.0f);
        tool->OnLButtonUp(none, Device(p));
    }
    // Presses on the dragged handle where it is now.
    bool PressHandle(const GR_Point2d& at)
    {
        const DT_ContourEditingTool::Pick pick = tool->PickGeometricalyAt(Device(at));
        if (pick.m_kind != DT_ContourEditingTool::Pick::kHandle)
            return false;
        tool->OnLButtonDown(PL_Keyboard::Flags(false), Device(at), 1.0f);
        return true;
    }
    void Move(const GR_Point2d& p)
    {
        const UT_Point point = Device(p);
        const float pressure = 1.0f;
        tool->OnMouseMove(PL_Keyboard::Flags(false), &point, &pressure, 1);
    }
};

// The peer's edit: the handle after the anchor to the target, the one
// before it turned to stay in line with its length kept, as the editor
// does for a smooth anchor.
void PeerMove(QPainterPath& path, const Shape& s, int anchor, const GR_Point2d& target)
{
    const GR_Point2d& a = s.on[size_t(anchor)];
    const GR_Vector2d in = s.in[size_t(anchor)] - a;
    const double angle = std::atan2(target.m_y - a.m_y, target.m_x - a.m_x) + std::numbers::pi;
    const double length = in.GetLength();
    path.setElementPositionAt(1 + 3 * anchor, target.m_x, target.m_y);
    path.setElementPositionAt(2 + 3 * (anchor - 1), a.m_x + length * std::cos(angle), a.m_y + length * std::sin(angle));
}

// The anchor marks as the editor shows them: the dragged anchor selected
// (white), the others plain.
struct PeerMarks
{
    std::vector<QRectF> plain, selected;
};

PeerMarks PeerMarksOf(const Shape& s, int anchor)
{
    PeerMarks marks;
    for (int i = 0; i < kAnchors; ++i) {
        const QRectF r(s.on[size_t(i)].m_x - 2.5, s.on[size_t(i)].m_y - 2.5, 5.0, 5.0);
        (i == anchor ? marks.selected : marks.plain).push_back(r);
    }
    return marks;
}

void PeerDraw(QImage& image, const QPainterPath& path, const PeerMarks* marks, int anchor)
{
    const QColor tool(64, 128, 255);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tool, 1.0));
    painter.drawPath(path);
    if (!marks)
        return;
    // The shown handles: those of the anchor and of its two neighbours,
    // read back from the edited path.
    painter.setBrush(QColor(255, 64, 64));
    const int n = path.elementCount() - 1;
    for (int a = anchor - 1; a <= anchor + 1; ++a) {
        const QPointF on = path.elementAt(3 * a);
        const QPointF handles[2] = {path.elementAt((3 * a + 1) % n), path.elementAt((3 * a - 1 + n) % n)};
        for (const QPointF& h : handles) {
            painter.drawLine(on, h);
            painter.drawEllipse(on, 3.0, 3.0);
            painter.drawEllipse(h, 3.0, 3.0);
        }
    }
    painter.setBrush(tool);
    painter.drawRects(marks->plain.data(), int(marks->plain.size()));
    painter.setBrush(Qt::white);
    painter.drawRects(marks->selected.data(), int(marks->selected.size()));
}

OurWorld& TheWorld()
{
    static OurWorld* world = new OurWorld;
    return *world;
}

void BM_Ours_ContourHandleDragMove(benchmark::State& state)
{
    OurWorld& w = TheWorld();
    if (!w.PressHandle(w.handle)) {
        state.SkipWithError("the press did not pick the handle");
        return;
    }
    int k = 0;
    for (auto _ : state)
        w.Move(Target(w.shape, w.anchor, k++));
    const GR_Point2d last = Target(w.shape, w.anchor, k - 1);

    // The preview of the two segments at the anchor against the peer's.
    QPainterPath peer = PeerPathOf(w.shape);
    PeerMove(peer, w.shape, w.anchor, last);
    DT_ContourEditingTool::PointSet positions {w.shape.on[size_t(w.anchor)]};
    DT_ContourEditingTool::ChangedBeziers changed;
    DT_ContourEditingTool::BuildChangedBezier(w.tool->GetAnchors(), positions, changed, false);
    int matched = 0;
    for (const auto& [access, change] : changed) {
        const GR_Bezier2d& b = change.second;
        const int segment = int(access.GetBezierIndex());
        if (b.GetDegree() != 3 || (segment != w.anchor && segment != w.anchor - 1))
            continue;
        for (int i = 0; i < 4; ++i) {
            const QPainterPath::Element e = peer.elementAt(3 * segment + i);
            if (std::abs(e.x - b.m_points[i].m_x) > 1e-6 || std::abs(e.y - b.m_points[i].m_y) > 1e-6) {
                state.SkipWithError("the preview differs from the peer's path");
                return;
            }
        }
        ++matched;
    }
    if (matched != 2)
        state.SkipWithError("the preview lacks the anchor's segments");
    // Let go without rebuilding: the next press starts a fresh drag.
    w.Select();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same work as the peer's: the handles moved in the anchor model, the
// preview beziers of the anchor and its neighbours rebuilt, and the
// outline with the preview drawn, without the anchors' marks.
void BM_Ours_ContourPreviewOnly(benchmark::State& state)
{
    OurWorld& w = TheWorld();
    if (!w.PressHandle(w.handle)) {
        state.SkipWithError("the press did not pick the handle");
        return;
    }
    const GR_Point2d a = w.shape.on[size_t(w.anchor)];
    DT_ContourEditingTool::PointSet positions {a};
    for (const auto& [access, entry] : w.tool->GetAnchors().at(a).m_handles)
        positions.insert(access.GetOtherExtremity().GetJointPosition());
    const GR_LineStyle highlight(GR_LineStyle::kColoredLine, CM_ColorId_t(-1), 1.0f);
    DT_ContourEditingTool::ChangedBeziers changed;
    GR_LayerRenderer renderer;
    int k = 0;
    for (auto _ : state) {
        w.tool->MovePickedControlPointsTo(Target(w.shape, w.anchor, k++));
        DT_ContourEditingTool::BuildChangedBezier(w.tool->GetAnchors(), positions, changed, false);
        w.surface.BeginDraw(true, true, false);
        VS_Canvas* previous = w.ops.SetVisualCanvas(&w.surface);
        for (DT_ContourEditingTool::SelectedComponentCanvasObj component : w.tool->GetSelectedComponents())
            component.Draw(w.ops);
        for (const auto& [access, change] : changed) {
            GR_BezierPath2d path;
            path.Append(change.second);
            renderer.DrawBezierPath(w.ops, path, highlight, 1.0f);
        }
        w.ops.SetVisualCanvas(previous);
        w.surface.EndDraw(true);
    }
    if (changed.size() < 2)
        state.SkipWithError("no preview");
    w.Select();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Argument 1: with the anchor marks and shown handles; 0: the stroke alone.
void BM_QPainterPath_HandleDragMove(benchmark::State& state)
{
    const Shape shape = MakeShape();
    const int anchor = DraggedAnchor(shape);
    QPainterPath path = PeerPathOf(shape);
    const PeerMarks marks = PeerMarksOf(shape, anchor);
    const PeerMarks* shown = state.range(0) ? &marks : nullptr;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        PeerMove(path, shape, anchor, Target(shape, anchor, k++));
        PeerDraw(image, path, shown, anchor);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Ours_ContourHandleDragRelease(benchmark::State& state)
{
    OurWorld& w = TheWorld();
    GR_Point2d& at = w.handle;
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!w.PressHandle(at)) {
            state.ResumeTiming();
            state.SkipWithError("the press did not pick the handle");
            break;
        }
        const GR_Point2d target = Target(w.shape, w.anchor, k++);
        w.Move(target);
        if (k % 64 == 0)
            w.set.GetUndoRedoManager()->ClearUndoList();
        state.ResumeTiming();
        w.tool->OnLButtonUp(PL_Keyboard::Flags(false), Device(target));
        at = target;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// A fixed drag of three moves, the surface then written to `file`.
bool DumpFixedDrag(const char* file)
{
    OurWorld& w = TheWorld();
    if (!w.PressHandle(w.handle))
        return false;
    for (int k = 0; k < 3; ++k)
        w.Move(Target(w.shape, w.anchor, k));
    const bool saved = w.surface.GetImage().save(QString::fromLocal8Bit(file), "PNG");
    w.Select();
    return saved;
}

} // namespace

BENCHMARK(BM_Ours_ContourHandleDragMove);
BENCHMARK(BM_Ours_ContourPreviewOnly);
BENCHMARK(BM_QPainterPath_HandleDragMove)->Arg(1)->Arg(0);
BENCHMARK(BM_Ours_ContourHandleDragRelease);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (const char* dump = std::getenv("PELLAR_BENCH_DUMP"); dump && !DumpFixedDrag(dump))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

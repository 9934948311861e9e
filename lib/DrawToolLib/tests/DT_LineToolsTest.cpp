/*
 * Plays pointer gestures with the pencil, brush, eraser, stroke and cutter tools and checks what
 * they leave in the drawing, on the undo list and in the messages to the user. Tests on the shared
 * world act through Gesture or the tool manager, then read the result through Layers, Drawing and
 * Undo. Pencil-to-brush conversion starts from layers built by hand, while the point recorders and
 * the overlay window are tried on their own. State builds up within a test, so counts are taken
 * before an action and compared after it.
 */
#include "DT_FreehandTestWorld.h"

#include "DT_BezierPathRecorder.h"
#include "DT_BrushSelectionTool.h"
#include "DT_OverlayWindow.h"
#include "DT_PenTool.h"
#include "DT_PencilToBrush.h"
#include "DT_Selection.h"
#include "DT_StrokeTool.h"
#include "DT_ToolsSettings.h"
#include "GR_DrawingAccess.h"
#include "GR_PenStyleManager.h"
#include "GR_StrokeData.h"
#include "GUT_CmdUI.h"
#include "PR_Preferences.h"

#include <QImage>
#include <QWidget>

#include <cmath>
#include <set>

namespace {

using LineTools = DT_FreehandWorld;

int CountLineType(const GR_Layer& layer, GR_LineStyle::LineType type)
{
    // Each comparison adds 1 or 0, so a layer without strokes gives 0.
    int n = 0;
    for (const GR_VectorStroke* stroke : layer)
        n += stroke->GetLineStyle().GetLineType() == type;
    return n;
}

// Steps 10 pixels at a time and stays within 8 pixels of y. Wave(40, 200, 100) gives 17 points,
// the first at (40, 107) because 8 * sin(2) is about 7.27. With left greater than right the list
// is empty, which callers taking its first point must avoid.
std::vector<UT_Point> Wave(int left, int right, int y)
{
    std::vector<UT_Point> points;
    for (int x = left; x <= right; x += 10)
        points.emplace_back(x, y + int(std::lround(8.0 * std::sin(x / 20.0))));
    return points;
}

} // namespace

TEST_F(LineTools, APencilDragAddsOneLineOnAPencilLayerAndAClickAddsNothing)
{
    SetPen(2, 5, false, 2);
    Gesture(Tool::kPencilTool, {{50, 50}});
    // A drag that ends where it began has no length, so it must count as a click and leave not
    // even an empty layer.
    Gesture(Tool::kPencilTool, {{50, 50}, {50, 50}});
    EXPECT_TRUE(Layers().empty());
    Gesture(Tool::kPencilTool, Wave(40, 200, 100));
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Layers().front()->GetLayerType(), GR_Layer::kPen);
    ASSERT_EQ(Layers().front()->GetNumStrokes(), 1u);
    const GR_VectorStroke* line = *Layers().front()->begin();
    EXPECT_EQ(line->GetLineStyle().GetLineType(), GR_LineStyle::kThickLine);
    EXPECT_FLOAT_EQ(line->GetLineStyle().GetThickness(), 5.0f);
    // The tool must drop its path once the line is stored, or the next gesture would begin with
    // old points.
    EXPECT_TRUE(Get<DT_PenTool>(Tool::kPencilTool).GetPath().IsEmpty());
}

// Builds pencil lines straight from stroke data, so the conversion gets lines of known width,
// colour and thickness. Result then reads both sides of the conversion: the brush layers gained
// and the thick lines left.
class PencilToBrush : public DT_FreehandWorld
{
protected:
    // A pencil layer with a line of each colour, at x from `left`.
    GR_Layer* PencilLayer(const std::vector<int>& colours, double left)
    {
        std::vector<GR_StrokeData*> lines;
        int y = 40;
        for (int colour : colours) {
            auto* line = new GR_StrokeData;
            line->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(colour), 4.0f);
            // A zigzag of eleven points, exactly 200 units wide: points at multiples of 40 lie 10
            // higher than the others. The first line spans heights 40 to 50, the second -20 to
            // -10, so they never touch.
            for (int x = 0; x <= 200; x += 20)
                line->m_path.Append(GR_Point2d(left + x, y + (x % 40 == 0 ? 10 : 0)), true);
            lines.push_back(line);
            y -= 60;
        }
        return SafeCurrentDrawingAccess(Context()).CreateLayerAbove(lines, GR_Layer::kPen, nullptr);
    }
    // The brush layers, and the pencil lines still showing.
    std::pair<std::vector<GR_Layer*>, int> Result()
    {
        std::vector<GR_Layer*> brushes;
        int pencils = 0;
        for (GR_Layer* layer : Layers()) {
            if (layer->GetLayerType() == GR_Layer::kBrush)
                brushes.push_back(layer);
            pencils += CountLineType(*layer, GR_LineStyle::kThickLine);
        }
        return {brushes, pencils};
    }
};

TEST_F(PencilToBrush, LinesOfTwoColoursBecomeTwoBrushLayersWithAndWithoutUndo)
{
    // The pass without undo comes first because it expects an empty undo list, which the other
    // pass fills. Each pass moves elsewhere, so the first one's brush layers stay out of the
    // second one's counts.
    for (bool undoable : {false, true}) {
        MoveTo(undoable ? 2 : 0, kInk);
        Notice();
        GR_Layer* pencil = PencilLayer({6, 5}, -100);
        ASSERT_NE(pencil, nullptr);
        if (undoable) {
            // Offered by the manager only once a pencil line is selected.
            GUT_CmdUI state;
            m_manager->OnUpdateCommandPencilToBrush(&state);
            EXPECT_FALSE(state.IsEnabled());
            std::set<GR_VectorStroke*> lines(pencil->begin(), pencil->end());
            DT_Selection& selection = m_manager->GetSelection();
            selection.GetPaintedZoneSelection().AddStrokesToSelection(SafeCurrentDrawingAccess(Context()), lines);
            m_manager->OnUpdateCommandPencilToBrush(&state);
            ASSERT_TRUE(state.IsEnabled());
            // Building the layer may or may not have recorded a step. Undoing the conversion only
            // has to bring the list back to this state.
            const bool wasEmpty = Undo().IsUndoListEmpty();
            m_manager->OnCommandPencilToBrush();
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Convert Pencil Lines to Brush"));
            // One step takes the whole conversion back, and redoes it.
            ASSERT_TRUE(Undo().Undo());
            EXPECT_EQ(Undo().IsUndoListEmpty(), wasEmpty);
            const auto [none, restored] = Result();
            EXPECT_TRUE(none.empty());
            EXPECT_EQ(restored, 2);
            ASSERT_TRUE(Undo().Redo());
        } else {
            // Nothing is selected on this route, yet both lines must be converted.
            DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(Drawing(), &Ops(), &SafeCurrentDrawingAccess(Context()));
            EXPECT_TRUE(Undo().IsUndoListEmpty());
        }
        const auto [brushes, pencils] = Result();
        ASSERT_EQ(brushes.size(), 2u) << undoable;
        EXPECT_EQ(pencils, 0);
        // One layer per colour, each as wide as its line.
        for (GR_Layer* brush : brushes) {
            EXPECT_EQ(brush->GetNumStrokes(), 1u);
            GR_Box2d box;
            for (const GR_VectorStroke* stroke : *brush)
                box.Add(stroke->GetBox());
            // The zigzag is 200 wide and the thickness of 4 reaches out on both sides: 200 + 4 + 4
            // = 208.
            EXPECT_NEAR(box.GetWidth(), 208.0, 3.0);
        }
    }
}

// A line that cannot be converted must survive: it still counts as a pencil line, and no empty
// brush layer appears in its place.
TEST_F(PencilToBrush, ALineThatGivesNoInkStaysAPencilLine)
{
    // Far beyond what the canvas can trace.
    auto* line = new GR_StrokeData;
    line->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(5), 4.0f);
    line->m_path.Append(GR_Point2d(1.0e9, 0.0), true);
    line->m_path.Append(GR_Point2d(1.0e9 + 6400.0, 640.0), true);
    std::vector<GR_StrokeData*> lines {line};
    ASSERT_NE(SafeCurrentDrawingAccess(Context()).CreateLayerAbove(lines, GR_Layer::kPen, nullptr), nullptr);
    DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(Drawing(), &Ops(), &SafeCurrentDrawingAccess(Context()));
    const auto [brushes, pencils] = Result();
    EXPECT_TRUE(brushes.empty());
    EXPECT_EQ(pencils, 1);
}

TEST_F(LineTools, TheEraserRubsOutOneDiscAndNeverCreatesADrawing)
{
    // A square of ink, then an eraser click in its middle.
    SetPen(30, 30, false, 1);
    Gesture(Tool::kBrushTool, {{170, 120}, {230, 120}, {230, 180}, {170, 180}, {170, 120}});
    ASSERT_EQ(Layers().size(), 1u);
    // Rubbing a disc out of solid ink adds the disc's outline to the layer, so the stroke count
    // rises instead of falling.
    const size_t before = Layers().front()->GetNumStrokes();
    m_manager->SelectTool(Tool::kEraserTool);
    SetPen(6, 6, false, 1);
    auto& eraser = Get<DT_BrushSelectionTool>(Tool::kEraserTool);
    Gesture(Tool::kEraserTool, {{200, 150}});
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_GT(Layers().front()->GetNumStrokes(), before);
    // Its live ink was the drawing view's background.
    EXPECT_EQ(eraser.GetColor(), VS_RGBA((unsigned long)PR_Preferences::GetInstance().m_drawingViewBGColor));
    m_manager->SelectTool(Tool::kBrushTool);
    EXPECT_TRUE(GR_GlobalPenStyleManager.IsBrushMode());

    // Where there is no drawing the eraser has nothing to rub out, so it must not create an empty
    // one.
    MoveTo(3, kInk);
    Notice();
    Gesture(Tool::kEraserTool, {{200, 150}, {220, 150}});
    EXPECT_EQ(Drawing(), nullptr);
}

TEST_F(LineTools, AStrokeLineIsAddedOnItsOwnLayerAndTheUserToldWhenStrokesAreHidden)
{
    struct Case
    {
        bool shown;
        size_t messages;
    };
    for (const Case c : {Case {false, 1}, Case {true, 0}}) {
        m_manager->GrabToolSettings()->SetShowStrokes(c.shown);
        // Emptied in each round, so the count covers this gesture alone: one message with strokes
        // hidden, none with strokes shown.
        m_messages.m_texts.clear();
        const size_t before = Layers().size();
        Gesture(Tool::kStrokeTool, Wave(40, 300, 150));
        ASSERT_EQ(Layers().size(), before + 1);
        EXPECT_EQ(Layers().back()->GetLayerType(), GR_Layer::kStrokeTool);
        EXPECT_EQ(CountLineType(*Layers().back(), GR_LineStyle::kType2), 1);
        EXPECT_EQ(m_messages.m_texts.size(), c.messages);
    }
    // A cutter line on an empty cell changes nothing; a stroke creates the
    // drawing.
    MoveTo(3, kInk);
    Notice();
    // Both gestures run in the same cell, so the single layer found at the end also shows that the
    // cutter left nothing behind.
    Gesture(Tool::kCutterTool, Wave(40, 300, 150));
    EXPECT_EQ(Drawing(), nullptr);
    Gesture(Tool::kStrokeTool, Wave(40, 300, 150));
    ASSERT_NE(Drawing(), nullptr);
    EXPECT_EQ(Layers().size(), 1u);
}

TEST_F(LineTools, TheLassoIsDrawnInTheOverlayAndGoneAfterTheLine)
{
    m_manager->SelectTool(Tool::kStrokeTool);
    const std::vector<UT_Point> points = Wave(40, 300, 150);
    std::vector<float> pressures(points.size(), 1.0f);
    const PL_Keyboard::Flags none(false);
    std::vector<UT_Point> pts(points);
    // The messages are sent one by one instead of through Gesture, because the overlay has to be
    // examined while the button is still down.
    m_manager->HandleToolMessage(
        DT_ToolManager::kLButtonDown, none, pts.data(), pressures.data(), 1, m_view->GetWindow());
    for (size_t i = 1; i < pts.size(); ++i)
        m_manager->HandleToolMessage(DT_ToolManager::kMouseMove, none, &pts[i], &pressures[i], 1, m_view->GetWindow());
    DT_OverlayWindow* overlay = m_view->GetOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    // One run for each move: the 27 points of the wave give one press and 26 moves.
    EXPECT_EQ(overlay->GetLassoRuns().size(), pts.size() - 1);
    auto* widget = m_view->findChild<QWidget*>(QStringLiteral("DT_OverlayWindow"));
    ASSERT_NE(widget, nullptr);
    // The overlay covers the whole view, so it has to let the mouse through or the view would lose
    // the drag it is drawing.
    EXPECT_TRUE(widget->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(widget->size(), m_view->size());
    m_manager->HandleToolMessage(
        DT_ToolManager::kLButtonUp, none, &pts.back(), &pressures.back(), 1, m_view->GetWindow());
    EXPECT_TRUE(overlay->GetLassoRuns().empty());
}

TEST(PointRecorders, RectanglesAndLassosKeepTheirPoints)
{
    DT_RectRecorder rect;
    rect.OnLButtonDown(UT_Point(5, 7));
    // The rectangle is a closed outline of five points from the press on. Equal points are not
    // merged, so even the path of a rectangle without size has all five.
    EXPECT_EQ(rect.GetPoints(), std::vector<UT_Point>(5, UT_Point(5, 7)));
    CGraphicOps ops;
    ops.SetWindowCoord(-1, 1, 1, -1);
    GR_BezierPath2d path;
    rect.GetPath(ops, path);
    EXPECT_EQ(path.GetNumPointsOnCurve(), 5u);
    // Both moves arrive in one batch and the last one decides: (20, 3) becomes the corner opposite
    // (5, 7), and (9, 9) leaves no trace.
    const UT_Point drag[] = {{9, 9}, {20, 3}};
    rect.OnMouseMove(drag, 2);
    EXPECT_EQ(rect.GetPoints(), (std::vector<UT_Point> {{5, 7}, {5, 3}, {20, 3}, {20, 7}, {5, 7}}));

    DT_LassoRecorder lasso;
    lasso.OnLButtonDown(UT_Point(1, 1));
    // The repeated (2, 2) ends up in the list once. The return to (1, 1) is kept, since it differs
    // from the point just before it, and the release there adds no second copy.
    const UT_Point moves[] = {{2, 2}, {2, 2}, {3, 1}, {1, 1}};
    lasso.OnMouseMove(moves, 4);
    EXPECT_EQ(lasso.GetNewPointCount(), 4);
    lasso.OnLButtonUp(UT_Point(1, 1));
    EXPECT_EQ(lasso.GetPoints(), (std::vector<UT_Point> {{1, 1}, {2, 2}, {3, 1}, {1, 1}}));
}

TEST(OverlayWindow, TheLassoDrawsItsNewSegmentsAndTheBandShowsOnTheOverlay)
{
    // Qt needs its application object before the first widget is made.
    DT_TestApplication();
    QWidget host;
    host.resize(120, 90);
    DT_OverlayWindow overlay(&host);
    ASSERT_NE(overlay.GetSurface(), nullptr);
    CGraphicOps ops;
    const std::vector<UT_Point> lasso {{10, 10}, {30, 12}, {50, 40}, {20, 60}};
    struct Case
    {
        std::vector<UT_Point> points;
        int count;
        int drawn;
    };
    // No new points draw nothing, and a single point has no segment. Two new points give a run of
    // three, as the first new segment starts at the last old point. A count of 99 is limited to
    // the four points there are.
    const Case cases[] = {
        {lasso, 0, 0},
        {{{10, 10}}, 3, 0},
        {lasso, 2, 3},
        {lasso, 99, 4},
    };
    for (const Case& c : cases) {
        overlay.Clear();
        overlay.DrawLassoPath(ops, c.points, c.count, true);
        const int drawn = overlay.GetLassoRuns().empty() ? 0 : int(overlay.GetLassoRuns().front().size());
        EXPECT_EQ(drawn, c.drawn) << c.count;
    }
    overlay.Clear();
    host.show();
    overlay.DrawSelectRect(ops, 20, 15, 80, 60, true);
    auto* widget = host.findChild<QWidget*>(QStringLiteral("DT_OverlayWindow"));
    ASSERT_NE(widget, nullptr);
    const QImage shot = widget->grab().toImage();
    // The three samples lie inside the band, on its left edge at x = 20, and beyond its corner at
    // (80, 60). They expect a bluish translucent fill, a more opaque edge and full transparency
    // outside.
    const QColor inside = shot.pixelColor(50, 40);
    const QColor edge = shot.pixelColor(20, 40);
    const QColor outside = shot.pixelColor(100, 80);
    EXPECT_GT(inside.blue(), inside.red() + 20);
    EXPECT_GT(edge.alpha(), inside.alpha() + 50);
    EXPECT_EQ(outside.alpha(), 0);
    // Erasing clears one pixel beyond the band.
    overlay.EraseSelectRect(ops, 22, 17, 78, 58, true);
    EXPECT_TRUE(overlay.HasBand());
    // Grown by one pixel, this reaches 20, 15, 80, 60 and covers the band. The call before reached
    // only 21, 16, 79, 59, so the band stayed.
    overlay.EraseSelectRect(ops, 21, 16, 79, 59, true);
    EXPECT_FALSE(overlay.HasBand());
    EXPECT_EQ(widget->grab().toImage().pixelColor(50, 40).alpha(), 0);
}

TEST_F(LineTools, EachGestureOnADrawingIsOneUndoStepThatTakesItsChangeBack)
{
    struct Case
    {
        Tool tool;
        const char16_t* label;
    };
    // The strokes of every layer, bottom to top.
    const auto strokesByLayer = [this] {
        std::vector<size_t> counts;
        for (const GR_Layer* layer : Layers())
            counts.push_back(layer->GetNumStrokes());
        return counts;
    };
    SetPen(3, 9, true, 2);
    // Each step is redone at the end of its round, so the eraser, coming last, finds the layers of
    // the three other tools to cross.
    for (const Case c : {Case {Tool::kBrushTool, u"Brush"}, Case {Tool::kPencilTool, u"Pencil"},
             Case {Tool::kStrokeTool, u"Stroke"}, Case {Tool::kEraserTool, u"Eraser"}}) {
        SCOPED_TRACE(int(c.tool));
        const size_t layers = Layers().size();
        const std::vector<size_t> strokes = strokesByLayer();
        // The eraser rubs out the middle only: what it covers wholly goes
        // with its layer.
        Gesture(c.tool, c.tool == Tool::kEraserTool ? Wave(120, 240, 150) : Wave(60, 300, 150));
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(c.label));
        // The drawing tools add a layer; the eraser changes the strokes of
        // the layers it crosses.
        if (c.tool == Tool::kEraserTool) {
            EXPECT_EQ(Layers().size(), layers);
            EXPECT_NE(strokesByLayer(), strokes);
        } else {
            EXPECT_EQ(Layers().size(), layers + 1);
        }
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(strokesByLayer(), strokes);
        ASSERT_TRUE(Undo().Redo());
    }
}

// Pointer positions no pointer can have, or a view zoomed so far out that a
// drag crosses millions of drawing units: no tool takes the drawing beyond
// the tools' reach, where its points would collapse onto each other and the
// next cut at crossings would ask for hundreds of megabytes.
TEST_F(LineTools, NoToolTakesTheDrawingBeyondReach)
{
    struct Case
    {
        float zoom;
        int far;
    };
    // The first case has absurd positions at normal zoom. In the second a pixel covers 100,000
    // times as many units, so 100,000 pixels reach ten thousand million units.
    const Case cases[] = {{1.0f, 1000000000}, {0.00001f, 100000}};
    SetPen(2, 6, true);
    for (const Case& c : cases) {
        for (int id = 1; id <= 25; ++id) {
            SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", tool " << id);
            if (!m_manager->GetTool(1, Tool(id)))
                continue;
            Ops().SetModelMatrix(VS_Matrix::CreateScale(VS_Vector(c.zoom, c.zoom, 1.0f)));
            const int far = c.far;
            // The last segment crosses the diagonal at the origin, which brings in the cutting at
            // crossings. The second gesture starts within the view and leaves it.
            Gesture(Tool(id), {{-far, -far}, {0, 0}, {far, far}, {far, -far}, {-far, far}});
            Gesture(Tool(id), {{200, 150}, {210, 160}, {far, 150}});
            Ops().SetModelMatrix(VS_Matrix::CreateIdentity());
            const GR_VectorDrawingObj* drawing = Drawing();
            // The box is copied before the undo loop, which may take the drawing away.
            const GR_Box2d box = drawing ? drawing->GetBox() : GR_Box2d();
            // Each tool on the drawing as it was: cutting strokes millions
            // of units long at their crossings is slow, if bounded.
            while (Undo().Undo()) { }
            if (box.IsEmpty())
                continue;
            // The box holds the control points of the brush's outlines, which
            // stand off their curves.
            const double reach = DT_kDrawingReach * 2.0;
            ASSERT_TRUE(
                box.m_min.m_x >= -reach && box.m_min.m_y >= -reach && box.m_max.m_x <= reach && box.m_max.m_y <= reach)
                << box.m_min.m_x << " " << box.m_min.m_y << " " << box.m_max.m_x << " " << box.m_max.m_y;
        }
    }
}

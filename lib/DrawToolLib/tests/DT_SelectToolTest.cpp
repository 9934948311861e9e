/*
 * Drives the select tool with Qt mouse and key events on a shown view, then checks stroke
 * positions, the selection and the undo list. Tests work in drawing units: the fixture turns them
 * into view pixels for the gesture and reads the strokes' start points back afterwards. Drawing,
 * selection and undo list are shared by all steps of a test, so the helpers that build or empty
 * the drawing also clear the undo list; a label checked later then belongs to the gesture. Loops
 * that build a new drawing per case call ClearDrawing first, or strokes of the previous case would
 * be counted too.
 */
#include "DT_DrawingFixture.h"
#include "DT_FreehandTestWorld.h"

#include "DT_SelectTool.h"
#include "DT_Selection.h"
#include "DT_SelectionUtil.h"
#include "GR_Bezier2d.h"
#include "GR_LayerNode.h"
#include "GR_PenStyleObservable.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorStroke.h"
#include "GUT_CmdUI.h"
#include "OB_PenStyleUpdateData.h"
#include "UT_UndoRedoManager.h"
#include "VS_RecordingCanvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

using Manipulator = DT_SelectableObjectManipulator;

using dttest::Polyline;
using dttest::Round;

// The real select tool on the 400 x 300 view: one pixel one drawing unit,
// y upward, the origin at the centre. Events go through the view as Qt
// events.
class SelectTool : public DT_FreehandWorld
{
protected:
    SelectTool()
    {
        m_application.m_toolManager = m_manager.get();
        m_manager->SelectTool(DT_DrawingToolManager::kSelectTool);
        m_view->show();
    }
    ~SelectTool() override
    {
        // Qt keeps the modifier state for the whole application, not per view. A test that stops
        // at a failed ASSERT between a key press and its release would leave the key held for the
        // next test, so all three are let go here, held or not.
        for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Control})
            QTest::keyRelease(m_view.get(), key, Qt::NoModifier);
    }

    DT_SelectTool& Tool() { return Get<DT_SelectTool>(DT_DrawingToolManager::kSelectTool); }
    DT_DrawingSelection& Selection() { return m_manager->GetSelection().GetPaintedZoneSelection(); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    // Rounds to whole units, then shifts the origin to the centre and flips y: Q(-20, 40) is the
    // pixel (180, 110).
    static QPoint Q(double x, double y) { return QPoint(int(std::lround(x)) + 200, 150 - int(std::lround(y))); }

    // All paths become strokes of one new layer, with colour 0 and the same style. Tests that need
    // separately selectable lines call this once per line.
    GR_Layer* AddLayer(const std::vector<GR_BezierPath2d>& paths,
        GR_LineStyle::LineType type = GR_LineStyle::kThickLine, float thickness = 3.0f)
    {
        std::vector<GR_StrokeData*> strokes;
        for (const GR_BezierPath2d& path : paths) {
            auto* data = new GR_StrokeData;
            data->m_path = path;
            data->m_lineStyle = GR_LineStyle(type, CM_ColorId_t(0), thickness);
            strokes.push_back(data);
        }
        GR_Layer* layer = SafeCurrentDrawingAccess(Context()).CreateLayerAbove(strokes, GR_Layer::kPen, nullptr);
        // Building the scene must not count as a step, since tests check that the undo list is
        // empty or read its top label.
        Undo().ClearAll();
        return layer;
    }
    // Empties the drawing through the access, so that its index follows.
    void ClearDrawing()
    {
        GR_DrawingAccess& access = SafeCurrentDrawingAccess(Context());
        // Position 0 is erased again and again until no layer is left. A refused erase ends the
        // loop too, so it cannot run for ever.
        while (Drawing()->GetLayerAt(0) && access.EraseNodeAt(UT_NodePosition {0, 0})) { }
        Selection().Clear();
        // Comes last, so that steps recorded while erasing are dropped as well.
        Undo().ClearAll();
    }
    // A horizontal thick line from (x, y), 60 units long.
    GR_Layer* AddLine(double x, double y) { return AddLayer({Polyline({{x, y}, {x + 60, y}})}); }
    // Flattens the layers, bottom first, into one list. The pointers belong to the drawing, so
    // tests call this again after an edit instead of keeping an old list.
    std::vector<const GR_VectorStroke*> Strokes()
    {
        std::vector<const GR_VectorStroke*> strokes;
        for (GR_Layer* layer : Layers())
            for (GR_VectorStroke* stroke : *layer)
                strokes.push_back(stroke);
        return strokes;
    }
    // The first points of every stroke, bottom layer first.
    std::vector<GR_Point2d> Starts()
    {
        std::vector<GR_Point2d> starts;
        // Strokes whose style is not a line are skipped, so the result can be shorter than
        // Strokes().
        for (const GR_VectorStroke* stroke : Strokes())
            if (stroke->GetLineStyle().IsLine())
                starts.push_back(stroke->GetPath().GetPoint(0));
        return starts;
    }

    void Press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(m_view.get(), Qt::LeftButton, mods, p); }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        // Built by hand because QTest::mouseMove takes no modifiers. In a Qt move event the button
        // is NoButton, while the buttons argument says that the left one is still down; without
        // that it would be a hover, not a drag.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, mods, p);
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(m_view.get(), Qt::LeftButton, mods, p); }
    // The press modifiers also hold during the single move; the release has its own set, which
    // lets a test change keys at the last moment.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers press = {}, Qt::KeyboardModifiers release = {})
    {
        Press(from, press);
        Move(to, press);
        Release(to, release);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(m_view.get(), key, mods); }
};

// Both coordinates must agree to within a thousandth of a unit, which leaves room for rounding in
// the stored points.
bool Near(const GR_Point2d& a, const GR_Point2d& b)
{
    return std::abs(a.m_x - b.m_x) < 1e-3 && std::abs(a.m_y - b.m_y) < 1e-3;
}

} // namespace

TEST_F(SelectTool, PressAndDragOnAnUnselectedLineSelectsAndMovesItPastThreePixels)
{
    struct Case
    {
        int dx;
        bool moves;
    };
    // Both drags select the line. With 2 pixels its start stays at -30 and no undo step appears;
    // with 3 it goes to -27 and a step is recorded, so 3 already counts as a move.
    for (const Case& c : {Case {2, false}, Case {3, true}}) {
        SCOPED_TRACE(c.dx);
        ClearDrawing();
        AddLine(-30, 0);
        // Off the frame's pivot mark at the line's middle.
        Drag(Q(-20, 0), Q(-20 + c.dx, 0));
        EXPECT_FALSE(Selection().IsEmpty());
        ASSERT_EQ(Starts().size(), 1u);
        EXPECT_TRUE(Near(Starts()[0], GR_Point2d(c.moves ? -30.0 + c.dx : -30.0, 0.0)));
        EXPECT_EQ(!Undo().IsUndoListEmpty(), c.moves);
        if (c.moves)
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Move Object"));
    }
}

// During a drag the selection's highlighted outline follows the pointer on
// the view's surface, and leaves the place it came from.
TEST_F(SelectTool, TheDragFeedbackShowsTheSelectionWhereThePointerTookIt)
{
    AddLine(-30, 0);
    Click(Q(-20, 0));
    ASSERT_FALSE(Selection().IsEmpty());
    // The button stays down until the pixels have been read, because the feedback exists during
    // the drag.
    Press(Q(-20, 0));
    Move(Q(-20, 40));
    VS_RecordingCanvas& surface = m_view->GetSurface();
    // A one-pixel line lands on the row at its height or the one above.
    const auto highlighted = [&](QPoint p) {
        for (int y : {p.y() - 1, p.y()}) {
            const VS_RGBA c = surface.GetPixel(unsigned(p.x()), unsigned(y));
            // Accepts a range of orange instead of one exact colour. White fails on blue and black
            // fails on red, so neither is taken for the highlight.
            if (c.m_red > 200 && c.m_green > 90 && c.m_green < 170 && c.m_blue < 60)
                return true;
        }
        return false;
    };
    // The moved line runs from x = -30 to 30 at height 40, so both points lie on it, while (0, 0)
    // is on its old place.
    EXPECT_TRUE(highlighted(Q(0, 40)));
    EXPECT_TRUE(highlighted(Q(25, 40)));
    EXPECT_FALSE(highlighted(Q(0, 0)));
    Release(Q(-20, 40));
    EXPECT_TRUE(Near(Starts()[0], GR_Point2d(-30, 40)));
}

TEST_F(SelectTool, ClicksSelectShiftTogglesAndEmptySpaceClears)
{
    GR_Layer* a = AddLine(-100, 50);
    GR_Layer* b = AddLine(20, 50);
    Click(Q(-70, 50));
    EXPECT_TRUE(Selection().FindLayer(*a));
    EXPECT_FALSE(Selection().FindLayer(*b));
    // With Shift the click adds to the selection instead of replacing it, so the left line stays
    // selected; a second Shift click on that line takes it out and leaves the right one.
    Click(Q(50, 50), Qt::ShiftModifier);
    EXPECT_TRUE(Selection().FindLayer(*a));
    EXPECT_TRUE(Selection().FindLayer(*b));
    Click(Q(-70, 50), Qt::ShiftModifier);
    EXPECT_FALSE(Selection().FindLayer(*a));
    EXPECT_TRUE(Selection().FindLayer(*b));
    // 170 units below both lines, so the click hits nothing.
    Click(Q(0, -120));
    EXPECT_TRUE(Selection().IsEmpty());
}

TEST_F(SelectTool, AGroupIsSelectedAndRemovedWhole)
{
    AddLine(-100, 50);
    AddLine(20, 50);
    AddLine(-30, -60);
    Tool().SelectAll();
    Selection().Clear();
    // Layers() runs from the bottom up, so these are the two upper lines on the view, at height
    // 50. The line at height -60 stays outside the group.
    Selection().AddToSelection(*Layers()[0]);
    Selection().AddToSelection(*Layers()[1]);
    ASSERT_TRUE(DT_SelectionUtil::Group(*m_manager->GetVectorContext(), m_manager->GetSelection()));
    Selection().Clear();
    Click(Q(-70, 50));
    // One click on the left line brings in its partner as well.
    EXPECT_EQ(Selection().GetLayers().size(), 2u);
    Click(Q(0, -60), Qt::ShiftModifier);
    EXPECT_EQ(Selection().GetLayers().size(), 3u);
    // A Shift click on the other member removes the whole group: 3 layers less 2 leaves the single
    // line.
    Click(Q(50, 50), Qt::ShiftModifier);
    EXPECT_EQ(Selection().GetLayers().size(), 1u);
}

TEST_F(SelectTool, OnlyTheAlternateKeyAtReleaseCopies)
{
    struct Case
    {
        Qt::KeyboardModifiers press;
        Qt::KeyboardModifiers release;
        size_t strokes;
        const char* label;
    };
    // The two cases mirror each other. Alt at release alone leaves the original and adds a copy;
    // Alt during press and move, but let go before the release, is a plain move.
    const Case cases[] = {
        {Qt::NoModifier, Qt::AltModifier, 2, "Copy Object"},
        {Qt::AltModifier, Qt::NoModifier, 1, "Move Object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearDrawing();
        AddLine(-30, 0);
        Click(Q(-20, 0));
        Drag(Q(-20, 0), Q(-20, 40), c.press, c.release);
        ASSERT_EQ(Starts().size(), c.strokes);
        // The last start is the topmost stroke: the copy in the first case, the moved line itself
        // in the second. Both must lie 40 units up.
        EXPECT_TRUE(Near(Starts().back(), GR_Point2d(-30, 40)));
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(c.label));
    }
}

TEST_F(SelectTool, ACtrlLassoSelectsWhatItCrossesAndARectangleWhatItCovers)
{
    GR_Layer* a = AddLine(-100, 50);
    GR_Layer* b = AddLine(20, 50);
    // A rectangle over the left line only.
    Drag(Q(-120, 80), Q(-20, 20));
    // The rectangle starts on empty ground, so the drag selects instead of moving. It encloses the
    // left line, which runs from x = -100 to -40 at height 50.
    EXPECT_TRUE(Selection().FindLayer(*a));
    EXPECT_FALSE(Selection().FindLayer(*b));
    // A lasso loop round the right line, with Ctrl held.
    QTest::keyPress(m_view.get(), Qt::Key_Control, Qt::ControlModifier);
    // The path runs round the line from x = 20 to 80 and ends one unit below its start, which
    // closes the loop all but for a pixel.
    Press(Q(0, 80), Qt::ControlModifier);
    for (QPoint p : {Q(100, 80), Q(100, 20), Q(0, 20), Q(0, 79)})
        Move(p, Qt::ControlModifier);
    Release(Q(0, 79), Qt::ControlModifier);
    QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
    // Holding Ctrl for the lasso must not leave another tool current once the key is up.
    EXPECT_EQ(m_manager->GetDrawingToolID(), DT_DrawingToolManager::kSelectTool);
    // The lasso replaces the rectangle's selection; it does not add to it.
    EXPECT_FALSE(Selection().FindLayer(*a));
    EXPECT_TRUE(Selection().FindLayer(*b));
}

TEST_F(SelectTool, ArrowsNudgeHalfAPixelAndFiveWithShift)
{
    AddLine(-30, 0);
    Click(Q(0, 0));
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        GR_Point2d start;
    };
    // The cases build on each other, as the line is not put back: -30 + 0.5 = -29.5, then y = 0.5,
    // then -29.5 - 5 = -34.5, then 0.5 - 5 = -4.5. Reordering them changes the expected starts.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {-29.5, 0}},
        {Qt::Key_Up, Qt::NoModifier, {-29.5, 0.5}},
        {Qt::Key_Left, Qt::ShiftModifier, {-34.5, 0.5}},
        {Qt::Key_Down, Qt::ShiftModifier, {-34.5, -4.5}},
    };
    for (const Case& c : cases) {
        // Each key must record its own step; without this the label could come from the key
        // before.
        Undo().ClearAll();
        // Shift is pressed as a key of its own around the arrow, so that the held state agrees
        // with the modifiers in the arrow's event.
        if (c.mods & Qt::ShiftModifier)
            QTest::keyPress(m_view.get(), Qt::Key_Shift, Qt::ShiftModifier);
        Key(c.key, c.mods);
        if (c.mods & Qt::ShiftModifier)
            QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
        ASSERT_EQ(Starts().size(), 1u);
        EXPECT_TRUE(Near(Starts()[0], c.start)) << Starts()[0].m_x << ", " << Starts()[0].m_y;
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Move Object"));
        // The next arrow needs something to move, so a nudge has to keep the selection.
        EXPECT_FALSE(Selection().IsEmpty());
    }
}

TEST_F(SelectTool, ShiftPressedDuringARotationSnapsAtOnce)
{
    AddLine(-30, 0);
    Click(Q(0, 0));
    // The rotate handle: the first point right of the frame that hits it.
    CGraphicOps& ops = Ops();
    const GR_Box2d box = Selection().GetBoundingBox();
    QPoint handle;
    // Scans the row through the frame's centre. A null point stands for "not found yet", which is
    // unambiguous because a hit has x of at least 200.
    for (int x = 200; x < 400 && handle.isNull(); ++x)
        if (Manipulator::AnalyzePoint(UT_Point(x, 150), ops, box, box.GetCenter()) == Manipulator::kRotateHandle)
            handle = QPoint(x, 150);
    ASSERT_FALSE(handle.isNull());
    Press(handle);
    Move(handle + QPoint(-10, -20));
    auto angle = [&] {
        // During a rotation the transformed x axis is the direction (cos, sin) of the turn, so
        // atan2 gives the angle back.
        const GR_Matrix2x3& m = Tool().GetManipulator().m_transformation;
        return std::atan2(m.m_xAxis.m_y, m.m_xAxis.m_x) * 180.0 / std::numbers::pi;
    };
    ASSERT_EQ(Tool().GetManipulator().m_mode, Manipulator::kRotate);
    const double free = angle();
    // std::remainder gives the distance to the nearest multiple of 15. The free angle must be more
    // than a degree off, or the snap below could pass without changing anything.
    EXPECT_GT(std::abs(std::remainder(free, 15.0)), 1.0) << free;
    // No mouse move follows: the key press alone has to recompute the rotation from the last
    // pointer position, and the key release has to bring the free angle back.
    QTest::keyPress(m_view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_LT(std::abs(std::remainder(angle(), 15.0)), 1e-6) << angle();
    QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_NEAR(angle(), free, 1e-6);
    Release(handle + QPoint(-10, -20));
}

TEST_F(SelectTool, EscapeClearsTheSelectionForGood)
{
    AddLine(-30, 0);
    Click(Q(0, 0));
    ASSERT_FALSE(Selection().IsEmpty());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Selection().IsEmpty());
    // Activating the tool again must not restore what Escape has cleared.
    Tool().ActivateTool();
    EXPECT_TRUE(Selection().IsEmpty());
}

TEST_F(SelectTool, SmoothingSplitsAtCornersAndKeepsAStrokeWithoutOne)
{
    struct Case
    {
        const char* name;
        GR_BezierPath2d path;
        size_t strokes;
    };
    // The closed rectangle is cut at its four corners into 4 strokes; the circle has no corner and
    // stays 1.
    const Case cases[] = {
        {"rectangle", Polyline({{-50, -30}, {50, -30}, {50, 30}, {-50, 30}}, true), 4},
        {"circle", Round(50), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDrawing();
        AddLayer({c.path});
        ASSERT_TRUE(Tool().SelectAll());
        Tool().SmoothSelection();
        std::vector<const GR_VectorStroke*> lines;
        for (const GR_VectorStroke* stroke : Strokes())
            if (stroke->GetLineStyle().IsLine())
                lines.push_back(stroke);
        EXPECT_EQ(lines.size(), c.strokes);
        // The result has to stay selected. The guard keeps an empty result from reaching front();
        // the count above has then already failed.
        if (!lines.empty())
            EXPECT_TRUE(Selection().FindLayer(*lines.front()->GetLayer()));
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Smooth"));
    }
}

TEST_F(SelectTool, PenSizeTurnsHairlinesAndThickLinesIntoEachOther)
{
    struct Case
    {
        GR_LineStyle::LineType type;
        unsigned size;
        GR_LineStyle::LineType after;
        float thickness;
    };
    // Size 6 makes a thick line of 6 out of a hairline, and size 0 makes a hairline out of a thick
    // line. The third style keeps its type and reports thickness 0 whatever the size.
    const Case cases[] = {
        {GR_LineStyle::kColoredLine, 6, GR_LineStyle::kThickLine, 6.0f},
        {GR_LineStyle::kThickLine, 0, GR_LineStyle::kColoredLine, 0.0f},
        {GR_LineStyle::kType2, 6, GR_LineStyle::kType2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ClearDrawing();
        AddLayer({Polyline({{-30, 0}, {30, 0}})}, c.type, 5.0f);
        ASSERT_TRUE(Tool().SelectAll());
        CPenStyle pen;
        pen.m_maxSize = c.size;
        Tool().SetPenStyle(pen,
            OB_PenStyleUpdateData(OB_PenStyleUpdateData::kPenEdited, true, false, OB_PenStyleUpdateData::kSingle, 0));
        ASSERT_EQ(Strokes().size(), 1u);
        EXPECT_EQ(Strokes()[0]->GetLineStyle().GetLineType(), c.after);
        EXPECT_EQ(Strokes()[0]->GetLineStyle().GetThickness(), c.thickness);
    }
}

TEST_F(SelectTool, AContinuousColourChangeIsOneUndoStep)
{
    AddLine(-30, 0);
    ASSERT_TRUE(Tool().SelectAll());
    CPenStyle pen;
    using D = OB_PenStyleUpdateData;
    // One continuous edit: a start, two intermediate colours and an end. The selection must
    // survive each call, because the next one recolours the same line.
    for (auto [status, colour] : {std::pair {D::kStart, 3}, {D::kCourse, 4}, {D::kCourse, 5}, {D::kEnd, 6}}) {
        pen.m_colorId = CM_ColorId_t(colour);
        Tool().SetPenStyle(pen, D(D::kColorChanged, true, false, status, 0));
        EXPECT_FALSE(Selection().IsEmpty());
    }
    ASSERT_EQ(Strokes().size(), 1u);
    EXPECT_EQ(Strokes()[0]->GetLineStyle().GetColorID(), CM_ColorId_t(6));
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Change Color"));
    ASSERT_TRUE(Undo().Undo());
    // One undo goes back to the colour before the start, 0, and not to the intermediate 5. The
    // list is then empty, so the four calls left a single step.
    EXPECT_EQ(Strokes()[0]->GetLineStyle().GetColorID(), CM_ColorId_t(0));
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(SelectTool, ThePenEditorShowsTheSelectedLineWidth)
{
    CPenStyle pen;
    GR_GlobalPenStyleObservable.SetCurrentPen(&pen);
    AddLayer({Polyline({{-30, 0}, {30, 0}})}, GR_LineStyle::kThickLine, 7.0f);
    for (bool pressure : {true, false}) {
        // Set anew in each round, because the selection before has written the line's width into
        // the pen.
        pen.m_minSize = 3;
        pen.m_maxSize = 12;
        pen.m_usePressure = pressure;
        ASSERT_TRUE(Tool().SelectAll());
        // With pressure the line's width 7 becomes the maximum and the minimum keeps its 3;
        // without pressure both take the 7.
        EXPECT_EQ(pen.m_minSize, pressure ? 3u : 7u);
        EXPECT_EQ(pen.m_maxSize, 7u);
    }
    // The observable was given the address of a local variable, so it is withdrawn before the pen
    // goes out of scope.
    GR_GlobalPenStyleObservable.SetCurrentPen(nullptr);
}

TEST_F(SelectTool, DeletingLinesAndTextIsOneUndoStep)
{
    AddLine(-30, 0);
    auto* text = new GR_TextLayer;
    Drawing()->InsertTextNodeAt({0, 0}, *new GR_TextNode(text));
    auto texts = [&] {
        const UT_Node* root = Drawing()->GetTextRootnode();
        // The text root may be missing, which counts as no text.
        return root ? root->CountImmediateChildren() : 0u;
    };
    ASSERT_TRUE(Tool().SelectAll());
    ASSERT_TRUE(Selection().HasText());
    Tool().DeleteSelection(UT_String(u"Gone"));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(texts(), 0u);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Gone"));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_EQ(texts(), 1u);
    // A single undo brought back both line and text and emptied the list, so the deletion was one
    // step and inserting the text above recorded none.
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(SelectTool, CtrlCAndCtrlVPasteACascadeThatStaysInTheViewAndUndoTakesAPasteBack)
{
    // Gives the view its undo and redo callbacks, which the Ctrl+Z at the end of each case relies
    // on.
    m_view->SetEditShortcuts([this] { Undo().Undo(); }, [this] { Undo().Redo(); });
    // A paste landing centred: the view's centre pixel (199, 149) minus the
    // line's middle.
    const auto centred = [](QPoint middle) { return QPoint(199, 149) - middle; };
    struct Case
    {
        const char* name;
        QPoint middle; // of the copied 60-pixel line, in view pixels
        int frame; // pasted into: 0 the drawing copied from, 2 another one
        std::vector<QPoint> shifts; // of each paste, in view pixels right and down
    };
    // The shifts count from the copied line, not from the paste before. With the middle at (150,
    // 292), the first paste puts it at row 297; the next would reach 302, outside the 300 rows, so
    // the paste goes 15 to the right instead: 5 + 15 = 20. At (380, 287) a step to the right would
    // leave the view as well, so the shift stays at 10. At (392, 292) even 10 gives column 402,
    // and the paste is centred.
    const Case cases[] = {
        {"same drawing", {200, 150}, 0, {{5, 5}, {10, 10}, {15, 15}}},
        {"another drawing", {200, 150}, 2, {{0, 0}, {5, 5}}},
        {"off the bottom: 15 right", {150, 292}, 0, {{5, 5}, {20, 5}, {35, 5}}},
        {"off the corner: back to 10", {380, 287}, 0, {{5, 5}, {10, 10}, {10, 10}, {10, 10}}},
        {"nothing fits: centred", {392, 292}, 0, {{5, 5}, centred({392, 292}), centred({392, 292})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both drawings are emptied, and frame 0 comes last so that the copy below is made there.
        for (int frame : {2, 0}) {
            MoveTo(frame, kInk);
            Notice();
            ClearDrawing();
        }
        // The inverse of Q, less half the line's 60 units: the middle (150, 292) gives the start
        // (-80, -142).
        const GR_Point2d start(c.middle.x() - 230.0, 150.0 - c.middle.y());
        AddLine(start.m_x, start.m_y);
        Click(Q(start.m_x + 10, start.m_y));
        ASSERT_FALSE(Selection().IsEmpty());
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        if (c.frame) {
            MoveTo(c.frame, kInk);
            Notice();
        }
        for (const QPoint& shift : c.shifts) {
            const size_t before = Layers().size();
            QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(Layers().size(), before + 1);
            GR_Layer* top = Layers().back();
            const GR_Point2d pasted = top->GetStrokes().front()->GetPath().GetPoint(0);
            // Points are stored rounded.
            EXPECT_NEAR(pasted.m_x - start.m_x, shift.x(), 0.1);
            // View rows grow downward while y grows upward, hence the swapped difference.
            EXPECT_NEAR(start.m_y - pasted.m_y, shift.y(), 0.1);
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Paste Object"));
            EXPECT_TRUE(Selection().FindLayer(*top));
            EXPECT_EQ(Selection().GetLayers().size(), 1u);
        }
        const size_t pasted = Layers().size();
        QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Layers().size(), pasted - 1);
    }
}

TEST_F(SelectTool, ThePasteCommandWaitsForTheClipboardAndCutRenewsTheCascade)
{
    // The clipboard outlives a single test, so an earlier copy could otherwise enable the command
    // at once.
    QGuiApplication::clipboard()->clear();
    AddLine(-30, 0);
    Click(Q(-20, 0));
    GUT_CmdUI state;
    m_manager->updatePaste(&state);
    EXPECT_FALSE(state.IsEnabled());
    m_manager->copy();
    m_manager->updatePaste(&state);
    EXPECT_TRUE(state.IsEnabled());
    // A cut takes the line away and starts a new sequence: the paste lands
    // where the line was.
    m_manager->cut();
    ASSERT_TRUE(Starts().empty());
    m_manager->paste();
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_TRUE(Near(Starts()[0], GR_Point2d(-30, 0)));
    m_manager->paste();
    ASSERT_EQ(Starts().size(), 2u);
    // The second paste goes 5 right and 5 down, which is -5 in y.
    EXPECT_TRUE(Near(Starts()[1], GR_Point2d(-25, -5)));
    // Undo the two pastes, the palette colour the first one brought back
    // (a step of its own, before the paste's) and the cut: the line is back
    // alone.
    for (const char* label :
        std::initializer_list<const char*> {"Paste Object", "Paste Object", nullptr, "Cut Object"}) {
        // A null label marks the step whose text is not checked; it must still be undone in its
        // turn.
        if (label)
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String(label));
        ASSERT_TRUE(Undo().Undo());
    }
    // Four undos empty the list, so the copy made before the cut recorded no step.
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_TRUE(Near(Starts()[0], GR_Point2d(-30, 0)));
}

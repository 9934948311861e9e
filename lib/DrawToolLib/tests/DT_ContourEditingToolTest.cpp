/*
 * Drives the contour editing tool through clicks, drags, keys and commands, and checks the
 * strokes, anchors, selection and undo steps that result. A test adds a layer of paths, clicks an
 * outline so that the tool gathers its anchors, then acts on them and reads the layer's paths
 * back. Most gestures go as messages to the tool manager with explicit flags; others pass through
 * the Qt view so that its event handling is covered too. The fixture shares one manager, view and
 * undo list within a test, so anchors have to be gathered before they are looked up, and again
 * where an edit or a new pass may have dropped them.
 */
#include "DT_DrawingFixture.h"
#include "DT_FreehandTestWorld.h"

#include "CCanvasObjAdapter.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DT_ContourEditingTool.h"
#include "DT_Picking.h"
#include "GR_AnchorData.h"
#include "GR_Bezier2d.h"
#include "GR_Component.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"
#include "GR_VectorStroke.h"
#include "VS_RecordingCanvas.h"

#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Editor = DT_ContourEditingTool;

// Takes a braced point list so that tests can write shapes inline. Passing false for close leaves
// the ends apart, as for the dividing lines of the junction tests.
GR_BezierPath2d Polygon(std::initializer_list<GR_Point2d> points, bool close = true)
{
    return dttest::Polyline(points, close);
}

using dttest::Round;

// The real contour editor over the 400 x 300 test view, one pixel a
// drawing unit, y upward, origin at the centre.
class ContourEditor : public DT_FreehandWorld
{
protected:
    ContourEditor()
    {
        // Undo puts the tool's selection back through the current manager.
        m_application.m_toolManager = m_manager.get();
        // The manager hands messages to the current tool, so the editor has to be selected before
        // a test sends its first gesture.
        m_manager->SelectTool(DT_DrawingToolManager::kContourEditorTool);
    }
    // Runs before the base class is torn down, while the view still exists, so a test that stops
    // early between Hold and ReleaseKeys does not leave Ctrl down for the next one.
    ~ContourEditor() override { ReleaseKeys(); }

    Editor& Tool() { return Get<Editor>(DT_DrawingToolManager::kContourEditorTool); }
    // Drawing units to view pixels: the centre of the view is (200, 150) and y is flipped, so (50,
    // 50) becomes pixel (250, 100). Coordinates are rounded to whole pixels, which means a gesture
    // cannot aim at a fraction such as 33.1377.
    static UT_Point At(double x, double y) { return UT_Point(int(std::lround(x)) + 200, 150 - int(std::lround(y))); }
    static QPoint Q(double x, double y)
    {
        const UT_Point p = At(x, y);
        return QPoint(p.x, p.y);
    }
    // Puts the paths into one new layer, one stroke for each path. The default line type gives a
    // visible line; the junction tests compare it with kType0, which has none.
    GR_Layer* AddLayer(const std::vector<GR_BezierPath2d>& paths, GR_LineStyle::LineType type = GR_LineStyle::kType2)
    {
        std::vector<GR_StrokeData*> strokes;
        for (const GR_BezierPath2d& path : paths) {
            auto* data = new GR_StrokeData;
            data->m_path = path;
            data->m_lineStyle = GR_LineStyle(type, CM_ColorId_t(0), 1.0f);
            strokes.push_back(data);
        }
        return SafeCurrentDrawingAccess(Context()).CreateLayerAbove(strokes, GR_Layer::kPen, nullptr);
    }
    // Returns copies, so a list taken before an edit can be compared with one taken after it.
    std::vector<GR_BezierPath2d> Paths()
    {
        std::vector<GR_BezierPath2d> paths;
        for (GR_Layer* layer : Layers())
            for (GR_VectorStroke* stroke : *layer)
                paths.push_back(stroke->GetPath());
        return paths;
    }
    // Returns the layers' own strokes, not copies. Edits and undo can replace strokes, so take a
    // new list after either instead of keeping an old one.
    std::vector<const GR_VectorStroke*> Strokes()
    {
        std::vector<const GR_VectorStroke*> strokes;
        for (GR_Layer* layer : Layers())
            for (GR_VectorStroke* stroke : *layer)
                strokes.push_back(stroke);
        return strokes;
    }
    // Whether any on-curve point of any stroke lies at the point.
    bool HasAnchorAt(double x, double y)
    {
        // Control points are passed over: a handle lying at the position does not count. The 1e-3
        // tolerance absorbs rounding from the edit's arithmetic.
        for (const GR_BezierPath2d& path : Paths())
            for (unsigned i = 0; i < path.GetNumPoints(); ++i)
                if (path.IsOnCurve(int(i)) && path.GetPoint(i).GetDistance(GR_Point2d(x, y)) < 1e-3)
                    return true;
        return false;
    }
    // Sends a message straight to the manager, past the view. The modifiers are just those in
    // flags; the live keyboard is not touched, so code that reads the keyboard needs Hold as well.
    // Each point gets full pressure.
    void Message(DT_ToolManager::DrawingViewToolMessage kind, int flags, std::vector<UT_Point> points)
    {
        std::vector<float> pressures(points.size(), 1.0f);
        m_manager->HandleToolMessage(
            kind, PL_Keyboard::Flags(flags), points.data(), pressures.data(), int(points.size()), m_view->GetWindow());
    }
    void Down(double x, double y, int flags = 0) { Message(DT_ToolManager::kLButtonDown, flags, {At(x, y)}); }
    void Move(double x, double y, int flags = 0) { Message(DT_ToolManager::kMouseMove, flags, {At(x, y)}); }
    void Up(double x, double y, int flags = 0) { Message(DT_ToolManager::kLButtonUp, flags, {At(x, y)}); }
    void Click(double x, double y, int flags = 0)
    {
        Down(x, y, flags);
        Up(x, y, flags);
    }
    // Goes through the midpoint before the end: a drag from (50, 50) to (70, 80) sends moves at
    // (60, 65) and (70, 80), then the release at (70, 80). The same flags accompany the press, the
    // moves and the release.
    void Drag(double x0, double y0, double x1, double y1, int flags = 0)
    {
        Down(x0, y0, flags);
        Move((x0 + x1) / 2, (y0 + y1) / 2, flags);
        Move(x1, y1, flags);
        Up(x1, y1, flags);
    }
    // Holds keys as the view sees them, so the live keyboard follows.
    void Hold(Qt::KeyboardModifiers modifiers)
    {
        // The view has to be visible for ReleaseKeys too, which sends nothing to a hidden one. The
        // key pressed is Control whatever modifiers says.
        m_view->show();
        QTest::keyPress(m_view.get(), Qt::Key_Control, modifiers);
    }
    void ReleaseKeys()
    {
        if (m_view && m_view->isVisible())
            QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
    }
    // A mouse event on the view with the modifiers it carries.
    void Mouse(QEvent::Type type, double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_view->show();
        const QPointF at(Q(x, y));
        // Qt reports a move with no causing button but with the left one still held, and a release
        // with the left button as cause and none held. The event follows that, so the view sees an
        // ordinary left drag.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_view->mapToGlobal(at), button, buttons, modifiers);
        // sendEvent returns after delivery, so a test can check the tool's state on its next line
        // without running an event loop.
        QCoreApplication::sendEvent(m_view.get(), &event);
    }
    // The strokes whose path runs straight between the two points, either way.
    std::vector<const GR_VectorStroke*> StrokesBetween(const GR_Point2d& a, const GR_Point2d& b)
    {
        std::vector<const GR_VectorStroke*> found;
        for (const GR_VectorStroke* stroke : Strokes()) {
            const GR_BezierPath2d& path = stroke->GetPath();
            const GR_Point2d from = path.GetPoint(0), to = path.GetPoint(path.GetNumPoints() - 1);
            // Two on-curve points mean a single segment, so a longer stroke that merely starts and
            // ends at a and b is left out. Both directions are compared because a join may be
            // built from either end.
            if (path.GetNumPointsOnCurve() == 2
                && ((from.GetDistance(a) < 1e-3 && to.GetDistance(b) < 1e-3)
                    || (from.GetDistance(b) < 1e-3 && to.GetDistance(a) < 1e-3)))
                found.push_back(stroke);
        }
        return found;
    }
    // Looks the point up as a key of the selection, without the tolerance HasAnchorAt allows, so
    // it suits positions that the tool reaches exactly.
    bool Selected(double x, double y) { return Tool().GetSelectedAnchors().count(GR_Point2d(x, y)) != 0; }
    // The shape must be selected first: the lookup is among the anchors gathered from selected
    // components, not among the layer's points.
    const Editor::AnchorPointsCanvasObj& Anchor(double x, double y) { return Tool().GetAnchors().at(GR_Point2d(x, y)); }
    // Counts by undoing until nothing is left, then redoes as many steps. The document ends where
    // it was and a following Undo still takes back the latest edit, but strokes may have been
    // replaced on the way.
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        for (int i = 0; i < steps; ++i)
            Undo().Redo();
        return steps;
    }
    UT_String Label() { return UT_String(u"Edit Contour"); }

    // The event flags as the toolkit gives them.
    static constexpr int kShift = Qt::ShiftModifier;
    static constexpr int kAlt = Qt::AltModifier;
    static constexpr int kCtrl = Qt::ControlModifier;
};

} // namespace

TEST_F(ContourEditor, ClickingAComponentGathersItsAnchorsAndEmptySpaceDropsThem)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    // The middle of the bottom edge lies on the outline and 50 pixels from either corner, so the
    // click takes the component and not an anchor.
    Click(0, -50);
    EXPECT_EQ(Tool().GetSelectedComponents().size(), 1u);
    ASSERT_EQ(Tool().GetAnchors().size(), 4u);
    EXPECT_TRUE(Tool().SelectionExist());
    // A straight segment lists the far end of the segment as its handle.
    for (const auto& [access, entry] : Anchor(-50, -50).m_handles) {
        const GR_Point2d far = access.GetOtherExtremity().GetJointPosition();
        EXPECT_EQ(Editor::AnchorPointsCanvasObj::GetControlPoint(access), far);
    }
    // Well clear of the square, 100 pixels to the right of its corner and 70 above, yet still
    // inside the view.
    Click(150, 120);
    EXPECT_TRUE(Tool().GetAnchors().empty());
    EXPECT_TRUE(Tool().GetSelectedComponents().empty());
}

TEST_F(ContourEditor, PickingPrefersAnAnchorToAHandleWithinSevenPixels)
{
    AddLayer({Round(60)});
    // The first click selects the shape and gathers its anchors; the second can then select one of
    // them, which is what makes its handles visible to picking.
    Click(0, 60);
    Click(60, 0);
    ASSERT_TRUE(Selected(60, 0));
    // The handle of (60, 0) towards (0, 60) lies at (60, 33.1).
    const struct
    {
        double x, y;
        Editor::Pick::Kind kind;
    } cases[] = {
        {63, 3, Editor::Pick::kAnchor},
        {60, 30, Editor::Pick::kHandle},
        {60, 38, Editor::Pick::kHandle},
        {60, 45, Editor::Pick::kNone},
        {0, 60, Editor::Pick::kAnchor},
    };
    // Against the limit of 7 pixels: (63, 3) is 4.2 from the anchor; (60, 30) and (60, 38) are 3.1
    // and 4.9 from the handle; (60, 45) is 11.9 from it and finds nothing. The last row shows that
    // an anchor can be picked without being the one just clicked.
    for (const auto& c : cases)
        EXPECT_EQ(Tool().PickGeometricalyAt(At(c.x, c.y)).m_kind, c.kind) << c.x << "," << c.y;
    // A handle placed within 7 pixels of an anchor loses to it.
    Editor::AnchorPointsCanvasObj& anchor = Tool().GetAnchors().at(GR_Point2d(60, 0));
    // entry.first is the flag that marks a handle as shown; setting it here bypasses the selection
    // logic that normally decides it.
    for (auto& [access, entry] : anchor.m_handles)
        entry.first = true;
    EXPECT_EQ(Tool().PickGeometricalyAt(At(60, 4)).m_kind, Editor::Pick::kAnchor);
}

TEST_F(ContourEditor, SelectedAnchorsShowTheirHandlesAndDeselectingOneHidesTheSharedSegment)
{
    AddLayer({Round(60)});
    Click(0, 60);
    Editor& tool = Tool();
    // Finds the segment from (x, y) by the anchor at its far end, then reads its shown flag. The
    // flag is stored once at each end of a segment, which is why the checks below ask in both
    // directions.
    auto shown = [&](double x, double y, double towardX, double towardY) {
        for (const auto& [access, entry] : Anchor(x, y).m_handles)
            if (access.GetOtherExtremity().GetJointPosition() == GR_Point2d(towardX, towardY))
                return entry.first;
        ADD_FAILURE() << "no segment";
        return false;
    };
    tool.SetSelectionStatusOfAnchor(tool.GetAnchors().at(GR_Point2d(60, 0)), true);
    tool.SetSelectionStatusOfAnchor(tool.GetAnchors().at(GR_Point2d(0, 60)), true);
    EXPECT_TRUE(shown(60, 0, 0, 60));
    EXPECT_TRUE(shown(0, 60, 60, 0));
    EXPECT_TRUE(shown(-60, 0, 0, 60)) << "the far end of a segment meeting a selected anchor";
    // This segment joins (-60, 0) to (0, -60), neither of which is selected, so nothing calls for
    // its handles.
    EXPECT_FALSE(shown(-60, 0, 0, -60));
    tool.SetSelectionStatusOfAnchor(tool.GetAnchors().at(GR_Point2d(60, 0)), false);
    EXPECT_FALSE(shown(60, 0, 0, 60));
    EXPECT_FALSE(shown(0, 60, 60, 0)) << "both ends of the segment between them";
    // (0, 60) is still selected, so its other segment keeps its handles; only the segment shared
    // with the deselected anchor loses them.
    EXPECT_TRUE(shown(0, 60, -60, 0));
}

TEST_F(ContourEditor, ClicksSelectAndToggleAnchorsAndSmallMovesChangeNothing)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Click(50, 50);
    EXPECT_TRUE(Selected(50, 50));
    // Shift adds to the selection, where a plain click would replace it. The same Shift-click
    // again takes the anchor back out.
    Click(-50, 50, kShift);
    EXPECT_TRUE(Selected(50, 50));
    EXPECT_TRUE(Selected(-50, 50));
    Click(-50, 50, kShift);
    EXPECT_FALSE(Selected(-50, 50));
    // A press that wanders 2 pixels is a click: nothing moves, no step.
    const std::vector<GR_BezierPath2d> before = Paths();
    Down(50, 50);
    Move(52, 48);
    Up(52, 48);
    EXPECT_EQ(Paths(), before);
    // The list is empty although a layer was added, so AddLayer leaves no undo step. Tests that
    // expect UndoSteps to be 1 rely on this, as the count then covers the edit alone.
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(Selected(50, 50));
}

TEST_F(ContourEditor, DraggingAnAnchorKeepsStraightSegmentsStraightInOneUndoStep)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Drag(50, 50, 70, 80);
    EXPECT_TRUE(HasAnchorAt(70, 80));
    EXPECT_FALSE(HasAnchorAt(50, 50));
    // The two edges that meet at the moved corner must follow it as lines; a handle left at its
    // old place would turn one into a curve.
    for (const GR_BezierPath2d& path : Paths())
        EXPECT_TRUE(path.IsPolyline());
    EXPECT_TRUE(Selected(70, 80)) << "the selection follows the anchor";
    EXPECT_EQ(Undo().GetUndoLabel(), Label());
    EXPECT_EQ(UndoSteps(), 1);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(HasAnchorAt(50, 50));
    EXPECT_FALSE(HasAnchorAt(70, 80));
}

TEST_F(ContourEditor, APressNearAnAnchorOnTheOutlineDragsTheAnchorElsewhereTheSegment)
{
    // The bottom edge is 360 long: 2.5 % of it is 9 pixels.
    AddLayer({Polygon({{-180, -50}, {180, -50}, {180, 50}, {-180, 50}})});
    Click(0, 50);
    // 2.2 % along, 8 pixels from the corner: the corner is dragged.
    Drag(-172, -50, -172, -70);
    // The press is 8 pixels from the corner, outside the 7 pixel reach of anchor picking, so it is
    // the 2.5 % rule that finds the anchor. The corner moves by the drag's offset (0, -20) and
    // does not jump to the pointer at x = -172.
    EXPECT_TRUE(HasAnchorAt(-180, -70));
    EXPECT_FALSE(HasAnchorAt(-180, -50));
    ASSERT_TRUE(Undo().Undo());
    Click(0, 50);
    // 10 % along: a curve-segment drag that bends the edge.
    Down(-144, -50);
    EXPECT_TRUE(Tool().IsCurveDrag());
    Move(-144, -60);
    Move(-144, -70);
    // The straight edge has to be raised to a cubic to have two inner control points; the checks
    // below index both, so a lower degree must stop the test here.
    ASSERT_EQ(Tool().GetCurveBezier().GetDegree(), 3u);
    const GR_Bezier2d& bent = Tool().GetCurveBezier();
    // The pull of 20 is scaled by 1.25 and given to both control points alike, so they sit at y =
    // -75 although the press was near one end. With ends at -50, the curve's middle drops by 0.75
    // * 25 = 18.75.
    EXPECT_NEAR(bent.m_points[1].m_y, -50 - 1.25 * 20, 1e-6);
    EXPECT_NEAR(bent.m_points[2].m_y, -50 - 1.25 * 20, 1e-6);
    Up(-144, -70);
    EXPECT_TRUE(HasAnchorAt(-180, -50));
    EXPECT_TRUE(HasAnchorAt(180, -50));
    bool curved = false;
    for (const GR_BezierPath2d& path : Paths())
        curved = curved || !path.IsPolyline();
    EXPECT_TRUE(curved);
    EXPECT_EQ(UndoSteps(), 1);
}

namespace {

// The handles of the anchor at the point, after selecting its shape again.
std::vector<GR_Point2d> HandlesOf(const Editor::AnchorPointsCanvasObj& anchor)
{
    std::vector<GR_Point2d> handles;
    for (const auto& [access, entry] : anchor.m_handles)
        handles.push_back(Editor::AnchorPointsCanvasObj::GetControlPoint(access));
    // Sorted by x first, so callers can tell the two handles apart by index whatever order the
    // segments are stored in.
    std::sort(handles.begin(), handles.end(), GR_Point2d::PointLessXY());
    return handles;
}

} // namespace

TEST_F(ContourEditor, TheOppositeHandleOfASmoothAnchorFollowsUnlessCtrlIsHeld)
{
    AddLayer({Round(60)});
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        Click(0, 60);
        Click(60, 0);
        // The drag below passes no flags, so Ctrl has to come from the held key: for a handle drag
        // the tool consults the live keyboard.
        if (ctrl)
            Hold(Qt::ControlModifier);
        // Pressed at 33 while the handle is at 33.1377, and expected at exactly (40, 33): a
        // dragged handle goes to the pointer, unlike an anchor, which keeps its offset from it.
        Drag(60, 33, 40, 33);
        ReleaseKeys();
        EXPECT_EQ(UndoSteps(), 1);
        Click(0, 60);
        const std::vector<GR_Point2d> handles = HandlesOf(Anchor(60, 0));
        ASSERT_EQ(handles.size(), 2u);
        EXPECT_NEAR(handles[0].m_x, 40, 1e-3);
        EXPECT_NEAR(handles[0].m_y, 33, 1e-3);
        if (ctrl) {
            EXPECT_NEAR(handles[1].m_x, 60, 1e-3);
            EXPECT_NEAR(handles[1].m_y, -33.1377, 1e-3);
        } else {
            // In line with the dragged one, its length kept.
            const GR_Vector2d dragged = handles[0] - GR_Point2d(60, 0);
            const GR_Vector2d opposite = handles[1] - GR_Point2d(60, 0);
            // A cross product of zero puts the two handles on one line and a negative dot product
            // puts them on opposite sides. The dragged handle is at (-20, 33) from the anchor,
            // 38.6 long, so the other, still 33.1377 long, ends near (77.2, -28.3).
            EXPECT_NEAR(dragged.m_x * opposite.m_y - dragged.m_y * opposite.m_x, 0, 0.05);
            EXPECT_LT(dragged.m_x * opposite.m_x + dragged.m_y * opposite.m_y, 0);
            EXPECT_NEAR(opposite.GetLength(), 33.1377, 1e-2);
        }
        // Brings back the untouched circle and clears the list, so the Ctrl pass starts from the
        // same handles and can again expect one step.
        Undo().Undo();
        Undo().ClearUndoList();
    }
}

TEST_F(ContourEditor, CtrlClickCollapsesTheHandlesAndCtrlDragPullsThemOutEvenly)
{
    AddLayer({Round(60)});
    Click(0, 60);
    Click(60, 0, kCtrl);
    Click(0, 60);
    // Collapsed means that both control points lie on the anchor itself, so the adjoining segments
    // leave it without a handle of any length.
    for (const GR_Point2d& handle : HandlesOf(Anchor(60, 0))) {
        EXPECT_NEAR(handle.m_x, 60, 1e-3);
        EXPECT_NEAR(handle.m_y, 0, 1e-3);
    }
    Drag(60, 0, 80, 0, kCtrl);
    Click(0, 60);
    const std::vector<GR_Point2d> handles = HandlesOf(Anchor(60, 0));
    ASSERT_EQ(handles.size(), 2u);
    // The anchor stays at (60, 0). One handle follows the pointer to x = 80 and the other mirrors
    // it at 60 - 20 = 40.
    EXPECT_NEAR(handles[0].m_x, 40, 1e-3);
    EXPECT_NEAR(handles[1].m_x, 80, 1e-3);
    EXPECT_NEAR(handles[0].m_y, 0, 1e-3);
    EXPECT_NEAR(handles[1].m_y, 0, 1e-3);
}

TEST_F(ContourEditor, ShiftAndAltSwitchModesMidDragFromTheCurrentPoint)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Click(0, 0, kShift); // the pivot
    EXPECT_EQ(Tool().GetPivot(), GR_Point2d(0, 0));
    // Moved to (60, 60), turned a quarter about the pivot once Shift is
    // pressed there, then moved on by (10, 0) once it is released.
    Down(50, 50);
    // A change of modifier takes effect on a move, and the new mode counts from that move's
    // position, hence the repeated points. From (60, 60) to (-60, 60) the pointer's angle about
    // the pivot goes from 45 to 135 degrees, which carries the anchor from (60, 60) to (-60, 60).
    Move(60, 60);
    Move(60, 60, kShift);
    Move(-60, 60, kShift);
    // The mode is 0 while moving, 1 while rotating and 2 while scaling.
    EXPECT_EQ(Tool().GetTransformMode(), 1);
    Move(-60, 60);
    Move(-50, 60);
    EXPECT_EQ(Tool().GetTransformMode(), 0);
    Up(-50, 60);
    EXPECT_TRUE(HasAnchorAt(-50, 60));
    ASSERT_TRUE(Undo().Undo());
    // Alt scales; the reference is at least 100 from the pivot.
    Click(0, -50);
    Down(50, 50);
    Move(53, 53, kAlt);
    Move(100, 100, kAlt);
    Up(100, 100, kAlt);
    // The press of Alt at (53, 53) is 75 from the pivot, below the minimum, so 100 is the
    // reference. The pointer ends 141.4 away, giving s = 1.414 and an anchor at (70.7, 70.7): the
    // scale applies to the original (50, 50), with none of the move to (53, 53) added.
    const double s = std::hypot(100.0, 100.0) / 100.0;
    bool found = false;
    for (const GR_BezierPath2d& path : Paths())
        for (unsigned i = 0; i < path.GetNumPoints(); ++i)
            found = found || path.GetPoint(i).GetDistance(GR_Point2d(50 * s, 50 * s)) < 1e-2;
    EXPECT_TRUE(found);
}

TEST_F(ContourEditor, DeletingAnchorsJoinsTheirNeighboursAndDeletingAllLeavesNothing)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Click(50, 50);
    // OnClear is the manager's delete command; with the editor current it removes the selected
    // anchors and not the layer.
    m_manager->OnClear();
    EXPECT_FALSE(HasAnchorAt(50, 50));
    for (const auto& corner : {GR_Point2d(-50, -50), GR_Point2d(50, -50), GR_Point2d(-50, 50)})
        EXPECT_TRUE(HasAnchorAt(corner.m_x, corner.m_y));
    for (const GR_BezierPath2d& path : Paths())
        EXPECT_TRUE(path.IsPolyline());
    EXPECT_EQ(Undo().GetUndoLabel(), Label());
    EXPECT_EQ(UndoSteps(), 1);
    // The square has become a triangle, with a straight edge from (50, -50) to (-50, 50) across
    // the lost corner.
    EXPECT_EQ(Tool().GetAnchors().size(), 3u) << "the shape stays selected";

    // Counted after the first deletion, because the single Undo below takes back just the second.
    const size_t strokes = Paths().size();
    ASSERT_TRUE(Tool().SelectAll());
    m_manager->OnClear();
    EXPECT_TRUE(Paths().empty());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Paths().size(), strokes);
}

TEST_F(ContourEditor, SmoothingRebuildsTheStrokesInOneStepAndEscapeDropsTheSelection)
{
    AddLayer({Round(60)});
    Click(0, 60);
    const size_t before = Paths().size();
    Tool().SmoothSelection();
    EXPECT_GE(Paths().size(), before);
    EXPECT_EQ(UndoSteps(), 1);
    // Refitting need not keep the old anchors, so the click aims at a point read from the rebuilt
    // outline.
    const GR_Point2d on = Paths().front().GetPoint(0);
    Click(on.m_x, on.m_y);
    ASSERT_FALSE(Tool().GetAnchors().empty());
    m_view->show();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_TRUE(Tool().GetAnchors().empty());
}

TEST_F(ContourEditor, StoredSelectionsRestoreByPositionAndSkipPositionsThatAreGone)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Click(50, 50);
    std::set<Editor::SelectionItem> items;
    Tool().StoreSelection(items);
    // The stored items cover the four gathered anchors and not just the selected one; each carries
    // a flag that tells whether it was selected.
    EXPECT_EQ(items.size(), 4u);
    items.insert(Editor::SelectionItem {GR_Point2d(123, 45), true});
    Tool().RestoreSelection(items);
    EXPECT_EQ(Tool().GetAnchors().size(), 4u);
    EXPECT_TRUE(Selected(50, 50));
    EXPECT_FALSE(Selected(123, 45));
    // The added item was marked selected, but no anchor lies at (123, 45), so it contributes
    // neither an anchor nor a selection.
    EXPECT_EQ(Tool().GetSelectedAnchors().size(), 1u);
}

TEST_F(ContourEditor, ADamagedStoredSelectionIsRefusedAsBadData)
{
    // A negative anchor count is refused like any other damaged record, so
    // the callers' storage-error handling catches it.
    DB_MemFile file;
    {
        // The inner scope ends the writer before the file is reset and read again from its start.
        CPersistentStore out(&file, true);
        out << int32_t(-1);
    }
    file.Reset();
    CPersistentStore in(&file, true);
    EXPECT_THROW(Tool().RestoreSelection(in), DB_Exception);
}

TEST_F(ContourEditor, ClicksOnTheViewSelectTheShapeAndItsAnchors)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    m_view->show();
    // These clicks pass through the view's own mouse handlers, so they also check the conversion
    // from Qt events and modifiers to tool messages.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, Q(0, -50));
    EXPECT_EQ(Tool().GetAnchors().size(), 4u);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, Q(50, 50));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, Q(-50, -50));
    EXPECT_TRUE(Selected(50, 50));
    EXPECT_TRUE(Selected(-50, -50));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, Q(150, 120));
    EXPECT_TRUE(Tool().GetAnchors().empty());
}

TEST_F(ContourEditor, SmoothingKeepsAStrokeItCannotRefit)
{
    // Too small for the fitter to give back a piece.
    AddLayer({Polygon({{0, 0}, {0.01, 0}, {0.01, 0.01}})});
    const std::vector<GR_BezierPath2d> before = Paths();
    ASSERT_EQ(before.size(), 1u);
    // The three corners fall on the same pixel, so clicks could not tell them apart; SelectAll
    // takes the shape without any picking.
    ASSERT_TRUE(Tool().SelectAll());
    Tool().SmoothSelection();
    // An empty fit must leave the old stroke in place. Replacing it with the fitter's result would
    // delete the shape.
    EXPECT_EQ(Paths(), before);
}

TEST_F(ContourEditor, ThePickingPassFindsAnchorsHandlesAndComponentsAsAGeometricPickDoes)
{
    GR_Layer* round = AddLayer({Round(60)});
    GR_Layer* square = AddLayer({Polygon({{100, -20}, {140, -20}, {140, 20}, {100, 20}})});
    Click(0, 60);
    Click(60, 0);
    ASSERT_TRUE(Selected(60, 0));
    DT_Picking picking;
    // The pass has a fixed order: Begin, draw the objects to be found, End, then any number of
    // PickAt calls, and Terminate last.
    ASSERT_TRUE(picking.Begin(Context()));
    CCanvasObjAdapter<Editor> adapter(&Tool());
    picking.DrawObject(adapter);
    picking.End();
    using AnchorPick = GR_AnchorData<Editor::AnchorPointsCanvasObj>;
    using HandlePick = GR_AnchorData<std::pair<GR_Point2d, GR_Point2d>>;
    using ComponentPick = GR_AnchorData<std::pair<GR_Layer*, GR_Component*>>;

    // An anchor wins over the handle circle drawn under it.
    const auto* anchor = dynamic_cast<AnchorPick*>(picking.PickAt(At(60, 0), 0));
    // The cast tells the kinds of hit apart: it yields null both for no hit and for a hit of
    // another kind, so a non-null result proves that an anchor was found.
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetData().GetPoint(), GR_Point2d(60, 0));
    EXPECT_NE(dynamic_cast<AnchorPick*>(picking.PickAt(At(0, 60), 0)), nullptr) << "an anchor not selected";

    // A shown handle carries the anchor and the handle as a geometric pick.
    const auto* handle = dynamic_cast<HandlePick*>(picking.PickAt(At(60, 33), 0));
    ASSERT_NE(handle, nullptr);
    const Editor::Pick geometric = Tool().PickGeometricalyAt(At(60, 33));
    ASSERT_EQ(geometric.m_kind, Editor::Pick::kHandle);
    EXPECT_EQ(handle->GetData().first, geometric.m_anchor);
    EXPECT_EQ(handle->GetData().second, geometric.m_handle);
    // The hidden handles of (-60, 0) are not drawn.
    EXPECT_EQ(dynamic_cast<HandlePick*>(picking.PickAt(At(-60, -33), 0)), nullptr);

    // Outlines, selected or not, are components of their layers.
    const GR_Point2d onRound = Paths().front().Evaluate(0.5);
    // Parameter 0.5 is halfway along the path's first quarter arc, about 46 pixels from the
    // anchors at its ends, so the outline is hit and no anchor is in the way.
    const auto* selected = dynamic_cast<ComponentPick*>(picking.PickAt(At(onRound.m_x, onRound.m_y)));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetData().first, round);
    EXPECT_TRUE(Tool().ComponentIsSelected(selected->GetData().first, selected->GetData().second));
    const auto* other = dynamic_cast<ComponentPick*>(picking.PickAt(At(140, 0)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetData().first, square);
    EXPECT_FALSE(Tool().ComponentIsSelected(other->GetData().first, other->GetData().second));
    EXPECT_EQ(picking.PickAt(At(-150, 120)), nullptr);
    picking.Terminate(Context());
}

TEST_F(ContourEditor, DeletingARunThroughAJunctionOfTheOutlineLeavesNoVisibleJoin)
{
    // A square cut in two by a vertical line: (0, 50) joins three stroke
    // ends, on the outline and on both halves.
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}), Polygon({{0, -50}, {0, 50}}, false)});
    Click(-50, 0);
    // Selects the junction itself. The run to be deleted is this one anchor, with (50, 50) and
    // (-50, 50) as its neighbours along the top.
    Click(0, 50);
    ASSERT_TRUE(Selected(0, 50));

    // The join across the run, from the segments that leave its neighbours
    // towards it: no line on the outline at a junction, a line otherwise.
    auto towardsRun = [&](double x, double y) {
        for (const auto& [access, entry] : Anchor(x, y).m_handles)
            if (access.GetOtherExtremity().GetJointPosition() == GR_Point2d(0, 50))
                return access;
        ADD_FAILURE() << "no segment towards the run";
        return Anchor(x, y).m_handles.begin()->first;
    };
    // Both accesses are taken while the segments still exist; OnClear below removes them.
    const GR_BezierAccess right = towardsRun(50, 50), left = towardsRun(-50, 50);
    const struct
    {
        bool outline, junction;
        GR_LineStyle::LineType type;
    } cases[] = {
        {true, true, GR_LineStyle::kType0},
        {true, false, GR_LineStyle::kType2},
        {false, true, GR_LineStyle::kType2},
    };
    // Both flags must be set for the line to be dropped. With either one cleared the new stroke
    // keeps the line type of the strokes it replaces.
    for (const auto& c : cases)
        EXPECT_EQ(
            Editor::MakeNewStrokeForErasedOne(right, left, c.outline, c.junction)->m_lineStyle.GetLineType(), c.type)
            << c.outline << c.junction;

    m_manager->OnClear();
    EXPECT_FALSE(HasAnchorAt(0, 50));
    // The outline's join bounds nothing painted: without a line it is not
    // kept. Inside the outline the halves' joins keep their line.
    for (const GR_VectorStroke* top : StrokesBetween(GR_Point2d(-50, 50), GR_Point2d(50, 50)))
        EXPECT_EQ(top->GetLineStyle().GetLineType(), GR_LineStyle::kType0);
    // Without (0, 50) each half closes with a diagonal from its outer top corner to (0, -50).
    // Those two joins separate painted areas, so each must exist exactly once and with its line.
    for (const auto& end : {GR_Point2d(-50, 50), GR_Point2d(50, 50)}) {
        const std::vector<const GR_VectorStroke*> inner = StrokesBetween(end, GR_Point2d(0, -50));
        ASSERT_EQ(inner.size(), 1u) << end.m_x;
        EXPECT_EQ(inner.front()->GetLineStyle().GetLineType(), GR_LineStyle::kType2);
    }
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ContourEditor, TwoContoursSharingTheJoinedSegmentKeepOneStroke)
{
    // The middle anchor of the line between the two halves belongs to both.
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}), Polygon({{0, -50}, {0, 0}, {0, 50}}, false)});
    Click(-50, 0);
    Click(0, 0);
    ASSERT_TRUE(Selected(0, 0));
    m_manager->OnClear();
    EXPECT_FALSE(HasAnchorAt(0, 0));
    const std::vector<const GR_VectorStroke*> joined = StrokesBetween(GR_Point2d(0, -50), GR_Point2d(0, 50));
    // Both halves run through (0, 0), so both need the join from (0, -50) to (0, 50).
    // StrokesBetween accepts either direction, so a second stroke laid over the first in reverse
    // would be counted here too.
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined.front()->GetLineStyle().GetLineType(), GR_LineStyle::kType2);
}

TEST_F(ContourEditor, UndoingAnEditBringsBackTheAnchorsAndTheirSelection)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Click(50, 50);
    Click(-50, -50, kShift);
    Drag(50, 50, 70, 80);
    ASSERT_TRUE(Selected(70, 80));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(HasAnchorAt(50, 50));
    // The undone edit also restores which anchors were selected, through the current manager set
    // in the constructor. (50, -50) was gathered but not selected, and has to come back that way.
    EXPECT_TRUE(Selected(50, 50));
    EXPECT_TRUE(Selected(-50, -50));
    EXPECT_FALSE(Selected(50, -50));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(HasAnchorAt(70, 80));
}

// The selected outline is drawn as the renderer draws its strokes, again
// when nothing changed, and after edits and undo that replace its strokes.
TEST_F(ContourEditor, TheSelectedOutlineFollowsEditsOfItsStrokes)
{
    AddLayer({Round(60)});
    GR_Layer* square = AddLayer({Polygon({{100, -20}, {140, -20}, {140, 20}, {100, 20}})});
    Click(0, 60);
    ASSERT_EQ(Tool().GetSelectedComponents().size(), 1u);
    using Lines = std::vector<std::tuple<std::vector<VS_Vector>, std::vector<VS_RGBA>, unsigned char>>;
    // The selected outline as the tool draws it, or as the renderer draws
    // its strokes; `instead` draws another component in its place, with the
    // samples the selection keeps.
    const auto drawn = [&](bool byRenderer, GR_Component* instead = nullptr) {
        VS_RecordingCanvas canvas(400, 300);
        VS_Canvas* previous = Ops().SetVisualCanvas(&canvas);
        // Each component is copied, so putting another one into m_component changes the copy and
        // leaves the tool's own selection alone.
        for (Editor::SelectedComponentCanvasObj component : Tool().GetSelectedComponents()) {
            if (instead)
                component.m_component = instead;
            if (!byRenderer) {
                component.Draw(Ops());
                continue;
            }
            std::set<GR_VectorStroke*> strokes;
            component.m_component->GetComponentStrokes(strokes);
            GR_LayerRenderer renderer;
            for (const GR_VectorStroke* stroke : strokes)
                renderer.DrawBezierPath(
                    Ops(), stroke->GetPath(), GR_LineStyle(GR_LineStyle::kColoredLine, CM_ColorId_t(-1), 1.0f), 1.0f);
        }
        // The recording canvas is local to the lambda, so the previous one must be put back before
        // it goes out of scope.
        Ops().SetVisualCanvas(previous);
        Lines lines;
        // Vertices, colours and mask are compared exactly and in drawing order, so a different
        // sampling or a missing segment shows up as a difference.
        for (const VS_RecordingCanvas::Event* e : canvas.GetPrimitives())
            lines.emplace_back(e->m_vertices, e->m_colours, e->m_mask);
        return lines;
    };
    const Lines before = drawn(true);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(drawn(false), before);
    EXPECT_EQ(drawn(false), before) << "drawn again";
    // The samples kept for the circle must not be used for the square, whose strokes they do not
    // describe.
    GR_Component* other = *square->GetComponentBegin();
    EXPECT_EQ(drawn(false, other), drawn(true, other)) << "other strokes";
    // Zoomed in, the outline is sampled finer.
    const VS_Matrix saved = Ops().GetModelMatrix();
    VS_Matrix zoom = VS_Matrix::CreateIdentity();
    zoom.Scale(3.0f, 3.0f, 1.0f);
    Ops().SetModelMatrix(zoom * saved);
    const Lines zoomed = drawn(true);
    // Shows that the scale really changes the samples; otherwise the comparison that follows would
    // pass even with the old ones reused.
    EXPECT_NE(zoomed, before);
    EXPECT_EQ(drawn(false), zoomed) << "zoomed in";
    Ops().SetModelMatrix(saved);
    EXPECT_EQ(drawn(false), before) << "zoomed out";
    Drag(60, 0, 90, 20);
    ASSERT_TRUE(HasAnchorAt(90, 20));
    const Lines after = drawn(true);
    // Proves that the edit changed the drawing, so that the next comparison would catch samples
    // kept from before it.
    EXPECT_NE(after, before);
    EXPECT_EQ(drawn(false), after) << "after the edit";
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(drawn(false), before) << "after undo";
}

TEST_F(ContourEditor, QtDragsSwitchToRotatingWhileShiftIsHeldAndBack)
{
    AddLayer({Polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})});
    Click(0, -50);
    Click(0, 0, kShift); // the pivot
    // Moved to (60, 60), a quarter turn with Shift from there, then on by
    // (10, 0) once Shift is let go: the anchor ends at (-50, 60).
    Mouse(QEvent::MouseButtonPress, 50, 50);
    Mouse(QEvent::MouseMove, 60, 60);
    // The same position again, now with Shift: this move just switches the mode, and the turn is
    // measured from here.
    Mouse(QEvent::MouseMove, 60, 60, Qt::ShiftModifier);
    Mouse(QEvent::MouseMove, -60, 60, Qt::ShiftModifier);
    EXPECT_EQ(Tool().GetTransformMode(), 1);
    Mouse(QEvent::MouseMove, -60, 60);
    Mouse(QEvent::MouseMove, -50, 60);
    EXPECT_EQ(Tool().GetTransformMode(), 0);
    Mouse(QEvent::MouseButtonRelease, -50, 60);
    EXPECT_TRUE(HasAnchorAt(-50, 60));
    EXPECT_EQ(UndoSteps(), 1);
    ASSERT_TRUE(Undo().Undo());
    // Alt held from the start scales about the pivot.
    Click(0, -50);
    Mouse(QEvent::MouseButtonPress, 50, 50);
    Mouse(QEvent::MouseMove, 53, 53, Qt::AltModifier);
    Mouse(QEvent::MouseMove, 100, 100, Qt::AltModifier);
    EXPECT_EQ(Tool().GetTransformMode(), 2);
    Mouse(QEvent::MouseButtonRelease, 100, 100, Qt::AltModifier);
    const double s = std::hypot(100.0, 100.0) / 100.0;
    // The same factor of 1.414 as with direct messages, here held to the tighter 1e-3 of
    // HasAnchorAt and to an on-curve point.
    EXPECT_TRUE(HasAnchorAt(50 * s, 50 * s));
}

// A zero-length cubic and a cubic whose control points sit on its ends,
// under each kind of edit.
class ContourEditorDegenerate : public ContourEditor, public ::testing::WithParamInterface<int>
{
};

TEST_P(ContourEditorDegenerate, SegmentsWithoutLengthSurviveTheEdit)
{
    // Left open because the segments appended below bring the outline back to (-50, -50). The
    // result is the usual square with a cubic of four equal points sitting in its corner at (50,
    // -50).
    GR_BezierPath2d path = Polygon({{-50, -50}, {50, -50}}, false);
    GR_Bezier2d point(3, GR_Constants::Closed, GR_Constants::Closed);
    for (int i = 0; i < 4; ++i)
        point.SetPoint(i, GR_Point2d(50, -50));
    path.Append(point);
    GR_Bezier2d flat(3, GR_Constants::Closed, GR_Constants::Closed);
    flat.SetPoint(0, GR_Point2d(50, -50));
    // Control points on the ends give the right edge a straight course but handles of no length,
    // so a direction taken from a handle there has nothing to normalise.
    flat.SetPoint(1, GR_Point2d(50, -50));
    flat.SetPoint(2, GR_Point2d(50, 50));
    flat.SetPoint(3, GR_Point2d(50, 50));
    path.Append(flat);
    path.Append(GR_Point2d(-50, 50), true);
    path.Append(GR_Point2d(-50, -50), true);
    AddLayer({path});
    Click(0, -50);
    ASSERT_FALSE(Tool().GetAnchors().empty());
    switch (GetParam()) {
    case 0:
        Drag(50, -50, 60, -70);
        break;
    case 1:
        Drag(50, 50, 50, 30, kCtrl);
        break;
    case 2:
        Click(50, -50, kCtrl);
        break;
    case 3:
        // Pressed in the middle of the right edge, 50 pixels from either corner, so this drags the
        // segment whose handles have no length.
        Drag(50, 0, 70, 0);
        break;
    case 4:
        Click(50, -50);
        m_manager->OnClear();
        break;
    case 5:
        Tool().SmoothSelection();
        break;
    // Reached with parameter 6, the last of the range 0 to 6. Widening the range without adding a
    // case would repeat this Alt-click.
    default:
        Click(50, 10, kAlt);
        break;
    }
    // Dividing by a zero length yields NaN or infinity, and either would spread into the stored
    // points, so control points are checked as well as anchors.
    for (const GR_BezierPath2d& p : Paths())
        for (unsigned k = 0; k < p.GetNumPoints(); ++k)
            EXPECT_TRUE(std::isfinite(p.GetPoint(k).m_x) && std::isfinite(p.GetPoint(k).m_y));
    // An edit may find nothing to change and record no step, but it must not split into several.
    EXPECT_LE(UndoSteps(), 1);
    // Undoes whatever was recorded. The layer itself remains, as adding it was not a step, so the
    // original corner can be looked for.
    while (Undo().Undo()) { }
    EXPECT_TRUE(HasAnchorAt(50, -50));
}

// Anchor drag, Ctrl-drag, Ctrl-click, segment drag, delete, smooth, Alt-click.
INSTANTIATE_TEST_SUITE_P(Edits, ContourEditorDegenerate, ::testing::Range(0, 7));

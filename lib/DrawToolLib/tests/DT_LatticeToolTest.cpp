/*
 * Drives the perspective tool through view events and checks how dragging its four-cornered
 * lattice deforms the selected lines. The fixture draws two layers, of which SelectFirstLayer
 * catches only the one at the centre. Tests then drag corners or sides, and compare every line
 * point before and after, together with undo steps and the tool's state. The last test sends the
 * tool's selection through a storage file and back. A lattice must exist before Corner or
 * SideMiddle can be used.
 */
#include "DT_FreehandTestWorld.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DT_LatticeTool.h"
#include "GR_StrokeData.h"
#include "UT_UndoRedoManager.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

// The perspective tool on the 400 x 300 test view: one pixel one drawing
// unit, y upward, the origin at the centre; events go through the view.
class LatticeTool : public DT_FreehandWorld
{
protected:
    // The tool is selected and the view shown before the lines are added. The history is emptied
    // last, so that drawing the setup does not count as undo steps.
    LatticeTool()
    {
        m_application.m_toolManager = m_manager.get();
        m_view->SetEditShortcuts([this] { Undo().Undo(); }, [this] { Undo().Redo(); });
        m_manager->SelectTool(DT_DrawingToolManager::kPerspectiveTool);
        m_view->show();
        // A line and a slanted line in one layer, a second layer far off.
        AddLayer({Polyline({{-50, 0}, {50, 0}}), Polyline({{-50, -20}, {50, 20}})});
        AddLayer({Polyline({{-150, 100}, {-100, 100}})});
        Undo().ClearAll();
    }
    // Clears modifiers that a test left held after a failed ASSERT, since the toolkit keeps that
    // state beyond the fixture.
    ~LatticeTool() override
    {
        for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Control})
            QTest::keyRelease(m_view.get(), key, Qt::NoModifier);
    }

    static GR_BezierPath2d Polyline(std::initializer_list<GR_Point2d> points)
    {
        GR_BezierPath2d path;
        for (const GR_Point2d& p : points)
            path.Append(p, true);
        return path;
    }
    void AddLayer(const std::vector<GR_BezierPath2d>& paths)
    {
        bool existed = false;
        Context().LoadDrawingObj(&existed);
        std::vector<GR_StrokeData*> strokes;
        for (const GR_BezierPath2d& path : paths) {
            auto* data = new GR_StrokeData;
            data->m_path = path;
            data->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(0), 3.0f);
            strokes.push_back(data);
        }
        // All the paths go into one call and so into one layer, which is what lets a rectangle
        // select them as a single layer.
        SafeCurrentDrawingAccess(Context()).CreateLayerAbove(strokes, GR_Layer::kPen, nullptr);
    }

    DT_LatticeTool& Tool() { return Get<DT_LatticeTool>(DT_DrawingToolManager::kPerspectiveTool); }
    static QPoint Q(double x, double y) { return QPoint(int(std::lround(x)) + 200, 150 - int(std::lround(y))); }
    QPoint Corner(unsigned i) const
    {
        // The cast is needed because Tool() is not const; nothing is changed through it. at()
        // throws when there is no lattice, for example after Escape. The corner is rounded to a
        // whole pixel.
        const GR_Point2d& p = const_cast<LatticeTool*>(this)->Tool().GetManipulator().GetCurrentLattice().at(i);
        return Q(p.m_x, p.m_y);
    }
    // Side i runs from corner i to the next, and the remainder brings side 3 back to corner 0.
    // Integer division may place the point half a pixel off the true middle.
    QPoint SideMiddle(unsigned i) const
    {
        const QPoint a = Corner(i);
        const QPoint b = Corner((i + 1) % 4);
        return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    }

    void Press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(m_view.get(), Qt::LeftButton, mods, p); }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, mods, p);
    }
    // Stops halfway before going on to the end, so the tool handles an intermediate position as it
    // would in a real drag.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        Press(from, mods);
        Move(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2), mods);
        Move(to, mods);
        Release(to, mods);
    }
    // A rectangle from empty space over the first layer's lines.
    void SelectFirstLayer() { Drag(Q(-70, 40), Q(70, -40)); }

    // Every point of every visible line, bottom layer first.
    std::vector<GR_Point2d> Points()
    {
        // The fixed order of layers, strokes and points lets two results be compared directly as
        // vectors.
        std::vector<GR_Point2d> points;
        for (GR_Layer* layer : Layers())
            for (const GR_VectorStroke* stroke : *layer)
                if (stroke->GetLineStyle().IsLine())
                    for (unsigned i = 0; i < stroke->GetPath().GetNumPoints(); ++i)
                        points.push_back(stroke->GetPath().GetPoint(i));
        return points;
    }
    // Undoes everything to count, then redoes it all, so the newest state is the one left behind.
    int UndoSteps()
    {
        int n = 0;
        while (Undo().Undo())
            ++n;
        while (Undo().Redo()) { }
        return n;
    }
};

} // namespace

// Only one of the two layers may be caught. The corners are checked with inequalities, as the
// lattice may leave room around the lines, and selecting alone must not create an undo step.
TEST_F(LatticeTool, ARectangleBuildsTheLatticeAroundWhatItMeets)
{
    SelectFirstLayer();
    ASSERT_TRUE(Tool().SelectionExist());
    EXPECT_EQ(Tool().GetSelection().GetLayers().size(), 1u);
    const std::vector<GR_Point2d>& lattice = Tool().GetManipulator().GetCurrentLattice();
    ASSERT_EQ(lattice.size(), 4u);
    // Corner 0 at the left top, 2 at the right bottom, around the lines.
    EXPECT_LE(lattice[0].m_x, -50);
    EXPECT_GE(lattice[0].m_y, 20);
    EXPECT_GE(lattice[2].m_x, 50);
    EXPECT_LE(lattice[2].m_y, -20);
    // The cursor over a corner, and away from the lattice.
    EXPECT_EQ(Tool().GetCursor(UT_Point(Corner(2).x(), Corner(2).y())), RM_CursorManagerInterface::Cursor(30));
    EXPECT_EQ(Tool().GetCursor(UT_Point(Q(150, 120).x(), Q(150, 120).y())), RM_CursorManagerInterface::Cursor(27));
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

// Point lists are compared exactly, without a tolerance: refining an applied lattice must end in
// the very points that a single longer drag gives.
TEST_F(LatticeTool, TwoDragsOfTenEqualOneOfTwentyWithOneUndoStepEach)
{
    const std::vector<GR_Point2d> before = Points();
    SelectFirstLayer();
    // Kept in pixels from before any drag, so the later grab points are offsets from the original
    // corner and not from wherever it has moved.
    const QPoint corner = Corner(2);
    Drag(corner, corner + QPoint(10, 0));
    const std::vector<GR_Point2d> once = Points();
    EXPECT_NE(once, before);
    EXPECT_EQ(Tool().GetDragState(), DT_LatticeTool::kApplied);
    Drag(corner + QPoint(10, 0), corner + QPoint(20, 0));
    const std::vector<GR_Point2d> twice = Points();
    // UndoSteps redoes what it undid, so the drawing again shows both drags when the next Undo
    // takes back the second.
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Lattice"));
    // Undoing the second step gives the first back, lattice and tool state
    // with it, so that a further drag refines from there.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Points(), once);
    EXPECT_EQ(Tool().GetDragState(), DT_LatticeTool::kApplied);
    EXPECT_TRUE(Tool().HasPreviousApplication());
    ASSERT_EQ(Tool().GetManipulator().GetCurrentLattice().size(), 4u);
    EXPECT_EQ(Corner(2), corner + QPoint(10, 0));
    Drag(corner + QPoint(10, 0), corner + QPoint(20, 0));
    EXPECT_EQ(Points(), twice);
    // From the start again, one drag of 20.
    while (Undo().Undo()) { }
    EXPECT_EQ(Points(), before);
    // Escape drops the old selection, and a new rectangle builds a fresh lattice around the
    // restored lines, so the same corner pixel can be grabbed again.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    SelectFirstLayer();
    Drag(corner, corner + QPoint(20, 0));
    EXPECT_EQ(Points(), twice);
    // The two earlier steps had been undone, and the new drag replaces them in the history.
    EXPECT_EQ(UndoSteps(), 1);
}

// Without Ctrl being held the side's corners would not be placed about its middle. Corner 2 is
// expected at the middle plus the drag and corner 1 at the middle minus it.
TEST_F(LatticeTool, CtrlOnASidePlacesItsCornersSymmetricallyAndEscapeKeepsTheResult)
{
    SelectFirstLayer();
    // Copied and not referenced, because the drag changes the lattice these are read from.
    const GR_Point2d c1 = Tool().GetManipulator().GetCurrentLattice()[1];
    const GR_Point2d c2 = Tool().GetManipulator().GetCurrentLattice()[2];
    const GR_Point2d centre((c1.m_x + c2.m_x) / 2, (c1.m_y + c2.m_y) / 2);
    // The bottom side, from corner 1 to corner 2, dragged by (10, -10).
    const QPoint side = SideMiddle(1);
    QTest::keyPress(m_view.get(), Qt::Key_Control, Qt::ControlModifier);
    // Ten pixels down the screen are -10 in drawing units, so the difference (10, -10) puts corner
    // 2 at the centre plus (10, -10) and corner 1 at the centre plus (-10, 10).
    Drag(side, side + QPoint(10, 10), Qt::ControlModifier);
    QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
    const std::vector<GR_Point2d>& lattice = Tool().GetManipulator().GetCurrentLattice();
    ASSERT_EQ(lattice.size(), 4u);
    EXPECT_NEAR(lattice[2].m_x, centre.m_x + 10, 1e-9);
    EXPECT_NEAR(lattice[2].m_y, centre.m_y - 10, 1e-9);
    EXPECT_NEAR(lattice[1].m_x, centre.m_x - 10, 1e-9);
    EXPECT_NEAR(lattice[1].m_y, centre.m_y + 10, 1e-9);
    const std::vector<GR_Point2d> applied = Points();
    EXPECT_EQ(UndoSteps(), 1);
    // Escape lets go of the selection, the lattice and the stored copies, but the deformed lines
    // and their single undo step remain.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_FALSE(Tool().SelectionExist());
    EXPECT_TRUE(Tool().GetManipulator().GetCurrentLattice().empty());
    EXPECT_FALSE(Tool().HasStoredCopies());
    EXPECT_EQ(Points(), applied);
    EXPECT_EQ(UndoSteps(), 1);
}

// Takes one record through three outcomes: a full return on its own drawing, an exception when it
// is cut short, and a plain false on another drawing.
TEST_F(LatticeTool, TheStoredRecordComesBackOnlyOnItsOwnDrawing)
{
    SelectFirstLayer();
    const QPoint corner = Corner(2);
    Drag(corner, corner + QPoint(10, 0));
    DB_MemFile file;
    {
        CPersistentStore store(file, true);
        ASSERT_TRUE(Tool().StoreSelection(store));
    }
    // A copy, since Escape empties the tool's lattice and the values are compared after the
    // return.
    const std::vector<GR_Point2d> lattice = Tool().GetManipulator().GetCurrentLattice();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    ASSERT_FALSE(Tool().SelectionExist());
    file.Reset();
    {
        CPersistentStore store(file, true);
        EXPECT_TRUE(Tool().RestoreSelection(store));
    }
    EXPECT_TRUE(Tool().SelectionExist());
    EXPECT_EQ(Tool().GetDragState(), DT_LatticeTool::kApplied);
    EXPECT_TRUE(Tool().HasStoredCopies());
    EXPECT_TRUE(Tool().HasPreviousApplication());
    EXPECT_EQ(Tool().GetManipulator().GetCurrentLattice(), lattice);
    // A cut record is the storage error; on another drawing it resets.
    const uint64_t size = file.GetLength();
    // One cut falls in the middle and one only 4 bytes before the end, so even a nearly complete
    // record has to throw.
    for (uint64_t cut : {size / 2, size - 4}) {
        DB_MemFile part;
        std::vector<char> bytes(static_cast<size_t>(cut));
        // The file is rewound in every round, because reading has moved its position.
        file.Reset();
        file.Read(bytes.data(), uint32_t(cut));
        part.Write(bytes.data(), uint32_t(cut));
        part.Reset();
        CPersistentStore store(part, true);
        EXPECT_THROW(Tool().RestoreSelection(store), DB_Exception);
    }
    // The record is whole this time, so the refusal comes from the change of drawing and is
    // reported by the return value instead of an exception.
    MoveTo(2, kInk);
    Notice();
    file.Reset();
    CPersistentStore store(file, true);
    EXPECT_FALSE(Tool().RestoreSelection(store));
    EXPECT_FALSE(Tool().SelectionExist());
    EXPECT_FALSE(Tool().HasPreviousApplication());
}

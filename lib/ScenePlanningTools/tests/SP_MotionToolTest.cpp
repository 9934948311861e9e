#include "SP_TestWorld.h"

#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CSpline.h"
#include "SP_CanvasControlPointTool.h"
#include "SP_PickableLevelObj.h"
#include "SP_PickableSplinePointObj.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <utility>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

int g_beeps = 0;

// The test views show world x and y at 100 pixels a unit from (100, 100),
// y upwards; depth is not shown.
QPoint Pixel(double x, double y)
{
    return QPoint(int(std::lround(100.0 + 100.0 * x)), int(std::lround(100.0 - 100.0 * y)));
}

class MotionTool : public SP_ManagerWorld
{
protected:
    MotionTool()
    {
        g_beeps = 0;
        SP_CanvasControlPointTool::SetBeepFunction([] { ++g_beeps; });
        m_manager->SelectTool(Tool::kMotionTool);
        Select(kPeg, 4);
        while (Undo().Undo()) { }
    }
    ~MotionTool() override { SP_CanvasControlPointTool::SetBeepFunction(nullptr); }

    // A path through the keys, each locked in time: straight segments, or a
    // spline.
    void SetPath(const std::vector<std::pair<C3DPoint, int>>& keys, bool spline = false)
    {
        C3DFunction* path = spline ? static_cast<C3DFunction*>(new CCatmullCurve(C3DPoint(),
                                int16_t(keys.front().second), keys.front().first, Peg().GetPegVelocityBox()))
                                   : new C3DInterpolation(C3DPoint(), int16_t(keys.front().second), keys.front().first);
        for (size_t i = 1; i < keys.size(); ++i) {
            int16_t number = 0;
            path->AddPoint(false, keys[i].first, keys[i].second, number, true, false, 0.0);
        }
        Peg().SetPegMotionPath(path);
    }
    C3DFunction& Path() { return *Peg().GetPegMotionPath(); }
    int Keys() { return int(std::as_const(Path()).GetPointList().size()); }
    const C3DFunctionPoint& Key(int i) { return *std::as_const(Path()).GetPointList()[size_t(i)]; }

    void Mouse(SP_TestSceneView& view, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    // A click on the peg's path at the pixel.
    void ClickPath(SP_TestSceneView& view, QPoint at, Qt::KeyboardModifiers modifiers)
    {
        view.ClearPickables();
        view.Draw(at.x(), at.y(), std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), false));
        Mouse(view, QEvent::MouseButtonPress, at, modifiers);
        Mouse(view, QEvent::MouseButtonRelease, at, modifiers);
    }
    void Key(SP_TestSceneView& view, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &release);
    }
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        while (Undo().Redo()) { }
        return steps;
    }
};

// Shift adds a key free in time where the path was clicked (on a spline,
// whose frames do not follow its length), Alt one locked on the nearest
// free whole frame (the neighbour on the side of the click when that one is
// taken, the beep when both are), a plain click nothing and starts no drag.
TEST_F(MotionTool, ClicksOnThePathAddKeysByModifier)
{
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool spline;
        std::vector<int> taken;
        int added;
        bool locked;
        double frame;
        int beeps;
    } cases[] = {
        {"plain", {}, true, {}, 0, false, 0.0, 0},
        {"shift", Qt::ShiftModifier, true, {}, 1, false, -1.0, 0},
        {"alt", Qt::AltModifier, false, {}, 1, true, 3.0, 0},
        {"alt on a key", Qt::AltModifier, false, {3}, 1, true, 4.0, 0},
        {"alt with both taken", Qt::AltModifier, false, {3, 4}, 0, false, 0.0, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<C3DPoint, int>> keys {{C3DPoint(0.0f, 0.0f, -1.0f), 0}};
        for (int f : c.taken)
            keys.push_back({C3DPoint(0.1f * float(f), 0.0f, -1.0f), f});
        keys.push_back({C3DPoint(1.0f, 0.0f, -1.0f), 10});
        SetPath(keys, c.spline);
        Select(kPeg, 4);
        g_beeps = 0;
        const int before = Keys();
        ClickPath(*m_top, Pixel(0.302, 0.0), c.modifiers);
        EXPECT_EQ(Keys() - before, c.added) << c.name;
        EXPECT_EQ(g_beeps, c.beeps) << c.name;
        EXPECT_FALSE(m_manager->GetCurrentTool()->InInteractiveMode()) << c.name;
        if (c.added == 0) {
            EXPECT_EQ(UndoSteps(), 0) << c.name;
            continue;
        }
        AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
        ASSERT_EQ(iterator.GetSelectionType(), AS_CellIterator::kSplinePointSelection) << c.name;
        const C3DFunctionPoint& key = *iterator.GetSelectedSplinePoint();
        EXPECT_EQ(key.GetLockedInTime(), c.locked) << c.name;
        if (c.frame >= 0.0)
            EXPECT_EQ(key.m_frame, c.frame) << c.name;
        else
            EXPECT_NEAR(key.m_position.GetX(), 0.302, 0.01) << c.name;
        EXPECT_EQ(UndoSteps(), 1) << c.name;
        while (Undo().Undo()) { }
    }
}

// In the camera view (the eye at the origin, looking down -z) the part of a
// path behind the eye is never hit, of two hits the nearer wins, and a
// segment seen end-on (no length on screen) is passed over.
TEST_F(MotionTool, CameraViewHitsTheNearestVisiblePart)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<C3DPoint, int>> keys;
        int added;
        double frame;
    } cases[] = {
        {"nearer of two", {{C3DPoint(0, 0, -1), 0}, {C3DPoint(0.8f, 0, -1), 8}, {C3DPoint(0, 0, -4), 16}}, 1, 4.0},
        {"behind the eye", {{C3DPoint(0, 0, 1), 0}, {C3DPoint(0.8f, 0, 1), 8}, {C3DPoint(0, 0, -4), 16}}, 1, 12.0},
        {"end-on", {{C3DPoint(0.4f, 0, -1), 0}, {C3DPoint(0.4f, 0, -3), 8}}, 0, 0.0},
    };
    for (const auto& c : cases) {
        SetPath(c.keys);
        Select(kPeg, 4);
        const int before = Keys();
        ClickPath(*m_camera, Pixel(0.4, 0.0), Qt::ShiftModifier);
        ASSERT_EQ(Keys() - before, c.added) << c.name;
        if (c.added)
            EXPECT_NEAR(AS_GlobalCellIteratorObservable().GetSelectedSplinePoint()->m_frame, c.frame, 0.2) << c.name;
        while (Undo().Undo()) { }
    }
}

// Delete removes the selected key unless it ends the path; the key that
// followed is selected then.
TEST_F(MotionTool, DeleteKeepsTheEndsAndSelectsTheNextKey)
{
    const struct
    {
        int selected;
        int keys;
        int selectedAfter;
        double frameAfter;
    } cases[] = {{0, 4, 0, 0.0}, {3, 4, 3, 12.0}, {1, 3, 1, 8.0}};
    m_application.m_focus = m_top.get();
    for (const auto& c : cases) {
        SetPath(
            {{C3DPoint(0, 0, 0), 0}, {C3DPoint(0.2f, 0, 0), 4}, {C3DPoint(0.4f, 0, 0), 8}, {C3DPoint(0.6f, 0, 0), 12}});
        AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
        iterator.SelectSplinePoint(Level(kPeg), c.selected);
        Key(*m_top, Qt::Key_Delete);
        EXPECT_EQ(Keys(), c.keys) << c.selected;
        ASSERT_EQ(iterator.GetSelectionType(), AS_CellIterator::kSplinePointSelection) << c.selected;
        EXPECT_EQ(iterator.GetSelectedSplinePointIndex(), c.selectedAfter) << c.selected;
        EXPECT_EQ(iterator.GetSelectedSplinePoint()->m_frame, c.frameAfter) << c.selected;
    }
}

// Dragging a child of the selected peg drags the peg's key at the current
// frame in the view's plane only: the top view (looking down, z towards the
// bottom of the screen) changes x and z, the side view (looking along -x)
// y and z, the camera view x and y, or with Alt depth alone.
TEST_F(MotionTool, ChildDragMovesThePegKeyInTheViewsPlane)
{
    // Rows: where world x, y and z go in the view.
    const float top[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    const float side[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    m_top->GetGrOps()->SetViewMatrix(VS_Matrix(top));
    m_side->GetGrOps()->SetViewMatrix(VS_Matrix(side));
    const struct
    {
        const char* name;
        SP_TestSceneView* view;
        Qt::KeyboardModifiers modifiers;
        bool x, y, z;
    } cases[] = {
        {"top", m_top.get(), {}, true, false, true},
        {"side", m_side.get(), {}, false, true, true},
        {"camera", m_camera.get(), {}, true, true, false},
        {"camera with alt: depth", m_camera.get(), Qt::AltModifier, false, false, true},
    };
    // A peg that neither turns nor scales, so that its key moves as its child.
    Peg().SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 11, 0.0, true));
    Peg().SetPegSkewingAngle(new CSpline(0.0f, 0, 0.0, 11, 0.0, true));
    Peg().SetPegScaleEW(new CSpline(1.0f, 0, 1.0, 11, 1.0, true));
    Peg().SetPegScaleNS(new CSpline(1.0f, 0, 1.0, 11, 1.0, true));
    for (const auto& c : cases) {
        SetPath({{C3DPoint(0, 0, 0), 0}, {C3DPoint(1, 1, 1), 11}});
        Select(kPeg, 4);
        const C3DPoint before = Peg().GetPegMotionPathValueAt(4);
        c.view->ClearPickables();
        c.view->Draw(50, 50, std::make_unique<SP_PickableBaseLevelObj>(&Element()));
        Mouse(*c.view, QEvent::MouseButtonPress, QPoint(50, 50), c.modifiers);
        Mouse(*c.view, QEvent::MouseMove, QPoint(80, 30), c.modifiers);
        Mouse(*c.view, QEvent::MouseButtonRelease, QPoint(80, 30), c.modifiers);
        const C3DPoint after = Peg().GetPegMotionPathValueAt(4);
        if (c.modifiers == Qt::AltModifier) {
            // 30 units a pixel, 20 pixels up: towards the camera.
            EXPECT_NEAR(after.GetZ() - before.GetZ(), -600.0f, 1e-2f) << c.name;
        }
        EXPECT_EQ(std::fabs(after.GetX() - before.GetX()) > 1e-4f, c.x) << c.name;
        EXPECT_EQ(std::fabs(after.GetY() - before.GetY()) > 1e-4f, c.y) << c.name;
        EXPECT_EQ(std::fabs(after.GetZ() - before.GetZ()) > 1e-4f, c.z) << c.name;
        EXPECT_EQ(UndoSteps(), 1) << c.name;
        EXPECT_FALSE(m_manager->GetCurrentTool()->InInteractiveMode()) << c.name;
        while (Undo().Undo()) { }
    }
}

// Shift-click on a key locked in time goes to the key's frame and selects
// it; on a key free in time, or without Shift, the frame stays.
TEST_F(MotionTool, ShiftClickOnALockedKeyGoesToItsFrame)
{
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool locked;
        int frame;
    } cases[] = {
        {"shift on a locked key", Qt::ShiftModifier, true, 8},
        {"shift on a free key", Qt::ShiftModifier, false, 2},
        {"no shift", {}, true, 2},
    };
    AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
    for (const auto& c : cases) {
        SetPath({{C3DPoint(0, 0, 0), 0}, {C3DPoint(0.4f, 0, 0), 8}, {C3DPoint(0.8f, 0, 0), 11}});
        Path().GetFunctionPoint(1)->SetLockInTime(c.locked);
        Select(kPeg, 2);
        m_top->ClearPickables();
        m_top->Draw(140, 100, std::make_unique<SP_PickableSplinePointObj>(Level(kPeg), 1));
        Mouse(*m_top, QEvent::MouseButtonPress, QPoint(140, 100), c.modifiers);
        Mouse(*m_top, QEvent::MouseButtonRelease, QPoint(140, 100), c.modifiers);
        EXPECT_EQ(iterator.GetCurrentFrame(), c.frame) << c.name;
        ASSERT_EQ(iterator.GetSelectionType(), AS_CellIterator::kSplinePointSelection) << c.name;
        EXPECT_EQ(iterator.GetSelectedSplinePointIndex(), 1) << c.name;
        EXPECT_EQ(Keys(), 3) << c.name;
        EXPECT_EQ(UndoSteps(), 0) << c.name;
    }
}

// A temporary tool (Ctrl: select) that left no peg selected hands the peg
// and its key back when it goes, unless it deleted the peg (then nothing is
// selected); a peg it picked stays selected as it is.
TEST_F(MotionTool, TheSelectionOutlivesATemporaryTool)
{
    const struct
    {
        const char* name;
        bool pegPickedMeanwhile; // else the selection emptied
        bool pegDeleted;
        uint32_t selectionType; // 0: nothing selected
    } cases[] = {
        {"the key back", false, false, AS_CellIterator::kSplinePointSelection},
        {"the peg itself picked", true, false, AS_CellIterator::kPegSelection},
        {"the peg deleted", false, true, 0},
    };
    m_camera->show();
    AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
    for (const auto& c : cases) {
        SetPath({{C3DPoint(0, 0, 0), 0}, {C3DPoint(0.2f, 0, 0), 4}, {C3DPoint(0.4f, 0, 0), 8}});
        iterator.SelectSplinePoint(Level(kPeg), 1);
        QTest::keyPress(m_camera.get(), Qt::Key_Control, Qt::ControlModifier);
        ASSERT_TRUE(m_manager->IsInOverrideMode()) << c.name;
        if (c.pegPickedMeanwhile)
            Select(kPeg, 4);
        else
            iterator.SetEmptySelection();
        if (c.pegDeleted)
            Scene()->DeleteLevel(kPeg, false);
        QTest::keyRelease(m_camera.get(), Qt::Key_Control, Qt::NoModifier);
        ASSERT_FALSE(m_manager->IsInOverrideMode()) << c.name;
        EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kMotionTool) << c.name;
        EXPECT_EQ(iterator.IsEmptySelection(), c.selectionType == 0) << c.name;
        if (c.selectionType != 0) {
            EXPECT_EQ(iterator.GetSelectionType(), c.selectionType) << c.name;
            EXPECT_EQ(iterator.GetCurrentLevelPtr(), Level(kPeg)) << c.name;
        }
        if (c.selectionType == AS_CellIterator::kSplinePointSelection) {
            EXPECT_EQ(iterator.GetSelectedSplinePointIndex(), 1) << c.name;
        }
    }
}

// Leaving the tool with a key selected leaves its peg selected.
TEST_F(MotionTool, LeavingTheToolSelectsThePeg)
{
    AS_GlobalCellIteratorObservable().SelectSplinePoint(Level(kPeg), 1);
    m_manager->SelectTool(Tool::kSelectTool);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetSelectionType(), AS_CellIterator::kPegSelection);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr(), Level(kPeg));
}

} // namespace

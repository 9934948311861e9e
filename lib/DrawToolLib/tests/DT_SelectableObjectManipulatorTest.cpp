/*
 * Checks the manipulator's geometry on bare device points, with no tool or drawing behind it. A
 * press is first offered to the hit test, which sets handle and mode; the following move computes
 * a transformation that stays in the manipulator for the test to read, and the button release ends
 * the gesture. The scale of one unit to a pixel makes the expected numbers easy to work out by
 * hand. Modifier keys reach the manipulator through Qt's application state and not as arguments,
 * so a drag has to hold them while it runs.
 */
#include "DT_SelectableObjectManipulator.h"
#include "CCanvas.h"
#include "CGraphicOps.h"
#include "DT_TestWorld.h"
#include "GR_Box2d.h"
#include "UT_Point.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Manipulator = DT_SelectableObjectManipulator;

// A 256 pixel view at one drawing unit a pixel, the drawing's origin in its
// middle: device (128 + x, 128 - y). The selection box spans 80 by 40
// units about the origin, so the frame is the device rectangle (88, 108) to
// (168, 148).
class ObjectManipulator : public ::testing::Test
{
protected:
    ObjectManipulator()
    {
        m_ops.SetWindowCoord(0, 0, 256, 256);
        // The projection maps 128 units to 1, half the width of the view, so 256 pixels show x and
        // y from -128 to 128.
        m_ops.SetProjectionMatrix(VS_Matrix::CreateScale(VS_Vector(1.0f / 128, 1.0f / 128, 1.0f)));
        m_box.SetPoints(GR_Point2d(-40, -20), GR_Point2d(40, 20));
    }
    ~ObjectManipulator() override { Hold({}); }

    // The manipulator reads the modifier keys held now.
    void Hold(Qt::KeyboardModifiers keys)
    {
        // One release serves Shift and Alt alike: what counts is the empty modifier set that the
        // event carries.
        if (keys == Qt::NoModifier)
            QTest::keyRelease(&m_keys, Qt::Key_Shift, Qt::NoModifier);
        else
            QTest::keyPress(&m_keys, keys & Qt::AltModifier ? Qt::Key_Alt : Qt::Key_Shift, keys);
    }
    // For example, the device point (88, 108) is (-40, 20), the top left corner of the box.
    GR_Point2d Model(double x, double y)
    {
        GR_Point2d model;
        m_ops.DeviceToModel(GR_Point2d(x, y), model);
        return model;
    }
    // A drag from one device point to another; the transformation is left
    // in the manipulator.
    void Drag(Manipulator& m, UT_Point from, UT_Point to, Qt::KeyboardModifiers keys)
    {
        // Must come before the hit test and last until after the move, as the keys are read while
        // those calls run.
        Hold(keys);
        // A hit has already set the handle and its mode. OnButtonDown is called just for a press
        // off the handles, where it starts a move; its false says that something is selected.
        if (!m.GeometricPicking(from, m_ops, m_box))
            m.OnButtonDown(from, m_canvas, m_ops, false);
        CGraphicOps feedback;
        m.OnMouseMove(to, m_canvas, m_ops, m_box, feedback);
        Hold({});
    }
    // The box round all four transformed corners. Two opposite corners would not do, since after a
    // turn of 45 degrees, say, they no longer span it.
    static GR_Box2d Transformed(const GR_Box2d& box, const Manipulator& m)
    {
        GR_Box2d out;
        for (const GR_Point2d& p :
            {box.m_min, box.m_max, GR_Point2d(box.m_min.m_x, box.m_max.m_y), GR_Point2d(box.m_max.m_x, box.m_min.m_y)})
            out.AddClosed(m.TransformPoint(p));
        return out;
    }

    // Declared first because members are built in this order and a QWidget needs the application
    // to exist.
    QApplication& m_application = DT_TestApplication();
    // Serves as the target for key events and is not shown.
    QWidget m_keys;
    CGraphicOps m_ops;
    CCanvas m_canvas;
    GR_Box2d m_box;
};

void ExpectNear(const GR_Point2d& actual, const GR_Point2d& expected, const char* name)
{
    EXPECT_NEAR(actual.m_x, expected.m_x, 1e-3) << name;
    EXPECT_NEAR(actual.m_y, expected.m_y, 1e-3) << name;
}

// The hit test reads the row above the pointer: each row names the tested
// device point, and the pointer lies one pixel below it.
TEST_F(ObjectManipulator, HandlesAreHitStrictlyWithinFourPixelsThePivotFirst)
{
    struct Case
    {
        int x;
        int row;
        GR_Vector2d pivotOffset;
        int32_t handle;
        int32_t mode;
    };
    // The corner lies at (88, 108): points 3 pixels off hit it, points 4 off, such as 92 or 84,
    // miss. The rotate handle sits at (188, 128), 20 pixels right of the frame, so 185 hits while
    // 184 and 192 miss. The pivot offset (-40, 20) is counted from the box centre with y upward,
    // which puts the pivot on that same corner.
    const Case cases[] = {
        {88, 108, {}, Manipulator::kTopLeft, Manipulator::kScaleBoth},
        {91, 108, {}, Manipulator::kTopLeft, Manipulator::kScaleBoth},
        {85, 108, {}, Manipulator::kTopLeft, Manipulator::kScaleBoth},
        {88, 111, {}, Manipulator::kTopLeft, Manipulator::kScaleBoth},
        {88, 105, {}, Manipulator::kTopLeft, Manipulator::kScaleBoth},
        {92, 108, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {84, 108, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {88, 112, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {88, 104, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {88, 128, {}, Manipulator::kLeft, Manipulator::kScaleHorizontal},
        {88, 148, {}, Manipulator::kBottomLeft, Manipulator::kScaleBoth},
        {128, 108, {}, Manipulator::kTop, Manipulator::kScaleVertical},
        {128, 148, {}, Manipulator::kBottom, Manipulator::kScaleVertical},
        {168, 108, {}, Manipulator::kTopRight, Manipulator::kScaleBoth},
        {168, 128, {}, Manipulator::kRight, Manipulator::kScaleHorizontal},
        {168, 148, {}, Manipulator::kBottomRight, Manipulator::kScaleBoth},
        {188, 128, {}, Manipulator::kRotateHandle, Manipulator::kRotate},
        {185, 131, {}, Manipulator::kRotateHandle, Manipulator::kRotate},
        {184, 128, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {192, 128, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {128, 128, {}, Manipulator::kPivotHandle, Manipulator::kMovePivot},
        {131, 125, {}, Manipulator::kPivotHandle, Manipulator::kMovePivot},
        {132, 128, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        {108, 118, {}, Manipulator::kNoHandle, Manipulator::kIdle},
        // A pivot moved onto a corner wins over the corner.
        {88, 108, {-40, 20}, Manipulator::kPivotHandle, Manipulator::kMovePivot},
    };
    for (const Case& c : cases) {
        // Undoes the one-row shift of the hit test, so that the table can name the tested row
        // itself.
        const UT_Point pointer(c.x, c.row + 1);
        Manipulator m;
        m.m_pivotOffset = c.pivotOffset;
        // The static test takes the pivot's position, while the member below adds its offset to
        // the box centre. The centre is the origin here, so both must agree.
        EXPECT_EQ(Manipulator::AnalyzePoint(pointer, m_ops, m_box, GR_Point2d() + c.pivotOffset), c.handle)
            << c.x << ',' << c.row;
        EXPECT_EQ(m.GeometricPicking(pointer, m_ops, m_box), c.handle != Manipulator::kNoHandle);
        EXPECT_EQ(m.m_handle, c.handle) << c.x << ',' << c.row;
        EXPECT_EQ(m.m_mode, c.mode) << c.x << ',' << c.row;
    }
}

// Scaling works in device space about the opposite side or corner, or with
// Alternate about the pivot; Shift evens the factors keeping their signs.
TEST_F(ObjectManipulator, ScaleFactorsFollowThePointerAboutTheirPivot)
{
    struct Case
    {
        const char* name;
        UT_Point from;
        UT_Point to;
        GR_Vector2d pivotOffset;
        Qt::KeyboardModifiers keys;
        double sx;
        double sy;
        GR_Point2d fixed; // device
    };
    // A factor is the pointer's distance from the fixed point over its distance at the press. For
    // the first corner that is 160 / 80 = 2 across and 50 / 40 = 1.25 down. Shift uses the larger
    // size for both: across the pivot the factors -80 / 80 = -1 and 10 / 40 = 0.25 become -1 and
    // 1, each with its own sign.
    const Case cases[] = {
        {"corner", {168, 148}, {248, 158}, {}, Qt::NoModifier, 2, 1.25, {88, 108}},
        {"corner, shift", {168, 148}, {248, 158}, {}, Qt::ShiftModifier, 2, 2, {88, 108}},
        {"corner, shift, across the pivot", {168, 148}, {8, 118}, {}, Qt::ShiftModifier, -1, 1, {88, 108}},
        {"opposite corner", {88, 108}, {48, 88}, {}, Qt::NoModifier, 1.5, 1.5, {168, 148}},
        {"side", {168, 128}, {208, 140}, {}, Qt::NoModifier, 1.5, 1, {88, 128}},
        {"side, shift", {168, 128}, {208, 140}, {}, Qt::ShiftModifier, 1.5, 1.5, {88, 128}},
        {"top side, shift", {128, 108}, {140, 88}, {}, Qt::ShiftModifier, 1.5, 1.5, {128, 148}},
        {"pointer level with the pivot", {168, 148}, {88, 158}, {}, Qt::NoModifier, 1.0 / 80, 1.25, {88, 108}},
        {"alternate: the moved pivot", {168, 148}, {248, 168}, {-40, 0}, Qt::AltModifier, 2, 2, {88, 128}},
        {"button down level with the pivot", {168, 128}, {200, 128}, {40, 10}, Qt::AltModifier, 1, 1, {168, 118}},
    };
    for (const Case& c : cases) {
        Manipulator m;
        m.m_pivotOffset = c.pivotOffset;
        Drag(m, c.from, c.to, c.keys);
        const GR_Matrix2x3& t = m.m_transformation;
        // Two cases guard against zero distances. A pointer level with the pivot counts as one
        // pixel away, giving 1 / 80 and not a box of no width. A press level with the pivot leaves
        // nothing to divide by, and the factor stays 1.
        EXPECT_NEAR(t.m_xAxis.m_x, c.sx, 1e-4) << c.name;
        EXPECT_NEAR(t.m_yAxis.m_y, c.sy, 1e-4) << c.name;
        // A scale must bring in neither rotation nor shear.
        EXPECT_NEAR(t.m_xAxis.m_y, 0.0, 1e-6) << c.name;
        EXPECT_NEAR(t.m_yAxis.m_x, 0.0, 1e-6) << c.name;
        const GR_Point2d fixed = Model(c.fixed.m_x, c.fixed.m_y);
        // The factors say nothing about the translation; a point that maps to itself proves that
        // the scale is taken about the right place.
        ExpectNear(m.TransformPoint(fixed), fixed, c.name);
    }
}

// The rotate handle turns the selection with the pointer about the pivot,
// with Shift in steps of 15 degrees, with Alternate about the box centre.
TEST_F(ObjectManipulator, RotationFollowsThePointerAndSnapsToFifteenDegrees)
{
    struct Case
    {
        const char* name;
        UT_Point to;
        bool snap;
        GR_Vector2d pivotOffset;
        Qt::KeyboardModifiers keys;
        double degrees;
        GR_Point2d fixed; // model
    };
    // From the rotate handle, 60 units right of the centre.
    const Case cases[] = {
        {"7.4 degrees", {1128, -2}, false, {}, Qt::NoModifier, 7.406, {}},
        {"7.4 degrees snapped", {1128, -2}, true, {}, Qt::NoModifier, 0, {}},
        {"7.6 degrees snapped", {1128, -6}, true, {}, Qt::NoModifier, 15, {}},
        {"-7.6 degrees snapped", {1128, 262}, true, {}, Qt::NoModifier, -15, {}},
        {"a quarter turn keeps the centre", {128, -872}, true, {}, Qt::NoModifier, 90, {}},
        {"about the moved pivot", {128, -872}, false, {20, 0}, Qt::NoModifier, 91.146, {20, 0}},
        {"alternate: about the centre", {128, -872}, false, {20, 0}, Qt::AltModifier, 90, {}},
    };
    for (const Case& c : cases) {
        Manipulator m;
        m.m_pivotOffset = c.pivotOffset;
        // Snapping is switched on through the field here, without the Shift key.
        m.m_snapRotation = c.snap;
        // The press is level with the pivot, at angle 0, so the target's direction is the whole
        // turn. (1128, -2) is 1000 right and 130 up, about 7.4 degrees, which snaps to 0; at 134
        // up it is about 7.6 and snaps to 15. Seen from the pivot at (20, 0), the point (128,
        // -872) is 20 left and 1000 up, hence 91.146 and not 90.
        Drag(m, UT_Point(188, 128), c.to, c.keys);
        ASSERT_EQ(m.m_mode, Manipulator::kRotate) << c.name;
        const GR_Vector2d axis = m.m_transformation.m_xAxis;
        EXPECT_NEAR(std::atan2(axis.m_y, axis.m_x) * 180.0 / std::numbers::pi, c.degrees, 1e-2) << c.name;
        ExpectNear(m.TransformPoint(c.fixed), c.fixed, c.name);
    }
}

// A move follows the pointer, limited to the view when asked, also in a
// view turned half way round; the feedback context draws through it.
TEST_F(ObjectManipulator, MovesFollowThePointerWithinTheView)
{
    struct Case
    {
        const char* name;
        bool keepInView;
        bool turnedView;
        UT_Point to;
        GR_Vector2d translation;
    };
    // The press is at (128, 118), so the free move to (400, -50) gives 272 right and 168 up. Kept
    // in view, the pointer stops at (256, 0), leaving 128 and 118. In the turned view both signs
    // change: (200, 100) gives -72 and -18, and a pointer at -100 stops at 0, which gives +128.
    const Case cases[] = {
        {"free", false, false, {400, -50}, {272, 168}},
        {"kept in view", true, false, {400, -50}, {128, 118}},
        {"inside the view", true, false, {200, 100}, {72, 18}},
        {"inside a turned view", true, true, {200, 100}, {-72, -18}},
        {"beyond a turned view", true, true, {-100, 100}, {128, -18}},
    };
    for (const Case& c : cases) {
        // Set in each case, also to identity, because the cases share the context and a turned
        // view would carry over.
        m_ops.SetViewMatrix(
            c.turnedView ? VS_Matrix::CreateScale(VS_Vector(-1.0f, -1.0f, 1.0f)) : VS_Matrix::CreateIdentity());
        Manipulator m;
        m.m_keepInView = c.keepInView;
        const UT_Point from(128, 118);
        // The point is about ten pixels from both the pivot and the top handle, so the press falls
        // through to a move.
        ASSERT_FALSE(m.GeometricPicking(from, m_ops, m_box));
        m.OnButtonDown(from, m_canvas, m_ops, false);
        CGraphicOps feedback;
        m.OnMouseMove(c.to, m_canvas, m_ops, m_box, feedback);
        ASSERT_EQ(m.m_mode, Manipulator::kMove) << c.name;
        ExpectNear(m.TransformPoint(GR_Point2d()), GR_Point2d() + c.translation, c.name);
        GR_Point2d drawn;
        GR_Point2d moved;
        // The unmoved corner drawn through the feedback context must land where the moved corner
        // lands in the ordinary one; callers can thus draw the selection unchanged.
        feedback.ModelToDevice(m_box.m_max, drawn);
        m_ops.ModelToDevice(m_box.m_max + c.translation, moved);
        ExpectNear(drawn, moved, c.name);
    }
}

// After a scale or a rotation the pivot mark stays where it was in the
// drawing; after a move it goes with the selection.
TEST_F(ObjectManipulator, ThePivotMarkStaysAfterARotationAndTravelsWithAMove)
{
    Manipulator m;
    m.m_pivotOffset = GR_Vector2d(20, 10);
    // Seen from the pivot, the pointer goes from (40, -10) to (10, 40), about 90 degrees, and
    // snapping makes the quarter turn exact.
    m.m_snapRotation = true;
    // A quarter turn about the pivot, device (148, 118).
    Drag(m, UT_Point(188, 128), UT_Point(158, 78), Qt::NoModifier);
    ASSERT_EQ(m.m_mode, Manipulator::kRotate);
    const GR_Box2d turned = Transformed(m_box, m);
    // After a quarter turn the width is the former height, 40.
    ASSERT_NEAR(turned.GetWidth(), 40, 1e-3);
    // The release is given the box as it is after the turn. Its centre has gone from (0, 0) to
    // (30, -10), so the offset has to become (-10, 20) for the mark to stay at (20, 10).
    m.OnButtonUp(turned);
    EXPECT_EQ(m.m_mode, Manipulator::kIdle);
    ExpectNear(turned.GetCenter() + m.m_pivotOffset, GR_Point2d(20, 10), "after the turn");
    EXPECT_EQ(Manipulator::AnalyzePoint(UT_Point(148, 119), m_ops, turned, turned.GetCenter() + m.m_pivotOffset),
        Manipulator::kPivotHandle);

    const GR_Vector2d offset = m.m_pivotOffset;
    Drag(m, UT_Point(158, 128), UT_Point(168, 128), Qt::NoModifier);
    ASSERT_EQ(m.m_mode, Manipulator::kMove);
    m.OnButtonUp(Transformed(turned, m));
    // The offset is relative to the box centre, so an unchanged offset means that the mark has
    // travelled with the box.
    EXPECT_EQ(m.m_pivotOffset, offset);

    m.ResetManipulator();
    EXPECT_TRUE(m.m_transformation.IsIdentity());
    // The release keeps the pivot offset for the next gesture; the reset drops it together with
    // the transformation.
    EXPECT_EQ(m.m_pivotOffset, GR_Vector2d());
}

// Dragging the pivot moves only the pivot; a press off the handles with
// nothing selected starts nothing. Each gesture has its undo label.
TEST_F(ObjectManipulator, PivotDragsEmptyPressesAndUndoLabels)
{
    Manipulator m;
    Drag(m, UT_Point(128, 128), UT_Point(150, 100), Qt::NoModifier);
    EXPECT_EQ(m.m_mode, Manipulator::kMovePivot);
    EXPECT_TRUE(m.m_transformation.IsIdentity());
    // From (128, 128) to (150, 100) is 22 to the right and 28 up.
    ExpectNear(GR_Point2d() + m.m_pivotOffset, GR_Point2d(22, 28), "pivot");
    m.OnButtonUp(m_box);
    EXPECT_EQ(m.m_mode, Manipulator::kIdle);

    // The last argument says that nothing is selected, so the press off the handles leaves the
    // mode idle and the move after it has no effect.
    m.OnButtonDown(UT_Point(20, 20), m_canvas, m_ops, true);
    EXPECT_EQ(m.m_mode, Manipulator::kIdle);
    CGraphicOps feedback;
    m.OnMouseMove(UT_Point(60, 60), m_canvas, m_ops, m_box, feedback);
    EXPECT_TRUE(m.m_transformation.IsIdentity());

    // Modes that do not change the drawing have an empty label: idle, moving the pivot and
    // selecting. The three scale modes share one.
    const std::pair<int32_t, UT_String> labels[] = {{Manipulator::kIdle, UT_String()},
        {Manipulator::kMove, UT_String(u"Move Object")}, {Manipulator::kCopy, UT_String(u"Copy Object")},
        {Manipulator::kScaleHorizontal, UT_String(u"Scale Object")},
        {Manipulator::kScaleVertical, UT_String(u"Scale Object")},
        {Manipulator::kScaleBoth, UT_String(u"Scale Object")}, {Manipulator::kRotate, UT_String(u"Rotate Object")},
        {Manipulator::kMovePivot, UT_String()}, {Manipulator::kSelecting, UT_String()}};
    for (const auto& [mode, label] : labels) {
        m.m_mode = mode;
        EXPECT_EQ(m.GetUndoString(), label) << mode;
    }
}

// The frame outlines the device rectangle; it is drawn for display only
// and not during a drag, when the pivot mark alone shows.
TEST_F(ObjectManipulator, TheFrameIsDrawnForDisplayWhileIdle)
{
    VS_RecordingCanvas canvas(256, 256);
    m_ops.SetVisualCanvas(&canvas);
    Manipulator m;
    m.Draw(m_ops, m_box);
    // Held by value, because its size is compared again after the canvas has been cleared.
    const auto frame = canvas.GetPrimitives();
    ASSERT_FALSE(frame.empty());
    const std::vector<VS_Vector>& outline = frame.front()->m_vertices;
    // Four corners and the first one again to close the line, in drawing coordinates, from the top
    // left down and round.
    ASSERT_EQ(outline.size(), 5u);
    const GR_Point2d corners[] = {{-40, 20}, {-40, -20}, {40, -20}, {40, 20}, {-40, 20}};
    for (size_t i = 0; i < 5; ++i)
        ExpectNear(GR_Point2d(outline[i].m_x, outline[i].m_y), corners[i], "corner");

    canvas.ClearEvents();
    m.DrawPivotPoint(m_ops, m_box);
    const size_t pivotOnly = canvas.GetPrimitives().size();
    EXPECT_GT(pivotOnly, 0u);
    // The full frame has the handles and the outline besides the pivot mark, so the mark alone
    // must give fewer primitives.
    EXPECT_LT(pivotOnly, frame.size());

    canvas.ClearEvents();
    m_ops.SetRenderPurpose(CGraphicOps::kDrawingPicking);
    m.Draw(m_ops, m_box);
    Manipulator::ContourCanvasObj(m_box, GR_Vector2d(), true).Draw(m_ops);
    // Back to display before the drag is tried; otherwise the picking purpose, and not the move
    // mode, could be what keeps the canvas empty.
    m_ops.SetRenderPurpose(CGraphicOps::kDisplay);
    m.m_mode = Manipulator::kMove;
    m.Draw(m_ops, m_box);
    EXPECT_TRUE(canvas.GetPrimitives().empty());
    // The canvas is local to the test while the context belongs to the fixture and outlives it, so
    // the pointer is taken out again.
    m_ops.SetVisualCanvas(nullptr);
}

} // namespace

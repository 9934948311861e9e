/*
 * Checks what each interactive scene-planning drag does to the levels it works on, from snapping,
 * pivots and keys to colours and live notices. A test builds its command on the stack, chooses a
 * handle if it needs one, calls Initialize as the button down, feeds it moves and reads the result
 * back from the levels. Where undo matters, Finalize ends the drag and leaves one step in the undo
 * list. The levels come from the fixture: a peg with an element and a camera under it, and a loose
 * level outside it. Select sets the current level and frame, so it runs before Initialize where a
 * test calls both.
 */
#include "SPC_Drags.h"

#include "C3DInterpolation.h"
#include "CSpline.h"
#include "GR_PickingColorTransform.h"
#include "SP_PickableHandle.h"
#include "SP_Utils.h"
#include "VL_ViewType.h"
#include "VS_RecordingCanvas.h"

#include <cmath>
#include <limits>

namespace {

using SPCInteractive = SPC_DragWorld;

// The rotation key the arm handle leaves at frame 4 for a pointer
// `degrees` from a 10-unit arm along east-west, as the command measures
// the angle from the pointer to the arm.
double RotationKeyChange(SPC_DragWorld& world, SPC_Rotator& c, AS_PegLevelBase& peg, double degrees, bool shift)
{
    // Only the difference is returned, so the key need not start at zero.
    const double before = peg.GetPegRotationAngle()->ValueAt(4);
    // Set after the caller's Initialize, this takes the place of the arm that a drawing would
    // leave, so nothing has to be drawn first.
    c.SetArm(VS_Vector(0, 0, 0), VS_Vector(10, 0, 0));
    // The pointer goes to the negative side of the arm: for 8 degrees it sits at about (9.90,
    // -1.39), and the angle from there to the arm is plus 8.
    const double a = -degrees * M_PI / 180.0;
    VS_Vector p(float(10 * std::cos(a)), float(10 * std::sin(a)), 0);
    CGraphicOps ops;
    c.MoveHandle(ops, p, shift);
    return peg.GetPegRotationAngle()->ValueAt(4) - before;
}

TEST_F(SPCInteractive, ShiftSnapsTheArmToFifteenDegrees)
{
    struct Case
    {
        double degrees;
        bool shift;
        // Expected change of the key in degrees. With shift, 8 is past half of 15 and gives 15, 7
        // is not and gives 0, and 22 is 15 plus 7, so it gives 15.
        double change;
    };
    // The remainder keeps the angle's sign: minus 8 is simply removed.
    const Case cases[] = {{8, true, 15}, {7, true, 0}, {-8, true, 0}, {8, false, 8}, {22, true, 15}};
    for (const Case& k : cases) {
        // A new command for each case starts from its own button down, with no angle carried over
        // from the case before.
        SPC_Rotator c(&m_settings);
        c.SetSelectedHandle(2);
        c.Initialize(&m_set, Level(kPeg));
        EXPECT_NEAR(RotationKeyChange(*this, c, Peg(), k.degrees, k.shift), k.change, 1e-3)
            << k.degrees << (k.shift ? " with shift" : "");
    }
}

// A mirror reverses the sense of a turn, so the same pointer move has to turn a level under the
// mirrored peg by the opposite angle to look the same in the world. The loose level has no such
// parent and serves for comparison.
TEST_F(SPCInteractive, AMirroringParentTurnsTheOtherWay)
{
    Peg().SetPegStaticScaleEW(-1.0);
    double change[2];
    int i = 0;
    // The order fixes the indexes below: change[0] is the loose level, change[1] the element under
    // the mirrored peg.
    for (int32_t id : {kLoose, kElement}) {
        Select(id, 4);
        SPC_Rotator c(&m_settings);
        c.SetSelectedHandle(2);
        c.Initialize(&m_set, Level(id));
        change[i++] = RotationKeyChange(*this, c, *Level(id)->AsPegLevel(), 20, false);
    }
    EXPECT_NEAR(change[0], 20, 1e-3);
    EXPECT_NEAR(change[1], -20, 1e-3) << "under a peg scaled by -1 east-west";
}

// Without shift a keyed pivot path moves whole; with shift it gets a key at
// the frame. Either way the pivot lands under the pointer.
TEST_F(SPCInteractive, PivotMovesThePathOrKeysTheFrame)
{
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift" : "no shift");
        Select(kPeg, 4);
        AS_PegLevelBase& peg = Peg();
        // The expected key counts rest on this path: it has two keys and none at frame 4, so
        // keying the frame makes three and moving the whole path leaves two.
        peg.SetPegPivotPoint(new C3DInterpolation(C3DPoint(), 0, C3DPoint(1, 0, 0), 11, C3DPoint(3, 2, 0), false));
        const C3DPoint first = peg.GetPegPivotPoint()->ValueAt(0);
        SPC_Rotator c(&m_settings);
        // The pivot handle takes shift from this member, set before Initialize; the argument of
        // MoveHandle is false in both passes.
        c.m_shift = shift;
        c.SetSelectedHandle(1);
        c.Initialize(&m_set, Level(kPeg));
        // Where the peg's parent space has (3, 4): the peg is at the root and
        // carries no offsets, so only its motion moves it.
        const C3DPoint motion = peg.GetPegMotionPathValueAt(4);
        VS_Vector p(3 + motion.GetX(), 4 + motion.GetY(), 0);
        CGraphicOps ops;
        c.MoveHandle(ops, p, false);
        const C3DPoint at = peg.GetPegPivotPointValueAt(4, false);
        EXPECT_NEAR(at.GetX(), 3, 1e-4);
        EXPECT_NEAR(at.GetY(), 4, 1e-4);
        // std::as_const makes this the const GetPointList, so counting the keys cannot go through
        // a non-const overload.
        const auto& keys = std::as_const(*peg.GetPegPivotPoint()).GetPointList();
        EXPECT_EQ(keys.size(), shift ? 3u : 2u);
        const C3DPoint start = peg.GetPegPivotPoint()->ValueAt(0);
        if (shift)
            EXPECT_EQ(start, first) << "the other keys stay";
        else
            EXPECT_NE(start, first) << "the whole path moved";
        c.Finalize(m_context);
        // The drag leaves the history but is not undone. The next pass puts in a fresh pivot path,
        // so it does not build on this one.
        Undo().ClearAll();
    }
}

// The pointer goes to x = 100, far past the box, and to y = -3, which is inside it. Only x may be
// held, at 10, while y comes through unchanged.
TEST_F(SPCInteractive, TheGhostPegStaysInsideTheElementsBox)
{
    DC_InteractiveSelectPegCommand c(&m_settings, false, &Element());
    c.Initialize(&m_set, Level(kPeg));
    c.ChangePosition(C3DPoint(100, -3, 0));
    // The ghost is kept as the element's third point, in the element's own space, so it has to go
    // through the element's matrix at frame 4 before it can be compared with the dragged position.
    VS_Matrix m;
    Element().GetMatrix(m, 4);
    const C3DPoint ghost = Element().GetThirdPoint();
    const VS_Vector shown = m.TransformVector(VS_Vector(ghost.GetX(), ghost.GetY(), ghost.GetZ()));
    EXPECT_NEAR(shown.m_x, 10, 1e-4) << "held at the box's east edge";
    EXPECT_NEAR(shown.m_y, -3, 1e-4);
}

// Moving a motion-path key through a child at a frame past the peg's end
// extends the peg and keys it, and one undo takes both back.
TEST_F(SPCInteractive, AKeyThroughAChildPastThePegsEndIsOneStep)
{
    Select(kPeg, 15);
    const auto before = Records();
    DC_InteractiveSelectSplinePointByChildCommand c(&m_settings);
    // The command is given the element, but the key belongs to the peg above it, which Select made
    // current.
    c.Initialize(&m_set, Level(kElement));
    c.ChangePosition(C3DPoint(3, 2, 0));
    c.Finalize(m_context);
    // Frames count from 0, so a peg that reaches frame 15 lasts 16 frames.
    EXPECT_EQ(Peg().GetPegDuration(), 16);
    EXPECT_TRUE(Peg().GetPegMotionPath()->IsKeyPoint(15));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(Records(), before);
}

// A key drag that ends where it began still leaves the range its button
// down gave the peg undoable.
TEST_F(SPCInteractive, AKeyDragThatEndsWhereItBeganRecordsTheExtension)
{
    for (bool move : {false, true}) {
        Select(kPeg, 15);
        const auto before = Records();
        DC_InteractiveSelectSplinePointCommand c(&m_settings, nullptr);
        c.Initialize(&m_set, Level(kPeg));
        // Read after Initialize, so this is the path's value at frame 15 once the peg has been
        // extended, and the move goes to where the path already is.
        if (move)
            c.ChangePosition(Peg().GetPegMotionPathValueAt(15));
        c.Finalize(m_context);
        EXPECT_EQ(Peg().GetPegDuration(), 16);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_TRUE(Undo().IsUndoListEmpty());
        EXPECT_EQ(Records(), before);
    }
}

TEST_F(SPCInteractive, TheShadowKeepsItsExactOpacity)
{
    auto* level = dynamic_cast<AS_EffectLevel*>(Level(kShadow));
    DC_InteractiveShadowCommand c(&m_settings, level);
    c.Initialize(&m_set, level);
    c.Transform(GR_Vector2d(2, 0), GR_Vector2d(0, 2), GR_Point2d(5, 5));
    c.Finalize(m_context);
    // 0.5 times 255 is 127.5. Kept in a byte it would become 127 and come back as about 0.498, so
    // the comparison is exact and not within a tolerance.
    EXPECT_EQ(Shadow().m_opacity, 0.5f) << "not 127 / 255";
    // The origin moving from 0 to 5 shows that the drag took effect, so the unchanged opacity is
    // not just the result of a drag that did nothing.
    EXPECT_EQ(Shadow().m_originX, 5.0);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Shadow().m_opacity, 0.5f);
    EXPECT_EQ(Shadow().m_originX, 0.0);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Shadow().m_opacity, 0.5f);
}

// The command is built for the shadow's effect, but its button down names the camera. That leaves
// it not interactive, so the button up has nothing to record.
TEST_F(SPCInteractive, AShadowDragOnAnotherEffectDoesNothing)
{
    auto* level = dynamic_cast<AS_EffectLevel*>(Level(kShadow));
    DC_InteractiveShadowCommand c(&m_settings, level);
    c.Initialize(&m_set, Level(kCamera));
    EXPECT_FALSE(c.IsInteractive());
    c.Finalize(m_context);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

// A camera under a turned and scaled peg: dragging the camera keys the peg
// so that the peg moves by exactly the drag.
TEST_F(SPCInteractive, ATransformThroughAChildMovesTheParentPegByTheDrag)
{
    Select(kCamera, 4);
    VS_Matrix before;
    Peg().GetMatrix(before, 4);
    DC_InteractiveDynamicTransformCommand c;
    c.Initialize();
    VS_Matrix drag = Translation(10, 0);
    c.ApplyTransform(m_context, drag, false, false, true, false);
    VS_Matrix after;
    Peg().GetMatrix(after, 4);
    EXPECT_NEAR(after.m[3][0] - before.m[3][0], 10, 1e-3);
    EXPECT_NEAR(after.m[3][1] - before.m[3][1], 0, 1e-3);
    // The translation sits in row 3 of the matrix, so the upper left 2 by 2 block holds the turn
    // and scale alone, and a pure translation must not touch it.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(after.m[i][j], before.m[i][j], 1e-4) << "turn and scale stay";
}

TEST_F(SPCInteractive, TheStaticTransformSkewsOnlyWhenAsked)
{
    Select(kLoose, 4);
    VS_Matrix shear = VS_Matrix::CreateIdentity();
    // Points are rows here, so (0, 1) goes to (0.5, 1): the north axis leans over while its height
    // and the east axis stay. That is why the scale must remain 1 and the rotation 0.
    shear.m[1][0] = 0.5f;
    DC_InteractiveStaticTransformCommand c;
    c.Initialize();
    // The last argument is the one that asks for the skew.
    c.ApplyTransform(m_context, shear, false, false, true, true);
    AS_PegLevelBase& loose = *Level(kLoose)->AsPegLevel();
    // The lean of the north axis, atan(0.5), is about 26.57 degrees.
    EXPECT_NEAR(loose.GetPegStaticSkewing(), std::atan(0.5) * 180 / M_PI, 1e-3);
    EXPECT_EQ(loose.GetPegStaticScaleEW(), 1.0);
    EXPECT_EQ(loose.GetPegStaticRotation(), 0.0);
    EXPECT_EQ(loose.GetOffsetEW(), 0.0);
}

// The live notices: 28 an element's own values, 29 a peg's, 30 a camera's
// position, 31 its field of view, 38 a drop shadow.
TEST_F(SPCInteractive, LiveChangesSendTheirNotices)
{
    struct Case
    {
        const char* name;
        std::function<void()> move;
        int kind;
        int32_t level;
    };
    auto* effect = dynamic_cast<AS_EffectLevel*>(Level(kShadow));
    DC_InteractiveSelectElementCommand element(&m_settings);
    DC_InteractiveSelectPegCommand peg(&m_settings, false, nullptr);
    DC_InteractiveSelectPegCommand ghost(&m_settings, false, &Element());
    DC_InteractiveSelectCameraCommand camera(&m_settings);
    DC_InteractiveSelectCameraCommand fov(&m_settings);
    DC_InteractiveShadowCommand shadow(&m_settings, effect);
    SPC_Rotator pivot(&m_settings);
    SPC_Rotator arm(&m_settings);
    SPC_Scaler scale(&m_settings, Level(kPeg));
    // Each command gets its button down before the first move, and all of them live to the end of
    // the test because the cases below hold them by reference.
    element.Initialize(&m_set, Level(kLoose));
    peg.Initialize(&m_set, Level(kPeg));
    ghost.Initialize(&m_set, Level(kPeg));
    camera.Initialize(&m_set, Level(kCamera));
    fov.Initialize(&m_set, Level(kCamera));
    shadow.Initialize(&m_set, effect);
    // An element's pivot is one of its own values, hence notice 28 for the loose level, while the
    // arm of the peg changes the peg, hence 29.
    pivot.SetSelectedHandle(1);
    pivot.Initialize(&m_set, Level(kLoose));
    arm.SetSelectedHandle(2);
    arm.Initialize(&m_set, Level(kPeg));
    // The arm needs a length, or the move would change nothing and no notice would be sent. With
    // the pointer at (1, 1) it is a turn of 45 degrees.
    arm.SetArm(VS_Vector(0, 0, 0), VS_Vector(1, 0, 0));
    scale.Initialize(&m_set, Level(kPeg));
    VS_Vector p(1, 1, 0);
    const Case cases[] = {
        {"element offsets", [&] { element.ChangePosition(C3DPoint(1, 2, 3)); }, 28, kLoose},
        {"element pivot", [&] { pivot.MoveHandle(m_ops, p, false); }, 28, kLoose},
        {"peg offsets", [&] { peg.ChangePosition(C3DPoint(1, 2, 3)); }, 29, kPeg},
        {"peg ghost", [&] { ghost.ChangePosition(C3DPoint(1, 2, 3)); }, 29, kPeg},
        {"rotation", [&] { arm.MoveHandle(m_ops, p, false); }, 29, kPeg},
        {"scale", [&] { scale.Scale(2, 2, 4); }, 29, kPeg},
        {"camera", [&] { camera.ChangePosition(C3DPoint(1, 2, 3)); }, 30, kCamera},
        {"field of view", [&] { fov.ChangeFOV(40); }, 31, kCamera},
        {"shadow", [&] { shadow.Transform(GR_Vector2d(1, 0), GR_Vector2d(0, 1), GR_Point2d(1, 1)); }, 38, kShadow},
    };
    for (const Case& k : cases) {
        // Notices sent by the Initialize calls or by an earlier case must not count for this one.
        m_recorder.Clear();
        k.move();
        // Comparing the whole lists also catches a second or repeated notice: one move has to send
        // exactly one.
        EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {k.kind}) << k.name;
        EXPECT_EQ(m_recorder.m_levels, std::vector<int32_t> {k.level}) << k.name;
    }
}

// Singular drags, arms of no length and points that are no numbers change
// nothing.
TEST_F(SPCInteractive, DegenerateInputChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A scale of 0 east-west squashes the plane to a line, so this matrix has no inverse.
    const VS_Matrix flat = VS_Matrix::CreateScale(VS_Vector(0.0f, 1.0f, 1.0f));
    // Here the turn and scale are plain identity and only the translation is not a number, which
    // the determinant of the upper block does not show.
    VS_Matrix broken = Translation(nan, 0);
    struct Case
    {
        const char* name;
        // Each drag builds its own command when it is called, which is after the Select further
        // down, so the transform commands find the peg current at frame 4.
        std::function<void()> drag;
    };
    const Case cases[] = {
        {"transform to a line",
            [&] {
                DC_InteractiveDynamicTransformCommand c;
                c.Initialize();
                VS_Matrix m = flat;
                c.ApplyTransform(m_context, m, false, false, true, false);
                m = broken;
                c.ApplyTransform(m_context, m, false, false, true, false);
            }},
        {"static transform to a line",
            [&] {
                DC_InteractiveStaticTransformCommand c;
                c.Initialize();
                VS_Matrix m = flat;
                c.ApplyTransform(m_context, m, false, false, true, false);
            }},
        {"arm of no length",
            [&] {
                SPC_Rotator c(&m_settings);
                c.SetSelectedHandle(2);
                c.Initialize(&m_set, Level(kPeg));
                // Pivot and arm end coincide, so there is no direction to measure an angle from.
                c.SetArm(VS_Vector(1, 1, 0), VS_Vector(1, 1, 0));
                VS_Vector p(5, 5, 0);
                c.MoveHandle(m_ops, p, false);
                c.SetArm(VS_Vector(1, 1, 0), VS_Vector(4, 1, 0));
                // Now the arm is 3 long but the pointer sits on the pivot, so this time it is the
                // pointer that gives no direction.
                VS_Vector on(1, 1, 0);
                c.MoveHandle(m_ops, on, false);
                VS_Vector lost(nan, 1, 0);
                c.MoveHandle(m_ops, lost, false);
            }},
        {"pivot at no number",
            [&] {
                SPC_Rotator c(&m_settings);
                c.SetSelectedHandle(1);
                c.Initialize(&m_set, Level(kPeg));
                VS_Vector lost(nan, nan, 0);
                c.MoveHandle(m_ops, lost, false);
            }},
        {"scale at no number",
            [&] {
                SPC_Scaler c(&m_settings, Level(kPeg));
                c.Initialize(&m_set, Level(kPeg));
                c.Scale(nan, 2, 4);
                VS_Vector lost(nan, 0, 0);
                c.MovePivot(lost, 4);
            }},
        {"positions at no number",
            [&] {
                DC_InteractiveSelectPegCommand c(&m_settings, false, nullptr);
                c.Initialize(&m_set, Level(kPeg));
                c.ChangePosition(C3DPoint(nan, 0, 0));
                DC_InteractiveSelectCameraCommand camera(&m_settings);
                camera.Initialize(&m_set, Level(kCamera));
                camera.ChangeFOV(nan);
            }},
    };
    Select(kPeg, 4);
    for (const Case& k : cases) {
        const auto before = Records();
        k.drag();
        EXPECT_EQ(Records(), before) << k.name << ": " << FirstDifference(Records(), before);
    }
}

} // namespace

namespace {

// Feedback is black on screen; in a picking pass it takes the colour of the
// pickable being drawn, and nothing without a picking transform.
TEST_F(SPCInteractive, TheDefaultColourFollowsThePass)
{
    struct Case
    {
        const char* name;
        bool picking;
        bool transform;
        VS_RGBA colour;
    };
    // No case expects this colour from a command that sets one, so a canvas still showing it means
    // that SetDefaultColor left it alone.
    const VS_RGBA untouched(1, 2, 3, 4);
    const Case cases[] = {
        {"display", false, false, VS_RGBA(0, 0, 0, 255)},
        {"picking without a transform", true, false, untouched},
        {"picking", true, true, VS_RGBA(1, 0, 0, 255)},
    };
    for (const Case& k : cases) {
        GR_PickingColorTransform picking;
        // The first pickable is drawn with red 1, and its handle number, here 7, does not enter
        // the colour; hence (1, 0, 0, 255) in the table.
        picking.BeginPickableObj(new SP_PickableHandle(7, 0.0));
        // Declared after the picking transform it may point to, so it is destroyed first at the
        // end of the pass.
        CGraphicOps ops;
        if (k.transform)
            ops.SetColorTransform(&picking);
        VS_RecordingCanvas canvas;
        canvas.AddColor(untouched);
        DC_InteractiveRotatePegCommand c(&m_settings);
        c.SetPickingPass(k.picking);
        c.SetDefaultColor(&canvas, ops);
        EXPECT_EQ(canvas.GetCurrentColor(), k.colour) << k.name;
        // The transform command is not told of the pass by a setter as the rotate command is; it
        // goes by the render purpose of the graphic context.
        ops.SetRenderPurpose(k.picking ? CGraphicOps::kScenePlanningPicking : CGraphicOps::kDisplay);
        // Without this reset the second check could pass on the colour that the rotate command
        // left.
        canvas.AddColor(untouched);
        DC_InteractiveDynamicTransformCommand transform;
        transform.SetDefaultColor(&canvas, ops);
        EXPECT_EQ(canvas.GetCurrentColor(), k.colour) << k.name << " (transform)";
    }
}

// The camera view moves with its own camera: the static transform moves
// that camera by each move the tool hands it, from the last pointer
// position; any other camera by the whole drag.
TEST_F(SPCInteractive, TheViewsOwnCameraMovesByEachStep)
{
    Scene()->SetCurrentCamera(&Camera());
    for (int32_t viewType : {VL_ViewType::kCameraView, VL_ViewType::kSideView}) {
        // Both passes have to start from the same place, so the position is set again for each
        // view.
        Camera().SetPosition(1, 2, 3);
        m_context.m_viewType = viewType;
        Select(kCamera, 4);
        DC_InteractiveStaticTransformCommand c;
        VS_Matrix parent;
        SP_Utils::GetParentMatrix(parent, 4, Level(kCamera));
        const VS_Vector before = parent.TransformVector(VS_Vector(1, 2, 3));
        // In the camera view the two matrices are separate steps and add up: 1 + 2 + 2 = 5. In the
        // side view each one is the drag so far, so the second replaces the first and the camera
        // ends 2 away, not 4.
        Transform(c, false, {Translation(2, 0), Translation(2, 0)}, false, false, false);
        if (viewType == VL_ViewType::kCameraView) {
            EXPECT_NEAR(Camera().GetX(), 5.0, 1e-4) << "two steps of 2";
        } else {
            // The camera's position is in its parent's space, so both ends of the move are taken
            // to the world before they are compared.
            const VS_Vector after = parent.TransformVector(
                VS_Vector(float(Camera().GetX()), float(Camera().GetY()), float(Camera().GetZ())));
            EXPECT_NEAR(after.m_x - before.m_x, 2.0, 1e-3) << "the whole drag, in the world";
            EXPECT_NEAR(after.m_y - before.m_y, 0.0, 1e-3);
        }
    }
}

} // namespace

namespace {

// Dragging a turned element itself moves its rotation pivot so that the
// element follows the pointer while its rotation, scale and skew stay.
TEST_F(SPCInteractive, ADraggedElementFollowsThePointer)
{
    AS_BaseLevelElement& loose = Element(kLoose);
    // Rotation, uneven scale, skew and a scale pivot away from the origin are all set, so a pivot
    // worked out without one of them would miss the pointer.
    loose.SetElementRotationAngle(45.0);
    loose.SetElementScaleEW(2.0);
    loose.SetElementSkewAngle(10.0);
    loose.SetScalePivotPoint(C3DPoint(0.1f, -0.2f, 0.0f));
    Select(kLoose, 4);
    VS_Matrix before;
    loose.GetMatrix(before, 4);
    VS_Matrix toLocal;
    ASSERT_TRUE(toLocal.MatrixInverse(before));
    const VS_Vector grabbed(0.3f, 0.2f, 0.0f);
    // The grabbed point in the element's own space. Whatever the matrix becomes, this same point
    // has to end under the pointer.
    const VS_Vector local = toLocal.TransformVector(grabbed);

    SPC_Rotator c(&m_settings);
    c.SetLevelObj(Level(kLoose));
    // Given before Initialize, and the command has to accept the element, or the move below would
    // not drag the element itself.
    ASSERT_TRUE(c.SetDraggedElement(&loose));
    c.Initialize(&m_set, Level(kLoose));
    VS_Vector down;
    m_ops.WorldToDevice(grabbed, down);
    // The button-down point is in device coordinates, while MoveHandle takes a position in the
    // world.
    c.SetButtonDownPoint(VS_Vector(down.m_x, down.m_y, 0.0f));
    // This is (0.1, -0.05) away from the grabbed point.
    VS_Vector pointer(0.4f, 0.15f, 0.0f);
    c.MoveHandle(m_ops, pointer, false);

    VS_Matrix after;
    loose.GetMatrix(after, 4);
    const VS_Vector now = after.TransformVector(local);
    EXPECT_NEAR(now.m_x, pointer.m_x, 1e-4);
    EXPECT_NEAR(now.m_y, pointer.m_y, 1e-4);
    EXPECT_EQ(loose.GetPegStaticRotation(), 45.0);
    c.Finalize(m_context);
    ASSERT_TRUE(Undo().Undo());
    // The test never sets the rotation pivot, so undo has to bring back the default point.
    EXPECT_EQ(loose.GetPivotPoint(), C3DPoint());
}

// With proportional scaling on, a static transform that scales unevenly
// still lands both scales it showed during the drag.
TEST_F(SPCInteractive, AStaticScaleKeepsBothScalesUnderProportionalScaling)
{
    AS_PegLevelBase& loose = *Level(kLoose)->AsPegLevel();
    loose.SetProportionalScaling(true);
    Select(kLoose, 4);
    DC_InteractiveStaticTransformCommand c;
    // The factors differ so that a result with one scale tied to the other would show.
    Transform(c, true, {VS_Matrix::CreateScale(VS_Vector(2, 3, 1))}, false, false, false);
    EXPECT_NEAR(loose.GetPegStaticScaleEW(), 2.0, 1e-5);
    EXPECT_NEAR(loose.GetPegStaticScaleNS(), 3.0, 1e-5);
    // Landing two uneven scales must not turn the level's own switch off.
    EXPECT_TRUE(loose.GetProportionalScaling());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(loose.GetPegStaticScaleEW(), 1.0);
    EXPECT_EQ(loose.GetPegStaticScaleNS(), 1.0);
}

} // namespace

namespace {

// A flip mirrors the scale it finds: a level already mirrored comes back.
TEST_F(SPCInteractive, AFlipTurnsTheScaleOver)
{
    AS_PegLevelBase& loose = *Level(kLoose)->AsPegLevel();
    // 1 becomes -1, -1 comes back to 1 and 2 becomes -2: the size stays and only the sign turns.
    for (double start : {1.0, -1.0, 2.0}) {
        loose.SetPegStaticScaleEW(start);
        loose.SetPegStaticRotation(30.0);
        Select(kLoose, 4);
        DC_InteractiveStaticTransformCommand c;
        VS_Matrix flip = VS_Matrix::CreateScale(VS_Vector(-1, 1, 1));
        c.Initialize();
        c.ApplyTransform(m_context, flip, true, false, true, false);
        EXPECT_NEAR(loose.GetPegStaticScaleEW(), -start, 1e-5) << start;
        EXPECT_NEAR(loose.GetPegStaticScaleNS(), 1.0, 1e-5) << start;
        // Finalize is handed the same matrix and flip flags as the last ApplyTransform, so the
        // recorded step is the flip that was shown.
        c.Finalize(m_context, flip, true, false, true);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(loose.GetPegStaticScaleEW(), start);
    }
}

} // namespace

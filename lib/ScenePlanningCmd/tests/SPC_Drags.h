/*
 * Supplies a list of named, repeatable mouse drags that cover the interactive scene-planning
 * commands, played on the scene SPC_TestWorld builds. Each entry constructs a new command inside
 * its lambda, prepares it, feeds it one or more moves and calls Finalize only when told to
 * release. Without release the command is destroyed with its drag still open, so a test can
 * compare both endings. The lambdas work on the fixture through its this pointer, sharing its
 * animation set, settings, graphic ops and tool context, and must not outlive it. Nothing here
 * resets the scene between two runs.
 */
#pragma once

#include "SPC_TestWorld.h"

#include "DC_InteractiveDynamicTransformCommand.h"
#include "DC_InteractiveRotatePegCommand.h"
#include "DC_InteractiveScalePegCommand.h"
#include "DC_InteractiveSelectCommand.h"
#include "DC_InteractiveShadowCommand.h"
#include "DC_InteractiveStaticTransformCommand.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"

#include <functional>
#include <string>
#include <vector>

// A rotate command whose furniture is placed by hand, and whose keyboard
// reads as the test says.
class SPC_Rotator : public DC_InteractiveRotatePegCommand
{
public:
    using DC_InteractiveRotatePegCommand::DC_InteractiveRotatePegCommand;
    // Writes the inherited pivot and arm end directly. The drag that uses it calls it after
    // Initialize and before MoveHandle, so the move works from these points and not from whatever
    // Initialize left there.
    void SetArm(const VS_Vector& pivot, const VS_Vector& end)
    {
        m_pivot = pivot;
        m_armEnd = end;
    }
    // Read again on each IsShiftHeld call, so a test may change it in the middle of a drag. No
    // drag below sets it, so they run as if shift were up.
    bool m_shift = false;

protected:
    // Replaces the base class's answer, which keeps the result independent of the keys really held
    // while the tests run.
    bool IsShiftHeld() const override { return m_shift; }
};

// The scaling counterpart of SPC_Rotator. It needs no setter for geometry, because its drags pass
// their amounts straight to Scale or MovePivot.
class SPC_Scaler : public DC_InteractiveScalePegCommand
{
public:
    using DC_InteractiveScalePegCommand::DC_InteractiveScalePegCommand;
    bool m_shift = false;

protected:
    bool IsShiftHeld() const override { return m_shift; }
};

// One drag of every interactive command: button down, moves, and button up
// unless `release` is false (the command then goes with the drag running).
class SPC_DragWorld : public SPC_TestWorld
{
protected:
    // One table entry. The callable holds all it needs apart from the fixture and makes its own
    // command each time, so the same entry can be run more than once.
    struct Drag
    {
        std::string m_name;
        // With true the drag ends in Finalize; with false the command goes out of scope right
        // after its last move.
        std::function<void(bool release)> m_run;
    };

    // Plays a whole drag for either transform command; any type with matching Initialize,
    // ApplyTransform and Finalize will do. The list of moves is taken by value because
    // ApplyTransform is handed a modifiable matrix. It must not be empty when release is true,
    // since back() needs an element.
    template <class Command>
    void Transform(Command& c, bool release, std::vector<VS_Matrix> moves, bool mirrorX, bool mirrorY, bool skewOnly)
    {
        // Takes no level, unlike the Initialize calls of the other commands, so the caller has to
        // Select the level and frame beforehand.
        c.Initialize();
        for (VS_Matrix& m : moves)
            c.ApplyTransform(m_context, m, mirrorX, mirrorY, true, skewOnly);
        // Finalize gets the matrix of the last move, in the state ApplyTransform left it, with the
        // same mirror flags. The skewOnly flag goes to the moves alone.
        if (release)
            c.Finalize(m_context, moves.back(), mirrorX, mirrorY, true);
    }

    // Builds a rotation about Z followed by a translation. The order of the two calls matters
    // because they do not commute. Turn(0.4f, 10, -4) turns by about 23 degrees.
    static VS_Matrix Turn(float radians, float x, float y)
    {
        VS_Matrix m = VS_Matrix::CreateIdentity();
        m.RotateZ(radians);
        m.Translate(x, y, 0.0f);
        return m;
    }

    // Returns the table by value. The matrices below are locals, so the lambdas must hold copies
    // of them, which the [=] capture gives; the fixture itself is reached by pointer.
    std::vector<Drag> Drags()
    {
        using Dynamic = DC_InteractiveDynamicTransformCommand;
        using Static = DC_InteractiveStaticTransformCommand;
        VS_Matrix shear = VS_Matrix::CreateIdentity();
        // A single off-diagonal entry on the identity gives a pure shear of 0.3 with no
        // translation, so only the skew can account for a change.
        shear.m[1][0] = 0.3f;
        // Scaling one axis by -1 mirrors the level. The drags that use flipX and flipY also pass
        // the matching mirror flag, so matrix and flag agree.
        const VS_Matrix flipX = VS_Matrix::CreateScale(VS_Vector(-1.0f, 1.0f, 1.0f));
        const VS_Matrix flipY = VS_Matrix::CreateScale(VS_Vector(1.0f, -1.0f, 1.0f));
        return {
            {"transform keys the peg",
                [=, this](bool release) {
                    Select(kPeg, 4);
                    Dynamic c;
                    // Two moves make ApplyTransform run on a command that has already applied one.
                    // On release it is the Turn matrix, not the translation, that reaches
                    // Finalize.
                    Transform(c, release, {Translation(5, 3), Turn(0.4f, 10, -4)}, false, false, false);
                }},
            {"transform of a camera keys its parent peg",
                [=, this](bool release) {
                    // The fixture hangs the camera under kPeg, which is what gives this drag a
                    // parent peg to work on.
                    Select(kCamera, 4);
                    Dynamic c;
                    Transform(c, release, {Translation(5, 3)}, false, false, false);
                }},
            {"transform outside the peg's range",
                [=, this](bool release) {
                    // Frame 15 instead of the frame 4 used by the other transforms, with the same
                    // peg and command as the first drag.
                    Select(kPeg, 15);
                    Dynamic c;
                    Transform(c, release, {Translation(2, 1)}, false, false, false);
                }},
            {"skew keys only the skew",
                [=, this](bool release) {
                    Select(kPeg, 4);
                    Dynamic c;
                    // The last argument limits the moves to skewing. Finalize is not told of it,
                    // so the command has to remember it from the moves.
                    Transform(c, release, {shear}, false, false, true);
                }},
            {"flip keys a mirrored peg",
                [=, this](bool release) {
                    Select(kPeg, 4);
                    Dynamic c;
                    Transform(c, release, {flipX}, true, false, false);
                }},
            {"static transform of a peg",
                [=, this](bool release) {
                    Select(kPeg, 4);
                    Static c;
                    Transform(c, release, {Turn(0.2f, 1, 1), Turn(0.5f, 4, 2)}, false, false, false);
                }},
            {"static transform of a camera",
                [=, this](bool release) {
                    Select(kCamera, 4);
                    Static c;
                    Transform(c, release, {Translation(7, -2)}, false, false, false);
                }},
            {"static flip",
                [=, this](bool release) {
                    // The second ink element is not put under kPeg by the fixture, so this flip
                    // runs without that peg above it.
                    Select(kLoose, 4);
                    Static c;
                    Transform(c, release, {flipY}, false, true, false);
                }},
            {"rotation by the arm",
                [=, this](bool release) {
                    SPC_Rotator c(&m_settings);
                    // The handle is chosen before Initialize, here and in the other drags that
                    // pick one, so that Initialize can already see it.
                    c.SetSelectedHandle(2);
                    c.Initialize(&m_set, Level(kPeg));
                    c.SetArm(VS_Vector(0, 0, 0), VS_Vector(10, 0, 0));
                    // The arm runs from (0, 0) to (10, 0), so seen from the pivot the pointer at
                    // (10, 5) stands at atan(5 / 10), about 26.6 degrees.
                    VS_Vector p(10, 5, 0);
                    c.MoveHandle(m_ops, p, false);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a peg's pivot path moved",
                [=, this](bool release) {
                    SPC_Rotator c(&m_settings);
                    // Handle 1 drags the pivot, here and in the next drag, so no arm is set up.
                    c.SetSelectedHandle(1);
                    c.Initialize(&m_set, Level(kPeg));
                    VS_Vector p(3, 4, 0);
                    c.MoveHandle(m_ops, p, false);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"an element's rotation pivot",
                [=, this](bool release) {
                    // Initialize is given the level anyway, but the fixture's constructor left the
                    // peg selected; this makes the element the current one.
                    Select(kLoose, 4);
                    SPC_Rotator c(&m_settings);
                    c.SetSelectedHandle(1);
                    c.Initialize(&m_set, Level(kLoose));
                    VS_Vector p(3, 4, 0);
                    c.MoveHandle(m_ops, p, false);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a peg dragged about its pivot",
                [=, this](bool release) {
                    SPC_Rotator c(&m_settings);
                    // The dragged element is cleared before the level is set, and the peg is
                    // handed over afterwards. No handle is chosen in this drag.
                    c.SetDraggedElement(nullptr);
                    c.SetLevelObj(Level(kPeg));
                    c.SetDraggedElement(&Peg());
                    c.Initialize(&m_set, Level(kPeg));
                    // Comes after Initialize and before the move, which needs to know where the
                    // button went down.
                    c.SetButtonDownPoint(VS_Vector(10, 10, 0));
                    VS_Vector p(0.2f, 0.1f, 0);
                    c.MoveHandle(m_ops, p, false);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"scaling by a handle",
                [=, this](bool release) {
                    SPC_Scaler c(&m_settings, Level(kPeg));
                    c.SetSelectedHandle(0);
                    c.Initialize(&m_set, Level(kPeg));
                    c.Scale(1.5, 2.5, 4);
                    // The second call tells replacing from accumulating: if the last call wins the
                    // factors are 1.25 and 3.0, if they multiply they are 1.875 and 7.5.
                    c.Scale(1.25, 3.0, 4);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a peg's scaling pivot",
                [=, this](bool release) {
                    SPC_Scaler c(&m_settings, Level(kPeg));
                    // Handle 3 goes with MovePivot, where the drag before used handle 0 with
                    // Scale.
                    c.SetSelectedHandle(3);
                    c.Initialize(&m_set, Level(kPeg));
                    VS_Vector p(2, 3, 0);
                    c.MovePivot(p, 4);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"an element's scaling pivot",
                [=, this](bool release) {
                    // The scaler takes the level twice, in its constructor and in Initialize, and
                    // both must name the same one.
                    SPC_Scaler c(&m_settings, Level(kLoose));
                    c.SetSelectedHandle(3);
                    c.Initialize(&m_set, Level(kLoose));
                    VS_Vector p(2, 3, 0);
                    c.MovePivot(p, 4);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"an element moved",
                [=, this](bool release) {
                    DC_InteractiveSelectElementCommand c(&m_settings);
                    c.Initialize(&m_set, Level(kLoose));
                    c.ChangePosition(C3DPoint(5, 6, 1));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a peg moved",
                [=, this](bool release) {
                    // This drag and the next two use one command class and the same peg, and vary
                    // the last two constructor arguments: false with no element, false with the
                    // ink element, then true with the ink element.
                    DC_InteractiveSelectPegCommand c(&m_settings, false, nullptr);
                    c.Initialize(&m_set, Level(kPeg));
                    c.ChangePosition(C3DPoint(5, 6, 1));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a ghost peg moved",
                [=, this](bool release) {
                    DC_InteractiveSelectPegCommand c(&m_settings, false, &Element());
                    c.Initialize(&m_set, Level(kPeg));
                    c.ChangePosition(C3DPoint(3, 4, 0));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"an element following its ghost",
                [=, this](bool release) {
                    DC_InteractiveSelectPegCommand c(&m_settings, true, &Element());
                    c.Initialize(&m_set, Level(kPeg));
                    c.ChangePosition(C3DPoint(3, 4, 0));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a camera moved",
                [=, this](bool release) {
                    DC_InteractiveSelectCameraCommand c(&m_settings);
                    c.Initialize(&m_set, Level(kCamera));
                    c.ChangePosition(C3DPoint(5, 6, 7));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a camera's field of view",
                [=, this](bool release) {
                    DC_InteractiveSelectCameraCommand c(&m_settings);
                    c.SetSelectedHandle(0);
                    c.Initialize(&m_set, Level(kCamera));
                    // The one camera drag that changes the lens and not the position, which is why
                    // it picks a handle first.
                    c.ChangeFOV(45.0);
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a motion-path key moved",
                [=, this](bool release) {
                    // Frame 0 is the only difference from the next drag, which uses frame 4 with
                    // the same command, level and target point. The current frame alone thus
                    // decides between moving a key and adding one.
                    Select(kPeg, 0);
                    DC_InteractiveSelectSplinePointCommand c(&m_settings, nullptr);
                    c.Initialize(&m_set, Level(kPeg));
                    c.ChangePosition(C3DPoint(5, 5, 0));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a motion-path key added",
                [=, this](bool release) {
                    Select(kPeg, 4);
                    DC_InteractiveSelectSplinePointCommand c(&m_settings, nullptr);
                    c.Initialize(&m_set, Level(kPeg));
                    c.ChangePosition(C3DPoint(5, 5, 0));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a motion-path key through a child",
                [=, this](bool release) {
                    Select(kPeg, 4);
                    DC_InteractiveSelectSplinePointByChildCommand c(&m_settings);
                    // The command is started on the child element while the peg stays selected.
                    // This relies on the fixture having put kElement under kPeg.
                    c.Initialize(&m_set, Level(kElement));
                    c.ChangePosition(C3DPoint(3, 2, 0));
                    if (release)
                        c.Finalize(m_context);
                }},
            {"a drop shadow",
                [=, this](bool release) {
                    // Level returns the general level type, while the shadow command is built on
                    // an effect level. The cast succeeds because the fixture builds kShadow as
                    // one.
                    auto* level = dynamic_cast<AS_EffectLevel*>(Level(kShadow));
                    DC_InteractiveShadowCommand c(&m_settings, level);
                    c.Initialize(&m_set, level);
                    // The two vectors differ in length and are not at right angles (2 * -0.5 + 0.5
                    // * 1 = -0.5), so this is more than a rotation and a shift.
                    c.Transform(GR_Vector2d(2, 0.5), GR_Vector2d(-0.5, 1), GR_Point2d(7, 8));
                    if (release)
                        c.Finalize(m_context);
                }},
        };
    }
};

/*
 * Applies long random runs of edits to a peg, a camera and an element, and compares their stored
 * bytes around every undo and redo. One seeded generator picks each command and its values; the
 * command then goes through the undo manager, is undone and is redone. The redone change stays, so
 * later steps work on whatever the earlier ones left. At the end the whole undo list is unwound
 * and the records must equal those from the start. Since all draws share the generator, adding or
 * moving one changes the rest of the run for a seed.
 */
#include "DC_AddSplinePointCommand.h"
#include "DC_DeleteSplinePointCommand.h"
#include "DC_UpdateCameraCommand.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdatePegCommand.h"
#include "DC_UpdateSplineCommand.h"
#include "DC_UpdateSplinePointCommand.h"
#include "SC_TestWorld.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CCatmullPoint.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

// Random scene-planning commands, each undone and redone, leave the levels'
// records byte for byte as they were and as the command made them.
class SCUndoProperty : public SC_TestWorld, public ::testing::WithParamInterface<uint32_t>
{
protected:
    // The three levels share one scene, so these ids must differ from each other and from kPeg.
    static constexpr int32_t kCamera = 3100;
    static constexpr int32_t kElement = 3200;

    // The base constructor has already made the scenes and the peg, so only the camera and the
    // element are added, the latter with its peg initialized.
    SCUndoProperty()
        : m_random(GetParam())
    {
        Scene()->AddLevel(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), kCamera, 10, 640, 480));
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kElement));
        Scene()->GetLevelPtr(kElement)->AsLevelElement()->InitializePeg();
    }

    // Both ends are included, which is why the callers pass a count minus one for an index. low
    // must not be above high.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    bool Coin() { return Int(0, 1) == 1; }
    C3DPoint Point() { return C3DPoint(float(Int(-50, 50)), float(Int(-50, 50)), float(Int(-5, 5))); }

    // Returns a new curve that the caller must own. The last key is at frame 2 or later, so the
    // optional point at 1 falls between the two ends.
    CFunctionBase* Curve(double low, double high)
    {
        auto* curve = new CSpline(1.0f, 0, Real(low, high), int16_t(Int(2, 20)), Real(low, high), Coin());
        if (Coin())
            curve->AddPoint(false, false, 1.0, Real(low, high), true);
        return curve;
    }
    // Also new and owned by the caller. It is built with the peg's present velocity box, so it
    // depends on the steps before.
    C3DFunction* Path()
    {
        return new CCatmullCurve(
            C3DPoint(), 0, Point(), int16_t(Int(2, 20)), Point(), Peg().GetPegVelocityBox(), false);
    }

    std::unique_ptr<UT_Command> PegCommand()
    {
        using C = DC_UpdatePegCommand;
        // Listed by hand, so a kind added to the enum is not drawn until it is added here.
        // kRestoreExtend is not among them.
        static constexpr C::enPegDataType kKinds[] = {C::kMove, C::kLoop, C::kLoopType, C::kLoopValue, C::kExtend,
            C::kRotation, C::kSkew, C::kScaleNS, C::kScaleEW, C::kVelocity, C::kPivot, C::kMotion, C::kTransform,
            C::kStaticScaleEW, C::kStaticScaleNS, C::kStaticRotation, C::kStaticSkew, C::kKeepProportions, C::kRetime,
            C::kStartAndDuration, C::kNothing, C::kPivotAppliesToScaling, C::kReset, C::kClearKeys, C::kGroupOnExport,
            C::kAddCompositeForGroup, C::kAddRemoveExposure, C::kConstantZ};
        const C::enPegDataType kind = kKinds[Int(0, std::size(kKinds) - 1)];
        C::stPegData_t d;
        d.m_value1 = Int(0, 30);
        d.m_value2 = Coin() ? 0 : Int(-3, 3);
        d.m_loopType = Int(0, 2);
        // Runs from before the start to well past the 12 frames the peg begins with, to reach the
        // edges as well as the inside.
        d.m_frame = Int(-2, 25);
        // Adding or removing frames takes a signed count; for the other kinds this is a length, so
        // it starts at 0.
        d.m_duration = kind == C::kAddRemoveExposure ? Int(-6, 6) : Int(0, 25);
        d.m_startFrame = Int(0, 10);
        d.m_flag1 = Coin();
        d.m_flag2 = Coin();
        d.m_flag3 = Coin();
        d.m_offsetEW = Real(-9, 9);
        d.m_offsetNS = Real(-9, 9);
        d.m_offsetFB = Real(-9, 9);
        // Replaces the whole number drawn above, which can be 0, with a scale between 0.5 and 3.
        if (kind == C::kStaticScaleEW || kind == C::kStaticScaleNS)
            d.m_value1 = Real(0.5, 3);
        d.m_function.reset(kind == C::kVelocity ? Curve(0, 100) : Curve(-2, 2));
        d.m_3DFunction.reset(
            kind == C::kMotion ? Path() : new C3DInterpolation(C3DPoint(), 0, Point(), 9, Point(), false));
        // A transform without its set of curves changes nothing, so all five are supplied.
        if (kind == C::kTransform) {
            d.m_functions.m_motionPath.reset(Path());
            d.m_functions.m_rotation.reset(Curve(-90, 90));
            d.m_functions.m_skew.reset(Curve(-9, 9));
            d.m_functions.m_scaleEW.reset(Curve(0.5, 2));
            d.m_functions.m_scaleNS.reset(Curve(0.5, 2));
        }
        return std::make_unique<C>(&m_set, kPeg, kind, std::move(d), kScene);
    }

    std::unique_ptr<UT_Command> CameraCommand()
    {
        using C = DC_UpdateCameraCommand;
        static constexpr C::enCameraDataType kKinds[] = {C::kMove, C::kRename, C::kHeight, C::kWidth, C::kFieldOfView,
            C::kStartFrame, C::kDuration, C::kStartAndDuration};
        const C::enCameraDataType kind = kKinds[Int(0, std::size(kKinds) - 1)];
        C::stCAMERA_DATA_t d;
        d.m_value1 = Real(-50, 50);
        d.m_value2 = Real(-50, 50);
        d.m_value3 = Real(-50, 50);
        d.m_value4 = Real(5, 400);
        d.m_integer1 = Int(0, 30);
        d.m_integer2 = Int(0, 10);
        d.m_flag1 = Coin();
        d.m_flag2 = Coin();
        // With only four names, a rename can draw the one the camera already has, which tests a
        // step that has nothing to change.
        d.m_name = UT_String(("Camera " + std::to_string(Int(0, 3))).c_str());
        d.m_function.reset(Curve(10, 90));
        return std::make_unique<C>(&m_set, kCamera, kind, std::move(d), kScene);
    }

    std::unique_ptr<UT_Command> ElementCommand()
    {
        using C = DC_UpdateElementCommand;
        // The cast relies on the kinds being numbered from 0 without gaps up to kKindCount.
        const auto kind = static_cast<C::enElementDataType>(Int(0, C::kKindCount - 1));
        C::stElementData_t d;
        d.m_value1 = Real(-5, 5);
        d.m_value2 = Real(-5, 5);
        d.m_value3 = Real(-5, 5);
        d.m_value4 = kind == C::kKeepProportions ? 1.0 : Real(-3, 3);
        d.m_flag = Coin();
        d.m_integer2 = Int(0, 2);
        d.m_name = UT_String(("Element " + std::to_string(Int(0, 3))).c_str());
        return std::make_unique<C>(&m_set, kElement, kind, d, kScene);
    }

    std::unique_ptr<UT_Command> MotionPathCommand()
    {
        // Read afresh for each command, as earlier steps may have moved the peg or changed the
        // number of points on its path.
        const int start = Peg().GetStartFrame();
        const size_t keys = Peg().GetPegMotionPath()->GetPointList().size();
        switch (Int(0, 3)) {
        case 0: {
            DC_UpdateSplineCommand::unSplineData_t d;
            d.m_frame = start + Int(0, 12);
            // True for one draw in four, so most of these commands set values and some remove
            // keys.
            d.m_remove = Int(0, 3) == 0;
            d.m_removeNS = Int(0, 3) == 0;
            d.m_removeEW = Int(0, 3) == 0;
            d.m_value = Real(-90, 90);
            d.m_valueNS = Real(0.5, 2);
            d.m_valueEW = Real(0.5, 2);
            d.m_point = Point();
            return std::make_unique<DC_UpdateSplineCommand>(
                &m_set, kPeg, static_cast<DC_UpdateSplineCommand::enSplineDataType>(Int(0, 4)), d, kScene);
        }
        case 1: {
            C3DPoint position = Point();
            return std::make_unique<DC_AddSplinePointCommand>(
                &m_set, kPeg, position, start + Int(1, 10) + 0.0, Coin(), kScene, Coin(), false, false);
        }
        case 2:
            // The upper end is the number of points, one past the last index, so deleting a point
            // that does not exist is tried as well.
            return std::make_unique<DC_DeleteSplinePointCommand>(
                &m_set, kPeg, int16_t(Int(0, int(keys))), kScene, false);
        default: {
            using C = DC_UpdateSplinePointCommand;
            const auto kind = static_cast<C::enSplinePointDataType>(Int(0, 3));
            C::splinePointData_t d;
            // A path without points would give -1 as the upper end, below the lower one; the floor
            // of 0 keeps the range valid.
            d.m_point = int16_t(Int(0, std::max(int(keys) - 1, 0)));
            d.m_position = Point();
            d.m_value = float(Real(-1, 1));
            // The flag and the list go together: when it is set, every point on the path gets an
            // entry with a value of its own.
            const bool all = Coin();
            if (all)
                for (size_t i = 0; i < keys; ++i)
                    d.m_allPoints.push_back({int16_t(i), float(Real(-1, 1))});
            return std::make_unique<C>(&m_set, kPeg, kind, all, d, kScene);
        }
        }
    }

    // Text for the failure trace, with the details that tell one command of a type from another.
    // Types not handled here give an empty string, and the caller adds the type name anyway.
    static std::string Describe(UT_Command& command)
    {
        if (auto* c = dynamic_cast<DC_UpdatePegCommand*>(&command))
            return "kind " + std::to_string(c->GetKind());
        if (auto* c = dynamic_cast<DC_UpdateCameraCommand*>(&command))
            return "kind " + std::to_string(c->GetKind());
        if (auto* c = dynamic_cast<DC_UpdateSplineCommand*>(&command)) {
            const auto& d = c->GetData();
            return c->GetLabel().utf8() + " f" + std::to_string(d.m_frame) + " r" + std::to_string(d.m_remove)
                + std::to_string(d.m_removeNS) + std::to_string(d.m_removeEW) + " k" + std::to_string(d.m_keyNS)
                + std::to_string(d.m_keyEW);
        }
        return std::string();
    }

    // Joins the records in a fixed order, peg, camera, element, so a change that spills into
    // another level is caught too. The offset in a failure message counts through the joined
    // bytes.
    std::vector<unsigned char> Records()
    {
        std::vector<unsigned char> all;
        for (int32_t id : {kPeg, kCamera, kElement}) {
            const auto one = Record(id);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    }

    std::mt19937 m_random;
};

TEST_P(SCUndoProperty, RandomCommandsUndoAndRedoToTheSameRecords)
{
    const auto start = Records();
    int applied = 0;
    for (int step = 0; step < 400; ++step) {
        std::unique_ptr<UT_Command> command;
        // Values 3 to 5 fall to the default, so half of the draws are peg commands and the other
        // three groups get a sixth each.
        switch (Int(0, 5)) {
        case 0:
            command = CameraCommand();
            break;
        case 1:
            command = ElementCommand();
            break;
        case 2:
            command = MotionPathCommand();
            break;
        default:
            command = PegCommand();
            break;
        }
        // Built before the run, so it describes the command as drawn.
        SCOPED_TRACE("step " + std::to_string(step) + " " + typeid(*command).name() + " " + Describe(*command));
        const auto before = Records();
        // A command that does not run must say so and leave the records alone. The loop then moves
        // on, because an undo here would take back an earlier step.
        if (!Run(*command)) {
            ASSERT_TRUE(command->ChangedNothing());
            ASSERT_EQ(Records(), before);
            continue;
        }
        ++applied;
        const auto after = Records();
        ASSERT_TRUE(Undo().Undo());
        ASSERT_EQ(Records(), before) << FirstDifference(Records(), before);
        // Redo leaves the change in place for the next step, and puts it back on the undo list for
        // the unwinding at the end.
        ASSERT_TRUE(Undo().Redo());
        ASSERT_EQ(Records(), after) << FirstDifference(Records(), after);
    }
    // More than half of the 400 steps must really change something; otherwise the comparisons
    // would pass with little tested.
    EXPECT_GT(applied, 200);
    // Each step was undone right after it ran; this undoes them all in reverse order, from the
    // state the last one left.
    while (!Undo().IsUndoListEmpty())
        ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Records(), start);
}

// The last eight sequences undo and redo commands after which the keys not
// locked in time settle over several samplings. A few tenths of a second a
// seed in the sanitized build.
INSTANTIATE_TEST_SUITE_P(
    Seeds, SCUndoProperty, ::testing::Values(20261216u, 7u, 99u, 11u, 20u, 36u, 57u, 83u, 124u, 143u, 144u, 150u));

} // namespace

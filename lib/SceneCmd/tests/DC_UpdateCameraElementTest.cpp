/*
 * Tests the commands that change cameras and drawing elements: position, name, size, field of view
 * and timing of a camera, the scene's current camera, and the offset, pivots, scales and
 * proportions of an element. The fixture adds two cameras and a vector level to the scene. Tables
 * of cases go through RunUndoRedo, which compares the level's records around run, undo and redo.
 * Tests about signs and saved scales run the returned reverses by hand, so they can look at each
 * step. Refused data must report ChangedNothing, and for cameras must also leave the records
 * alone.
 */
#include "DC_SetCurrentCameraCommand.h"
#include "DC_UpdateCameraCommand.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdateElementProportionalScaling.h"
#include "SC_TestWorld.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_VectorGraphicLevelObj.h"

#include <functional>
#include <limits>

namespace {

class DCCameraElement : public SC_TestWorld
{
protected:
    static constexpr int32_t kCamera = 3100;
    static constexpr int32_t kSecondCamera = 3101;
    static constexpr int32_t kElement = 3200;

    DCCameraElement()
    {
        Scene()->AddLevel(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), kCamera, 10, 640, 480));
        // The second camera gives the rename test a name to collide with and the current-camera
        // test something to switch to.
        Scene()->AddLevel(AS_CameraLevelObj::BuildCamera(UT_String("Cam B"), kSecondCamera, 10, 640, 480));
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kElement));
        // Drops notices from adding the levels, so a test sees those of its own commands.
        m_recorder.Clear();
    }
    // Dereferenced without a check, so it can be used just while the level with this id is in the
    // scene; the constructor adds it.
    AS_CameraLevelObj& Camera() { return *Scene()->FindCamera(kCamera); }
    AS_BaseLevelElement& Element() { return *Scene()->GetLevelPtr(kElement)->AsLevelElement(); }

    // Runs the command, checks it, and checks that undo and redo give back
    // the level's records byte for byte.
    void RunUndoRedo(UT_Command& command, int32_t level, const std::function<void()>& check)
    {
        const auto before = Record(level);
        // A failed ASSERT leaves this helper but not the calling test, so a loop over cases goes
        // on with the next one.
        ASSERT_TRUE(Run(command));
        check();
        // Taken after the check and before the undo; the redo has to reproduce exactly this state.
        const auto after = Record(level);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Record(level), before);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Record(level), after);
        // Leaves the level as it was before the command, so the next case of a table does not
        // build on this one.
        ASSERT_TRUE(Undo().Undo());
    }
};

using CameraData = DC_UpdateCameraCommand::stCAMERA_DATA_t;
using ElementData = DC_UpdateElementCommand::stElementData_t;

TEST_F(DCCameraElement, CameraChangesUndoAndRedo)
{
    // A case fills its data through a function instead of holding it, since the data can own a
    // spline and is moved into the command.
    struct Case
    {
        const char* name;
        DC_UpdateCameraCommand::enCameraDataType kind;
        std::function<void(CameraData&)> fill;
        std::function<void(AS_CameraLevelObj&)> check;
    };
    const Case cases[] = {
        {"move", DC_UpdateCameraCommand::kMove,
            [](CameraData& d) {
                d.m_value1 = 5;
                d.m_value2 = -6;
                d.m_value3 = 700;
            },
            [](AS_CameraLevelObj& c) { EXPECT_DOUBLE_EQ(c.GetZ(), 700); }},
        {"rename", DC_UpdateCameraCommand::kRename, [](CameraData& d) { d.m_name = UT_String("Wide"); },
            [](AS_CameraLevelObj& c) { EXPECT_EQ(c.GetLevelName().utf8(), "Wide"); }},
        {"height", DC_UpdateCameraCommand::kHeight, [](CameraData& d) { d.m_value4 = 300; },
            [](AS_CameraLevelObj& c) { EXPECT_DOUBLE_EQ(c.GetHeight(), 300); }},
        {"width", DC_UpdateCameraCommand::kWidth, [](CameraData& d) { d.m_value4 = 320; },
            [](AS_CameraLevelObj& c) { EXPECT_DOUBLE_EQ(c.GetWidth(), 320); }},
        {"field of view clipped", DC_UpdateCameraCommand::kFieldOfView,
            [](CameraData& d) {
                // The requested 200 is above the limit, and the check expects 150. The record
                // comparison then shows that the undo returns to the earlier value and the redo to
                // the clipped one.
                d.m_value4 = 200;
                d.m_flag1 = false;
                // The data takes ownership of this spline. Its value 60 at frame 9 is read back
                // through the camera, which proves that the curve was installed along with the
                // constant value.
                d.m_function.reset(new CSpline(30.0f, 0, 20.0, 9, 60.0, true));
            },
            [](AS_CameraLevelObj& c) {
                EXPECT_DOUBLE_EQ(c.GetConstantFOV(), 150);
                EXPECT_FALSE(c.IsConstantFOV());
                EXPECT_DOUBLE_EQ(c.GetFOVValueAt(9), 60);
            }},
        {"start frame", DC_UpdateCameraCommand::kStartFrame, [](CameraData& d) { d.m_integer1 = 4; },
            [](AS_CameraLevelObj& c) { EXPECT_EQ(c.GetStartFrame(), 4); }},
        {"duration of a constant camera", DC_UpdateCameraCommand::kDuration, [](CameraData& d) { d.m_integer1 = 20; },
            [](AS_CameraLevelObj& c) {
                // The two getters differ here: the camera's own range takes the new 20, while
                // Range stays 0 for a constant camera.
                EXPECT_EQ(c.GetCameraRange(), 20);
                EXPECT_EQ(c.Range(), 0);
            }},
        {"start and stretched duration", DC_UpdateCameraCommand::kStartAndDuration,
            [](CameraData& d) {
                // For this kind the first integer is the duration and the second the start frame,
                // unlike the plain start-frame kind, where the first integer is the start. The
                // check therefore expects start 3 and range 5.
                d.m_integer1 = 5;
                d.m_integer2 = 3;
                d.m_flag1 = true;
            },
            [](AS_CameraLevelObj& c) {
                EXPECT_EQ(c.GetStartFrame(), 3);
                EXPECT_EQ(c.GetCameraRange(), 5);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraData data;
        c.fill(data);
        // The data is moved, so it is built anew in each round.
        DC_UpdateCameraCommand command(&m_set, kCamera, c.kind, std::move(data), kScene);
        // Cleared per case so that the front entry below is the first notice of this command;
        // those of undo and redo follow it.
        m_recorder.Clear();
        RunUndoRedo(command, kCamera, [&] { c.check(Camera()); });
        EXPECT_EQ(m_recorder.m_kinds.front(), AS_DopeSheetUpdateData::kCameraMoved);
    }
    // A start-frame command has no label of its own. The command is built just to be asked and is
    // not run.
    EXPECT_TRUE(
        DC_UpdateCameraCommand(&m_set, kCamera, DC_UpdateCameraCommand::kStartFrame, {}, kScene).GetLabel().empty());
}

// One accepted change goes into the history first. The refused commands after it must leave the
// camera's record as that change made it, and the history must not be emptied.
TEST_F(DCCameraElement, RefusedCameraChangesKeepTheHistory)
{
    // The data is built by a lambda called on the spot, which sets the start frame to 2.
    DC_UpdateCameraCommand first(
        &m_set, kCamera, DC_UpdateCameraCommand::kStartFrame,
        [] {
            CameraData d;
            d.m_integer1 = 2;
            return d;
        }(),
        kScene);
    ASSERT_TRUE(Run(first));
    const auto before = Record(kCamera);
    const std::function<void(CameraData&)> refused[] = {
        [](CameraData& d) { d.m_name = UT_String("PEG"); },
        [](CameraData& d) { d.m_name = UT_String("cam b"); },
    };
    for (const auto& fill : refused) {
        CameraData data;
        fill(data);
        DC_UpdateCameraCommand command(&m_set, kCamera, DC_UpdateCameraCommand::kRename, std::move(data), kScene);
        Run(command);
        EXPECT_TRUE(command.ChangedNothing());
    }
    // Each entry breaks one rule of its kind: a coordinate that is not finite, a width of zero, a
    // negative duration, a duration the restoring kind does not take, and a start frame far out of
    // range.
    const std::pair<DC_UpdateCameraCommand::enCameraDataType, std::function<void(CameraData&)>> bad[] = {
        {DC_UpdateCameraCommand::kMove, [](CameraData& d) { d.m_value2 = std::numeric_limits<double>::infinity(); }},
        {DC_UpdateCameraCommand::kWidth, [](CameraData& d) { d.m_value4 = 0; }},
        {DC_UpdateCameraCommand::kDuration, [](CameraData& d) { d.m_integer1 = -3; }},
        {DC_UpdateCameraCommand::kRestoreDuration, [](CameraData& d) { d.m_integer1 = 3; }},
        {DC_UpdateCameraCommand::kStartFrame, [](CameraData& d) { d.m_integer1 = 1 << 30; }},
    };
    for (const auto& [kind, fill] : bad) {
        CameraData data;
        fill(data);
        DC_UpdateCameraCommand command(&m_set, kCamera, kind, std::move(data), kScene);
        Run(command);
        EXPECT_TRUE(command.ChangedNothing());
    }
    // Compared once after both loops, so a change by any one of the refused commands would show
    // here.
    EXPECT_EQ(Record(kCamera), before);
    EXPECT_FALSE(Undo().IsUndoListEmpty());
}

TEST_F(DCCameraElement, CurrentCameraChangesOnlyAnnouncedInTheCurrentScene)
{
    // The camera ids are given as old, then new; the reverse leads back to the old one.
    DC_SetCurrentCameraCommand command(&m_set, kScene, kCamera, kSecondCamera);
    std::unique_ptr<UT_Command> reverse(command.Execute());
    EXPECT_EQ(Scene()->GetCurrentCamera(), Scene()->FindCamera(kSecondCamera));
    // Checked before the reverse runs, which would add to the list.
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kCurrentCameraChanged});
    delete reverse->Execute();
    EXPECT_EQ(Scene()->GetCurrentCamera(), &Camera());

    m_recorder.Clear();
    // The same switch in a scene that is not the current one: it still gives a reverse, but
    // nothing is announced.
    DC_SetCurrentCameraCommand elsewhere(&m_set, kOtherScene, kCamera, kSecondCamera);
    std::unique_ptr<UT_Command> other(elsewhere.Execute());
    EXPECT_TRUE(other);
    EXPECT_TRUE(m_recorder.m_kinds.empty());
    EXPECT_EQ(command.GetSize(), 32u);
}

TEST_F(DCCameraElement, ElementChangesUndoAndRedo)
{
    // The prepare step is optional; a null function means that the case starts from the element as
    // it stands.
    struct Case
    {
        const char* name;
        std::function<void(AS_BaseLevelElement&)> prepare;
        DC_UpdateElementCommand::enElementDataType kind;
        ElementData data;
        std::function<void(AS_BaseLevelElement&)> check;
    };
    // Kinds that set a point or an offset read the first three values, while kinds with a single
    // number, such as a scale or the skew, read the fourth. A case leaves the others at 0.
    auto values = [](double v1, double v2, double v3, double v4) {
        ElementData d;
        d.m_value1 = v1;
        d.m_value2 = v2;
        d.m_value3 = v3;
        d.m_value4 = v4;
        return d;
    };
    ElementData keep = values(0, 0, 0, 0);
    keep.m_flag = true;
    ElementData type;
    type.m_integer2 = 2;
    ElementData name;
    name.m_name = UT_String("Hero");
    const Case cases[] = {
        {"move", nullptr, DC_UpdateElementCommand::kMove, values(1, 2, 3, 0),
            [](AS_BaseLevelElement& e) { EXPECT_DOUBLE_EQ(e.GetOffsetFB(), 3); }},
        {"rotation pivot x", nullptr, DC_UpdateElementCommand::kRotationPivotX, values(0, 0, 0, 7),
            [](AS_BaseLevelElement& e) { EXPECT_FLOAT_EQ(e.GetPivotPoint().GetX(), 7); }},
        {"scaling pivot", nullptr, DC_UpdateElementCommand::kScalingPivot, values(4, 5, 6, 0),
            [](AS_BaseLevelElement& e) { EXPECT_FLOAT_EQ(e.GetScalePivotPoint().GetZ(), 6); }},
        {"peg ghost", nullptr, DC_UpdateElementCommand::kPegGhost, values(8, 9, 1, 0),
            [](AS_BaseLevelElement& e) { EXPECT_FLOAT_EQ(e.GetThirdPoint().GetY(), 9); }},
        {"proportional NS scale keeps the flipped sign",
            [](AS_BaseLevelElement& e) {
                e.SetElementProportionalScaling(true);
                // The EW scale is negative before the command. Setting NS to 3 with proportions
                // kept must give EW the same size but leave its sign, hence -3 and not 3.
                e.SetElementScaleEW(-2);
            },
            DC_UpdateElementCommand::kScaleNS, values(0, 0, 0, 3),
            [](AS_BaseLevelElement& e) {
                EXPECT_DOUBLE_EQ(e.GetPegStaticScaleNS(), 3);
                EXPECT_DOUBLE_EQ(e.GetPegStaticScaleEW(), -3);
            }},
        {"keep proportions on", [](AS_BaseLevelElement& e) { e.SetElementProportionalScaling(false); },
            DC_UpdateElementCommand::kKeepProportions, keep,
            [](AS_BaseLevelElement& e) { EXPECT_DOUBLE_EQ(e.GetPegStaticScaleEW(), -1); }},
        {"element type", nullptr, DC_UpdateElementCommand::kElementType, type,
            [](AS_BaseLevelElement& e) { EXPECT_EQ(e.GetElementType(), 2); }},
        {"rename", nullptr, DC_UpdateElementCommand::kRename, name,
            [](AS_BaseLevelElement& e) { EXPECT_EQ(e.GetLevelName().utf8(), "Hero"); }},
        {"skew", nullptr, DC_UpdateElementCommand::kSkew, values(0, 0, 0, 12),
            [](AS_BaseLevelElement& e) { EXPECT_DOUBLE_EQ(e.GetPegStaticSkewing(), 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before RunUndoRedo takes its first record, so the undo does not take it back. The
        // EW scale of -2 set for the proportional case is therefore still there when proportions
        // are switched on in the next one: EW then takes the size of NS, 1, and keeps its minus,
        // which gives -1.
        if (c.prepare)
            c.prepare(Element());
        DC_UpdateElementCommand command(&m_set, kElement, c.kind, c.data, kScene);
        // Comes after the preparation, so that the front entry belongs to the command and not to
        // the setters.
        m_recorder.Clear();
        RunUndoRedo(command, kElement, [&] { c.check(Element()); });
        EXPECT_EQ(m_recorder.m_kinds.front(), AS_DopeSheetUpdateData::kElementTransformationChanged);
    }
}

TEST_F(DCCameraElement, FlipIsItsOwnReverse)
{
    // A size other than 1 shows that the flip changes the sign and keeps the size: 1.5 becomes
    // -1.5 and then 1.5 again.
    Element().SetElementScaleNS(1.5);
    DC_UpdateElementCommand flip(&m_set, kElement, DC_UpdateElementCommand::kFlipVertical, {}, kScene);
    std::unique_ptr<UT_Command> reverse(flip.Execute());
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleNS(), -1.5);
    std::unique_ptr<UT_Command> again(reverse->Execute());
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleNS(), 1.5);
    // Execute returns the base type, so the cast is needed to reach the label. After two
    // executions the command is still a vertical flip.
    ASSERT_TRUE(dynamic_cast<DC_UpdateElementCommand*>(again.get()));
    EXPECT_EQ(dynamic_cast<DC_UpdateElementCommand*>(again.get())->GetLabel().utf8(), "Flip Vertical");
}

TEST_F(DCCameraElement, ProportionsOffRestoresTheSavedScale)
{
    // Sizes and signs differ on purpose: with proportions on, EW takes the size 2 from NS and
    // keeps its own minus, so -4 becomes -2.
    Element().SetElementScaleEW(-4);
    Element().SetElementScaleNS(2);
    ElementData on;
    on.m_flag = true;
    DC_UpdateElementCommand keep(&m_set, kElement, DC_UpdateElementCommand::kKeepProportions, on, kScene);
    std::unique_ptr<UT_Command> off(keep.Execute());
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleEW(), -2);
    // The reverse carries the EW scale from before the switch. Without it, -4 could not be found
    // again, since -2 follows from NS alone.
    std::unique_ptr<UT_Command> onAgain(off->Execute());
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleEW(), -4);
    EXPECT_FALSE(Element().GetProportionalScaling());
    // An explicit saved scale of 1 keeps the present sign.
    std::unique_ptr<UT_Command>(onAgain->Execute());
    ElementData offData;
    // Proportions are on again at this point and EW is -2. Turning them off with a saved scale of
    // 1 takes the size 1 and the present minus, giving -1.
    offData.m_value4 = 1.0;
    DC_UpdateElementCommand turnOff(&m_set, kElement, DC_UpdateElementCommand::kKeepProportions, offData, kScene);
    std::unique_ptr<UT_Command>(turnOff.Execute());
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleEW(), -1);
}

TEST_F(DCCameraElement, BothScalesAtOnce)
{
    // The two scales differ in size and sign, so a mix-up of EW and NS would fail the check.
    DC_UpdateElementProportionalScaling command(&m_set, kElement, 2.5, -0.5, kScene);
    RunUndoRedo(command, kElement, [&] {
        EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleEW(), 2.5);
        EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleNS(), -0.5);
    });
    EXPECT_EQ(command.GetLabel().utf8(), "Scale Element");
    // One scale that is not a number is enough to refuse the command, though the other is valid.
    DC_UpdateElementProportionalScaling bad(&m_set, kElement, std::numeric_limits<double>::quiet_NaN(), 1.0, kScene);
    Run(bad);
    EXPECT_TRUE(bad.ChangedNothing());
}

} // namespace

/*
 * Runs the peg command on small scenes and checks what it leaves behind: the peg's values, its
 * stored record, the notices sent and who owns the curves. A test fills a data struct, wraps it in
 * a command for one kind of change, and then either runs it through the undo manager or executes
 * it directly and keeps the reverse it returns. Undo and redo are judged by comparing the level's
 * stored bytes, so a field that no check reads by name still has to come back. Ids, scenes and the
 * notice recorder come from the shared fixture, whose peg has keys at frames 0 and 11.
 */
#include "DC_UpdatePegCommand.h"
#include "SC_TestWorld.h"

#include "AS_CommonPegLevel.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Kind = DC_UpdatePegCommand::enPegDataType;
using Data = DC_UpdatePegCommand::stPegData_t;

// GoogleTest builds a new fixture for each test, so a test may change the peg, the current scene
// or the undo list without affecting the next one.
class DCUpdatePeg : public SC_TestWorld
{
protected:
    // The data is taken by value and moved on, so a caller that moves its own in hands over the
    // curves, while a caller that passes an lvalue keeps them and gives the command copies. The
    // command is tied to kScene whichever scene is current.
    DC_UpdatePegCommand Command(Kind kind, Data data = Data(), int32_t id = kPeg)
    {
        return DC_UpdatePegCommand(&m_set, id, kind, std::move(data), kScene);
    }
    // Gives the keys' frames in list order, for comparing a whole key layout at once. Its name
    // hides the fixture's KeyFrames for 3D paths inside this class; Record still uses that one,
    // since it is called from the base.
    std::vector<double> KeyFrames(const CFunctionBase* curve)
    {
        std::vector<double> frames;
        for (const auto& key : curve->GetPointList())
            frames.push_back(key->GetFrame());
        return frames;
    }
};

// Each change applied, undone back to the level's record byte for byte, and
// redone to the record it made.
TEST_F(DCUpdatePeg, ChangesUndoAndRedoToTheSameRecords)
{
    struct Case
    {
        const char* name;
        // May be empty, in which case the peg stays as AddPeg made it: 12 frames, not prepared
        // further.
        std::function<void(AS_PegLevelBase&)> prepare;
        Kind kind;
        // May be empty too; the command then runs on default data, as the reset case does.
        std::function<void(Data&)> fill;
        std::function<void(AS_PegLevelBase&)> check;
    };
    const Case cases[] = {
        {"extending a looping peg only fixes the loop length",
            [](AS_PegLevelBase& p) {
                p.SetLoopType(AS_PegLevelBase::kLoopCycles);
                p.SetLoopValue(2);
                p.SetLoopFlag(true);
            },
            DC_UpdatePegCommand::kExtend, [](Data& d) { d.m_duration = 20; },
            [this](AS_PegLevelBase& p) {
                // The two cycles become a length in frames: the loop now ends at 20, while the
                // duration stays 12 and the keys stay at 0 and 11.
                EXPECT_EQ(p.GetLoopType(), AS_PegLevelBase::kLoopFrames);
                EXPECT_EQ(p.GetLoopValue(), 20);
                EXPECT_EQ(p.GetPegDuration(), 12);
                EXPECT_EQ(KeyFrames(p.GetPegRotationAngle()), (std::vector<double> {0, 11}));
            }},
        {"extending a still peg lengthens its curves", nullptr, DC_UpdatePegCommand::kExtend,
            [](Data& d) { d.m_duration = 20; },
            [](AS_PegLevelBase& p) {
                EXPECT_EQ(p.GetPegDuration(), 20);
                // Frames count from 0, so a duration of 20 puts the last key at 19.
                EXPECT_EQ(p.GetPegRotationAngle()->GetPointList().back()->GetFrame(), 19);
            }},
        {"a re-time with a key shift moves keys and keeps their spacing", nullptr, DC_UpdatePegCommand::kRetime,
            [](Data& d) {
                d.m_startFrame = 0;
                d.m_duration = 15;
                // The shift applies to each key: 0 and 11 become 3 and 14, still 11 apart, and 14
                // is the last frame of the new duration of 15.
                d.m_value2 = 3;
                // The fixed length. It equals the duration here, so the loop flag must stay off.
                d.m_value1 = 15;
            },
            [this](AS_PegLevelBase& p) {
                EXPECT_EQ(KeyFrames(p.GetPegRotationAngle()), (std::vector<double> {3, 14}));
                EXPECT_EQ(p.GetPegDuration(), 15);
                EXPECT_FALSE(p.GetLoopFlag());
            }},
        {"a fixed length equal to the duration does not loop", nullptr, DC_UpdatePegCommand::kRetime,
            [](Data& d) {
                d.m_duration = 10;
                d.m_value1 = 10;
            },
            [](AS_PegLevelBase& p) { EXPECT_FALSE(p.GetLoopFlag()); }},
        {"a fixed length past the duration loops", nullptr, DC_UpdatePegCommand::kRetime,
            [](Data& d) {
                d.m_duration = 10;
                // Two frames more than the duration, so the peg has to loop to fill them, and 12
                // becomes the loop value.
                d.m_value1 = 12;
            },
            [](AS_PegLevelBase& p) {
                EXPECT_TRUE(p.GetLoopFlag());
                EXPECT_EQ(p.GetLoopValue(), 12);
            }},
        {"frames added at the last frame hold the last key", nullptr, DC_UpdatePegCommand::kAddRemoveExposure,
            [](Data& d) {
                // Frame 11 is the last of the 12, so the two new frames are 12 and 13, and both
                // must read the 90 degrees of the last key.
                d.m_frame = 11;
                d.m_duration = 2;
            },
            [](AS_PegLevelBase& p) {
                EXPECT_EQ(p.GetPegDuration(), 14);
                EXPECT_DOUBLE_EQ(p.GetPegRotationAngleValueAt(12), 90.0);
                EXPECT_DOUBLE_EQ(p.GetPegRotationAngleValueAt(13), 90.0);
            }},
        {"frames added at the last frame of a ten-frame peg carry its last key on",
            [](AS_PegLevelBase& p) {
                p.SetPegDuration(10);
                // The curve is replaced along with the duration, so that its last key sits on
                // frame 9, the last of ten.
                p.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 9, 90.0, true));
            },
            DC_UpdatePegCommand::kAddRemoveExposure,
            [](Data& d) {
                d.m_frame = 9;
                d.m_duration = 2;
            },
            [this](AS_PegLevelBase& p) {
                EXPECT_EQ(p.GetPegDuration(), 12);
                // The old last key stays at 9 and a second one appears at 10. Frame 11 lies past
                // both and still has to read 90.
                EXPECT_EQ(KeyFrames(p.GetPegRotationAngle()), (std::vector<double> {0, 9, 10}));
                for (int frame : {9, 10, 11})
                    EXPECT_DOUBLE_EQ(p.GetPegRotationAngleValueAt(frame), 90.0) << frame;
            }},
        {"frames removed from before the start", [](AS_PegLevelBase& p) { p.SetStartFrame(10); },
            DC_UpdatePegCommand::kAddRemoveExposure,
            [](Data& d) {
                // The five frames removed are 7 to 11. Three of them lie before the peg, which
                // moves its start from 10 to 7, and two lie inside it, which cuts the duration
                // from 12 to 10.
                d.m_frame = 7;
                d.m_duration = -5;
            },
            [](AS_PegLevelBase& p) {
                EXPECT_EQ(p.GetStartFrame(), 7);
                EXPECT_EQ(p.GetPegDuration(), 10);
            }},
        {"frames added in the looped part lengthen the loop",
            [](AS_PegLevelBase& p) {
                p.SetLoopType(AS_PegLevelBase::kLoopFrames);
                p.SetLoopValue(24);
                p.SetLoopFlag(true);
            },
            DC_UpdatePegCommand::kAddRemoveExposure,
            [](Data& d) {
                // Frame 15 is past the peg's own 12 frames but inside the 24 of the loop, so the
                // three frames go to the loop value, giving 27, and the duration stays.
                d.m_frame = 15;
                d.m_duration = 3;
            },
            [](AS_PegLevelBase& p) {
                EXPECT_EQ(p.GetPegDuration(), 12);
                EXPECT_EQ(p.GetLoopValue(), 27);
            }},
        {"reset", nullptr, DC_UpdatePegCommand::kReset, nullptr,
            [](AS_PegLevelBase& p) {
                EXPECT_EQ(p.GetPegDuration(), 0);
                EXPECT_DOUBLE_EQ(p.GetPegRotationAngleValueAt(5), 0.0);
            }},
        {"keys cleared at a frame", nullptr, DC_UpdatePegCommand::kClearKeys,
            [](Data& d) {
                d.m_frame = 11;
                d.m_flag1 = d.m_flag2 = d.m_flag3 = true;
            },
            [this](AS_PegLevelBase& p) {
                // Both curves had keys at 0 and 11; only the key at the given frame goes.
                EXPECT_EQ(KeyFrames(p.GetPegRotationAngle()), (std::vector<double> {0}));
                EXPECT_EQ(KeyFrames(p.GetPegScaleNS()), (std::vector<double> {0}));
            }},
        {"keep proportions on copies the east-west curve", nullptr, DC_UpdatePegCommand::kKeepProportions,
            [](Data& d) { d.m_flag1 = true; },
            [](AS_PegLevelBase& p) {
                EXPECT_TRUE(p.GetProportionalScaling());
                // The north-south curve ended at 0.5 before; 2.0 is the end value of the east-west
                // one.
                EXPECT_DOUBLE_EQ(p.GetPegScaleNSValueAt(11), 2.0);
            }},
        {"a proportional east-west curve replaces the north-south one too", nullptr, DC_UpdatePegCommand::kScaleEW,
            [](Data& d) {
                // A flat curve at 3, so any frame would show whether north-south took it; frame 4
                // lies between the keys.
                d.m_function.reset(new CSpline(1.0f, 0, 3.0, 11, 3.0, true));
                d.m_flag1 = true;
            },
            [](AS_PegLevelBase& p) { EXPECT_DOUBLE_EQ(p.GetPegScaleNSValueAt(4), 3.0); }},
        {"constant Z", nullptr, DC_UpdatePegCommand::kConstantZ, [](Data& d) { d.m_flag1 = true; },
            [](AS_PegLevelBase& p) { EXPECT_TRUE(dynamic_cast<CCatmullCurve*>(p.GetPegMotionPath())->IsConstantZ()); }},
    };
    int32_t id = kPeg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is raised first, so the cases use 3001 onwards. Each has a peg of its own, and
        // the fixture's peg 3000 is left alone.
        AS_PegLevelBase& peg = AddPeg(++id);
        if (c.prepare)
            c.prepare(peg);
        // Taken after the preparation, since undo must return to the prepared peg and not to the
        // one AddPeg built.
        const auto before = Record(id);
        Data data;
        if (c.fill)
            c.fill(data);
        DC_UpdatePegCommand command = Command(c.kind, std::move(data), id);
        // A case that changed nothing would leave nothing of its own to undo, so the test stops
        // here if the command does not run.
        ASSERT_TRUE(Run(command));
        c.check(Peg(id));
        const auto after = Record(id);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Record(id), before);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Record(id), after);
    }
}

// Compares addresses, not values: the replaced curve has to be kept alive by the undo step and
// handed back, and redo must bring back the replacement itself instead of a copy.
TEST_F(DCUpdatePeg, UndoPutsBackTheVeryCurveObjects)
{
    CFunctionBase* before = Peg().GetPegRotationAngle();
    // Kept only as an address to compare with. Ownership goes through the data and the command to
    // the peg, so the test must not delete it.
    auto* replacement = new CSpline(0.0f, 0, 5.0, 11, 5.0, true);
    Data data;
    data.m_function.reset(replacement);
    DC_UpdatePegCommand command = Command(DC_UpdatePegCommand::kRotation, std::move(data));
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(Peg().GetPegRotationAngle(), replacement);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Peg().GetPegRotationAngle(), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Peg().GetPegRotationAngle(), replacement);
}

TEST_F(DCUpdatePeg, LastFrameSnappingKeepsAHold)
{
    // The preferences are one shared object that outlives the test; the fixture's constructor sets
    // this back to false for the next one.
    PR_Preferences::GetInstance().m_shouldSnapLastFrame = true;
    // The same value at both ends makes the old curve a hold, which is what snapping is to keep.
    Peg().SetPegRotationAngle(new CSpline(0.0f, 0, 30.0, 11, 30.0, true));
    for (bool noSnapping : {false, true}) {
        Data data;
        data.m_function.reset(new CSpline(0.0f, 0, 10.0, 11, 50.0, true));
        data.m_noSnapping = noSnapping;
        DC_UpdatePegCommand command = Command(DC_UpdatePegCommand::kRotation, std::move(data));
        std::unique_ptr<UT_Command> reverse(command.Execute());
        // With snapping on, the last key takes the first one's value, 10, and the curve stays
        // flat. With m_noSnapping the given 50 is kept.
        EXPECT_DOUBLE_EQ(Peg().GetPegRotationAngleValueAt(11), noSnapping ? 50.0 : 10.0);
        // Puts the flat curve back, so the second pass starts from the same hold. Execute returns
        // a command that the caller owns, here deleted at once.
        delete reverse->Execute();
    }
}

// Input that cannot be applied must leave no trace: the command reports that it changed nothing,
// no scene-planning notice goes out and the record stays the same.
TEST_F(DCUpdatePeg, MissingCurvesAndBadValuesChangeNothing)
{
    struct Case
    {
        const char* name;
        Kind kind;
        std::function<void(Data&)> fill;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"rotation without a curve", DC_UpdatePegCommand::kRotation, nullptr},
        {"motion without a path", DC_UpdatePegCommand::kMotion, nullptr},
        {"transform without a set", DC_UpdatePegCommand::kTransform, nullptr},
        {"restore without a set", DC_UpdatePegCommand::kRestoreExtend, [](Data& d) { d.m_duration = 3; }},
        {"offset no number", DC_UpdatePegCommand::kMove, [nan](Data& d) { d.m_offsetEW = nan; }},
        {"infinite loop value", DC_UpdatePegCommand::kLoopValue,
            [](Data& d) { d.m_value1 = std::numeric_limits<double>::infinity(); }},
        {"negative duration", DC_UpdatePegCommand::kExtend, [](Data& d) { d.m_duration = -1; }},
        {"duration past 16 bits", DC_UpdatePegCommand::kRetime, [](Data& d) { d.m_duration = 40000; }},
        {"unknown loop type", DC_UpdatePegCommand::kLoopType, [](Data& d) { d.m_loopType = 7; }},
    };
    // A change made before stays undoable.
    DC_UpdatePegCommand first = Command(DC_UpdatePegCommand::kGroupOnExport, [] {
        Data d;
        d.m_flag1 = true;
        return d;
    }());
    // Puts one step on the undo list before the refused commands run, so the last check can tell
    // whether one of them emptied it.
    ASSERT_TRUE(Run(first));
    const auto before = Record(kPeg);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.Clear();
        Data data;
        if (c.fill)
            c.fill(data);
        DC_UpdatePegCommand command = Command(c.kind, std::move(data));
        // The result is left unused, as the checks that follow ask the command, the recorder and
        // the record directly.
        Run(command);
        EXPECT_TRUE(command.ChangedNothing());
        EXPECT_TRUE(m_recorder.m_kinds.empty());
        EXPECT_EQ(Record(kPeg), before);
    }
    EXPECT_FALSE(Undo().IsUndoListEmpty());
}

// Comparing with a vector of one element checks the number of notices as well as the kind and the
// level, so a second notice fails the test.
TEST_F(DCUpdatePeg, SendsOneScenePlanningNoticeOfItsKind)
{
    const std::pair<Kind, int> cases[] = {
        {DC_UpdatePegCommand::kMove, AS_DopeSheetUpdateData::kPegChanged},
        {DC_UpdatePegCommand::kNothing, AS_DopeSheetUpdateData::kPegChanged},
        {DC_UpdatePegCommand::kPivotAppliesToScaling, AS_DopeSheetUpdateData::kPegPropertiesUpdated},
        {DC_UpdatePegCommand::kPivot, AS_DopeSheetUpdateData::kPegPropertiesUpdated},
        {DC_UpdatePegCommand::kMotion, AS_DopeSheetUpdateData::kMotionPathPointsChanged},
    };
    for (const auto& [kind, notice] : cases) {
        m_recorder.Clear();
        Data data;
        // Pivot and motion changes need a 3D curve to apply. The peg owns its own pivot curve, so
        // the command is given a duplicate.
        data.m_3DFunction.reset(Peg().GetPegPivotPoint()->Duplicate(true));
        DC_UpdatePegCommand command = Command(kind, std::move(data));
        std::unique_ptr<UT_Command> reverse(command.Execute());
        // Even kNothing has to give a reverse, besides sending its notice. The reverses are
        // dropped without being run, so the changes stay in place from one case to the next.
        ASSERT_TRUE(reverse);
        EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {notice});
        EXPECT_EQ(m_recorder.m_levels, std::vector<int32_t> {kPeg});
    }
    EXPECT_EQ(Command(DC_UpdatePegCommand::kMove).GetLabel().utf8(), "Move Peg");
    EXPECT_TRUE(Command(DC_UpdatePegCommand::kRetime).GetLabel().empty());
}

TEST_F(DCUpdatePeg, UndoShowsTheCommandsSceneFirst)
{
    Data data;
    data.m_offsetEW = 12;
    DC_UpdatePegCommand command = Command(DC_UpdatePegCommand::kMove, std::move(data));
    ASSERT_TRUE(Run(command));
    // Makes the other scene current between the command and its undo; the undo has to switch back
    // to the scene the command was made for.
    m_set.SetCurrentDopeSheet(Scene(kOtherScene), CAnimationSetObj::kScene);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), Scene(kScene));
    EXPECT_DOUBLE_EQ(Peg().GetOffsetEW(), 0);
}

TEST_F(DCUpdatePeg, FixStartAndDurationCoversTheFrame)
{
    Peg().SetStartFrame(5);
    // The frame counts from the peg's start, so 3 is inside the 12 frames and there is nothing to
    // fix. A null peg gives no reverse either.
    EXPECT_EQ(DC_UpdatePegCommand::fixPegStartNDuration(&Peg(), 3, &m_set), nullptr);
    EXPECT_EQ(DC_UpdatePegCommand::fixPegStartNDuration(nullptr, -4, &m_set), nullptr);

    const auto before = Record(kPeg);
    const double rotationAt9 = Peg().GetPegRotationAngleValueAt(9);
    std::unique_ptr<UT_Command> reverse = DC_UpdatePegCommand::fixPegStartNDuration(&Peg(), -4, &m_set);
    ASSERT_TRUE(reverse);
    // Four frames before the start: it moves from 5 to 1 and the duration grows by the same four,
    // from 12 to 16, so the end stays where it was.
    EXPECT_EQ(Peg().GetStartFrame(), 1);
    EXPECT_EQ(Peg().GetPegDuration(), 16);
    EXPECT_FALSE(Peg().GetLoopFlag());
    // Moving the start must not shift the animation: the rotation at 9 has to read as it did
    // before.
    EXPECT_DOUBLE_EQ(Peg().GetPegRotationAngleValueAt(9), rotationAt9);
    // Brings back start 5 and duration 12, which the next check builds on.
    delete reverse->Execute();
    EXPECT_EQ(Record(kPeg), before);

    // Past the end: only the duration grows.
    reverse = DC_UpdatePegCommand::fixPegStartNDuration(&Peg(), 20, &m_set);
    ASSERT_TRUE(reverse);
    EXPECT_EQ(Peg().GetStartFrame(), 5);
    // Frame 20 counted from the start needs 21 frames, as the first one is 0.
    EXPECT_EQ(Peg().GetPegDuration(), 21);
}

// Copies must be deep, since each struct owns its curves and would otherwise share them with the
// copy.
TEST_F(DCUpdatePeg, CopiedDataOwnsCopiesOfItsCurves)
{
    Data data;
    data.m_function.reset(new CSpline(0.0f, 0, 5.0, 11, 5.0, true));
    DC_UpdatePegCommand::BackupAllFunctions(data, &Peg());
    const Data copy = data;
    EXPECT_NE(copy.m_function.get(), data.m_function.get());
    EXPECT_NE(copy.m_functions.m_motionPath.get(), data.m_functions.m_motionPath.get());
    EXPECT_TRUE(copy.m_functions.IsComplete());
    // The copy is const and cannot be moved from, so the command gets curves of its own and both
    // structs keep theirs.
    DC_UpdatePegCommand command = Command(DC_UpdatePegCommand::kRotation, copy);
    EXPECT_GT(command.GetSize(), 356u);
}

} // namespace

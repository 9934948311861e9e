/*
 * Checks what SP_Keyframe does to the curves of one peg: adding keys with hold keys around them,
 * deleting keys, levelling a curve to one value and making a segment constant. The add, delete and
 * uniform calls change the peg at once and return a command group, or null when there was nothing
 * to do. SetConstantInterval instead fills a group that the caller has to run. The tests read the
 * keys back through Frames and Values, whose results run in key order, and put groups on the undo
 * stack in the order they ran. Frames passed to SP_Keyframe count from the scene's start, while
 * key frames count from the peg's own start.
 */
#include "SPC_TestWorld.h"

#include "AS_PegLevelBase.h"
#include "CFunctionBase.h"
#include "CSpline.h"
#include "SP_Keyframe.h"
#include "UT_ComplexCommand.h"

#include <memory>
#include <vector>

namespace {

std::vector<double> Frames(const CFunctionBase& curve)
{
    std::vector<double> frames;
    for (const auto& key : curve.GetPointList())
        frames.push_back(key->GetFrame());
    return frames;
}

std::vector<double> Values(const CFunctionBase& curve)
{
    std::vector<double> values;
    for (const auto& key : curve.GetPointList())
        values.push_back(key->GetValue());
    return values;
}

// The motion path is a C3DFunction with its own key type, so it needs an overload that reads
// m_frame directly; the tests can then compare both kinds of curve in the same way.
std::vector<double> Frames(const C3DFunction& path)
{
    std::vector<double> frames;
    for (const auto& key : path.GetPointList())
        frames.push_back(key->m_frame);
    return frames;
}

// The test world's peg of 12 frames (0 to 11), every curve keyed at 0 and
// 11; the rotation goes from 0 to 90 along a straight line.
class Keyframes : public SPC_TestWorld
{
protected:
    // AddKeyFrame finds the peg by this visible index, while DeleteKeyframe and UniformKeyframe
    // take the order index below. Both are plain ints in the calls, so the compiler would not
    // notice a swap.
    int VisibleIndex() { return Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(1, kPeg).GetIndex(); }
    int OrderIndex() { return Scene()->GetSPCompositionOrder()->GetIdxFromLevelId(kPeg); }
    CFunctionBase& Rotation() { return *Peg().GetPegRotationAngle(); }

    // The one true after the three position flags asks for the rotation curve. The group returned
    // has already been applied.
    std::unique_ptr<UT_ComplexCommand> AddRotationKey(int frame, bool atFrame, bool left, bool right)
    {
        return SP_Keyframe::AddKeyFrame(
            &m_set, frame, VisibleIndex(), atFrame, left, right, false, true, false, false, false, false, false);
    }
    // The frame is a scene frame: once the peg starts at 11, DeleteAll(11) removes the key that
    // the curve itself holds at 0.
    std::unique_ptr<UT_ComplexCommand> DeleteAll(int frame)
    {
        return SP_Keyframe::DeleteKeyframe(&m_set, frame, OrderIndex(), true, true, true, true, true, true);
    }
};

// One call of AddRotationKey on a fresh curve: done tells whether a group must come back, and
// frames lists the keys expected afterwards, the old ones included.
struct AddCase
{
    const char* what;
    int frame;
    bool atFrame, left, right;
    bool done;
    std::vector<double> frames;
};

TEST_F(Keyframes, AddKeyFrameHoldKeysAndEnds)
{
    // Hold keys go one frame to each side, unless a key is there already or the curve ends: 5 with
    // both sides gives 4, 5 and 6, but 1 gives no left key because 0 is taken. A hold key also
    // brings the key at the frame itself, so asking only for the left one at 2 gives 1 and 2.
    const AddCase cases[] = {
        {"at the start no left key", 0, true, true, true, true, {0, 1, 11}},
        {"on a frame between keys", 5, true, false, false, true, {0, 5, 11}},
        {"hold keys both sides", 5, true, true, true, true, {0, 4, 5, 6, 11}},
        {"previous key one frame before: no left key", 1, true, true, true, true, {0, 1, 2, 11}},
        {"next key one frame after: no right key", 10, true, true, true, true, {0, 9, 10, 11}},
        {"left key only when the previous is more than a frame away", 2, false, true, false, true, {0, 1, 2, 11}},
        {"only a right key asked at the last frame", 11, false, false, true, false, {0, 11}},
        {"the key at the last frame alone still runs", 11, true, false, true, true, {0, 11}},
        {"a frame no curve may carry", 1 << 30, true, true, true, false, {0, 11}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The groups are dropped without being undone, so each case has to rebuild the curve from
        // 0 to 90 or it would start with the keys of the case before.
        Rotation().MakeCopy(std::make_unique<CSpline>(0.0f, 0, 0.0, 11, 90.0, true).get(), true);
        // Sampled before the call, because the added keys change the shape of the curve between
        // its ends.
        std::vector<double> before;
        for (double f : c.frames)
            before.push_back(Rotation().ValueAt(f));
        std::unique_ptr<UT_ComplexCommand> group = AddRotationKey(c.frame, c.atFrame, c.left, c.right);
        EXPECT_EQ(group != nullptr, c.done);
        EXPECT_EQ(Frames(Rotation()), c.frames);
        // Keys at the frame take the value the curve had there; hold keys
        // take their neighbour's.
        const std::vector<double> values = Values(Rotation());
        // Bounded by both lists, so that a wrong number of keys, reported just above, does not
        // also read past the end of one of them.
        for (size_t i = 0; i < values.size() && i < c.frames.size(); ++i) {
            const double f = c.frames[i];
            // The key asked for and the two ends keep the curve's earlier value. For a key at 5,
            // the hold key at 4 takes 0 from the key at 0, and the one at 6 takes 90 from the key
            // at 11.
            if (f == c.frame || f == 0 || f == 11)
                EXPECT_DOUBLE_EQ(values[i], before[i]) << f;
            else
                EXPECT_DOUBLE_EQ(values[i], f < c.frame ? 0.0 : 90.0) << f;
        }
    }
}

TEST_F(Keyframes, AddOnAnExistingKeyChangesNoValueAndUndoes)
{
    // The record of the whole peg is what both undo steps must restore in the end.
    const std::vector<unsigned char> before = Record(kPeg);
    std::unique_ptr<UT_ComplexCommand> group = SP_Keyframe::AddKeyFrame(
        &m_set, 5, VisibleIndex(), true, true, true, true, true, true, true, true, true, false);
    ASSERT_NE(group, nullptr);
    const std::vector<double> rotation = Values(Rotation());
    ASSERT_EQ(Frames(Rotation()), (std::vector<double> {0, 4, 5, 6, 11}));
    EXPECT_EQ(Frames(*Peg().GetPegMotionPath()), (std::vector<double> {0, 4, 5, 6, 11}));
    EXPECT_EQ(m_recorder.m_kinds.back(), AS_DopeSheetUpdateData::kPegChanged);

    // Frames 4, 5 and 6 already carry keys now, so this second call must leave their values as
    // they are.
    std::unique_ptr<UT_ComplexCommand> again = SP_Keyframe::AddKeyFrame(
        &m_set, 5, VisibleIndex(), true, true, true, false, true, false, false, false, false, false);
    EXPECT_EQ(Values(Rotation()), rotation);

    // Pushed in the order they ran: Undo takes the last one first, and the first group can only be
    // reverted once the second is gone.
    Undo().AddUndo(std::move(group), UT_String("Add Keyframe"));
    Undo().AddUndo(std::move(again), UT_String("Add Keyframe"));
    Undo().Undo();
    Undo().Undo();
    EXPECT_EQ(Record(kPeg), before);
}

TEST_F(Keyframes, AddBeforeTheStartMovesTheStartAndKeepsTheKeysWhereTheyWere)
{
    // The peg now covers scene frames 3 to 14. A key at 1 moves its start back by 2 and makes it
    // 14 frames long, so the old keys at 0 and 11 become 2 and 13 and stay at scene frames 3 and
    // 14. The new key is at 0 and its right hold key at 1.
    Peg().SetStartFrame(3);
    ASSERT_NE(AddRotationKey(1, true, true, true), nullptr);
    EXPECT_EQ(Peg().GetStartFrame(), 1);
    EXPECT_EQ(Peg().GetPegDuration(), 14);
    EXPECT_EQ(Frames(Rotation()), (std::vector<double> {0, 1, 2, 13}));
    EXPECT_DOUBLE_EQ(Rotation().ValueAt(13), 90.0);
}

TEST_F(Keyframes, NoSnappingOnTheLastFrameOfTheCycle)
{
    // The preferences are one shared instance, so the flag is switched off again at the end for
    // the tests that follow.
    PR_Preferences::GetInstance().m_shouldSnapLastFrame = true;
    // The curve ends on a hold (10 and 12 hold 50) and bulges above it in
    // between: a key at 11 is higher than the hold.
    for (int duration : {12, 13}) {
        SCOPED_TRACE(duration);
        Peg().SetPegDuration(duration);
        auto curve = std::make_unique<CSpline>(0.0f, 0, 0.0, 10, 50.0, true);
        curve->AddPoint(true, false, 12, 50.0, false);
        // Pulling the handle of the key at 10 up to 80 makes the bulge; without it the curve would
        // stay flat at 50 between the two equal keys.
        curve->GetKeyPoint(1)->GetRightControlPoint()->SetPoint(10.5, 80.0);
        Rotation().MakeCopy(curve.get(), true);
        const double bulge = Rotation().ValueAt(11);
        // If the curve were flat here, both durations would expect 50 and the test could not tell
        // snapping from no snapping.
        ASSERT_GT(bulge, 50.0);
        ASSERT_NE(AddRotationKey(11, true, false, false), nullptr);
        // With 12 frames the key at 11 ends the cycle and the key at 12 keeps 50; with 13 frames
        // the cycle ends at 12, so that key takes the value of the new one.
        ASSERT_EQ(Frames(Rotation()), (std::vector<double> {0, 10, 11, 12}));
        // Only a key that does not end the cycle snaps the last key.
        EXPECT_DOUBLE_EQ(Values(Rotation()).back(), duration == 12 ? 50.0 : bulge);
    }
    PR_Preferences::GetInstance().m_shouldSnapLastFrame = false;
}

TEST_F(Keyframes, DeletingTheFirstKeyShiftsTheRestAndTheOnlyKeyEmptiesThePeg)
{
    const std::vector<unsigned char> before = Record(kPeg);
    // With the key at 0 gone, the peg begins at the next key: scene frame 11 becomes its start,
    // one frame remains, and that key is renumbered from 11 to 0 with its value of 90.
    std::unique_ptr<UT_ComplexCommand> first = DeleteAll(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Peg().GetStartFrame(), 11);
    EXPECT_EQ(Peg().GetPegDuration(), 1);
    EXPECT_EQ(Frames(Rotation()), (std::vector<double> {0}));
    EXPECT_DOUBLE_EQ(Rotation().ValueAt(0), 90.0);
    EXPECT_EQ(Frames(*Peg().GetPegMotionPath()), (std::vector<double> {0}));

    std::unique_ptr<UT_ComplexCommand> only = DeleteAll(11);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(Peg().GetStartFrame(), 0);
    EXPECT_EQ(Peg().GetPegDuration(), 0);
    EXPECT_TRUE(Rotation().GetPointList().empty());

    Undo().AddUndo(std::move(first), UT_String("Delete"));
    Undo().AddUndo(std::move(only), UT_String("Delete"));
    Undo().Undo();
    Undo().Undo();
    EXPECT_EQ(Record(kPeg), before);
}

TEST_F(Keyframes, DeletingTheLastKeyEndsThePegAtTheKeyBefore)
{
    ASSERT_NE(AddRotationKey(5, true, false, false), nullptr);
    // The last key left is at 5, so the peg keeps frames 0 to 5, which makes a duration of 6.
    std::unique_ptr<UT_ComplexCommand> group
        = SP_Keyframe::DeleteKeyframe(&m_set, 11, OrderIndex(), true, true, true, true, true, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Peg().GetStartFrame(), 0);
    EXPECT_EQ(Peg().GetPegDuration(), 6);
    EXPECT_EQ(Frames(Rotation()), (std::vector<double> {0, 5}));
    // A frame without a key, or an order index that finds no level, gives null rather than an
    // empty group.
    EXPECT_EQ(SP_Keyframe::DeleteKeyframe(&m_set, 40, OrderIndex(), true, true, true, true, true, true), nullptr);
    EXPECT_EQ(SP_Keyframe::DeleteKeyframe(&m_set, 3, 999, true, true, true, true, true, true), nullptr);
}

TEST_F(Keyframes, UniformMakesSkewUniformOnlyWithMotionRotationAndScale)
{
    const std::vector<double> skew = Values(*Peg().GetPegSkewingAngle());
    // The first two flags are the left and right sides, the next three motion, rotation and scale.
    // With rotation alone, both neighbours take the value at 5 and skew is left as it was.
    ASSERT_NE(SP_Keyframe::UniformKeyframe(&m_set, 5, OrderIndex(), true, true, false, true, false), nullptr);
    const double v = Rotation().ValueAt(5);
    EXPECT_EQ(Frames(Rotation()), (std::vector<double> {0, 5, 11}));
    EXPECT_EQ(Values(Rotation()), (std::vector<double> {v, v, v}));
    EXPECT_EQ(Values(*Peg().GetPegSkewingAngle()), skew);

    // Only the right side this time, but with all three curves: skew gets a key at 5 and its last
    // key takes that value, while its first key keeps its own.
    ASSERT_NE(SP_Keyframe::UniformKeyframe(&m_set, 5, OrderIndex(), false, true, true, true, true), nullptr);
    const std::vector<double> uniformSkew = Values(*Peg().GetPegSkewingAngle());
    ASSERT_EQ(uniformSkew.size(), 3u);
    EXPECT_EQ(uniformSkew[2], uniformSkew[1]);
    EXPECT_NE(uniformSkew[0], uniformSkew[1]);
    // Nothing on the side of an end.
    EXPECT_EQ(SP_Keyframe::UniformKeyframe(&m_set, 0, OrderIndex(), true, false, true, true, true), nullptr);
}

TEST_F(Keyframes, ConstantIntervalCommandsRunWhenTheCallerRunsThem)
{
    ASSERT_NE(AddRotationKey(5, true, false, false), nullptr);
    UT_ComplexCommand group;
    // Frame 7 falls in different segments: 5 to 11 on the rotation, which got a key at 5, and 0 to
    // 11 on the path. Each of the two curves adds one command, and nothing changes until Run.
    SP_Keyframe::SetConstantInterval(&m_set, &Peg(), 7, true, true, true, false, false, &group);
    EXPECT_EQ(group.GetCommandCount(), 2u);
    EXPECT_FALSE(Rotation().GetPointList()[1]->IsConstantKeyFrame());
    ASSERT_TRUE(Run(group));
    // The segment from the key at 5 holds; the one before it does not.
    EXPECT_TRUE(Rotation().GetPointList()[1]->IsConstantKeyFrame());
    EXPECT_FALSE(Rotation().GetPointList()[0]->IsConstantKeyFrame());
    EXPECT_TRUE(Peg().GetPegMotionPath()->GetPointList()[0]->m_constant);
}

TEST(KeyframeCurves, UniformWalksOverEqualKeysToTheFirstDifferentOne)
{
    // The keys are 0:10, 2:40, 4:40, 6:70 and 8:40. Going left from 4, the equal key at 2 is
    // removed so that the walk reaches 0; going right, it stops at 6, and 8 already holds 40.
    CSpline curve(0.0f, 0, 10.0, 2, 40.0, true);
    curve.AddPoint(true, false, 4, 40.0, false);
    curve.AddPoint(true, false, 6, 70.0, false);
    curve.AddPoint(true, false, 8, 40.0, false);
    SP_Keyframe::UniformKeyframeToFunction(&curve, 4, true, true);
    // Right: 6 differs and takes 40; left: 2 holds 40 and goes, 0 takes 40.
    EXPECT_EQ(Frames(curve), (std::vector<double> {0, 4, 6, 8}));
    EXPECT_EQ(Values(curve), (std::vector<double> {40, 40, 40, 40}));
}

} // namespace

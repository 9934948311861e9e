/*
 * Tests the commands that edit a peg's curves and motion path: setting and removing curve keys,
 * adding, deleting and moving path keys, and changing bias, tension and the time lock. The fixture
 * gives each test a peg with a three-key path, an empty history and an empty notice recorder.
 * Commands mostly go through Run, after which the peg is checked, the change undone and the result
 * compared with earlier values or an earlier Record. The test of the final hold calls Execute
 * itself and runs the reverse by hand, and refused data is recognised by ChangedNothing.
 */
#include "DC_AddSplinePointCommand.h"
#include "DC_DeleteSplinePointCommand.h"
#include "DC_UpdateSplineCommand.h"
#include "DC_UpdateSplinePointCommand.h"
#include "SC_TestWorld.h"

#include "CCatmullPoint.h"

namespace {

using SplineData = DC_UpdateSplineCommand::unSplineData_t;
using PointData = DC_UpdateSplinePointCommand::splinePointData_t;

class DCMotionPath : public SC_TestWorld
{
protected:
    DCMotionPath()
    {
        // A path of three keys, starting at scene frame 2.
        Peg().SetStartFrame(2);
        // Becomes key 1, between the two keys the path already has; later tests rely on its x of
        // 10 and its scene frame 7.
        C3DPoint middle(10, 30, 0);
        DC_AddSplinePointCommand add(&m_set, kPeg, middle, 7, false, kScene, false, false, false);
        // The temporary owner deletes the returned reverse at once, as the setup is not to be
        // undone.
        std::unique_ptr<UT_Command>(add.Execute());
        // History and notices of the setup are dropped so that tests can compare the whole
        // recorded list and undo just their own commands.
        Undo().ClearAll();
        m_recorder.Clear();
    }
    C3DFunction& Path() { return *Peg().GetPegMotionPath(); }
    // The cast to a reference throws when the key has another type, so a test fails there instead
    // of working on a wrong object.
    CCatmullPoint& Key(int i) { return dynamic_cast<CCatmullPoint&>(*Path().GetPointList()[i]); }
    size_t KeyCount(const CFunctionBase* curve) { return curve->GetPointList().size(); }
};

TEST_F(DCMotionPath, KeySetAtAFrameWithoutKeyIsRemovedByUndo)
{
    const auto before = Record(kPeg);
    SplineData data;
    // The key index stays -1, which addresses the key by frame; the rotation curve has none at 7,
    // so one is created.
    data.m_frame = 7;
    data.m_value = 45;
    DC_UpdateSplineCommand command(&m_set, kPeg, DC_UpdateSplineCommand::kRotation, data, kScene);
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(KeyCount(Peg().GetPegRotationAngle()), 3u);
    EXPECT_DOUBLE_EQ(Peg().GetPegRotationAngleValueAt(7), 45);
    // Execute writes the index of the created key back into its own data: 1, between the two
    // existing keys.
    EXPECT_EQ(command.GetData().m_key, 1);
    // Compared before the undo, so this covers the notices of the first run alone.
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kPegChanged});
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(KeyCount(Peg().GetPegRotationAngle()), 2u);
    EXPECT_EQ(Record(kPeg), before) << FirstDifference(Record(kPeg), before);
}

TEST_F(DCMotionPath, RemovedKeyComesBackWithItsValue)
{
    SplineData data;
    // The second rotation key stands at scene frame 13 with the value 90, which the undo has to
    // bring back.
    data.m_frame = 13;
    data.m_remove = true;
    DC_UpdateSplineCommand command(&m_set, kPeg, DC_UpdateSplineCommand::kRotation, data, kScene);
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(KeyCount(Peg().GetPegRotationAngle()), 1u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(KeyCount(Peg().GetPegRotationAngle()), 2u);
    EXPECT_DOUBLE_EQ(Peg().GetPegRotationAngleValueAt(13), 90);
}

// The scale kind treats its two curves separately in one command: at frame 13 the NS key is
// removed while the EW key goes from 2 to 4. One undo must put both back.
TEST_F(DCMotionPath, ScaleKindRemovesOneKeyAndSetsTheOther)
{
    SplineData data;
    data.m_frame = 13;
    data.m_removeNS = true;
    data.m_valueEW = 4;
    DC_UpdateSplineCommand command(&m_set, kPeg, DC_UpdateSplineCommand::kScale, data, kScene);
    const auto before = Record(kPeg);
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(KeyCount(Peg().GetPegScaleNS()), 1u);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(13), 4);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleNSValueAt(13), 0.5);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(13), 2);

    SplineData pivot;
    // Addressed by index this time, so the frame in the data plays no part.
    pivot.m_key = 1;
    pivot.m_point = C3DPoint(9, 9, 0);
    DC_UpdateSplineCommand movePivot(&m_set, kPeg, DC_UpdateSplineCommand::kPivot, pivot, kScene);
    ASSERT_TRUE(Run(movePivot));
    EXPECT_FLOAT_EQ(Peg().GetPegPivotPoint()->GetFunctionPoint(1)->m_position.GetX(), 9);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_FLOAT_EQ(Peg().GetPegPivotPoint()->GetFunctionPoint(1)->m_position.GetX(), 3);

    SplineData badKey;
    // The rotation curve has two keys, so index 5 does not exist and the command must be refused.
    badKey.m_key = 5;
    DC_UpdateSplineCommand refused(&m_set, kPeg, DC_UpdateSplineCommand::kRotation, badKey, kScene);
    Run(refused);
    EXPECT_TRUE(refused.ChangedNothing());
}

TEST_F(DCMotionPath, InsertedAndDeletedKeysUndoToTheSameRecord)
{
    const auto before = Record(kPeg);
    C3DPoint position(25, -5, 0);
    DC_AddSplinePointCommand add(&m_set, kPeg, position, 10, false, kScene, false, false, false);
    ASSERT_TRUE(Run(add));
    // Frame 10 lies behind the key at frame 7 and before the last key, hence index 2 of now four.
    EXPECT_EQ(add.GetKeyIndex(), 2);
    EXPECT_EQ(Path().GetPointList().size(), 4u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Record(kPeg), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Path().GetPointList().size(), 4u);

    // The redone state with four keys is the new reference; the deletion below takes out the very
    // key the redo put back.
    const auto withFour = Record(kPeg);
    DC_DeleteSplinePointCommand remove(&m_set, kPeg, 2, kScene, false);
    ASSERT_TRUE(Run(remove));
    EXPECT_EQ(Path().GetPointList().size(), 3u);
    // The recorder still holds the notices of the insertion, its undo and its redo, so just the
    // latest one is looked at.
    EXPECT_EQ(m_recorder.m_kinds.back(), AS_DopeSheetUpdateData::kMotionPathPointDeleted);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Record(kPeg), withFour) << FirstDifference(Record(kPeg), withFour);

    DC_DeleteSplinePointCommand missing(&m_set, kPeg, 9, kScene, false);
    Run(missing);
    EXPECT_TRUE(missing.ChangedNothing());
}

TEST_F(DCMotionPath, OnlyEarlierKeysKeepTheFinalHold)
{
    // Moving a key takes the last one along just when this preference is on and the path ends on a
    // hold.
    PR_Preferences::GetInstance().m_shouldSnapLastFrame = true;
    // End on a hold: the last key where the one before stands.
    double frame = 0;
    Path().MovePoint(2, Key(1).m_position, frame);
    // Key 1 is an earlier key and key 2 the last, so the two rounds cover both branches of the
    // snapping rule.
    for (int16_t key : {int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(key);
        PointData data;
        data.m_point = key;
        data.m_position = C3DPoint(-7, -8, 0);
        DC_UpdateSplinePointCommand command(&m_set, kPeg, DC_UpdateSplinePointCommand::kPosition, false, data, kScene);
        std::unique_ptr<UT_Command> reverse(command.Execute());
        EXPECT_FLOAT_EQ(Key(key).m_position.GetX(), -7);
        // The last key moved alone; an earlier one takes the last along.
        EXPECT_FLOAT_EQ(Key(2).m_position.GetX(), -7);
        // In the round for key 1 both keys end at -7. In the round for key 2, key 1 must still
        // stand at its original 10.
        EXPECT_FLOAT_EQ(Key(1).m_position.GetX(), key == 1 ? -7 : 10);
        // Running the reverse brings the hold back for the next round; the command it returns is
        // not needed and is deleted.
        delete reverse->Execute();
    }
}

TEST_F(DCMotionPath, AllPointsTakeTheirEntryByIndex)
{
    PointData data;
    // The point numbers 7, 0 and 3 do not match the keys' indexes, which shows that position in
    // the list decides: the first entry, numbered 7, goes to key 0.
    data.m_allPoints = {{7, 0.25f}, {0, 0.5f}, {3, 0.75f}};
    DC_UpdateSplinePointCommand command(&m_set, kPeg, DC_UpdateSplinePointCommand::kTension, true, data, kScene);
    const auto before = Record(kPeg);
    ASSERT_TRUE(Run(command));
    EXPECT_FLOAT_EQ(Key(0).GetTension(), 0.25f);
    EXPECT_FLOAT_EQ(Key(1).GetTension(), 0.5f);
    EXPECT_FLOAT_EQ(Key(2).GetTension(), 0.75f);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Record(kPeg), before);

    // Two entries for three keys: the command is refused as a whole instead of changing the first
    // two.
    data.m_allPoints.pop_back();
    DC_UpdateSplinePointCommand shortList(&m_set, kPeg, DC_UpdateSplinePointCommand::kTension, true, data, kScene);
    Run(shortList);
    EXPECT_TRUE(shortList.ChangedNothing());
    EXPECT_EQ(Record(kPeg), before);

    DC_UpdateSplinePointCommand::AllPoints saved;
    DC_UpdateSplinePointCommand::CopyAllPointParams(Path().GetPointList(), saved, DC_UpdateSplinePointCommand::kBias);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2].m_pointNumber, 2);
    // Makes key 1 differ from the saved list, so that the next call has something to restore.
    Key(1).SetBias(0.9f);
    DC_UpdateSplinePointCommand::RestoreAndSetAllPointParams(
        Path().GetPointList(), saved, DC_UpdateSplinePointCommand::kBias, 0.3f);
    // Key 0 serves as the measure because its bias was not touched and key 1 started with the same
    // one. The 0.3 goes into the list and not into the keys.
    EXPECT_FLOAT_EQ(Key(1).GetBias(), saved.empty() ? 0 : Key(0).GetBias());
    EXPECT_FLOAT_EQ(saved[1].m_value, 0.3f);
}

TEST_F(DCMotionPath, OneKeyPropertiesAndTheirReverses)
{
    PointData data;
    data.m_point = 1;
    data.m_value = 0.4f;
    DC_UpdateSplinePointCommand bias(&m_set, kPeg, DC_UpdateSplinePointCommand::kBias, false, data, kScene);
    ASSERT_TRUE(Run(bias));
    EXPECT_FLOAT_EQ(Key(1).GetBias(), 0.4f);
    ASSERT_TRUE(Undo().Undo());
    // The key was created with the bias from the preferences, so that is the value the undo must
    // return to.
    EXPECT_FLOAT_EQ(Key(1).GetBias(), PR_Preferences::GetInstance().m_bias);

    // The same data is used again; the lock kind does not apply the 0.4 left in it. Frame 7 is the
    // scene frame of key 1.
    data.m_frame = 7;
    data.m_lock = true;
    DC_UpdateSplinePointCommand lock(&m_set, kPeg, DC_UpdateSplinePointCommand::kLockInTime, false, data, kScene);
    ASSERT_TRUE(Run(lock));
    EXPECT_TRUE(Key(1).GetLockedInTime());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_FALSE(Key(1).GetLockedInTime());
    EXPECT_EQ(lock.GetLabel().utf8(), "Lock in Time");
}

} // namespace

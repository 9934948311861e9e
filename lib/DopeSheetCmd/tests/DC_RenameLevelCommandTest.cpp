/*
 * Checks renaming a level by its id and the id of its scene: the stored name, the notices sent and
 * what undo and redo do. The tests rename through the undo manager and then read the name back
 * from the scene, not from the command. They also cover undoing while another scene is current and
 * naming a level or scene that does not exist.
 */
#include "DC_RenameLevelCommand.h"
#include "DC_TestWorld.h"

#include "AS_VectorGraphicLevelObj.h"

#include <algorithm>

namespace {

constexpr int32_t kLevel = 3001;

class DCRenameLevel : public DC_TestWorld
{
protected:
    DCRenameLevel() { Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kLevel)); }
    UT_String Name() { return Scene()->GetLevelPtr(kLevel)->GetLevelName(); }
    int Count(int kind) const { return int(std::count(m_recorder.m_kinds.begin(), m_recorder.m_kinds.end(), kind)); }
};

TEST_F(DCRenameLevel, RenameUndoRedoKeepTheExactNamesAndNotifyOnce)
{
    // The spaces at both ends are deliberate: the name must be stored as given, without trimming.
    DC_RenameLevelCommand rename(&m_set, true, kLevel, UT_String(" big Ink "), kScene);
    ASSERT_TRUE(Run(rename));
    EXPECT_EQ(Name(), UT_String(" big Ink "));
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kLevelRenamed});
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Name(), UT_String("Ink"));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Name(), UT_String(" big Ink "));
    EXPECT_EQ(Count(AS_DopeSheetUpdateData::kCurrentSceneChanged), 0);
}

TEST_F(DCRenameLevel, WithoutNotifyTheNameChangesSilently)
{
    DC_RenameLevelCommand rename(&m_set, false, kLevel, UT_String("Quiet"), kScene);
    ASSERT_TRUE(Run(rename));
    EXPECT_EQ(Name(), UT_String("Quiet"));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Name(), UT_String("Ink"));
    // Covers the undo as well as the run, so the reverse command has to carry the notify flag on.
    EXPECT_TRUE(m_recorder.m_kinds.empty());
}

TEST_F(DCRenameLevel, UndoFromAnotherSceneShowsTheCommandsSceneFirstWithOneNotice)
{
    DC_RenameLevelCommand rename(&m_set, true, kLevel, UT_String("Moved"), kScene);
    ASSERT_TRUE(Run(rename));
    m_set.SetCurrentDopeSheet(Scene(kOtherScene), CAnimationSetObj::kScene);
    // Drops the notices of the rename and of the scene switch above, so that the one scene change
    // counted below comes from the undo.
    m_recorder.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), Scene());
    EXPECT_EQ(Count(AS_DopeSheetUpdateData::kCurrentSceneChanged), 1);
    EXPECT_EQ(m_recorder.m_kinds.back(), AS_DopeSheetUpdateData::kLevelRenamed);
    EXPECT_EQ(Name(), UT_String("Ink"));
}

TEST_F(DCRenameLevel, MissingLevelChangesNothingAndKeepsTheHistory)
{
    DC_RenameLevelCommand first(&m_set, true, kLevel, UT_String("Kept"), kScene);
    ASSERT_TRUE(Run(first));
    m_recorder.Clear();
    // First an unknown level in a real scene, then a real level in an unknown scene; either must
    // fail without a notice and leave the first rename undoable.
    for (auto [level, scene] : {std::pair {4242, kScene}, std::pair {kLevel, 77}}) {
        DC_RenameLevelCommand missing(&m_set, true, level, UT_String("Lost"), scene);
        EXPECT_FALSE(Run(missing));
        EXPECT_TRUE(missing.ChangedNothing());
    }
    EXPECT_TRUE(m_recorder.m_kinds.empty());
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Name(), UT_String("Ink"));
}

} // namespace

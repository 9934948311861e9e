/*
 * Tests the commands that create, clone and remove levels, looking at the scene's level list, the
 * composition tree, the notifications sent and the undo history. Tests run a command, compare the
 * tree or the live ids with what is expected, then step through undo and, in some, redo. The
 * second constructor argument of the commands decides whether listeners are notified, which is why
 * some tests expect recorded kinds and others none. Refused commands must leave the levels and the
 * history as they were.
 */
#include "DC_AddLevelCommand.h"
#include "DC_CloneLevelCommand.h"
#include "DC_CreateEffectCommand.h"
#include "DC_CreateLevel.h"
#include "DC_CreateLevelCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_TestWorld.h"

#include "AS_CellIteratorObservable.h"
#include "AS_ClonableLevel.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "FX_Factory.h"

namespace {

class DCLevelCommands : public DC_TestWorld
{
protected:
    AS_SPCompositionOrder& Order() { return *Scene()->GetSPCompositionOrder(); }
    // Level ids in tree order, with their depth.
    std::vector<std::pair<int32_t, int>> Tree()
    {
        std::vector<std::pair<int32_t, int>> tree;
        for (int i = 0; i < Order().GetSize(); ++i)
            tree.emplace_back(int32_t(Order().GetLevelId(i)), Order().GetLevelDepth(i));
        return tree;
    }
    // Ids come in the order of the scene's level list, not in tree order. New levels are appended
    // there, so tests take the last id as the level just created. Removed entries stay in the list
    // and are skipped.
    std::vector<int32_t> LiveIds()
    {
        std::vector<int32_t> ids;
        for (const auto& elem : Scene()->GetLevelList())
            if (!elem.m_removed)
                ids.push_back(elem.m_level->GetLevelId());
        return ids;
    }
    // The id must belong to a level of the scene, since the pointer is used without a check.
    UT_String NameOf(DopeSheetLevelId id) { return Scene()->GetLevelPtr(id)->GetLevelName(); }
};

TEST_F(DCLevelCommands, CreatedLevelsGetUniqueNamesAndGoAwayOnUndo)
{
    DC_CreateLevelCommand create(
        &m_set, true, 3, UT_String("Drawing"), kVectorDrawingLevel, AS_COVisIdx(3, 0), 10, kScene);
    ASSERT_TRUE(Run(create));
    const std::vector<int32_t> ids = LiveIds();
    ASSERT_EQ(ids.size(), 3u);
    // The first level takes the name as given; the next ones get the first free number, starting
    // at 2.
    EXPECT_EQ(NameOf(ids[0]), UT_String("Drawing"));
    EXPECT_EQ(NameOf(ids[1]), UT_String("Drawing 2"));
    EXPECT_EQ(NameOf(ids[2]), UT_String("Drawing 3"));
    // Three levels are created but a single notification is sent for them all.
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kLevelCreated});

    // Cleared so that the kinds checked next come from the undo alone.
    m_recorder.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(LiveIds().empty());
    EXPECT_EQ(Order().GetSize(), 0);
    EXPECT_EQ(m_recorder.m_kinds,
        (std::vector<int> {AS_DopeSheetUpdateData::kLevelsRemoved, AS_DopeSheetUpdateData::kLevelRemoved}));
    ASSERT_TRUE(Undo().Redo());
    // Redo brings back the same ids, so anything that refers to the levels by id stays valid.
    EXPECT_EQ(LiveIds(), ids);
    EXPECT_EQ(NameOf(ids[1]), UT_String("Drawing 2"));
}

TEST_F(DCLevelCommands, NewPegsStandBeforeTheReferenceUnderItsParentHiddenInTheScene)
{
    const int32_t parent = 3001, reference = 3002;
    Scene()->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Parent"), parent, 10));
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ref"), reference));
    // The first index is the child and the second its new parent.
    ASSERT_TRUE(Order().ChangeParent(Order().GetIdxFromLevelId(reference), Order().GetIdxFromLevelId(parent)));
    // Looked up after the reparenting, because moving a level can change its index.
    const AS_COVisIdx column = Order().GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, reference);

    DC_CreateLevelCommand create(&m_set, false, 2, UT_String("Peg"), kPegLevel, column, 10, kScene);
    ASSERT_TRUE(Run(create));
    const std::vector<int32_t> ids = LiveIds();
    ASSERT_EQ(ids.size(), 4u);
    // The live list is parent, reference, then the two pegs, so the pegs are ids[2] and ids[3]. In
    // the tree they stand between the two at depth 2, as siblings of the reference; a root level
    // has depth 1.
    const std::vector<std::pair<int32_t, int>> expected {{parent, 1}, {ids[2], 2}, {ids[3], 2}, {reference, 2}};
    EXPECT_EQ(Tree(), expected);
    // Positions 1 and 2 in the tree are the new pegs.
    EXPECT_FALSE(Order().IsSceneVisible(1));
    EXPECT_FALSE(Order().IsSceneVisible(2));
    // The command was built without notification, so creating levels records nothing.
    EXPECT_TRUE(m_recorder.m_kinds.empty());

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tree(), (std::vector<std::pair<int32_t, int>> {{parent, 1}, {reference, 2}}));
}

TEST_F(DCLevelCommands, ReparentCreationPutsTheReferenceUnderTheNewLevelAndUndoRestoresTheTree)
{
    const int32_t reference = 3002;
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ref"), reference));
    const auto before = Tree();
    AS_CellIterator iterator(Scene(), &Order());
    DC_CreateLevelReparentCommand create(
        &m_set, true, UT_String("Peg"), kPegLevel, AS_COVisIdx(3, 0), 10, iterator, kScene);
    ASSERT_TRUE(Run(create));
    const int32_t peg = LiveIds().back();
    // The reference moves from depth 1 to depth 2, with the new peg in its former place as the
    // root.
    EXPECT_EQ(Tree(), (std::vector<std::pair<int32_t, int>> {{peg, 1}, {reference, 2}}));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Tree(), before);
    // The tree comparison alone would not show a leftover in the level list, so the live ids are
    // checked too.
    EXPECT_EQ(LiveIds(), std::vector<int32_t> {reference});
}

TEST_F(DCLevelCommands, SoundLevelStaysInPlaceAndTakesTheCurrentCellWithoutNotify)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 3001));
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("B"), 3002));
    const auto before = Tree();
    // A drawing column is given as the position, but a sound level does not follow it: the tree
    // shows it in front.
    DC_CreateLevelCommand create(&m_set, false, 1, UT_String("Voice"), kSoundLevel, AS_COVisIdx(3, 0), 10, kScene);
    ASSERT_TRUE(Run(create));
    const int32_t voice = LiveIds().back();
    EXPECT_EQ(Tree().size(), 3u);
    EXPECT_EQ(Tree().front().first, voice) << "where the scene put it";
    // Making the new level current does not depend on notification, which is off here.
    EXPECT_EQ(int32_t(AS_GlobalCellIteratorObservable().GetCurrentLevelId()), voice);
}

TEST_F(DCLevelCommands, FailedCreationTakesEarlierRoundsAwayAndKeepsTheHistory)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 3001));
    // Created without notification, so the recorder stays empty and the check further down covers
    // each refused command.
    DC_CreateLevelCommand first(&m_set, false, 1, UT_String("B"), kVectorDrawingLevel, AS_COVisIdx(3, 0), 0, kScene);
    ASSERT_TRUE(Run(first));
    const auto live = LiveIds();
    // Neither an effect level nor the raw value 42 is a type this command can create, and a
    // refusal must leave no level from any round.
    for (int kind : {int(kEffectLevel), 42}) {
        DC_CreateLevelCommand refused(
            &m_set, true, 2, UT_String("X"), AS_DopeSheetLevelType(kind), AS_COVisIdx(3, 0), 0, kScene);
        EXPECT_FALSE(Run(refused));
        // The command itself must report that it changed nothing, besides the scene being
        // unchanged.
        EXPECT_TRUE(refused.ChangedNothing());
    }
    // The effect command is a separate path and must refuse an unknown effect number in the same
    // way.
    DC_CreateEffectCommand effect(&m_set, true, UT_String("Fx"), 2, 99, AS_COVisIdx(3, 0), kScene);
    EXPECT_FALSE(Run(effect));
    EXPECT_EQ(LiveIds(), live);
    // The entry of the first, successful creation must survive the refusals.
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(m_recorder.m_kinds.empty());

    // Both lists start with one entry of the caller's. A failed call may drop what it appended
    // itself but must leave these, so the sizes stay at one.
    std::vector<DopeSheetLevelId> ids {77};
    std::vector<AS_CommonLevelId> commons {88};
    EXPECT_EQ(DC_CreateLevel(Scene(), 2, UT_String("Y"), AS_DopeSheetLevelType(42), 0, ids, commons), nullptr);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(commons.size(), 1u);
    EXPECT_EQ(LiveIds(), live);
}

TEST_F(DCLevelCommands, RemovingAClonePutsItBackOnItsBrother)
{
    const int32_t source = 3001;
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), source));
    AS_CellIterator iterator(Scene(), &Order());
    DC_CloneLevelCommand cloneCommand(&m_set, true, iterator, kScene, source);
    ASSERT_TRUE(Run(cloneCommand));
    const int32_t clone = LiveIds().back();
    DC_CloneLevelCommand second(&m_set, false, iterator, kScene, source);
    ASSERT_TRUE(Run(second));
    const int32_t clone2 = LiveIds().back();

    std::vector<AS_CommonLevelId> commons;
    // The source and its clones have one shared part, so three level ids give a single common id.
    DC_BuildCommonLevelIds(*Scene(), {source, clone, clone2}, commons);
    EXPECT_EQ(commons.size(), 1u);

    // Both clones go: the first is kept without its shared part on the
    // second, which is kept on the source.
    DC_RemoveLevelCommand remove(&m_set, true, kScene, {clone, clone2});
    m_recorder.Clear();
    ASSERT_TRUE(Run(remove));
    EXPECT_EQ(LiveIds(), std::vector<int32_t> {source});
    ASSERT_TRUE(Undo().Undo());
    for (int32_t id : {clone, clone2}) {
        auto* level = dynamic_cast<AS_ClonableLevel*>(Scene()->GetLevelPtr(id));
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->GetCommon(), nullptr);
        // Compares pointers: after undo the clones must hold the very object the source holds, not
        // an equal copy.
        EXPECT_EQ(level->GetCommon(), dynamic_cast<AS_ClonableLevel*>(Scene()->GetLevelPtr(source))->GetCommon());
    }
    // Just the last kind is checked, so other notifications may come before it.
    EXPECT_EQ(m_recorder.m_kinds.back(), AS_DopeSheetUpdateData::kLevelsAdded);

    // The whole family: the first written is kept whole.
    DC_RemoveLevelCommand family(&m_set, false, kScene, {source, clone, clone2});
    ASSERT_TRUE(Run(family));
    EXPECT_TRUE(LiveIds().empty());
    ASSERT_TRUE(Undo().Undo());
    auto* root = dynamic_cast<AS_ClonableLevel*>(Scene()->GetLevelPtr(source));
    // Checked first, because two null pointers would also compare equal in the loop below.
    ASSERT_NE(root->GetCommon(), nullptr);
    for (int32_t id : {clone, clone2})
        EXPECT_EQ(dynamic_cast<AS_ClonableLevel*>(Scene()->GetLevelPtr(id))->GetCommon(), root->GetCommon());

    // No level has this id, so there is nothing to clone and the command is refused.
    DC_CloneLevelCommand missing(&m_set, true, iterator, kScene, 4242);
    EXPECT_FALSE(Run(missing));
    EXPECT_TRUE(missing.ChangedNothing());
}

// Two effects make four levels, each effect followed by its parameter group: ids[0] and ids[2] are
// effects, ids[1] and ids[3] their groups.
TEST_F(DCLevelCommands, EffectLevelsComeWithTheirParameterGroupsAndGoTogether)
{
    DC_CreateEffectCommand create(&m_set, true, UT_String("Mask"), 2, FX_Factory::kClipMask, AS_COVisIdx(3, 0), kScene);
    ASSERT_TRUE(Run(create));
    const std::vector<int32_t> ids = LiveIds();
    ASSERT_EQ(ids.size(), 4u);
    // Both effects were asked for under one name, so the names must have been made unique.
    EXPECT_NE(NameOf(ids[0]), NameOf(ids[2]));
    // For index 1 the parent must be ids[0], for index 3 it must be ids[2].
    for (size_t parameter : {1u, 3u}) {
        EXPECT_EQ(Order().GetParentIdx(Order().GetIdxFromLevelId(ids[parameter])),
            Order().GetIdxFromLevelId(ids[parameter - 1]));
        EXPECT_NE(Scene()->GetLevelPtr(ids[parameter - 1])->AsEffectLevel(), nullptr);
    }
    EXPECT_TRUE(Order().IsSceneVisible(Order().GetIdxFromLevelId(ids[1])));
    // Four levels are added, yet listeners are told once.
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kLevelCreated});
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(LiveIds().empty());
    ASSERT_TRUE(Undo().Redo());
    // Redo must bring back the parameter groups too, not just the two effects.
    EXPECT_EQ(Tree().size(), 4u);
}

} // namespace

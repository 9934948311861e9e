/*
 * Tests how an animation set tells the file layer which scene is current, how its ids and classes
 * are registered for storage, and how it moves a cell iterator from one scene into the current
 * one. The iterator tests build scenes from test levels, make one of them current and point an
 * iterator at a frame and level of some scene. ValidateIterator must then bind it to the current
 * scene, find the same level there and keep the frame within range. A guard declared before the
 * set clears the global iterator once the scenes are gone.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_ClassIds.h"
#include "DB_CurrentScene.h"
#include "DB_FileIO.h"
#include "DB_MemFile.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Reads the scene of the store it is written through.
class SceneProbe : public CDopeSheetObj
{
public:
    // Storing the probe as a file runs this with the store the file layer made, so m_scene shows
    // which scene id that store was given.
    void Store(CPersistentStore& store) const override { m_scene = store.GetDopeSheetId(); }
    // Mutable because Store is const. It starts at -2, since -1 already means that no scene is
    // current, and so a probe that was never stored can be told apart.
    mutable int32_t m_scene = -2;
};

// A scene of the set whose levels, each with its frames (none for a last
// frame of -1), go on top of the tree in the order given.
CDopeSheetObj* AddSceneWithLevels(CAnimationSetObj& set, int32_t id,
    const std::vector<std::pair<DopeSheetLevelId, AS_DopeSheetLevelType>>& levels, int lastFrame)
{
    auto* scene = new CDopeSheetObj;
    scene->Initialize(id, UT_String("Scene"), set.GetMainPaletteList());
    for (const auto& [levelId, kind] : levels) {
        auto* level = new AS_TestLevel(new AS_CommonLevel(UT_String(u"L")), levelId, kind);
        // Pegs stay without frames whatever lastFrame is. For the other kinds a last frame of 9
        // gives first 0, last 9 and range 10.
        if (kind != kPegLevel && lastFrame >= 0) {
            level->m_first = 0;
            level->m_last = lastFrame;
            level->m_range = lastFrame + 1;
        }
        scene->AddLevel(level);
    }
    set.AddDopeSheet(scene, -1);
    return scene;
}

// Leaves the global cell iterator bound to nothing once the test's scenes
// are gone.
struct UnbindGlobalIterator
{
    // Works only if the guard is declared before the set: locals are destroyed in reverse order,
    // so the set and its scenes go first and this runs last.
    ~UnbindGlobalIterator() { AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr); }
};

} // namespace

TEST(AnimationSetDouble, FileLayerSeesTheCurrentSceneOfTheCurrentSet)
{
    pellar::test::TestTempDir dir;
    SceneProbe probe;
    EXPECT_EQ(DB_GetCurrentSceneId(), -1) << "no project open";
    {
        CAnimationSetObj set;
        auto* scene = new CDopeSheetObj;
        scene->Initialize(3, UT_String("Three"), set.GetMainPaletteList());
        set.AddDopeSheet(scene, -1);
        set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // The file layer finds the current scene through this global pointer, so it must be set
        // before the id is asked for. The checks after the block expect the set's destruction to
        // have cleared it.
        CAnimationSetObj::s_pAS = &set;
        EXPECT_EQ(DB_GetCurrentSceneId(), 3);
        DB_FileIO().StoreFile(dir.path() / "p.kvp", &probe, DB_FileIO::kAnimationSet, nullptr);
        EXPECT_EQ(probe.m_scene, 3);
    }
    EXPECT_EQ(CAnimationSetObj::s_pAS, nullptr);
    EXPECT_EQ(DB_GetCurrentSceneId(), -1);
}

TEST(AnimationSetDouble, IdsStreamAsSigned32BitIntegersAndClassesAreRegistered)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    out << AS_DopeSheetId(2) << DopeSheetLevelId(-1);
    CPersistentStore in(file, true);
    AS_DopeSheetId scene;
    // Starts at 5 so that the -1 checked below can only have come from the stream.
    DopeSheetLevelId level(5);
    in >> scene >> level;
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(level, -1);

    uint16_t id = 0;
    CAnimationSetObj set;
    EXPECT_TRUE(CTypeInfoRepository::FindClassId(typeid(set), id));
    EXPECT_EQ(id, DB_ClassId::CAnimationSetObj);
    CDopeSheetObj scene2;
    EXPECT_TRUE(CTypeInfoRepository::FindClassId(typeid(scene2), id));
    EXPECT_EQ(id, DB_ClassId::CDopeSheetObj);
}

TEST(AnimationSet, ValidateIteratorFollowsTheLevelIntoTheCurrentScene)
{
    UnbindGlobalIterator unbind;
    CAnimationSetObj set;
    // Tree of the old scene: effect 2004, sound 2003, peg 2002, drawing 2001.
    CDopeSheetObj* old = AddSceneWithLevels(
        set, 1, {{2001, kVectorDrawingLevel}, {2002, kPegLevel}, {2003, kSoundLevel}, {2004, kEffectLevel}}, 20);
    // Tree of the current scene: sound 2003, drawing 2001, peg 2002; frames 0 to 9.
    CDopeSheetObj* current
        = AddSceneWithLevels(set, 2, {{2002, kPegLevel}, {2001, kVectorDrawingLevel}, {2003, kSoundLevel}}, 9);
    set.SetCurrentDopeSheet(current, CAnimationSetObj::kScene);
    // The max range is the index of the last frame, not a count: ten frames give 9. The rows that
    // expect frame 9 depend on this.
    ASSERT_EQ(current->GetDSMaxRange(), 9);

    struct Row
    {
        const char* name;
        bool fromOldScene;
        DopeSheetLevelId level; // the iterator's current level
        int32_t frame;
        bool force;
        int32_t expectedFrame;
        DopeSheetLevelId expectedLevel; // -1: visible index 0
    };
    // The trees differ on purpose. Drawing 2001 is fourth from the top in the old scene but second
    // in the current one, so following the level and keeping the index give different results.
    // Frames outside 0 to 9 end at 9, from below as well as from above: both 15 and -1 become 9.
    // Force changes the outcome just for pegs and effects coming from another tree.
    const Row rows[] = {
        {"drawing followed", true, 2001, 4, false, 4, 2001},
        {"drawing followed when forced", true, 2001, 4, true, 4, 2001},
        {"sound followed when forced", true, 2003, 0, true, 0, 2003},
        {"peg followed", true, 2002, 3, false, 3, 2002},
        {"forced peg to index 0", true, 2002, 3, true, 3, -1},
        {"forced effect to index 0", true, 2004, 3, true, 3, -1},
        {"level not in the scene to index 0", true, 2004, 3, false, 3, -1},
        {"frame past the end to the last", true, 2001, 15, false, 9, 2001},
        {"negative frame to the last", true, 2001, -1, false, 9, 2001},
        {"same tree keeps the index, forced peg too", false, 2002, 12, true, 9, 2002},
    };
    for (const Row& row : rows) {
        CDopeSheetObj* from = row.fromOldScene ? old : current;
        AS_SPCompositionOrder* fromOrder = from->GetSPCompositionOrder();
        AS_CellIterator it;
        it.Initialize(from, fromOrder);
        it.SetCurrentPos(row.frame, fromOrder->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, row.level));
        // Makes sure the row really starts on its level; a level not found in the starting tree
        // would make the checks below meaningless.
        ASSERT_EQ(it.GetCurrentLevelId(), row.level) << row.name;

        set.ValidateIterator(it, row.force);
        // Index 0 of the current tree is sound 2003, the level added last. Looking the index up by
        // level id keeps the rows independent of the tree's order.
        const CSelection expected(row.expectedFrame,
            row.expectedLevel == -1 ? AS_COVisIdx(AS_COVisIdx::kAllGroup, 0)
                                    : current->GetSPCompositionOrder()->GetVisIdxFromLevelId(
                                        AS_COVisIdx::kAllGroup, row.expectedLevel));
        EXPECT_EQ(it.GetDopeSheet(), current) << row.name;
        EXPECT_EQ(it.GetCompositionOrder(), current->GetSPCompositionOrder()) << row.name;
        EXPECT_EQ(it.GetCurrentPos(), expected) << row.name;
        EXPECT_EQ(it.GetCurrentVisIdx().GetGroup(), AS_COVisIdx::kAllGroup) << row.name;
        EXPECT_EQ(it.GetTopLeft(), expected) << row.name << ": one cell selected";
        EXPECT_EQ(it.GetBottomRight(), expected) << row.name << ": one cell selected";
    }
}

TEST(AnimationSet, ValidateIteratorKeepsTheFrameOfASceneWithoutFramesAndNeedsACurrentScene)
{
    UnbindGlobalIterator unbind;
    CAnimationSetObj set;
    CDopeSheetObj* old = AddSceneWithLevels(set, 1, {{2001, kVectorDrawingLevel}}, 20);
    AS_CellIterator it;
    it.Initialize(old, old->GetSPCompositionOrder());
    // Index 0 is the scene's single level, 2001, which exists under the same id in the second
    // scene and so can be followed there.
    it.SetCurrentPos(7, AS_COVisIdx(AS_COVisIdx::kAllGroup, 0));
    set.ValidateIterator(it, false);
    EXPECT_EQ(it.GetDopeSheet(), old) << "no current scene: the iterator is left alone";

    CDopeSheetObj* empty = AddSceneWithLevels(set, 2, {{2001, kVectorDrawingLevel}}, -1);
    set.SetCurrentDopeSheet(empty, CAnimationSetObj::kScene);
    // A scene without frames has -1 as its last frame. Limiting the iterator to that would turn
    // frame 7 into -1, so the frame must stay as it was while the scene and level still change.
    ASSERT_EQ(empty->GetDSMaxRange(), -1);
    set.ValidateIterator(it, false);
    EXPECT_EQ(it.GetDopeSheet(), empty);
    EXPECT_EQ(it.GetCurrentFrame(), 7);
    EXPECT_EQ(it.GetCurrentLevelId(), 2001);
}

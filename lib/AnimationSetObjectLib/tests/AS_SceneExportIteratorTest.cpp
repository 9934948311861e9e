/*
 * Checks which scenes and frames an export hands out, by calling InitIterator on an
 * AS_SceneExportIterator and then draining it with GetNextIterator. The fixture builds three
 * scenes of known length, hides the second and makes the first current. One test exports the
 * project and expects the visible scenes in order; the other exports the current scene whole, by
 * range or by selection. That selection lives in a global observable, so the fixture copies the
 * global before a test and puts it back afterwards.
 */
#include "AS_SceneExportIterator.h"
#include "AS_CellIteratorObservable.h"
#include "AS_TestLevels.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three scenes whose drawing levels show frames 0 to 3, 0 to 5 and 0 to 2;
// the second is hidden. The first is current and has a second level showing
// frames 0 to 9.
class SceneExportIteratorTest : public ::testing::Test
{
protected:
    SceneExportIteratorTest()
    {
        for (int id = 1; id <= 3; ++id) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(id, UT_String(u"S"), m_set.GetMainPaletteList());
            const int last[] = {3, 5, 2};
            AddLevel(*scene, 2001, last[id - 1]);
            m_set.AddDopeSheet(scene, -1);
            m_scenes.push_back(scene);
        }
        m_scenes[1]->SetVisible(false);
        m_set.SetCurrentDopeSheet(m_scenes[0], CAnimationSetObj::kScene);
    }
    ~SceneExportIteratorTest() override
    {
        // The destructor body runs before the members are destroyed, so the global is put back
        // while m_set and its scenes still exist.
        AS_GlobalCellIteratorObservable() = m_saved;
        AS_GlobalCellIteratorObservable().InitializeOnlyCompOrder(nullptr, nullptr);
    }

    static void AddLevel(CDopeSheetObj& scene, int32_t id, int last)
    {
        auto* level = new AS_TestLevel(new AS_CommonLevel(UT_String(u"L")), id, kVectorDrawingLevel);
        level->m_first = 0;
        level->m_last = last;
        // The last frame is inclusive: a level ending at frame 3 has a range of 4.
        level->m_range = last + 1;
        scene.AddLevel(level);
    }

    AS_CellIteratorObservable m_saved = AS_GlobalCellIteratorObservable();
    CAnimationSetObj m_set;
    std::vector<CDopeSheetObj*> m_scenes;
};

} // namespace

TEST_F(SceneExportIteratorTest, TheWholeProjectIsEveryVisibleSceneInOrder)
{
    AS_SceneExportIterator exporter;
    exporter.InitIterator(&m_set);
    EXPECT_TRUE(exporter.ExportFullAnimation());
    // Frames 0 to 3 count 4 and frames 0 to 2 count 3; the 6 frames of the hidden scene are left
    // out.
    EXPECT_EQ(exporter.GetTotalNbOfFrames(), 4 + 3);
    std::vector<std::pair<CDopeSheetObj*, int>> parts;
    AS_CellIterator it;
    while (exporter.GetNextIterator(it))
        parts.emplace_back(it.GetDopeSheet(), it.GetBottomFrame());
    EXPECT_EQ(parts, (std::vector<std::pair<CDopeSheetObj*, int>> {{m_scenes[0], 3}, {m_scenes[2], 2}}));
    EXPECT_FALSE(exporter.GetNextIterator(it));
}

TEST_F(SceneExportIteratorTest, OneSceneIsExportedOnceWholeInARangeOrInTheSelection)
{
    // The added level outlasts the first one, which ends at frame 3, so the whole scene now runs
    // to frame 9.
    AddLevel(*m_scenes[0], 2002, 9);
    struct Case
    {
        std::string name;
        bool scenePlanning;
        int start;
        int end;
        int top;
        int bottom;
    };
    // Start and end count from 1, the expected frames from 0: 8 to 20 becomes 7 to 19 and is cut
    // to 9. A start of -1 asks for the whole scene, and 0 with 0 for the selection set below,
    // whose rows 1 to 6 are already counted from 0.
    const std::vector<Case> cases = {
        {"every frame", true, -1, 0, 0, 9},
        {"frames 3 to 5 counted from 1", true, 3, 5, 2, 4},
        {"a range past the last frame is cut back", true, 8, 20, 7, 9},
        {"a range wholly past the last frame is the first cell", true, 15, 20, 0, 0},
        {"every frame, exposure-sheet order", false, -1, 0, 0, 9},
        {"a range, exposure-sheet order", false, 3, 5, 2, 4},
        {"the user's selection", false, 0, 0, 1, 6},
    };
    AS_GlobalCellIteratorObservable().SetSelection(AS_COVisIdx::kAllGroup, 1, 0, 6, 1);
    for (const Case& c : cases) {
        AS_SceneExportIterator exporter;
        EXPECT_EQ(exporter.InitIterator(&m_set, c.scenePlanning, c.start, c.end), m_scenes[0]) << c.name;
        AS_CellIterator it;
        ASSERT_TRUE(exporter.GetNextIterator(it)) << c.name;
        EXPECT_EQ(it.GetTopFrame(), c.top) << c.name;
        EXPECT_EQ(it.GetBottomFrame(), c.bottom) << c.name;
        EXPECT_EQ(it.GetCurrentFrame(), c.top) << c.name;
        EXPECT_FALSE(exporter.GetNextIterator(it)) << c.name;
    }
}

/*
 * Tests that a command context records a scene id and that Restore() makes that scene current in
 * the open project. The fixture offers scenes 1 and 2 with scene 1 current, and a recorder notes
 * the notices that a switch sends.
 */
#include "GUT_CommandContext.h"

#include "AS_DopeSheetUpdateData.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

class NoticeRecorder : public AS_DopeSheetObserverInterface
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // A notice without a scene is kept with id -1.
        m_notices.emplace_back(data.m_dopeSheet ? int32_t(data.m_dopeSheet->GetId()) : -1, data.m_kind);
    }
    std::vector<std::pair<int32_t, int>> m_notices;
};

class GUTCommandContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int32_t id : {1, 2}) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(id, UT_String("Scene"), m_set.GetMainPaletteList());
            m_set.AddDopeSheet(scene, -1);
        }
        m_set.SetCurrentDopeSheet(m_set.GetDopeSheet(1), CAnimationSetObj::kScene);
        // Added after the switch to scene 1, so the setup's own notices stay out of the record.
        m_set.GetDopeSheetNotifProxy().AddObserver(&m_recorder);
        CAnimationSetObj::s_pAS = &m_set;
    }
    void TearDown() override { CAnimationSetObj::s_pAS = nullptr; }

    // A linked animation's scene; it outlives the project that shows it.
    std::unique_ptr<CDopeSheetObj> m_linked = std::make_unique<CDopeSheetObj>();
    CAnimationSetObj m_set;
    NoticeRecorder m_recorder;
};

TEST_F(GUTCommandContext, RestoreSwitchesToTheRecordedSceneOnceWithItsNotice)
{
    GUT_CommandContext context(2);
    EXPECT_EQ(context.GetSceneId(), 2);
    context.Restore();
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), m_set.GetDopeSheet(2));
    context.Restore();
    // Both entries come from the first call, and even the notice before the change carries the new
    // scene 2. The second call finds scene 2 current and adds nothing.
    const std::vector<std::pair<int32_t, int>> expected
        = {{2, AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged}, {2, AS_DopeSheetUpdateData::kCurrentSceneChanged}};
    EXPECT_EQ(m_recorder.m_notices, expected);
}

TEST_F(GUTCommandContext, RestoreLeavesTheSceneWhenTheRecordedOneIsGoneOrNoProjectIsOpen)
{
    // No scene has id 9, so scene 1 stays current without a notice.
    GUT_CommandContext(9).Restore();
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), m_set.GetDopeSheet(1));
    CAnimationSetObj::s_pAS = nullptr;
    GUT_CommandContext(2).Restore();
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), m_set.GetDopeSheet(1));
    EXPECT_TRUE(m_recorder.m_notices.empty());
}

TEST_F(GUTCommandContext, RestoreReturnsToALinkedAnimationAsATemplate)
{
    m_linked->Initialize(100, UT_String("Linked"), nullptr);
    // The media object gets a plain pointer; m_linked goes on owning the scene.
    m_set.GetMediaManager()->Add(new AS_MediaObj(m_linked.get()));
    GUT_CommandContext(100).Restore();
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), m_linked.get());
    EXPECT_TRUE(m_set.IsCurrDSaTemplate());
    // Going back to a scene of the project also ends the template state.
    GUT_CommandContext(1).Restore();
    EXPECT_TRUE(m_set.IsCurrDSaScene());
}

} // namespace

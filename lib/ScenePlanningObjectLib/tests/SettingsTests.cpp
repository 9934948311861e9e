/*
 * Checks the playback range, display defaults and observer notices of a settings manager. The
 * frame range comes from a provider registered statically on SPO_Settings, which FakeScene
 * installs and removes, so a test that reads the range creates its FakeScene before the manager.
 */
#include "SPO_Settings.h"
#include "SPO_SettingsMgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the scene model: the current scene's frame range.
struct FakeScene
{
    FakeScene()
    {
        // The lambda keeps a pointer to this object, so the destructor has to clear the provider
        // or later calls would reach a dead scene.
        SPO_Settings::SetSceneFrameRangeProvider([this](CAnimationSetObj*, int32_t& s, int32_t& e) {
            s = start;
            e = end;
            return true;
        });
    }
    ~FakeScene() { SPO_Settings::SetSceneFrameRangeProvider(nullptr); }
    int32_t start = 0;
    int32_t end = 24;
};

struct Recorder : SPO_SettingsObserverInterface
{
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override { seen.push_back(data); }
    std::vector<int32_t> seen;
};

} // namespace

TEST(SPO_SettingsMgr, NewManagerDefaults)
{
    FakeScene scene;
    SPO_SettingsMgr mgr(nullptr);
    EXPECT_TRUE(mgr.DisplayPegTicks());
    EXPECT_FALSE(mgr.DisplayAllPegs() || mgr.DisplayPegGhosts() || mgr.ShowElementArms() || mgr.DisplayPivotPath()
        || mgr.DisableAllEffects() || mgr.IsPegOnlyMode() || mgr.IsPlaybackFreeRange());
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 0);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 24);
}

TEST(SPO_SettingsMgr, FreeRangeStartsAtSceneRangeAndFollowsItAgainWhenOff)
{
    FakeScene scene;
    SPO_SettingsMgr mgr(nullptr);
    mgr.SetPlaybackFreeRange(true);
    scene.end = 40;
    // Turning free range on copied the scene's 24, so the later change to 40 isn't seen until free
    // range is off again.
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 24);
    mgr.SetPlaybackStartFrame(3);
    mgr.SetPlaybackEndFrame(9);
    EXPECT_EQ(mgr.GetPlaybackStartFrame(), 3);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 9);
    mgr.SetPlaybackFreeRange(false);
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 40);
    scene.end = 50;
    EXPECT_EQ(mgr.GetPlaybackEndFrame(), 50);
}

TEST(SPO_SettingsMgr, NoticeSkipsTheSender)
{
    SPO_SettingsMgr mgr(nullptr);
    Recorder a;
    Recorder b;
    mgr.AddObserver(&a);
    mgr.AddObserver(&b);
    // Changing a setting sends no notice by itself; observers hear of it through
    // UpdateAllObserver.
    mgr.SetDisplayAllPegs(true);
    EXPECT_TRUE(a.seen.empty());
    mgr.UpdateAllObserver(&a, 6);
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, std::vector<int32_t> {6});
    mgr.RemoveObserver(&b);
    // A null sender matches no observer, so nobody is skipped.
    mgr.UpdateAllObserver(nullptr, 7);
    EXPECT_EQ(a.seen, std::vector<int32_t> {7});
}

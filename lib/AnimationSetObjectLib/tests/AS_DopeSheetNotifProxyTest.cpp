/*
 * Checks who hears a dope sheet notice, in what order and with what data. A notice enters through
 * one of the proxy's Notify methods or UpdateAllObserver, reaches the selection manager first and
 * then the observers except the sender, and may mark a scene's frame range stale. The fixture
 * builds one animation set with one current scene, and Recorder objects stand in for views.
 * Recorders live on the test's stack while the set belongs to the fixture, so each one is removed
 * from the proxy before its test ends.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_TestDoubles.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using Data = AS_DopeSheetUpdateData;

// Notes each notice's category and kind, and the scene its iterator points at. The optional log is
// shared with the selection manager, which lets a test compare the order across both; it is
// borrowed, not owned.
class Recorder : public AS_DopeSheetObserverInterface
{
public:
    explicit Recorder(std::vector<std::string>* log = nullptr, const char* name = "view")
        : m_log(log)
        , m_name(name)
    { }
    void OnUpdateDopeSheetObj(const Data& data) override
    {
        m_seen.push_back({data.m_category, data.m_kind});
        m_scenes.push_back(data.m_iterator.GetDopeSheet());
        if (m_log)
            m_log->push_back(m_name);
        // Runs after the notice is recorded, so a callback that removes this observer or changes
        // the sender's data does not lose the entry.
        if (m_onNotice)
            m_onNotice();
    }
    std::vector<std::pair<int32_t, int32_t>> m_seen;
    std::vector<CDopeSheetObj*> m_scenes;
    std::vector<std::string>* m_log;
    const char* m_name;
    std::function<void()> m_onNotice;
};

class NotifProxy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scene = new CDopeSheetObj;
        m_scene->Initialize(1, UT_String("One"), m_set.GetMainPaletteList());
        // The level covers frames 0 to 9, which is where the maximum range of 9 in the tests comes
        // from.
        m_scene->AddLevel(new TestLevel(2001, kVectorDrawingLevel, UT_String("A"), 0, 9));
        m_set.AddDopeSheet(m_scene, -1);
        m_set.SetCurrentDopeSheet(m_scene, CAnimationSetObj::kScene);
    }

    std::vector<std::string> m_log;
    SP_SelectionManager m_manager {&m_log};
    // Installed before m_set is built and taken down after it is destroyed, because members go in
    // declaration order and back in reverse.
    ScopedSelectionManager m_installed {m_manager};
    CAnimationSetObj m_set;
    CDopeSheetObj* m_scene = nullptr;
};

} // namespace

TEST_F(NotifProxy, CurrentSceneChangeSendsKindSixThenFiveToAllButTheSender)
{
    Recorder sender, other;
    AS_DopeSheetNotifProxy& proxy = m_set.GetDopeSheetNotifProxy();
    proxy.AddObserver(&sender);
    proxy.AddObserver(&other);
    // One call yields two notices: observers are first told that the scene is about to change,
    // then that it has.
    proxy.NotifyDopeSheet(&sender, Data::kCurrentSceneChanged, m_scene);
    const std::vector<std::pair<int32_t, int32_t>> expected
        = {{Data::kSceneCategory, Data::kBeforeCurrentSceneChanged}, {Data::kSceneCategory, Data::kCurrentSceneChanged}};
    EXPECT_EQ(other.m_seen, expected);
    EXPECT_TRUE(sender.m_seen.empty());
    proxy.RemoveObserver(&sender);
    proxy.RemoveObserver(&other);
}

TEST_F(NotifProxy, TheSelectionManagerHearsBeforeEveryViewAndFollowsTheCurrentScene)
{
    // These calls were made during the fixture's set-up, before the test has sent anything.
    EXPECT_EQ(m_manager.m_calls, (std::vector<std::string> {"Disconnect", "Initialize"}));
    EXPECT_EQ(m_manager.m_set, &m_set);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), m_scene);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCompositionOrder(), m_scene->GetSPCompositionOrder());

    Recorder view(&m_log);
    m_set.GetDopeSheetNotifProxy().AddObserver(&view);
    m_set.GetDopeSheetNotifProxy().NotifyAnimSettings(nullptr);
    EXPECT_EQ(m_log, (std::vector<std::string> {"selection", "view"}));
    m_set.GetDopeSheetNotifProxy().RemoveObserver(&view);
}

TEST_F(NotifProxy, OnlyCategoriesThatCanMoveFramesMarkTheFrameRangeStale)
{
    AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
    for (int32_t category = 0; category <= 9; ++category) {
        // Categories 1 to 5 and 8 make the range stale; 0, 6, 7 and 9 must leave it as it is, so
        // that they cost no new calculation.
        const bool stales = (category >= 1 && category <= 5) || category == 8;
        for (CDopeSheetObj* named : {m_scene, static_cast<CDopeSheetObj*>(nullptr)}) {
            // Asking for the range also brings it up to date, which clears the stale mark left by
            // the previous round. Without this call the next check would see the old mark.
            EXPECT_EQ(m_scene->GetDSMaxRange(), 9);
            EXPECT_FALSE(order->IsFrameRangeStale()) << "category " << category;
            Data data;
            data.m_category = category;
            // A null scene stands for the current one, so both rounds must have the same effect on
            // this order.
            data.m_dopeSheet = named;
            m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
            EXPECT_EQ(order->IsFrameRangeStale(), stales)
                << "category " << category << (named ? " naming the scene" : " naming none: the current scene");
        }
    }
}

TEST_F(NotifProxy, TimingNoticeCarriesACopyOfTheSendersIterator)
{
    AS_CellIterator iterator;
    iterator.Initialize(m_scene, m_scene->GetSPCompositionOrder());
    Recorder first, second;
    // The first observer wipes the sender's iterator during the notice. The second, called
    // afterwards, must still see the scene, which holds only if the proxy passes on its own copy.
    // The order of the two AddObserver calls matters here.
    first.m_onNotice = [&] { iterator.Initialize(nullptr, nullptr); };
    m_set.GetDopeSheetNotifProxy().AddObserver(&first);
    m_set.GetDopeSheetNotifProxy().AddObserver(&second);
    m_set.GetDopeSheetNotifProxy().NotifyTiming(nullptr, Data::kCellsChanged, iterator);
    ASSERT_EQ(second.m_scenes.size(), 1u);
    EXPECT_EQ(second.m_scenes[0], m_scene);
    EXPECT_EQ(second.m_seen[0], (std::pair<int32_t, int32_t> {Data::kTimingCategory, Data::kCellsChanged}));
    m_set.GetDopeSheetNotifProxy().RemoveObserver(&first);
    m_set.GetDopeSheetNotifProxy().RemoveObserver(&second);
}

TEST_F(NotifProxy, AnObserverClosingOnANoticeMayRemoveItselfAndOthers)
{
    Recorder closing, removed, last;
    AS_DopeSheetNotifProxy& proxy = m_set.GetDopeSheetNotifProxy();
    // Changes the observer list while the proxy is going through it. The walk must skip the one
    // removed ahead of its turn and still reach the last.
    closing.m_onNotice = [&] {
        proxy.RemoveObserver(&closing);
        proxy.RemoveObserver(&removed);
    };
    proxy.AddObserver(&closing);
    proxy.AddObserver(&removed);
    proxy.AddObserver(&last);
    proxy.NotifyLevel(nullptr, Data::kLevelRenamed, m_scene, nullptr);
    proxy.NotifyLevel(nullptr, Data::kLevelRenamed, m_scene, nullptr);
    EXPECT_EQ(closing.m_seen.size(), 1u);
    EXPECT_TRUE(removed.m_seen.empty()) << "removed before its turn";
    EXPECT_EQ(last.m_seen.size(), 2u);
    proxy.RemoveObserver(&last);
}

TEST(NotifProxyInstance, FollowsTheCurrentAnimationSet)
{
    EXPECT_EQ(AS_DopeSheetNotifProxy::GetInstance(), nullptr);
    CAnimationSetObj set;
    CAnimationSetObj::s_pAS = &set;
    EXPECT_EQ(AS_DopeSheetNotifProxy::GetInstance(), &set.GetDopeSheetNotifProxy());
    // Reset before the set goes out of scope, or the static pointer would be left pointing at a
    // destroyed object.
    CAnimationSetObj::s_pAS = nullptr;
}

/*
 * Drives the interactive playback control by hand instead of waiting for real time: tests call
 * OnTimeOut to show a frame and OnIdle to work out the next, and a clock they set supplies the
 * milliseconds for frame skipping. An observer on the global cell iterator logs what the control
 * publishes, and signal spies count starts and stops. Range and current frame have to be in place
 * before OnPlay, which picks the first frame from them. The iterator and the preferences are
 * shared between tests, so SetUp resets the frame.
 */
#include "CInteractivePlaybackControl.h"

#include "GUT_CmdUI.h"
#include "PR_Preferences.h"
#include "QZConfig.h"
#include "SPO_SettingsMgr.h"
#include "UT_Config.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every notice of the global cell iterator: its kind and the frame then
// current.
class NoticeLog : public AS_CellIteratorObserverInterface
{
public:
    // Sees just the notices sent during its life: a test that makes it after OnTimeOut leaves that
    // frame's notice out of the log.
    NoticeLog() { AS_GlobalCellIteratorObservable().AddObserver(this); }
    ~NoticeLog() override { AS_GlobalCellIteratorObservable().RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        m_kinds.push_back(data.m_kind);
        // The frame is read at the time of the notice, since the iterator has moved on by the end.
        // The expected lists hold one 3 for each frame shown, so 3 is this kind.
        if (data.m_kind == AS_CellIteratorObserverData::kPlaybackAdvanced)
            m_shown.push_back(AS_GlobalCellIteratorObservable().GetCurrentFrame());
    }
    std::vector<int32_t> m_kinds;
    std::vector<int32_t> m_shown;
};

// The control in a user level of the test's choosing, on a clock the test
// moves.
class TestPlayback : public CInteractivePlaybackControl
{
public:
    explicit TestPlayback(SPO_SettingsMgr* settings)
        : CInteractivePlaybackControl(nullptr, settings)
    {
        // Set in the body, when m_now is already initialised. The lambda holds this, so the object
        // must stay where it was built.
        SetClock([this] { return m_now; });
    }
    int32_t GetPhase() const override { return m_phase; }

    int32_t m_phase = 2;
    int64_t m_now = 0;
};

class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.SetPlaybackFreeRange(true);
        SetRange(0, 3);
        AS_GlobalCellIteratorObservable().SetCurrentFrame(0);
    }

    void SetRange(int32_t first, int32_t last)
    {
        m_settings.SetPlaybackStartFrame(first);
        m_settings.SetPlaybackEndFrame(last);
    }

    static bool Enabled(void (CInteractivePlaybackControl::*update)(GUT_CmdUI*), CInteractivePlaybackControl& control)
    {
        GUT_CmdUI state;
        (control.*update)(&state);
        return state.IsEnabled();
    }

    // One frame shown and the next worked out, as the event loop would.
    static void Tick(CInteractivePlaybackControl& control)
    {
        control.OnTimeOut();
        control.OnIdle();
    }

    // Declared before m_app, which keeps references to argc and argv and so must be built after
    // them and destroyed before them. The control's timers need the application to exist.
    int m_argc = 1;
    char m_name[8] = "pellar";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app {m_argc, m_argv};
    SPO_SettingsMgr m_settings {nullptr};
};

TEST_F(PlaybackTest, PlayStartsInsideTheRangeOrAtItsFirstFrame)
{
    struct Case
    {
        int32_t current;
        int32_t first;
        int32_t expected;
    };
    const Case cases[] = {
        {3, 0, 0}, // from the last frame: again from the start
        {2, 0, 2}, {0, 1, 1}, // before the range
        {7, 1, 1}, // after it
    };
    for (const Case& c : cases) {
        SetRange(c.first, 3);
        AS_GlobalCellIteratorObservable().SetCurrentFrame(c.current);
        TestPlayback control(&m_settings);
        control.On24FPS();
        QSignalSpy started(&control, &CInteractivePlaybackControl::PlaybackStarted);
        control.OnPlay();
        EXPECT_TRUE(control.IsPlaying());
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), c.expected) << c.current;
        EXPECT_TRUE(control.GetIdleTimer()->isActive());
        EXPECT_EQ(control.GetFrameTimer()->interval(), 41);
        control.OnStop();
    }
}

TEST_F(PlaybackTest, RatesGiveTheFrameInterval)
{
    struct Case
    {
        void (CInteractivePlaybackControl::*choose)();
        int32_t rate;
        int interval;
    };
    // Whole milliseconds of 1000 / rate, with the fraction dropped: 1000 / 24 = 41.67 gives 41,
    // 1000 / 12 = 83.33 gives 83.
    const Case cases[] = {
        {&CInteractivePlaybackControl::On24FPS, 24, 41},
        {&CInteractivePlaybackControl::On30FPS, 30, 33},
        {&CInteractivePlaybackControl::On12FPS, 12, 83},
        {&CInteractivePlaybackControl::On1FPS, 1, 1000},
    };
    for (const Case& c : cases) {
        TestPlayback control(&m_settings);
        (control.*c.choose)();
        // Chosen while stopped: nothing moves until the next play.
        EXPECT_FALSE(control.GetFrameTimer()->isActive());
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 0);
        GUT_CmdUI check;
        control.OnUpdate12FPS(&check);
        EXPECT_EQ(check.IsChecked(), c.rate == 12);
        control.OnPlay();
        EXPECT_EQ(control.GetFrameTimer()->interval(), c.interval) << c.rate;
        control.OnStop();
    }
}

TEST_F(PlaybackTest, StoredPreferencesAreClampedAndAnyNonZeroMeansTheProjectRate)
{
    struct Case
    {
        int32_t storedRate;
        int32_t storedUseProject;
        int32_t chosen;
        bool useProject;
    };
    // Rates are held to 1 to 100: 0 and -5 become 1, 500 becomes 100, 12 stays. The lower bound
    // also keeps a zero out of the division 1000 / rate.
    const Case cases[] = {
        {0, 0, 1, false},
        {-5, 0, 1, false},
        {500, 0, 100, false},
        {12, 0, 12, false},
        {12, 7, 12, true},
        {30, -1, 30, true},
    };
    const UT_String section(u"InteractivePlayback");
    for (const Case& c : cases) {
        PR_Preferences::GetInstance().StoreUserPref(section, UT_String(u"frameRate"), c.storedRate);
        PR_Preferences::GetInstance().StoreUserPref(section, UT_String(u"useASFPS"), c.storedUseProject);
        {
            TestPlayback control(&m_settings);
            EXPECT_EQ(control.GetChosenRate(), c.chosen) << c.storedRate;
            EXPECT_EQ(control.IsUsingProjectRate(), c.useProject) << c.storedUseProject;
            control.OnPlay();
            EXPECT_EQ(control.GetFrameTimer()->interval(), 1000 / c.chosen);
            control.OnStop();
        }
        // Written back when the control goes.
        EXPECT_EQ(PR_Preferences::GetInstance().LoadUserPref(section, UT_String(u"useASFPS"), 99), c.useProject);
    }
}

TEST_F(PlaybackTest, WithoutLoopingItStopsAfterTheLastFrameAndPublishesOneThenFive)
{
    TestPlayback control(&m_settings);
    // Looping is on at the start and this call turns it off; the assertion guards that assumption,
    // on which the stop depends.
    control.OnLoop();
    ASSERT_FALSE(control.IsLooping());
    NoticeLog log;
    QSignalSpy stopped(&control, &CInteractivePlaybackControl::PlaybackStopped);
    control.OnPlay();
    // Four ticks are enough to show frames 0 to 3; the bound of 6 ends the loop if the control
    // fails to stop.
    for (int i = 0; i < 6 && control.IsPlaying(); ++i)
        Tick(control);
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_FALSE(control.GetFrameTimer()->isActive());
    EXPECT_FALSE(control.GetIdleTimer()->isActive());
    EXPECT_EQ(log.m_shown, (std::vector<int32_t> {0, 1, 2, 3}));
    // Four advances of kind 3, one for each frame, then 1 and 5 when playback stops, in that
    // order.
    EXPECT_EQ(log.m_kinds, (std::vector<int32_t> {3, 3, 3, 3, 1, 5}));
    EXPECT_EQ(stopped.count(), 1);
    // The selection went to the current cell.
    EXPECT_TRUE(
        AS_GlobalCellIteratorObservable().IsOneCellSelection() || AS_GlobalCellIteratorObservable().IsEmptySelection());
}

TEST_F(PlaybackTest, OneFrameRangeDisablesPlayAndStepsAndAForcedPlayStopsAtOnce)
{
    SetRange(2, 2);
    AS_GlobalCellIteratorObservable().SetCurrentFrame(2);
    TestPlayback control(&m_settings);
    EXPECT_FALSE(Enabled(&CInteractivePlaybackControl::OnUpdatePlay, control));
    EXPECT_FALSE(Enabled(&CInteractivePlaybackControl::OnUpdateNextFrame, control));
    EXPECT_FALSE(Enabled(&CInteractivePlaybackControl::OnUpdateGoToStart, control));
    NoticeLog log;
    // OnPlay starts even though its command is disabled: frame 2 is shown, and the single tick
    // also brings the stop with its notices 1 and 5.
    control.OnPlay();
    Tick(control);
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(log.m_kinds, (std::vector<int32_t> {3, 1, 5}));
    EXPECT_EQ(log.m_shown, (std::vector<int32_t> {2}));
}

TEST_F(PlaybackTest, SkipFramesFollowTheClockAndWrapToTheFirstFrame)
{
    TestPlayback control(&m_settings);
    control.OnSkipFrame();
    // A frame lasts 1000 / 6 = 166.7 ms. At 417 ms 2.502 frames have passed, rounded to 3; at 700
    // ms 4.2, rounded to 4, beyond the last frame 3. The wrap makes 700 the new zero, so 900 gives
    // 200 ms or 1.2 frames, hence frame 1.
    control.On6FPS();
    NoticeLog log;
    control.OnPlay();
    control.OnTimeOut(); // frame 0 at 0 ms
    control.m_now = 417; // 2.5 frames, rounded up: 3
    control.OnIdle();
    control.OnTimeOut();
    control.m_now = 700; // frame 4 is past the end: back to the first
    control.OnIdle();
    control.OnTimeOut();
    control.m_now = 900; // 1.2 frames after the wrap
    control.OnIdle();
    control.OnTimeOut();
    EXPECT_EQ(log.m_shown, (std::vector<int32_t> {0, 3, 0, 1}));
    EXPECT_TRUE(control.IsPlaying());
    control.OnStop();
}

TEST_F(PlaybackTest, AForeignNoticeStopsPlaybackWithoutNoticesOfItsOwn)
{
    TestPlayback control(&m_settings);
    control.OnPlay();
    control.OnTimeOut();
    NoticeLog log;
    QSignalSpy stopped(&control, &CInteractivePlaybackControl::PlaybackStopped);
    // Sets the frame first and sends the notice separately, with no sender. The log ends with one
    // entry, so setting the frame alone published nothing.
    AS_GlobalCellIteratorObservable().SetCurrentFrame(1);
    AS_GlobalCellIteratorObservable().UpdateAllObserver(
        nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kCurrentCellMoved, -1});
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_FALSE(control.GetFrameTimer()->isActive());
    EXPECT_EQ(control.GetTickState(), CInteractivePlaybackControl::kReady);
    EXPECT_EQ(stopped.count(), 1);
    // Just the foreign notice (kind 0) is logged; the 1 and 5 of an ordinary stop are missing, and
    // the frame stays where the outsider put it.
    EXPECT_EQ(log.m_kinds, (std::vector<int32_t> {0}));
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 1);
}

TEST_F(PlaybackTest, LoopingStaysOnInTheFirstLevel)
{
    TestPlayback control(&m_settings);
    control.m_phase = 1;
    control.OnLoop();
    // In level 1 the call leaves looping on; from level 2 the same call toggles it, off and then
    // on again.
    EXPECT_TRUE(control.IsLooping());
    control.m_phase = 2;
    control.OnLoop();
    EXPECT_FALSE(control.IsLooping());
    control.OnLoop();
    EXPECT_TRUE(control.IsLooping());
}

TEST_F(PlaybackTest, TheProductKeepsPlayDisabled)
{
    TestPlayback control(&m_settings);
    // Frame 2 lies inside the range 0 to 3, so play is enabled at all three levels until the
    // configuration below is registered.
    AS_GlobalCellIteratorObservable().SetCurrentFrame(2);
    for (const int32_t phase : {1, 2, 3}) {
        control.m_phase = phase;
        EXPECT_TRUE(Enabled(&CInteractivePlaybackControl::OnUpdatePlay, control)) << phase;
    }
    // Registered through a static call and not taken back here, so a test placed after this one
    // would start with play disabled.
    UT_Config::Register(new QZConfig([] { return 2; }));
    for (const int32_t phase : {1, 2, 3}) {
        control.m_phase = phase;
        EXPECT_FALSE(Enabled(&CInteractivePlaybackControl::OnUpdatePlay, control)) << phase;
        EXPECT_FALSE(Enabled(&CInteractivePlaybackControl::OnUpdatePlayStop, control)) << phase;
    }
}

} // namespace

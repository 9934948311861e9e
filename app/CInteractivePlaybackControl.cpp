/*
 * Moves the shared cell iterator through the playback range and keeps the play, step, loop and
 * rate commands in line with it. Two timers share the work: OnTimeOut shows m_nextFrame, then
 * OnIdle chooses the following one, and m_tickState makes them take turns. Frames advance one by
 * one or, with m_skipFrames, by the time passed since a snapshot of clock and frame. A notice from
 * the iterator during playback ends it. The rate choice is loaded in the constructor and stored in
 * the destructor.
 */
#include "CInteractivePlaybackControl.h"

#include "CAnimationSetObj.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "KVOApplication.h"
#include "PR_Preferences.h"
#include "SPO_SettingsMgr.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"

#include <QTimer>

#include <algorithm>

namespace {

const UT_String kSection(u"InteractivePlayback");
const UT_String kFrameRateKey(u"frameRate");
const UT_String kUseProjectRateKey(u"useASFPS");
constexpr int32_t kDefaultRate = 24;
// Stored when nothing was: any non-zero value means the project's rate.
constexpr int32_t kDefaultUseProjectRate = 12;

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id));
}

bool PlaybackAllowed()
{
    const UT_Config* config = UT_Config::Instance();
    return !config || config->GetConfig(UT_ConfigKey::kPlayOutsideLevel1);
}

} // namespace

CInteractivePlaybackControl::CInteractivePlaybackControl(QObject* application, SPO_SettingsMgr* settings)
    : QObject(application)
    , m_frameTimer(new QTimer(this))
    , m_idleTimer(new QTimer(this))
    , m_settings(settings)
{
    setObjectName(QStringLiteral("InteractivePlaybackControl"));
    connect(m_frameTimer, &QTimer::timeout, this, &CInteractivePlaybackControl::OnTimeOut);
    connect(m_idleTimer, &QTimer::timeout, this, &CInteractivePlaybackControl::OnIdle);
    // Now() reads this clock unless SetClock supplied another, so it has to run before the first
    // snapshot.
    m_steadyClock.start();

    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    // A stored rate may lie outside the range, hence the clamp. With nothing stored, the set's
    // rate is used, or 24 without a set.
    m_chosenRate
        = ClampRate(preferences.LoadUserPref(kSection, kFrameRateKey, set ? set->GetFrameRate() : kDefaultRate));
    m_useProjectRate = preferences.LoadUserPref(kSection, kUseProjectRateKey, kDefaultUseProjectRate) != 0;
    m_rateInUse = m_chosenRate;

    AS_GlobalCellIteratorObservable().AddObserver(this);
    GUT_ActionTargetList::RegisterTarget(this);
}

CInteractivePlaybackControl::~CInteractivePlaybackControl()
{
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    preferences.StoreUserPref(kSection, kFrameRateKey, m_chosenRate);
    preferences.StoreUserPref(kSection, kUseProjectRateKey, m_useProjectRate ? 1 : 0);
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
}

// The lower bound keeps IntervalFor from dividing by zero; with both bounds, intervals stay
// between 10 and 1000 ms.
int32_t CInteractivePlaybackControl::ClampRate(int32_t rate)
{
    return std::clamp(rate, 1, 100);
}

// Rounded down to whole milliseconds: 24 frames a second give 41, not 41.67. Frame skipping
// doesn't build up this error, as GetNextFrame works from elapsed time.
int32_t CInteractivePlaybackControl::IntervalFor(int32_t rate)
{
    return 1000 / ClampRate(rate);
}

// Two clocks may count from different zeros, so the snapshot time is taken again. An empty clock
// brings back m_steadyClock.
void CInteractivePlaybackControl::SetClock(Clock clock)
{
    m_clock = std::move(clock);
    m_snapshotTime = Now();
}

int64_t CInteractivePlaybackControl::Now() const
{
    return m_clock ? m_clock() : m_steadyClock.elapsed();
}

int32_t CInteractivePlaybackControl::GetPhase() const
{
    const KVOApplication* application = KVOApplication::Instance();
    return application ? application->GetPhase() : 0;
}

CAnimationSetObj* CInteractivePlaybackControl::GetAnimationSet() const
{
    return CAnimationSetObj::s_pAS;
}

void CInteractivePlaybackControl::RefreshWidgetStates()
{
    if (KVOApplication* application = KVOApplication::Instance())
        application->UpdateWidgetStates();
}

// Gives -1 without settings, as LastFrame does, so first < last fails and the step commands are
// disabled.
int32_t CInteractivePlaybackControl::FirstFrame() const
{
    return m_settings ? m_settings->GetPlaybackStartFrame() : -1;
}

int32_t CInteractivePlaybackControl::LastFrame() const
{
    return m_settings ? m_settings->GetPlaybackEndFrame() : -1;
}

// -1 means no limit, and any negative configured length is brought to that value.
int32_t CInteractivePlaybackControl::SceneMaximumFrame() const
{
    // Scenes of a fixed length never show frames past it.
    const UT_Config* config = UT_Config::Instance();
    if (!config || !config->GetConfig(UT_ConfigKey::kFixedLengthScenes))
        return -1;
    return std::max(config->GetConfig(UT_ConfigKey::kFramesPerScene), -1);
}

void CInteractivePlaybackControl::Publish(int32_t kind)
{
    AS_CellIteratorObserverData data;
    data.m_kind = kind;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(this, data);
}

void CInteractivePlaybackControl::CollapseSelection()
{
    AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
    if (!iterator.IsWholeLevelsSelection())
        iterator.SetSelectionToCurrentPos();
}

// Time and frame together are the origin GetNextFrame counts from, so this has to follow a move of
// the iterator, as in OnPlay.
void CInteractivePlaybackControl::SnapshotTime()
{
    m_snapshotTime = Now();
    m_snapshotFrame = AS_GlobalCellIteratorObservable().GetCurrentFrame();
}

// At 24 frames a second, 100 ms give (4800 + 1000) / 2000 = 2 frames. At 1 frame a second, 500 ms
// are half a frame and give (1000 + 1000) / 2000 = 1.
int32_t CInteractivePlaybackControl::GetNextFrame() const
{
    const int64_t elapsed = std::max<int64_t>(Now() - m_snapshotTime, 0);
    // elapsed / 1000 * rate, to the nearest whole frame, halves up.
    const int64_t frames = (elapsed * m_rateInUse * 2 + 1000) / 2000;
    return static_cast<int32_t>(std::min<int64_t>(m_snapshotFrame + frames, INT32_MAX));
}

// The new snapshot applies the rate from now on. Without it, two seconds played at 24 would count
// as 24 frames instead of 48 after a change to 12.
void CInteractivePlaybackControl::ChangeSpeed(int32_t rate)
{
    m_rateInUse = ClampRate(rate);
    SnapshotTime();
    if (m_playing)
        m_frameTimer->start(IntervalFor(m_rateInUse));
}

void CInteractivePlaybackControl::Halt()
{
    m_playing = false;
    m_frameTimer->stop();
    m_idleTimer->stop();
    // Lets the first timeout of the next playback through, wherever this one was interrupted.
    m_tickState = kReady;
}

void CInteractivePlaybackControl::OnPlay()
{
    // Read at each start, so a rate changed in the set since then takes effect. It also replaces
    // the chosen rate that gets stored.
    if (m_useProjectRate)
        if (const CAnimationSetObj* set = GetAnimationSet())
            m_chosenRate = ClampRate(set->GetFrameRate());
    const int32_t rate = ClampRate(m_chosenRate);
    m_playing = true;
    Q_EMIT PlaybackStarted();

    AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
    const int32_t first = std::max(FirstFrame(), 0);
    const int32_t current = iterator.GetCurrentFrame();
    // Resumes at the cursor, but starts over from the last frame or from outside the range: with 1
    // to 10, frame 5 stays 5 and 10 becomes 1.
    m_nextFrame = first <= current && current < LastFrame() ? current : first;
    m_frameTimer->start(IntervalFor(rate));
    m_idleTimer->start(0);
    m_rateInUse = rate;
    // The frame is set at once; the first timeout sets it again, since OnIdle chooses another only
    // after that.
    iterator.SetCurrentFrame(m_nextFrame);
    SnapshotTime();
}

void CInteractivePlaybackControl::OnUpdatePlay(GUT_CmdUI* state)
{
    if (!state)
        return;
    if (GetPhase() == 1) {
        state->SetEnabled(PlaybackAllowed() && !m_playing && AS_GlobalCellIteratorObservable().GetCurrentFrame() == 2);
        return;
    }
    state->SetEnabled(PlaybackAllowed() && !m_playing && FirstFrame() < LastFrame() && !m_autoLooping);
}

void CInteractivePlaybackControl::OnTimeOut()
{
    // A timeout is dropped while OnIdle hasn't yet followed the last frame, so slow drawing
    // doesn't pile up ticks.
    if (m_tickState != kReady)
        return;
    m_tickState = kShowing;
    // Past the limit the cursor stays put, but the notice still goes out and playback runs on to
    // the end of the range.
    if (m_maximumFrame < 0 || m_maximumFrame >= m_nextFrame)
        AS_GlobalCellIteratorObservable().SetCurrentFrame(m_nextFrame);
    Publish(AS_CellIteratorObserverData::kPlaybackAdvanced);
    m_tickState = kShown;
}

void CInteractivePlaybackControl::OnIdle()
{
    if (!m_playing || m_tickState != kShown)
        return;
    int32_t candidate = m_skipFrames ? GetNextFrame() : m_nextFrame + 1;
    const int32_t first = FirstFrame();
    const int32_t last = LastFrame();
    // Passing the end stops playback unless a loop is on; a range of fewer than two frames stops
    // it even then.
    if (candidate > last && !m_looping && !m_autoLooping) {
        OnStop();
    } else if (first >= last) {
        OnStop();
    } else {
        if (candidate > last) {
            // The snapshot moves to the first frame too, or frame skipping would go on counting
            // from the old origin and pass the end again.
            candidate = first;
            m_snapshotTime = Now();
            m_snapshotFrame = first;
        }
        m_nextFrame = candidate;
    }
    m_tickState = kReady;
}

void CInteractivePlaybackControl::OnStop()
{
    Halt();
    m_autoLooping = false;
    CollapseSelection();
    Publish(AS_CellIteratorObserverData::kSelectionChanged);
    Publish(AS_CellIteratorObserverData::kPlaybackStopped);
    Q_EMIT PlaybackStopped();
}

void CInteractivePlaybackControl::OnUpdateStop(GUT_CmdUI* state)
{
    if (state)
        state->SetEnabled(m_playing);
}

void CInteractivePlaybackControl::OnPlayStop()
{
    if (m_playing) {
        OnStop();
        RefreshWidgetStates();
        return;
    }
    // Set before OnPlay because OnTimeOut compares against it; a direct call of OnPlay keeps the
    // earlier limit.
    m_maximumFrame = SceneMaximumFrame();
    OnPlay();
}

void CInteractivePlaybackControl::OnUpdatePlayStop(GUT_CmdUI* state)
{
    if (!state)
        return;
    if (!m_playing || m_autoLooping) {
        OnUpdatePlay(state);
        state->SetText(Text(u"IDS_PLAYPLAYBACK_PLAY"));
        return;
    }
    state->SetEnabled(true);
    state->SetCheck(true, false);
    state->SetText(Text(u"IDS_PLAYPLAYBACK_STOP"));
}

void CInteractivePlaybackControl::OnAutoLoopingPlay()
{
    // If something is already playing, OnPlayStop stops it and OnStop clears this flag again, so a
    // second call ends auto-looping.
    m_autoLooping = true;
    OnPlayStop();
}

void CInteractivePlaybackControl::OnUpdateAutoLoopingPlay(GUT_CmdUI* state)
{
    if (!state)
        return;
    if (m_autoLooping) {
        state->SetEnabled(true);
        state->SetCheck(true, false);
        state->SetText(Text(u"IDS_PLAYPLAYBACK_STOP"));
    } else if (!m_playing && GetPhase() != 1) {
        // This call sets the Play text, so the loop text has to come after it.
        OnUpdatePlayStop(state);
        state->SetText(Text(u"IDS_PLAYPLAYBACK_LOOP"));
    } else {
        state->SetEnabled(false);
        state->SetCheck(false, false);
        state->SetText(Text(u"IDS_PLAYPLAYBACK_LOOP"));
    }
}

bool CInteractivePlaybackControl::CanStep() const
{
    return !m_playing && FirstFrame() < LastFrame();
}

void CInteractivePlaybackControl::StepTo(int32_t frame)
{
    const int32_t first = FirstFrame();
    const int32_t last = LastFrame();
    // std::clamp needs first <= last. With a valid range, a step past an end stays there: from 10
    // in 1 to 10, the next frame is 10.
    if (first < 0 || last < first)
        return;
    AS_GlobalCellIteratorObservable().SetCurrentFrame(std::clamp(frame, first, last));
    CollapseSelection();
    Publish(AS_CellIteratorObserverData::kSelectionChanged);
    Publish(AS_CellIteratorObserverData::kPlaybackJumped);
}

void CInteractivePlaybackControl::OnNextFrame()
{
    StepTo(AS_GlobalCellIteratorObservable().GetCurrentFrame() + 1);
}

void CInteractivePlaybackControl::OnPrevFrame()
{
    StepTo(AS_GlobalCellIteratorObservable().GetCurrentFrame() - 1);
}

void CInteractivePlaybackControl::OnGoToStart()
{
    StepTo(FirstFrame());
}

void CInteractivePlaybackControl::OnGoToEnd()
{
    StepTo(LastFrame());
}

void CInteractivePlaybackControl::OnUpdateNextFrame(GUT_CmdUI* state)
{
    if (state)
        state->SetEnabled(CanStep());
}

void CInteractivePlaybackControl::OnUpdatePrevFrame(GUT_CmdUI* state)
{
    OnUpdateNextFrame(state);
}

void CInteractivePlaybackControl::OnUpdateGoToStart(GUT_CmdUI* state)
{
    OnUpdateNextFrame(state);
}

void CInteractivePlaybackControl::OnUpdateGoToEnd(GUT_CmdUI* state)
{
    OnUpdateNextFrame(state);
}

void CInteractivePlaybackControl::OnLoop()
{
    // The first user level always loops.
    if (!m_looping)
        m_looping = true;
    else if (GetPhase() != 1)
        m_looping = false;
}

void CInteractivePlaybackControl::OnUpdateLoop(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(true);
    state->SetCheck(m_looping || m_autoLooping, true);
}

void CInteractivePlaybackControl::OnSkipFrame()
{
    m_skipFrames = !m_skipFrames;
}

void CInteractivePlaybackControl::OnUpdateSkipFrame(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(true);
    state->SetCheck(m_skipFrames, true);
}

void CInteractivePlaybackControl::ChooseRate(int32_t rate)
{
    // Left set, this flag would make the next OnPlay replace the choice with the set's rate.
    m_useProjectRate = false;
    m_chosenRate = rate;
    ChangeSpeed(rate);
}

// No fixed rate is marked while the project's rate is in use, even when the numbers agree.
void CInteractivePlaybackControl::UpdateRateCheck(GUT_CmdUI* state, int32_t rate) const
{
    if (!state)
        return;
    state->SetEnabled(true);
    state->SetCheck(!m_useProjectRate && m_chosenRate == rate, true);
}

void CInteractivePlaybackControl::On1FPS()
{
    ChooseRate(1);
}

void CInteractivePlaybackControl::OnUpdate1FPS(GUT_CmdUI* state)
{
    UpdateRateCheck(state, 1);
}

void CInteractivePlaybackControl::On2FPS()
{
    ChooseRate(2);
}

void CInteractivePlaybackControl::OnUpdate2FPS(GUT_CmdUI* state)
{
    UpdateRateCheck(state, 2);
}

void CInteractivePlaybackControl::On6FPS()
{
    ChooseRate(6);
}

void CInteractivePlaybackControl::OnUpdate6FPS(GUT_CmdUI* state)
{
    UpdateRateCheck(state, 6);
}

void CInteractivePlaybackControl::On12FPS()
{
    ChooseRate(12);
}

void CInteractivePlaybackControl::OnUpdate12FPS(GUT_CmdUI* state)
{
    UpdateRateCheck(state, 12);
}

void CInteractivePlaybackControl::On24FPS()
{
    ChooseRate(24);
}

void CInteractivePlaybackControl::OnUpdate24FPS(GUT_CmdUI* state)
{
    UpdateRateCheck(state, 24);
}

void CInteractivePlaybackControl::On30FPS()
{
    ChooseRate(30);
}

void CInteractivePlaybackControl::OnUpdate30FPS(GUT_CmdUI* state)
{
    UpdateRateCheck(state, 30);
}

void CInteractivePlaybackControl::OnCurrentFPS()
{
    // Set even without an animation set; the rate then stays as it is until OnPlay finds one.
    m_useProjectRate = true;
    if (const CAnimationSetObj* set = GetAnimationSet()) {
        m_chosenRate = ClampRate(set->GetFrameRate());
        ChangeSpeed(m_chosenRate);
    }
}

void CInteractivePlaybackControl::OnUpdateCurrentFPS(GUT_CmdUI* state)
{
    if (!state)
        return;
    const bool hasSet = GetAnimationSet() != nullptr;
    state->SetEnabled(hasSet);
    if (hasSet)
        state->SetCheck(m_useProjectRate, true);
}

void CInteractivePlaybackControl::UpdateForFrameRate()
{
    if (!m_playing)
        return;
    if (m_autoLooping) {
        // OnStop clears m_autoLooping, so it is set again before OnPlayStop, which now finds
        // nothing playing and starts anew. The restart lets OnPlay read the project's rate again
        // if that is in use.
        OnStop();
        m_autoLooping = true;
        OnPlayStop();
        return;
    }
    OnStop();
    OnPlay();
}

void CInteractivePlaybackControl::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    // Someone else moved the cursor: playback ends without a notice of its
    // own, and the selection stays as they left it.
    if (!m_playing)
        return;
    Halt();
    // Sent here as well, so whoever heard PlaybackStarted also learns of this kind of end.
    Q_EMIT PlaybackStopped();
}

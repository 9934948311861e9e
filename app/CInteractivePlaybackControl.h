#pragma once

#include "AS_CellIteratorObservable.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>

class CAnimationSetObj;
class GUT_CmdUI;
class QTimer;
class SPO_SettingsMgr;

// Plays the current scene inside the editor views: it steps the global cell
// iterator through the scene's playback range in real time, so that every
// view redraws the new current frame from the iterator's notices. Each frame
// is shown on a frame-timer tick and the next one is worked out when the
// event loop is idle after it; with skip frames on, the next frame follows
// the clock so late frames are dropped. It also serves the transport
// commands, as the named command target "InteractivePlaybackControl".
//
// The application makes one control for each open document, with the
// document's scene-planning settings (the playback range), and deletes it
// with the document's GUI. It hears of playback starting and stopping through
// PlaybackStarted() and PlaybackStopped().
class CInteractivePlaybackControl : public QObject, public AS_CellIteratorObserverInterface
{
    Q_OBJECT

public:
    // Tick states: a frame is being shown, one was shown and the next is not
    // worked out yet, the next is ready.
    enum TickState : int32_t
    {
        kShowing = 0,
        kShown = 1,
        kReady = 2,
    };

    // Milliseconds of a steady clock; only differences are used.
    using Clock = std::function<int64_t()>;

    // Reads the "InteractivePlayback" preferences, watches the global cell
    // iterator and registers itself as a named command target.
    CInteractivePlaybackControl(QObject* application, SPO_SettingsMgr* settings);
    // Stores the "InteractivePlayback" preferences.
    ~CInteractivePlaybackControl() override;

    // Playback rates are kept within 1 to 100 frames a second, so that a
    // stored or project rate of 0 never reaches the timer's interval.
    static int32_t ClampRate(int32_t rate);
    // The frame timer's interval at a rate: 1000 / rate milliseconds.
    static int32_t IntervalFor(int32_t rate);

    // Restarts a running playback after the project's frame rate changed.
    void UpdateForFrameRate();
    // Any change of the current cell by someone else stops playback.
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    // Restarts the clock from the current frame.
    void SnapshotTime();
    void ChangeSpeed(int32_t rate);
    // The frame the clock has reached: the snapshot frame plus the elapsed
    // time at the rate in use, rounded to the nearest frame.
    int32_t GetNextFrame() const;

    bool IsPlaying() const { return m_playing; }
    bool IsLooping() const { return m_looping; }
    bool IsAutoLooping() const { return m_autoLooping; }
    bool IsSkipFrames() const { return m_skipFrames; }
    bool IsUsingProjectRate() const { return m_useProjectRate; }
    int32_t GetChosenRate() const { return m_chosenRate; }
    int32_t GetRateInUse() const { return m_rateInUse; }
    int32_t GetTickState() const { return m_tickState; }
    int32_t GetPendingFrame() const { return m_nextFrame; }
    int32_t GetMaximumFrame() const { return m_maximumFrame; }
    QTimer* GetFrameTimer() const { return m_frameTimer; }
    QTimer* GetIdleTimer() const { return m_idleTimer; }

    // Replaces the steady clock (tests run playback on a clock of their own).
    void SetClock(Clock clock);

Q_SIGNALS:
    // Playback started (before the first frame is shown) and stopped; the
    // application starts and stops the timeline's playback and sound and
    // tells the tool managers.
    void PlaybackStarted();
    void PlaybackStopped();

public Q_SLOTS:
    void OnPlay();
    void OnUpdatePlay(GUT_CmdUI* state);
    void OnStop();
    void OnUpdateStop(GUT_CmdUI* state);
    void OnPlayStop();
    void OnUpdatePlayStop(GUT_CmdUI* state);
    void OnAutoLoopingPlay();
    void OnUpdateAutoLoopingPlay(GUT_CmdUI* state);
    void OnNextFrame();
    void OnUpdateNextFrame(GUT_CmdUI* state);
    void OnPrevFrame();
    void OnUpdatePrevFrame(GUT_CmdUI* state);
    void OnGoToStart();
    void OnUpdateGoToStart(GUT_CmdUI* state);
    void OnGoToEnd();
    void OnUpdateGoToEnd(GUT_CmdUI* state);
    void OnLoop();
    void OnUpdateLoop(GUT_CmdUI* state);
    void OnSkipFrame();
    void OnUpdateSkipFrame(GUT_CmdUI* state);
    void On1FPS();
    void OnUpdate1FPS(GUT_CmdUI* state);
    void On2FPS();
    void OnUpdate2FPS(GUT_CmdUI* state);
    void On6FPS();
    void OnUpdate6FPS(GUT_CmdUI* state);
    void On12FPS();
    void OnUpdate12FPS(GUT_CmdUI* state);
    void On24FPS();
    void OnUpdate24FPS(GUT_CmdUI* state);
    void On30FPS();
    void OnUpdate30FPS(GUT_CmdUI* state);
    void OnCurrentFPS();
    void OnUpdateCurrentFPS(GUT_CmdUI* state);

    // The frame timer shows the next frame; the idle pass works out the one
    // after it.
    void OnTimeOut();
    void OnIdle();

protected:
    // The user level (1 to 3; 0 without one); the application's by default.
    virtual int32_t GetPhase() const;
    // The open animation set, or null.
    virtual CAnimationSetObj* GetAnimationSet() const;
    // Refreshes the application's widget states.
    virtual void RefreshWidgetStates();

private:
    void ChooseRate(int32_t rate);
    void UpdateRateCheck(GUT_CmdUI* state, int32_t rate) const;
    bool CanStep() const;
    void StepTo(int32_t frame);
    // Stops the timers and marks the control stopped.
    void Halt();
    // Publishes a notice with this control as sender.
    void Publish(int32_t kind);
    // Collapses the selection to the current cell unless whole levels are
    // selected.
    static void CollapseSelection();
    int32_t FirstFrame() const;
    int32_t LastFrame() const;
    int32_t SceneMaximumFrame() const;
    int64_t Now() const;

    bool m_looping = true;
    bool m_playing = false;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    int32_t m_tickState = kReady;
    int32_t m_nextFrame = 0;
    int32_t m_maximumFrame = -1;
    SPO_SettingsMgr* m_settings = nullptr;
    bool m_skipFrames = false;
    QElapsedTimer m_steadyClock;
    Clock m_clock;
    int64_t m_snapshotTime = 0;
    int32_t m_rateInUse = 24;
    int32_t m_snapshotFrame = 0;
    bool m_useProjectRate = true;
    int32_t m_chosenRate = 24;
    bool m_autoLooping = false;
};

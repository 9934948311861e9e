#pragma once

#include "SE_PlaybackPointerDisplay.h"
#include "SE_View.h"

#include <cstdint>
#include <memory>

class MMX_SoundPlayer;
class SE_Ruler;
class SE_SoundLevelDlgData;
class SE_WaveViewWithSel;

// The top view of the wave pane: a ruler in seconds over the wave view of
// the selected clip, scrolled horizontally over the whole sound file, with
// the red playback pointer. A click on the ruler places the pointer;
// dragging the pointer's head scrubs the sound when scrubbing is enabled.
class SE_SingleWaveView : public SE_View
{
public:
    static constexpr int32_t kId = 0x53576176;
    // How far from the pointer a ruler press takes its head.
    static constexpr int32_t kHeadReach = 12;

    enum PointerScrollType : int32_t
    {
        // The pointer keeps its place on screen.
        kFollowPointer = 0,
        // Scrolled only when the pointer leaves the frame, to the edge it left by.
        kKeepInView = 1,
        // As 1, but leaving on the right turns a page.
        kPageJump = 2,
    };

    explicit SE_SingleWaveView(int32_t height);
    ~SE_SingleWaveView() override;

    // Null when no clip is selected.
    void SetDisplayData(SE_SoundLevelDlgData* data);
    void UpdateDisplay();
    void ResizeImageBy(int32_t dw, int32_t dh) override;
    void ResetPlayBackPointer() { m_pointerTime = 0; }
    void SetPlaybackPointer(float time, PointerScrollType mode);
    float GetPointerTime() const { return m_pointerTime; }
    bool IsScrubbing() const { return m_scrubbing; }

    void StartScrubbing(float time);
    void DoScrub(float time);
    void StopScrubbing();

    SE_Ruler* GetRuler() const { return m_ruler; }
    SE_WaveViewWithSel* GetWaveView() const { return m_waveView; }

    void MouseDown(int32_t x, int32_t y) override;
    void Draw(PL_DeviceContext& dc, bool incremental) override;
    void OnPulse() override;

protected:
    void OnCreateInit() override;
    void OnMouseUp(int32_t x, int32_t y) override;

private:
    bool HasClip() const;
    float Pps() const;

    SE_Ruler* m_ruler = nullptr;
    SE_WaveViewWithSel* m_waveView = nullptr;
    SE_SoundLevelDlgData* m_data = nullptr;
    float m_pointerTime = 0;
    SE_PlaybackPointerDisplay m_pointerDisplay {true};
    int32_t m_waveHeight = 0;
    bool m_scrubbing = false;
    int32_t m_pressX = 0;
    std::unique_ptr<MMX_SoundPlayer> m_scrubPlayer;
};

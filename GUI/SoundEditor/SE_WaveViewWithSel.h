#pragma once

#include "SE_View.h"

#include <cstdint>
#include <memory>
#include <vector>

class MMX_EnvelopeDesc;
class SE_SoundBufferDragOperation;
class SE_SoundLevelDlgData;
class UT_Rect;

// The body of the wave pane: the whole sound file of the selected clip on a
// time axis (x = seconds x the data's pixels per second), the played part
// filled, the loop repetitions inserted in grey, the left and right volume
// envelopes with their handles and the frames where the clip starts and
// stops in the level. Presses start the drags that trim the clip, set its
// stop frame or edit its envelope; the working data changes on release.
class SE_WaveViewWithSel : public SE_View
{
public:
    static constexpr int32_t kId = 0;
    // Strict: a press this far from an edge or handle misses it.
    static constexpr int32_t kHitDistance = 8;
    static constexpr int32_t kResizeCursor = 7;

    // One stretch of the file drawn by the waveform: image x from..to
    // showing the sound from `fromTime` to `toTime` seconds.
    struct WavePiece
    {
        int32_t fromX = 0;
        int32_t toX = 0;
        float fromTime = 0;
        float toTime = 0;
        uint32_t colour = 0;
    };

    SE_WaveViewWithSel();
    ~SE_WaveViewWithSel() override;

    void SetDisplayData(SE_SoundLevelDlgData* data) { m_data = data; }
    // Seconds the pane must show, to a tenth: the file with its extra loop
    // repetitions. 0 without a selected clip.
    float GetNbOfSecondWidth() const;
    void UpdateDisplaySize(int32_t height);

    // Both empty without a selected clip.
    void CalcSelRect(UT_Rect& selection, UT_Rect& looped, float pps) const;
    static bool DoLineHitDetection(int32_t x, int32_t y, const UT_Point& from, const UT_Point& to);
    // The pieces of the waveform between image x `left` and `right`.
    std::vector<WavePiece> CalcWavePieces(int32_t left, int32_t right) const;
    // Where the current stop frame lies on the time axis.
    int32_t StopFrameX() const;

    float GetSelectionStartTime() const;
    float GetSelectionStopTime() const;
    int32_t GetSelectionStopFrame() const;
    bool GetSelectionEnvelope(MMX_EnvelopeDesc& envelope) const;
    const SE_SoundBufferDragOperation* GetDrag() const { return m_drag.get(); }

    void OnPulse() override;

protected:
    void OnDraw(PL_DeviceContext& dc, bool incremental) override;
    void OnMouseDown(int32_t x, int32_t y) override;
    void OnMouseUp(int32_t x, int32_t y) override;
    bool OnAdjustCursor(int32_t x, int32_t y) override;

private:
    struct Lanes
    {
        int32_t base = 0;
        int32_t height = 0;
        int32_t bottom = 0;
    };
    bool HasClip() const;
    float Pps() const;
    Lanes LanesOf(const UT_Rect& looped) const;
    // The handles of every point in both lanes (left first), or the two
    // default handles without an envelope.
    void Handles(
        const UT_Rect& looped, std::vector<UT_Point>& left, std::vector<UT_Point>& right, bool& hasEnvelope) const;
    void DrawWave(PL_DeviceContext& dc) const;
    void DrawEnvelope(PL_DeviceContext& dc, const UT_Rect& looped) const;
    void DrawFrameMarks(PL_DeviceContext& dc, const UT_Rect& looped) const;

    SE_SoundLevelDlgData* m_data = nullptr;
    std::unique_ptr<SE_SoundBufferDragOperation> m_drag;
};

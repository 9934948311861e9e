#pragma once

#include "SE_View.h"

class SE_SoundLevelDlgData;

// The 22-pixel ruler at the top of a sound-editor pane, as wide as its super
// view's image: seconds with three decimals in the wave pane, frame numbers
// in the level pane, where it also shows the level's playback range as a
// bar between two diamonds the user can drag. It converts between its super
// view's image pixels and values.
class SE_Ruler : public SE_View
{
public:
    static constexpr int32_t kId = 0x52756C72;
    static constexpr int32_t kHeight = 22;

    // `data` is the source of the playback range; null where no range shows.
    explicit SE_Ruler(SE_SoundLevelDlgData* data);

    void SetRulerData(float start, float maximum, float scale, float unit, int32_t precision);
    // Truncated toward zero.
    int32_t GetValuePosition(float value) const;
    float CalcValue(int32_t pixel) const;
    void EnableRange(bool enable);
    bool RangeEnabled() const { return m_rangeEnabled; }
    // 0 none, 1 the start marker, 2 the stop marker.
    int32_t RangeDrag() const { return m_rangeDrag; }

    // Pixels between ticks, value between ticks and ticks between labels.
    void CalcRulerDivision(float& step, float& valueStep, int32_t& subdivisions) const;

    // Follows the mouse while a marker is held.
    void OnPulse() override;

protected:
    void OnCreateInit() override;
    void OnDraw(PL_DeviceContext& dc, bool incremental) override;
    void OnMouseDown(int32_t x, int32_t y) override;
    void OnMouseUp(int32_t x, int32_t y) override;

private:
    SE_SoundLevelDlgData* m_data = nullptr;
    float m_startValue = 0;
    float m_maximumValue = 0;
    float m_scale = 0;
    float m_unit = 0;
    int32_t m_precision = 0;
    bool m_rangeEnabled = false;
    int32_t m_rangeDrag = 0;
    int32_t m_lastValue = 0;
};

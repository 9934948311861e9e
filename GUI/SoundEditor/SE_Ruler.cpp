/*
 * Draws a horizontal ruler with ticks, labels and an optional playback range whose two markers can
 * be dragged. SetRulerData supplies the scale, from which CalcRulerDivision picks the tick
 * spacing, while GetValuePosition and CalcValue convert between values and pixels for both drawing
 * and dragging. The range itself lives in m_data and is read afresh at each use. A press near a
 * marker sets m_rangeDrag and starts the pulse, each pulse follows the cursor, and the release
 * ends both.
 */
#include "SE_Ruler.h"

#include "PL_DeviceContext.h"
#include "SE_SoundLevelDlgData.h"
#include "UT_Rect.h"
#include "UT_String.h"

#include <QPainter>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr uint32_t seRulerRgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Red sits in the lowest byte, so (212, 208, 200) becomes 0xC8D0D4.
    return r | (g << 8) | (b << 16);
}

constexpr uint32_t kSeRulerFace = seRulerRgb(212, 208, 200);
constexpr uint32_t kSeRulerRangeBar = seRulerRgb(242, 238, 230);
constexpr uint32_t kSeRulerDark = seRulerRgb(64, 64, 64);
constexpr uint32_t kSeRulerShade = seRulerRgb(128, 128, 128);
constexpr uint32_t kSeRulerWhite = seRulerRgb(255, 255, 255);
constexpr uint32_t kSeRulerBlack = 0;

// The whole part of a value, saturated so that no float reaches an int out
// of range.
int32_t seRulerWhole(double value)
{
    // NaN fails both comparisons below and would reach the cast, whose result is then undefined.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The whole part plus 1, where the range markers land.
int32_t seRulerWholePlusOne(float value)
{
    // The cast drops the fraction toward zero, so 12.7 gives 13 and -0.5 gives 1. The largest int
    // is returned as it is, since adding 1 would overflow.
    const int32_t whole = seRulerWhole(value);
    return whole < std::numeric_limits<int32_t>::max() ? whole + 1 : whole;
}

void seRulerLine(PL_DeviceContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    dc.MoveTo(UT_Point(x0, y0));
    dc.LineTo(UT_Point(x1, y1));
}

} // namespace

SE_Ruler::SE_Ruler(SE_SoundLevelDlgData* data)
    : m_data(data)
{
    m_viewId = kId;
}

// Only stores the values; unlike EnableRange it asks for no redraw.
void SE_Ruler::SetRulerData(float start, float maximum, float scale, float unit, int32_t precision)
{
    m_startValue = start;
    m_maximumValue = maximum;
    m_scale = scale;
    m_unit = unit;
    m_precision = precision;
}

// One unit of value takes m_scale pixels. With start 2, scale 8 and unit 0.5, value 5 lands at (5
// - 2) * 8 / 0.5 = 48, and CalcValue(48) gives 5 again.
int32_t SE_Ruler::GetValuePosition(float value) const
{
    if (m_unit == 0)
        return 0;
    return seRulerWhole((double(value) - m_startValue) * m_scale / m_unit);
}

float SE_Ruler::CalcValue(int32_t pixel) const
{
    if (m_scale == 0)
        return m_startValue;
    return float(double(pixel) / m_scale * m_unit + m_startValue);
}

void SE_Ruler::EnableRange(bool enable)
{
    m_rangeEnabled = enable;
    Refresh(true);
}

// Chooses the pixels and value between ticks, and how many ticks make a major one, so that majors
// stay about 40 pixels or more apart. Scale 8 fits n = 5 units: a tick every 8 pixels, a major
// every 40. Scale 3 gives n = 14, hence factor 5 and 4 subdivisions: a tick every 15 pixels, a
// major every 60.
void SE_Ruler::CalcRulerDivision(float& step, float& valueStep, int32_t& subdivisions) const
{
    // The units that fit in 40 pixels; a scale of 0 or less fits them all.
    const double fit = m_scale > 0 ? std::ceil(40.0 / m_scale) : std::numeric_limits<double>::infinity();
    const int32_t n = seRulerWhole(fit);
    step = m_scale;
    valueStep = m_unit;
    subdivisions = n;
    float factor = 1;
    // Tested from the largest down, so the first match is the coarsest that applies. Counts of 1,
    // 2, 4 and 5 match nothing and serve as the subdivisions themselves.
    if (n > 1000) {
        subdivisions = 4;
        factor = 2500;
    } else if (n > 500) {
        subdivisions = 4;
        factor = 250;
    } else if (n > 100) {
        subdivisions = 10;
        factor = 50;
    } else if (n > 50) {
        subdivisions = 4;
        factor = 25;
    } else if (n > 20) {
        subdivisions = 5;
        factor = 10;
    } else if (n > 10) {
        subdivisions = 4;
        factor = 5;
    } else if (n > 5) {
        subdivisions = 10;
    } else if (n == 3) {
        subdivisions = 4;
    }
    step *= factor;
    valueStep *= factor;
}

void SE_Ruler::OnCreateInit()
{
    if (!m_superView)
        return;
    MoveViewTo(0, 0);
    ResizeViewTo(m_superView->GetImageSize().width, kHeight);
}

void SE_Ruler::OnDraw(PL_DeviceContext& dc, bool)
{
    UT_Rect clip;
    if (!dc.GetClipRect(clip))
        return;
    const int32_t clipWidth = clip.right - clip.left;
    // One less than the largest int: the background reaches w + 1.
    const int32_t w = std::min(std::max(m_viewSize.width, clipWidth), std::numeric_limits<int32_t>::max() - 1);
    const int32_t h = m_viewSize.height;

    dc.ChangeBrush(kSeRulerFace);
    dc.FillRect(UT_Rect(0, 0, w + 1, h));
    dc.ChangePen(kSeRulerWhite, 1);
    seRulerLine(dc, 0, 0, 0, h);
    dc.ChangePen(kSeRulerDark, 1);
    seRulerLine(dc, 0, h - 1, w, h - 1);
    dc.ChangePen(kSeRulerShade, 1);
    seRulerLine(dc, 0, h - 2, w, h - 2);

    const bool range = m_rangeEnabled && m_data;
    float rangeStart = 0, rangeStop = 0;
    // The bar is filled before the ticks and the markers are drawn after them, so ticks cross the
    // bar but never cover a marker.
    if (range) {
        m_data->GetRange(rangeStart, rangeStop);
        dc.ChangeBrush(kSeRulerRangeBar);
        dc.FillRect(UT_Rect(GetValuePosition(rangeStart) + 1, 4, GetValuePosition(rangeStop) - 2, 14));
    }

    float step = 0, valueStep = 0;
    int32_t subdivisions = 0;
    CalcRulerDivision(step, valueStep, subdivisions);
    int64_t first = 0, last = 0;
    // Only ticks within the clip are visited. A step of 0 would divide by zero; first and last
    // then stay 0 and a single tick is drawn at the left edge.
    if (step != 0) {
        first = seRulerWhole(double(clip.left) / step);
        last = seRulerWhole(double(clip.right) / step);
    }
    // The test for 0 comes first because the remainder by 0 is undefined.
    auto isMajor = [subdivisions](int64_t i) { return subdivisions == 0 || i % subdivisions == 0; };
    dc.ChangePen(kSeRulerDark, 1);
    // The 64-bit counter can pass a last equal to the largest int, where a 32-bit one would
    // overflow.
    for (int64_t i = first; i <= last; ++i) {
        const int32_t x = seRulerWhole(double(i) * step);
        seRulerLine(dc, x, isMajor(i) ? 0 : 3 * h / 4 - 1, x, h - 1);
    }

    if (range) {
        dc.ChangeBrush(kSeRulerBlack);
        dc.ChangePen(kSeRulerBlack, 1);
        for (float value : {rangeStart, rangeStop}) {
            const int32_t p = GetValuePosition(value);
            dc.FillPolygon({UT_Point(p, 12), UT_Point(p + 4, 8), UT_Point(p, 4), UT_Point(p - 4, 8)});
        }
    }

    for (int64_t i = first; i <= last; ++i) {
        const int32_t x = seRulerWhole(double(i) * step);
        if (!isMajor(i) || int64_t(x) + 5 >= w)
            continue;
        char text[64];
        // At scale 3, unit 1 and start 0, tick 4 stands at pixel 60 and reads 4 * 5 = 20.
        std::snprintf(text, sizeof text, "%.*f", int(m_precision), double(i) * valueStep + m_startValue);
        dc.DrawText(UT_String(text), UT_Point(x + 2, h - 8), 0);
    }
}

void SE_Ruler::OnMouseDown(int32_t x, int32_t y)
{
    if (sClickCount != 1 || !m_rangeEnabled || !m_data)
        return;
    float start = 0, stop = 0;
    m_data->GetRange(start, stop);
    // The start marker is tried first, so it wins when a press in the bar is within 12 pixels of
    // both. The differences are taken in 64 bits because positions may be saturated.
    if (y >= 4 && y <= 14 && std::abs(int64_t(x) - GetValuePosition(start)) < 12)
        m_rangeDrag = 1;
    else if (std::abs(int64_t(x) - GetValuePosition(stop)) < 12)
        m_rangeDrag = 2;
    if (m_rangeDrag != 0) {
        // Remembering the value under the press keeps the marker from jumping to the cursor before
        // the mouse has moved.
        m_lastValue = seRulerWholePlusOne(CalcValue(x));
        StartPulse();
    }
}

void SE_Ruler::OnMouseUp(int32_t, int32_t)
{
    m_rangeDrag = 0;
    StopPulse();
}

void SE_Ruler::OnPulse()
{
    if (m_rangeDrag == 0 || !m_data) {
        StopPulse();
        return;
    }
    // The cursor is polled rather than taken from a move event, so scrolling can go on while the
    // mouse is held still.
    UT_Point mouse;
    GetCursorPosition(mouse);
    CWnd2ViewPoint(mouse);
    float start = 0, stop = 0;
    m_data->GetRange(start, stop);
    const int32_t v = seRulerWholePlusOne(CalcValue(mouse.x));
    bool changed = false;
    if (v != m_lastValue) {
        if (m_rangeDrag == 1) {
            int32_t newStart = v;
            // The start is held below the stop, then above the ruler's first value; the later test
            // wins if both apply. With stop 10 and the cursor at 12, the start becomes 9.
            if (newStart >= stop)
                newStart = seRulerWhole(stop - 1);
            if (m_startValue >= newStart)
                newStart = seRulerWhole(m_startValue + 1);
            // A drag held against a limit yields the same start on each pulse, so the data is not
            // set again.
            if (float(newStart) != start) {
                m_data->SetRange(float(newStart), stop);
                m_lastValue = newStart;
                changed = true;
            }
        } else {
            int32_t newStop = v;
            if (start >= newStop)
                newStop = seRulerWhole(start + 1);
            // The stop keeps at least 1 above the start, then below the maximum: with maximum 100,
            // a cursor at 120 gives 99.
            if (newStop >= m_maximumValue)
                newStop = seRulerWhole(m_maximumValue - 1);
            if (float(newStop) != stop) {
                m_data->SetRange(start, float(newStop));
                m_lastValue = newStop;
                changed = true;
            }
        }
    }
    bool scrolled = false;
    if (m_superView) {
        const UT_Point superImage = m_superView->GetImagePosition();
        // Adding this view's position and taking off the parent's image position turns the cursor
        // into parent frame coordinates: 500 in a view at 0, with the image at 450, gives 50.
        const UT_Point inFrame(mouse.x + m_viewPosition.x - superImage.x, mouse.y + m_viewPosition.y - superImage.y);
        scrolled = m_superView->AutoScrollImage(inFrame);
    }
    if (scrolled || changed)
        Refresh(true);
}

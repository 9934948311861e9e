/*
 * Shows the selected sound as a waveform with its selection, loop repeats, two envelope lanes and
 * start and stop frame marks, and lets the mouse drag these. Drawing, hit testing and sizing share
 * the same geometry helpers, which read the selection from the data or, while a drag is in
 * progress, from the drag operation in m_drag, so the picture follows the mouse. A press picks the
 * operation and starts the pulse, each pulse feeds it the mouse position, and the release ends it.
 * Much of the code needs a clip, so the entry points test HasClip before they use the data.
 */
#include "SE_WaveViewWithSel.h"

#include "MMX_EnvelopeDesc.h"
#include "MMX_SoundData.h"
#include "PL_DeviceContext.h"
#include "SE_SoundBufferDragOperation.h"
#include "SE_SoundLevelDlgData.h"
#include "UT_Rect.h"
#include "UT_Size.h"
#include "UT_String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Red sits in the lowest byte, so pure blue (0, 0, 255) becomes 0xFF0000.
constexpr uint32_t seWaveRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

constexpr uint32_t kSeWaveBlack = 0;
constexpr uint32_t kSeWaveGrey = seWaveRgb(150, 150, 150);
constexpr uint32_t kSeWaveBlue = seWaveRgb(0, 0, 255);
constexpr uint32_t kSeWaveWhite = seWaveRgb(255, 255, 255);
constexpr uint32_t kSeWaveGreen = seWaveRgb(0, 255, 0);
constexpr uint32_t kSeWaveYellow = seWaveRgb(255, 255, 0);

// Truncated toward zero and saturated: no float reaches an int out of range.
int32_t seWaveWhole(double value)
{
    // NaN passes through std::clamp unchanged, since its comparisons are all false, and casting it
    // to an integer is undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp<double>(
        value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// The 64-bit parameters keep the subtraction from overflowing when a coordinate was saturated by
// seWaveWhole. The limit itself is exclusive: a distance of exactly kHitDistance is a miss.
bool seWaveNear(int64_t a, int64_t b)
{
    return std::llabs(a - b) < SE_WaveViewWithSel::kHitDistance;
}

bool seWaveNearPoint(int32_t x, int32_t y, const UT_Point& p)
{
    return seWaveNear(x, p.x) && seWaveNear(y, p.y);
}

} // namespace

SE_WaveViewWithSel::SE_WaveViewWithSel()
{
    m_viewId = kId;
}

// Destroying m_drag needs the complete type of the drag operation, which is included here.
SE_WaveViewWithSel::~SE_WaveViewWithSel() = default;

bool SE_WaveViewWithSel::HasClip() const
{
    return m_data && m_data->HasClip(m_data->GetSelection());
}

float SE_WaveViewWithSel::Pps() const
{
    return m_data ? m_data->GetPixelPerSecond() : 0.0f;
}

// Without a drag this reads m_data unchecked, so callers must have established HasClip first; the
// same holds for the three getters after it.
float SE_WaveViewWithSel::GetSelectionStartTime() const
{
    return m_drag ? m_drag->GetCurrentStartTime() : m_data->GetStartTime(m_data->GetSelection());
}

float SE_WaveViewWithSel::GetSelectionStopTime() const
{
    return m_drag ? m_drag->GetCurrentStopTime() : m_data->GetStopTime(m_data->GetSelection());
}

int32_t SE_WaveViewWithSel::GetSelectionStopFrame() const
{
    return m_drag ? m_drag->GetCurrentStopFrame() : m_data->GetStopFrame(m_data->GetSelection());
}

bool SE_WaveViewWithSel::GetSelectionEnvelope(MMX_EnvelopeDesc& envelope) const
{
    return m_drag ? m_drag->GetCurrentEnvelope(envelope) : m_data->GetEnvelope(m_data->GetSelection(), envelope);
}

// Total playing time in seconds: the selection counted once per loop plus the rest of the clip,
// rounded up to a tenth. A clip of 3.24 s with 1 s to 2 s selected and 3 loops gives 3 + 2.24 =
// 5.24, so 5.3. If the format can't be read, the selection's stop time stands in for the duration.
float SE_WaveViewWithSel::GetNbOfSecondWidth() const
{
    if (!HasClip())
        return 0;
    const int selection = m_data->GetSelection();
    const float length = GetSelectionStopTime() - GetSelectionStartTime();
    const float loops = float(m_data->GetLooping(selection));
    MMX_SoundData::SoundFormat format;
    const float duration = m_data->GetSoundFormat(selection, format) ? format.duration : GetSelectionStopTime();
    return float(std::ceil(double(loops * length + (duration - length)) * 10.0) / 10.0);
}

void SE_WaveViewWithSel::UpdateDisplaySize(int32_t height)
{
    if (!HasClip())
        return;
    const int32_t superWidth = m_superView ? m_superView->GetViewSize().width : 0;
    // Half a second of room is added at the end: 5.3 s at 100 pixels per second asks for 580
    // pixels. The view is still made at least as wide as its super view.
    const int32_t wanted = seWaveWhole(double(Pps()) * (double(GetNbOfSecondWidth()) + 0.5));
    ResizeViewTo(std::max(superWidth, wanted), height);
}

// Both rectangles start at the selection's left edge; the second extends over the repeats. At 100
// pixels per second, a selection from 1 s to 2 s with 3 loops spans 100 to 201, and the looped one
// 100 to 401. The extra pixel keeps an empty selection one pixel wide.
void SE_WaveViewWithSel::CalcSelRect(UT_Rect& selection, UT_Rect& looped, float pps) const
{
    if (!HasClip()) {
        selection = UT_Rect();
        looped = UT_Rect();
        return;
    }
    const double start = GetSelectionStartTime();
    const double stop = GetSelectionStopTime();
    const double loops = m_data->GetLooping(m_data->GetSelection());
    const int32_t bottom = m_viewSize.height - 7;
    selection = UT_Rect(seWaveWhole(start * pps), 8, seWaveWhole(stop * pps + 1), bottom);
    looped = UT_Rect(selection.left, 8, seWaveWhole(1 + (loops * (stop - start) + start) * pps), bottom);
}

bool SE_WaveViewWithSel::DoLineHitDetection(int32_t x, int32_t y, const UT_Point& from, const UT_Point& to)
{
    // The strict comparison also rules out a vertical or reversed segment, so the slope below
    // never divides by zero. A press exactly on an end point's x is a miss.
    if (!(from.x < x && x < to.x))
        return false;
    // Interpolates the height of the line at x: from (100, 50) to (200, 70), x = 150 gives 60.
    const float slope = float(to.y - from.y) / float(to.x - from.x);
    const int32_t lineY = seWaveWhole(from.y + float(x - from.x) * slope);
    return seWaveNear(y, lineY);
}

// Splits the looped rectangle into an upper lane for the left channel and a lower one for the
// right. With top 8 and bottom 93, base is 46 and height 38, so the left lane runs from 8 to 46
// and the right from 55 to 93.
SE_WaveViewWithSel::Lanes SE_WaveViewWithSel::LanesOf(const UT_Rect& looped) const
{
    Lanes lanes;
    lanes.base = int32_t((int64_t(looped.top) + looped.bottom) / 2) - 4;
    lanes.height = (looped.bottom - looped.top - 8) / 2;
    lanes.bottom = looped.bottom;
    return lanes;
}

// Computes the handle centres for drawing and for hit testing alike. Both lists have equal length
// and share their x values, so one index names the same envelope point in either lane. Level 0
// lies at the foot of a lane and level 1 at its top; without an envelope each lane gets one handle
// at full level on the left edge.
void SE_WaveViewWithSel::Handles(
    const UT_Rect& looped, std::vector<UT_Point>& left, std::vector<UT_Point>& right, bool& hasEnvelope) const
{
    const Lanes lanes = LanesOf(looped);
    const float pps = Pps();
    MMX_EnvelopeDesc envelope;
    hasEnvelope = GetSelectionEnvelope(envelope);
    left.clear();
    right.clear();
    if (!hasEnvelope) {
        left.emplace_back(looped.left, lanes.base - lanes.height);
        right.emplace_back(looped.left, lanes.bottom - lanes.height);
        return;
    }
    for (const MMX_EnvelopeDesc::TimeAndLevels& point : envelope.GetPoints()) {
        // Point times count from the start of the selection, not of the clip.
        const int32_t x = seWaveWhole(double(looped.left) + double(pps) * point.time);
        left.emplace_back(x, seWaveWhole(lanes.base - lanes.height * double(point.left)));
        right.emplace_back(x, seWaveWhole(lanes.bottom - lanes.height * double(point.right)));
    }
}

int32_t SE_WaveViewWithSel::StopFrameX() const
{
    UT_Rect selection, looped;
    CalcSelRect(selection, looped, Pps());
    const int32_t rate = m_data ? m_data->GetFrameRate() : 0;
    // A missing clip or a frame rate of zero falls back to the left edge, which also avoids the
    // division below.
    if (!HasClip() || rate <= 0)
        return looped.left;
    // The frame distance is turned into seconds and then pixels: 15 frames at rate 10 and 100
    // pixels per second lie 150 pixels right of the selection's left edge.
    const double frames = double(GetSelectionStopFrame()) - m_data->GetStartFrame(m_data->GetSelection());
    return seWaveWhole(looped.left + seWaveWhole(frames / rate * Pps()));
}

// Cuts the looped waveform into runs of continuous clip time that touch the range from left to
// right. With a 3 s clip, 1 s to 2 s selected, 3 loops and 100 pixels per second, the runs are
// black 0 to 200, grey 200 to 300 and 300 to 400, then black 400 to 500.
std::vector<SE_WaveViewWithSel::WavePiece> SE_WaveViewWithSel::CalcWavePieces(int32_t left, int32_t right) const
{
    std::vector<WavePiece> pieces;
    if (!HasClip())
        return pieces;
    const double pps = Pps();
    // Written as a negation so that NaN is refused too; the lambda below divides by this value.
    if (!(pps > 0))
        return pieces;
    const int selection = m_data->GetSelection();
    const double start = GetSelectionStartTime();
    const double stop = GetSelectionStopTime();
    const double length = stop - start;
    const int32_t loops = m_data->GetLooping(selection);
    MMX_SoundData::SoundFormat format;
    const double duration = m_data->GetSoundFormat(selection, format) ? format.duration : stop;
    const int32_t l = std::max(left, 0);
    const int32_t r = std::min(right, m_viewSize.width);
    // A piece starts at `x` showing `time`; drawn from L where L lies
    // inside it, with its time shifted alike.
    auto add = [&pieces, l, r, pps](double x, double endX, double time, double endTime, uint32_t colour) {
        // When L cuts a piece, time moves with the pixel: a repeat at 200 to 300 starting at 1 s,
        // with L at 250, is drawn from pixel 250 and time 1.5 s.
        double from = x, fromTime = time;
        if (l > x && l < endX) {
            fromTime += (l - x) / pps;
            from = l;
        }
        // A piece wholly left of L shows nothing: not drawn at all, where a
        // long clip would otherwise be walked in full on every paint.
        if (seWaveWhole(r - from) <= 0 || endX <= from || endX <= l)
            return;
        // Only the end pixel is cut to R; the end time stays that of the whole piece.
        pieces.push_back(
            {seWaveWhole(from), seWaveWhole(std::min<double>(endX, r)), float(fromTime), float(endTime), colour});
    };
    // Without repeats the clip is one black piece, whatever the selection.
    if (loops <= 1) {
        if (r > 0 && duration * pps > l)
            add(0, duration * pps, 0, duration, kSeWaveBlack);
        return pieces;
    }
    add(0, stop * pps, 0, stop, kSeWaveBlack);
    double x = stop * pps;
    // Starts at 1 because the piece before it, from 0 to stop, already holds the first pass
    // through the selection.
    for (int32_t i = 1; i < loops; ++i) {
        add(x, x + length * pps, start, stop, kSeWaveGrey);
        x += length * pps;
    }
    // The remainder of the clip follows the last repeat, so its pixels are shifted right while its
    // times continue from stop.
    if (duration > stop)
        add(x, x + (duration - stop) * pps, stop, duration, kSeWaveBlack);
    return pieces;
}

void SE_WaveViewWithSel::DrawWave(PL_DeviceContext& dc) const
{
    UT_Rect clip;
    if (!dc.GetClipRect(clip))
        return;
    const int selection = m_data->GetSelection();
    for (const WavePiece& piece : CalcWavePieces(clip.left, clip.right)) {
        // Reaches to the edge of the painted area rather than to the end of the piece; the end
        // time passed below marks where the piece stops. CalcWavePieces drops pieces with less
        // than a pixel left, so this is at least 1.
        const int32_t width = std::min(clip.right, m_viewSize.width) - piece.fromX;
        m_data->DrawWave(selection, dc, Pps(), UT_Point(piece.fromX, 0), UT_Size(width, m_viewSize.height),
            piece.fromTime, piece.toTime, piece.colour, true);
    }
}

void SE_WaveViewWithSel::DrawEnvelope(PL_DeviceContext& dc, const UT_Rect& looped) const
{
    dc.ChangePen(kSeWaveBlue, 1);
    std::vector<UT_Point> left, right;
    bool hasEnvelope = false;
    Handles(looped, left, right, hasEnvelope);
    const Lanes lanes = LanesOf(looped);
    if (hasEnvelope) {
        for (const std::vector<UT_Point>* lane : {&left, &right}) {
            // The first point's level is held from the left edge up to that point, and below, the
            // last point's level is held to the right edge if the point lies before it.
            // OnMouseDown builds the same segments for hit testing, so the two must change
            // together.
            dc.MoveTo(UT_Point(looped.left, lane->front().y));
            for (const UT_Point& p : *lane)
                dc.LineTo(p);
            if (lane->back().x < looped.right)
                dc.LineTo(UT_Point(looped.right, lane->back().y));
        }
    } else {
        for (int32_t y : {lanes.base - lanes.height, lanes.bottom - lanes.height}) {
            dc.MoveTo(UT_Point(looped.left, y));
            dc.LineTo(UT_Point(looped.right, y));
        }
    }
    dc.ChangeBrush(kSeWaveWhite);
    for (const std::vector<UT_Point>* lane : {&left, &right})
        for (const UT_Point& p : *lane) {
            dc.FillRect(UT_Rect(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
            dc.FrameRect(UT_Rect(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
        }
}

void SE_WaveViewWithSel::DrawFrameMarks(PL_DeviceContext& dc, const UT_Rect& looped) const
{
    const int selection = m_data->GetSelection();
    int fontHeight = 0, descent = 0;
    dc.GetFontInfo(fontHeight, descent);
    const int32_t fh = fontHeight + 4;
    const int32_t h = m_viewSize.height;
    char text[32];

    // Frame numbers count from zero in the data and are shown from one.
    std::snprintf(text, sizeof text, "%d", int(m_data->GetStartFrame(selection)) + 1);
    int32_t tw = dc.GetTextSize(UT_String(text));
    dc.ChangeBrush(kSeWaveGreen);
    dc.FillRect(UT_Rect(looped.left, 8, looped.left + 2, h));
    dc.FillRect(UT_Rect(looped.left + 1, 8, looped.left + tw + 5, 8 + fh));
    dc.DrawText(UT_String(text), UT_Point(looped.left + 1 + 2, fh - descent + 6), 0);

    // The stop mark mirrors the start mark: its line and label box end at x instead of starting
    // there. With x = 250 and a text 20 pixels wide, the box spans 226 to 250 and the text starts
    // at 228.
    const int32_t x = StopFrameX();
    std::snprintf(text, sizeof text, "%d", int(GetSelectionStopFrame()) + 1);
    tw = dc.GetTextSize(UT_String(text));
    dc.ChangeBrush(kSeWaveYellow);
    dc.FillRect(UT_Rect(x - 2, 8, x, h));
    dc.FillRect(UT_Rect(x - tw - 4, 8, x, 8 + fh));
    dc.DrawText(UT_String(text), UT_Point(x - tw - 4 + 2, fh - descent + 6), 0);
}

// Paint order matters: the selection's fill goes under the waveform, and the envelope and frame
// marks go on top of it. Only the first pass of the selection is filled, not its repeats.
void SE_WaveViewWithSel::OnDraw(PL_DeviceContext& dc, bool)
{
    if (!HasClip())
        return;
    UT_Rect selection, looped;
    CalcSelRect(selection, looped, Pps());
    const uint32_t colour = m_data->GetZarvexSoundColor();
    dc.ChangeBrush(colour);
    dc.ChangePen(colour, 1);
    dc.FillRect(selection);
    DrawWave(dc);
    DrawEnvelope(dc, looped);
    DrawFrameMarks(dc, looped);
}

// Targets are tried in a fixed order, and the first hit wins: stop frame mark, envelope handles,
// selection edges, envelope lines, then the selection's inside. The narrow targets must come
// before the wide ones, or the inside would swallow presses meant for the handles and lines. A
// press during a running drag is ignored.
void SE_WaveViewWithSel::OnMouseDown(int32_t x, int32_t y)
{
    if (!HasClip() || m_drag)
        return;
    const int selection = m_data->GetSelection();
    const UT_Point press(x, y);
    UT_Rect sel, looped;
    CalcSelRect(sel, looped, Pps());

    if (seWaveNear(x, StopFrameX())) {
        m_drag = std::make_unique<SE_SoundBufferDragStopFrame>(m_data, selection);
    } else {
        std::vector<UT_Point> left, right;
        bool hasEnvelope = false;
        Handles(looped, left, right, hasEnvelope);
        if (hasEnvelope) {
            // Index i tells the operation which point to move, and the flag selects the left lane.
            // Where both lanes' handles of one point are in reach, the left one wins here.
            for (size_t i = 0; i < left.size() && !m_drag; ++i) {
                if (seWaveNearPoint(x, y, left[i]))
                    m_drag = std::make_unique<SE_SoundBufferDragEnvelopePoint>(
                        m_data, selection, press, int32_t(i), true, looped);
                else if (seWaveNearPoint(x, y, right[i]))
                    m_drag = std::make_unique<SE_SoundBufferDragEnvelopePoint>(
                        m_data, selection, press, int32_t(i), false, looped);
            }
        } else {
            // With both in reach the right lane wins.
            const bool onLeft = seWaveNearPoint(x, y, left.front());
            // Index -1 means that no single envelope point is addressed; the line hits below pass
            // it as well.
            const bool onRight = seWaveNearPoint(x, y, right.front());
            if (onLeft || onRight)
                m_drag
                    = std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, selection, press, -1, !onRight, looped);
        }
        if (!m_drag) {
            // On a narrow selection both edges can be in reach of one press; the operation then
            // gets kEitherEdge instead of a fixed side.
            const bool nearLeft = seWaveNear(x, sel.left);
            const bool nearRight = seWaveNear(x, sel.right);
            using Drag = SE_SoundBufferDragStartStopTime;
            if (nearLeft || nearRight)
                m_drag = std::make_unique<Drag>(m_data, selection, press,
                    nearLeft && nearRight ? Drag::kEitherEdge : (nearRight ? Drag::kStopEdge : Drag::kStartEdge));
        }
        if (!m_drag) {
            // The lines segment by segment as drawn, the left lane first.
            std::vector<UT_Point> leftLine, rightLine;
            const Lanes lanes = LanesOf(looped);
            if (hasEnvelope) {
                leftLine.emplace_back(looped.left, left.front().y);
                rightLine.emplace_back(looped.left, right.front().y);
                leftLine.insert(leftLine.end(), left.begin(), left.end());
                rightLine.insert(rightLine.end(), right.begin(), right.end());
                if (left.back().x < looped.right) {
                    leftLine.emplace_back(looped.right, left.back().y);
                    rightLine.emplace_back(looped.right, right.back().y);
                }
            } else {
                leftLine = {UT_Point(looped.left, lanes.base - lanes.height),
                    UT_Point(looped.right, lanes.base - lanes.height)};
                rightLine = {UT_Point(looped.left, lanes.bottom - lanes.height),
                    UT_Point(looped.right, lanes.bottom - lanes.height)};
            }
            for (size_t i = 0; i + 1 < leftLine.size() && !m_drag; ++i) {
                if (DoLineHitDetection(x, y, leftLine[i], leftLine[i + 1]))
                    m_drag
                        = std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, selection, press, -1, true, looped);
                else if (DoLineHitDetection(x, y, rightLine[i], rightLine[i + 1]))
                    m_drag = std::make_unique<SE_SoundBufferDragEnvelopePoint>(
                        m_data, selection, press, -1, false, looped);
            }
        }
        if (!m_drag && sel.PtInRect(press))
            m_drag = std::make_unique<SE_SoundBufferDragStartStopTime>(
                m_data, selection, press, SE_SoundBufferDragStartStopTime::kWholeSelection);
    }
    // From here on OnPulse drives the drag; without the pulse the operation would receive no mouse
    // positions.
    if (m_drag)
        StartPulse();
}

// Polls the mouse position instead of waiting for move events, so the super view keeps scrolling
// while the mouse rests outside its frame. The operation is updated first because the display size
// and the repaint are derived from its current times.
void SE_WaveViewWithSel::OnPulse()
{
    UT_Point mouse;
    GetCursorPosition(mouse);
    CWnd2ViewPoint(mouse);
    if (!m_drag) {
        StopPulse();
        return;
    }
    m_drag->MouseDragged(mouse);
    UpdateDisplaySize(m_viewSize.height);
    Refresh(true);
    if (m_superView) {
        const UT_Point superImage = m_superView->GetImagePosition();
        // Adding this view's position leads into the super view's image, and subtracting its image
        // position leads into its frame. With the view at 0 and the super view scrolled to 500, x
        // = 900 becomes 400, which is outside a frame 300 wide and so makes it scroll.
        const UT_Point inFrame(mouse.x + m_viewPosition.x - superImage.x, mouse.y + m_viewPosition.y - superImage.y);
        if (m_superView->AutoScrollImage(inFrame))
            Refresh(true);
    }
}

void SE_WaveViewWithSel::OnMouseUp(int32_t, int32_t)
{
    StopPulse();
    if (!m_drag)
        return;
    // Gone before the data tells its observers, which repaint from it.
    const std::unique_ptr<SE_SoundBufferDragOperation> drag = std::move(m_drag);
    // With m_drag already empty, the getters read the data again, so the resize and repaint below
    // show what the data now holds and not the drag's values.
    drag->MouseUp();
    UpdateDisplaySize(m_viewSize.height);
    Refresh(true);
}

// Shows the resize cursor near the selection's edges and the stop frame mark, and answers whether
// it set one. No cursor is changed during a drag.
bool SE_WaveViewWithSel::OnAdjustCursor(int32_t x, int32_t y)
{
    if (!HasClip() || m_drag)
        return false;
    UT_Rect sel, looped;
    CalcSelRect(sel, looped, Pps());
    std::vector<UT_Point> left, right;
    bool hasEnvelope = false;
    Handles(looped, left, right, hasEnvelope);
    // OnMouseDown prefers an envelope point to a selection edge, so an edge beneath a point must
    // not offer resizing.
    if (hasEnvelope)
        for (size_t i = 0; i < left.size(); ++i)
            if (seWaveNearPoint(x, y, left[i]) || seWaveNearPoint(x, y, right[i]))
                return false;
    if (seWaveNear(x, sel.left)) {
        // Without an envelope the two handles sit on the selection's left edge itself, so they
        // need this check only where that edge is in reach.
        if (!hasEnvelope && (seWaveNearPoint(x, y, left.front()) || seWaveNearPoint(x, y, right.front())))
            return false;
        ChangeCursor(kResizeCursor);
        return true;
    }
    if (seWaveNear(x, sel.right) || seWaveNear(x, StopFrameX())) {
        ChangeCursor(kResizeCursor);
        return true;
    }
    return false;
}

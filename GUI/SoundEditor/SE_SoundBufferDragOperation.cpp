/*
 * Turns a mouse drag into an edit of a clip's trim times, stop frame or envelope. The constructor
 * takes the values at the press, each MouseDragged works out a complete new result from the
 * current point, and the GetCurrent methods answer that result. Only MouseUp stores it, so
 * destroying an operation without calling MouseUp leaves the data unchanged. The data object is
 * not owned and must outlive the operation.
 */
#include "SE_SoundBufferDragOperation.h"

#include "MMX_SoundData.h"
#include "SE_SoundLevelDlgData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Casting NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and the rest
// is limited to the int32_t range before the fraction is cut off.
int32_t seDragWhole(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp<double>(
        value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

} // namespace

SE_SoundBufferDragOperation::SE_SoundBufferDragOperation(SE_SoundLevelDlgData* data, int32_t buffer)
    : m_data(data)
    , m_buffer(buffer)
{ }

SE_SoundBufferDragOperation::~SE_SoundBufferDragOperation() = default;

float SE_SoundBufferDragOperation::GetCurrentStopTime() const
{
    return m_data->GetStopTime(m_buffer);
}

float SE_SoundBufferDragOperation::GetCurrentStartTime() const
{
    return m_data->GetStartTime(m_buffer);
}

int32_t SE_SoundBufferDragOperation::GetCurrentStopFrame() const
{
    return m_data->GetStopFrame(m_buffer);
}

bool SE_SoundBufferDragOperation::GetCurrentEnvelope(MMX_EnvelopeDesc& envelope) const
{
    return m_data->GetEnvelope(m_buffer, envelope);
}

float SE_SoundBufferDragOperation::TimeAt(int32_t x) const
{
    const float pps = m_data->GetPixelPerSecond();
    // At 100 pixels per second, x 250 is 2.5 seconds.
    return pps > 0 ? float(x) / pps : 0.0f;
}

// TimeAt reads m_data, which the base constructor has set by then. The current times start as the
// stored ones, so a release without movement stores the same values.
SE_SoundBufferDragStartStopTime::SE_SoundBufferDragStartStopTime(
    SE_SoundLevelDlgData* data, int32_t buffer, const UT_Point& press, Drag_Type dragType)
    : SE_SoundBufferDragOperation(data, buffer)
    , m_dragType(dragType)
    , m_pressTime(TimeAt(press.x))
    , m_currentStartTime(data->GetStartTime(buffer))
    , m_currentStopTime(data->GetStopTime(buffer))
{ }

void SE_SoundBufferDragStartStopTime::MouseDragged(const UT_Point& point)
{
    // Every movement starts again from the data, so the edit never drifts.
    const float d = TimeAt(point.x) - m_pressTime;
    const float start = m_data->GetStartTime(m_buffer);
    const float stop = m_data->GetStopTime(m_buffer);
    m_currentStartTime = start;
    m_currentStopTime = stop;
    if (m_dragType == kEitherEdge) {
        if (d == 0)
            return;
        // The choice is kept for the rest of the drag, so moving back past the press does not
        // switch edges.
        m_dragType = d < 0 ? kStartEdge : kStopEdge;
    }
    switch (m_dragType) {
    case kStartEdge:
        // Adding the movement to the stored time keeps the distance between mouse and edge, so the
        // edge does not jump to the mouse.
        m_currentStartTime = m_data->ClipStartTime(m_buffer, start + d);
        break;
    case kStopEdge:
        m_currentStopTime = m_data->ClipStopTime(m_buffer, stop + d);
        break;
    case kWholeSelection: {
        // The length is kept when the window meets an end of the sound. For 2 to 5 in a 10-second
        // sound, moving by -3 gives 0 to 3 and by 6 gives 7 to 10. When the format cannot be read,
        // only the lower end is limited.
        const float length = stop - start;
        float newStart = start + d;
        float newStop = stop + d;
        MMX_SoundData::SoundFormat format;
        if (newStart < 0) {
            newStart = 0;
            newStop = length;
        } else if (m_data->GetSoundFormat(m_buffer, format) && newStop > format.duration) {
            newStop = format.duration;
            // A window longer than the sound starts at 0 instead of before it.
            newStart = std::max(0.0f, format.duration - length);
        }
        m_currentStartTime = newStart;
        m_currentStopTime = newStop;
        break;
    }
    case kEitherEdge:
        break;
    }
}

void SE_SoundBufferDragStartStopTime::MouseUp()
{
    m_data->SetStartTimeStopTime(m_buffer, m_currentStartTime, m_currentStopTime);
}

SE_SoundBufferDragStopFrame::SE_SoundBufferDragStopFrame(SE_SoundLevelDlgData* data, int32_t buffer)
    : SE_SoundBufferDragOperation(data, buffer)
    , m_currentStopFrame(data->GetStopFrame(buffer))
{ }

void SE_SoundBufferDragStopFrame::MouseDragged(const UT_Point& point)
{
    const double pps = m_data->GetPixelPerSecond();
    if (pps <= 0)
        return;
    // Half a frame to the right: the boundary nearest the mouse.
    const double seconds = (double(point.x) + m_data->GetPixelPerFrame() / 2.0) / pps - m_data->GetStartTime(m_buffer);
    // With 100 pixels per second, 25 frames per second, 4 pixels per frame, start time 0 and start
    // frame 10, x 199 gives 2.01 seconds, 50 whole frames and frame 60; x 197 gives 1.99 seconds
    // and frame 59.
    const int32_t frame
        = seDragWhole(double(m_data->GetStartFrame(m_buffer)) + seDragWhole(m_data->GetFrameRate() * seconds));
    m_currentStopFrame = m_data->ClipStopFrame(m_buffer, frame);
}

void SE_SoundBufferDragStopFrame::MouseUp()
{
    m_data->SetStopFrame(m_buffer, m_currentStopFrame);
}

SE_SoundBufferDragEnvelopePoint::SE_SoundBufferDragEnvelopePoint(SE_SoundLevelDlgData* data, int32_t buffer,
    const UT_Point& press, int32_t point, bool leftLane, const UT_Rect& laneRect)
    : SE_SoundBufferDragOperation(data, buffer)
    , m_leftLane(leftLane)
    , m_pressTime(TimeAt(press.x) - data->GetStartTime(buffer))
    , m_point(point)
    , m_laneRect(laneRect)
{
    data->GetEnvelope(buffer, m_pressEnvelope);
    const auto& points = m_pressEnvelope.GetPoints();
    // A point the stored envelope does not hold is no point at all.
    if (m_point < -1 || m_point >= int32_t(points.size()))
        m_point = -1;
    // Tests the parameter, not m_point, so an index just rejected as out of range does not add a
    // point.
    if (point == -1 && m_pressEnvelope.AddPoint(m_pressTime)) {
        // AddPoint only tells whether it worked, so the new point is found by the exact time
        // passed in. If none matches, m_point stays -1 and the drag changes nothing.
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].time == m_pressTime) {
                m_point = int32_t(i);
                break;
            }
    }
    m_currentEnvelope = m_pressEnvelope;
}

void SE_SoundBufferDragEnvelopePoint::MouseDragged(const UT_Point& point)
{
    if (m_point == -1)
        return;
    // From the press envelope every time: a point dragged away and back
    // returns.
    m_currentEnvelope = m_pressEnvelope;
    // For a lane rectangle from 20 to 120, the point is removed while y is under -20 or over 160.
    if (int64_t(point.y) < int64_t(m_laneRect.top) - kRemoveDistance
        || int64_t(point.y) > int64_t(m_laneRect.bottom) + kRemoveDistance) {
        m_currentEnvelope.RemovePoint(uint32_t(m_point));
        return;
    }
    const int32_t centre = int32_t((int64_t(m_laneRect.top) + m_laneRect.bottom) / 2);
    // The two lanes share the rectangle with a gap of 4 pixels on each side of the centre: 20 to
    // 120 gives a left lane of 20 to 66 and a right one of 74 to 120. Level 1 is at a lane's top
    // and 0 at its bottom, so y 43 in the left lane is 0.5.
    const double laneTop = m_leftLane ? m_laneRect.top : double(centre) + 4;
    const double laneBottom = m_leftLane ? double(centre) - 4 : m_laneRect.bottom;
    // A lane of no height holds every level at the top.
    const double level = laneBottom != laneTop ? 1.0 - (point.y - laneTop) / (laneBottom - laneTop) : 1.0;
    // Envelope times count from the clip's start, not from the start of the file.
    const float time = TimeAt(point.x) - m_data->GetStartTime(m_buffer);
    m_currentEnvelope.MovePoint(uint32_t(m_point), time, float(level), m_leftLane);
}

void SE_SoundBufferDragEnvelopePoint::MouseUp()
{
    if (m_point != -1)
        m_data->SetEnvelope(m_buffer, m_currentEnvelope);
}

// The envelope is overwritten even when the answer is false, as after the drag has removed the
// last point.
bool SE_SoundBufferDragEnvelopePoint::GetCurrentEnvelope(MMX_EnvelopeDesc& envelope) const
{
    envelope = m_currentEnvelope;
    return !m_currentEnvelope.GetPoints().empty();
}

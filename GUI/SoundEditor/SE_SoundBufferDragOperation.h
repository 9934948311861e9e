#pragma once

#include "MMX_EnvelopeDesc.h"
#include "UT_Point.h"
#include "UT_Rect.h"

#include <cstdint>

class SE_SoundLevelDlgData;

// One drag in the wave pane on a clip of the working data: it follows the
// mouse on every pulse, answers the current values so that the pane draws
// the edit live, and writes the data only on release. Mouse points are in
// the wave view's image coordinates: x is seconds from the start of the
// sound file times the data's pixels per second.
class SE_SoundBufferDragOperation
{
public:
    SE_SoundBufferDragOperation(SE_SoundLevelDlgData* data, int32_t buffer);
    virtual ~SE_SoundBufferDragOperation();
    SE_SoundBufferDragOperation(const SE_SoundBufferDragOperation&) = delete;
    SE_SoundBufferDragOperation& operator=(const SE_SoundBufferDragOperation&) = delete;

    virtual void MouseDragged(const UT_Point& point) = 0;
    virtual void MouseUp() = 0;
    // From the data unless the drag edits that value.
    virtual float GetCurrentStopTime() const;
    virtual float GetCurrentStartTime() const;
    virtual int32_t GetCurrentStopFrame() const;
    // Whether the envelope holds a point.
    virtual bool GetCurrentEnvelope(MMX_EnvelopeDesc& envelope) const;

protected:
    // Seconds of the sound at an image x; 0 while the scale is unknown.
    float TimeAt(int32_t x) const;

    SE_SoundLevelDlgData* m_data = nullptr;
    int32_t m_buffer = 0;
};

// The trimmed part of the sound: one edge, either edge (the first movement
// decides), or the whole window slid along the sound.
class SE_SoundBufferDragStartStopTime : public SE_SoundBufferDragOperation
{
public:
    enum Drag_Type : int32_t
    {
        kStartEdge = 0,
        kStopEdge = 1,
        kEitherEdge = 2,
        kWholeSelection = 3,
    };

    SE_SoundBufferDragStartStopTime(
        SE_SoundLevelDlgData* data, int32_t buffer, const UT_Point& press, Drag_Type dragType);

    void MouseDragged(const UT_Point& point) override;
    void MouseUp() override;
    float GetCurrentStopTime() const override { return m_currentStopTime; }
    float GetCurrentStartTime() const override { return m_currentStartTime; }
    Drag_Type GetDragType() const { return m_dragType; }

private:
    Drag_Type m_dragType;
    float m_pressTime = 0;
    float m_currentStartTime = 0;
    float m_currentStopTime = 0;
};

// Where the clip stops in the level, on the nearest frame boundary under
// the mouse.
class SE_SoundBufferDragStopFrame : public SE_SoundBufferDragOperation
{
public:
    SE_SoundBufferDragStopFrame(SE_SoundLevelDlgData* data, int32_t buffer);

    void MouseDragged(const UT_Point& point) override;
    void MouseUp() override;
    int32_t GetCurrentStopFrame() const override { return m_currentStopFrame; }

private:
    int32_t m_currentStopFrame = 0;
};

// One point of the clip's volume envelope in one channel's lane: added at
// the press when no point is given, removed while the mouse is more than
// 40 pixels beyond the lane rectangle, brought back when it returns.
class SE_SoundBufferDragEnvelopePoint : public SE_SoundBufferDragOperation
{
public:
    static constexpr int32_t kRemoveDistance = 40;

    // `point` -1 adds a point at the press.
    SE_SoundBufferDragEnvelopePoint(SE_SoundLevelDlgData* data, int32_t buffer, const UT_Point& press, int32_t point,
        bool leftLane, const UT_Rect& laneRect);

    void MouseDragged(const UT_Point& point) override;
    void MouseUp() override;
    bool GetCurrentEnvelope(MMX_EnvelopeDesc& envelope) const override;
    // -1 when no point could be made.
    int32_t GetPoint() const { return m_point; }

private:
    MMX_EnvelopeDesc m_currentEnvelope;
    MMX_EnvelopeDesc m_pressEnvelope;
    bool m_leftLane = true;
    float m_pressTime = 0;
    int32_t m_point = -1;
    UT_Rect m_laneRect;
};

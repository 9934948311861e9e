#pragma once

#include <cstdint>

class PL_DeviceContext;
class QPixmap;

// The red playback pointer of a sound-editor pane: a line with a small
// pentagon head. It keeps the pixels it covers, so an incremental draw puts
// them back at the old place before drawing at the new one, instead of
// the whole pane being repainted.
class SE_PlaybackPointerDisplay
{
public:
    explicit SE_PlaybackPointerDisplay(bool withHead);
    ~SE_PlaybackPointerDisplay();
    SE_PlaybackPointerDisplay(const SE_PlaybackPointerDisplay&) = delete;
    SE_PlaybackPointerDisplay& operator=(const SE_PlaybackPointerDisplay&) = delete;

    // In the image coordinates of the view the context is focused on. The
    // strip is sized at the first draw and keeps that size.
    void DrawPointer(PL_DeviceContext& dc, int32_t top, int32_t bottom, int32_t x, bool restore);
    int32_t GetLastX() const { return m_lastX; }
    int32_t HalfWidth() const { return m_withHead ? 3 : 1; }
    const QPixmap* SavedStrip() const { return m_savedStrip; }

private:
    int32_t m_lastX = -1;
    QPixmap* m_savedStrip = nullptr;
    bool m_withHead = false;
};

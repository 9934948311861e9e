#pragma once

#include "UT_Point.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

class PL_Bitmap;
class PL_Window;
class QPainter;
class UT_Rect;

// A small integer drawing interface over a toolkit painter. Every
// coordinate is offset by the origin and must lie in -16384 to 16383 after
// it; colours are packed 0x00BBGGRR and always opaque.
class PL_DeviceContext
{
public:
    static constexpr int32_t kMinCoordinate = -16384;
    static constexpr int32_t kMaxCoordinate = 16383;

    PL_DeviceContext() = default;
    // The painter stays the caller's.
    explicit PL_DeviceContext(QPainter* painter);
    virtual ~PL_DeviceContext();
    PL_DeviceContext(const PL_DeviceContext&) = delete;
    PL_DeviceContext& operator=(const PL_DeviceContext&) = delete;

    // Paint on the window's widget or the bitmap's pixmap with a painter of
    // this context's own.
    void Create(const PL_Window& window);
    void Create(const PL_Bitmap& bitmap);
    QPainter* GetPainter() const { return m_painter; }
    // Ends an owned painter first; the new one is not owned.
    void SetPainter(QPainter* painter);

    void SetOrigin(const UT_Point& origin) { m_origin = origin; }
    const UT_Point& GetOrigin() const { return m_origin; }
    void MoveTo(const UT_Point& point) { m_penPosition = point; }
    // Clipped to the coordinate range; the point becomes the pen position
    // even when nothing is drawn.
    void LineTo(const UT_Point& point);
    // Corners clamped into the range, taken as inclusive.
    void FrameRect(const UT_Rect& rect);
    void FillRect(const UT_Rect& rect);
    // Nothing at all when any point lies outside the range.
    void FillPolygon(const std::vector<UT_Point>& points);
    void DrawPoint(const UT_Point& point, uint32_t colour);
    // In the painter's pen and font; the colour is not applied.
    void DrawText(const UT_String& text, const UT_Point& point, uint32_t colour);
    void ChangePen(uint32_t colour, unsigned width);
    void ChangeBrush(uint32_t colour);
    void ChangeFont(int) { }
    void SetAntiAliasing(bool) { }
    void GetFontInfo(int& height, int& descent) const;
    int GetTextSize(const UT_String& text) const;
    bool GetClipRect(UT_Rect& rect) const;
    bool RectIsVisible(const UT_Rect& rect) const;

private:
    void EndOwnedPainter();

    QPainter* m_painter = nullptr;
    UT_Point m_origin;
    UT_Point m_penPosition;
    bool m_ownsPainter = false;
};

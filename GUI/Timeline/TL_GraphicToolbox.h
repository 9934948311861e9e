#pragma once

#include <QString>

#include <cstdint>

class QColor;
class QPainter;
class QWidget;
class TL_Bitmap;
class VYX_Style;

// The few drawing primitives of the timeline's controls, over one painter
// for one paint, and the timeline's colours from the current skin.
// Colours are 0x00BBGGRR (red in the low byte) and always drawn opaque; every
// coordinate is clamped to the painter's 16-bit range first.
class TL_GraphicToolbox
{
public:
    // Text style bits of DrawText.
    enum TextStyle : int
    {
        kBold = 1,
        kItalic = 2,
    };

    TL_GraphicToolbox(QPainter* painter, QWidget* widget);
    TL_GraphicToolbox(const TL_GraphicToolbox&) = delete;
    TL_GraphicToolbox& operator=(const TL_GraphicToolbox&) = delete;

    // One pixel wide whatever `width` says.
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int width);
    void DrawSolidRectangle(int x, int y, int width, int height, uint32_t colour);
    // The 50 % dot pattern of drag feedback.
    void DrawInvertTracker(int x, int y, int width, int height);
    // A filled cell framed left and top in `colourA`, right and bottom in
    // `colourB`; the top and bottom edges are dashed when not asked solid;
    // `step` adds tick marks along the bottom. Boxes 2 pixels thin or less
    // are not drawn.
    void DrawBox(int x, int y, int width, int height, uint32_t colourA, uint32_t fillColour, uint32_t colourB,
        bool left, bool right, bool top, bool bottom, int step);
    // `points` holds `count` (x, y) pairs.
    void DrawSolidPolygon(const int* points, int count, uint32_t colour);
    void DrawText(int x, int y, int pixelSize, const QString& text, uint32_t colour, int style);
    void ComputeTextDimensions(int pixelSize, const QString& text, int& width, int& height, int style);
    int GetStringWidth(int pointSize, const QString& text);
    void DrawBitmap(int x, int y, const TL_Bitmap& bitmap);
    void DrawCheckBox(int x, int y, int width, int height, bool enabled, bool on);

    // Each channel 64 darker (not below 0) or lighter (not above 255).
    static uint32_t CreateDarkerColor(uint32_t colour);
    static uint32_t CreateLighterColor(uint32_t colour);
    static QColor ToQColor(uint32_t colour);
    static uint32_t FromQColor(const QColor& colour);

    uint32_t GetTextColor() const;
    uint32_t GetSelectedTextColor() const;
    uint32_t GetBackgroundColor() const;
    uint32_t GetAltBackgroundColor() const;
    uint32_t GetExposureColor() const;
    uint32_t GetAltExposureColor() const;
    uint32_t GetKeyFrameColor() const;
    uint32_t GetFrameMarkerColor() const;
    uint32_t GetLineColor() const;
    uint32_t GetSelectedCellColor() const;
    uint32_t GetAltSelectedCellColor() const;

    QPainter* GetPainter() const { return m_painter; }

private:
    // The skin's colour of `attribute` (black when the skin lacks it), or
    // `fallback` without a skin.
    uint32_t SkinColor(const char* attribute, uint32_t fallback) const;

    QPainter* m_painter;
    QWidget* m_widget;
    VYX_Style* m_style;
};

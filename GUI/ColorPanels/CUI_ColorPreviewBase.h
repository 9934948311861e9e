#pragma once

#include <QBitmap>
#include <QColor>
#include <QPixmap>
#include <QSize>

// The painting state every colour swatch shares: a colour, a background
// image drawn over it, and the mask in which the colour shows.
class CUI_ColorPreviewBase
{
public:
    virtual ~CUI_ColorPreviewBase() = default;
    virtual void Update() = 0;
    // The swatch's current size.
    virtual QSize Size() const = 0;

    // Takes the colour and remakes the colour image at Size(), masked.
    void SetColor(const QColor& colour);
    void SetColorMask(const QBitmap& mask);
    void SetBackgroundImage(const QPixmap& image);

    const QColor& Color() const { return m_color; }

protected:
    QColor m_color;
    QPixmap m_backgroundImage;
    QBitmap m_colorMask;
    QPixmap m_colorImage;
};

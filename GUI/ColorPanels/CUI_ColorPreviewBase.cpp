/*
 * Rebuilds the colour image whenever the colour or mask changes; a new background only triggers
 * Update(), so set it first if it resizes the widget.
 */
#include "CUI_ColorPreviewBase.h"

void CUI_ColorPreviewBase::SetColor(const QColor& colour)
{
    m_color = colour;
    const QSize size = Size();
    m_colorImage = size.isEmpty() ? QPixmap() : QPixmap(size);
    if (!m_colorImage.isNull()) {
        // A swatch without a colour of its own shows only its images.
        m_colorImage.fill(colour.isValid() ? colour : QColor(Qt::transparent));
        // setMask() needs a mask of the pixmap's own size, hence the scaling.
        if (!m_colorMask.isNull())
            m_colorImage.setMask(
                m_colorMask.size() == size ? m_colorMask : QBitmap::fromPixmap(m_colorMask.scaled(size)));
    }
    Update();
}

void CUI_ColorPreviewBase::SetColorMask(const QBitmap& mask)
{
    m_colorMask = mask;
    SetColor(m_color);
}

void CUI_ColorPreviewBase::SetBackgroundImage(const QPixmap& image)
{
    m_backgroundImage = image;
    Update();
}

/*
 * Gives drawing tests a white image behind a toolbox and reads its pixels back. A read ends the
 * painter and begins it again on the same image, so drawing and reading can alternate.
 */
#pragma once

#include "TL_GraphicToolbox.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace tltest {

// A white image painted through a toolbox, read back as 0x00BBGGRR.
class Canvas
{
public:
    Canvas(int width, int height, QWidget* widget = nullptr)
        : m_image(width, height, QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&m_image);
        m_toolbox = std::make_unique<TL_GraphicToolbox>(m_painter.get(), widget);
    }
    TL_GraphicToolbox& Toolbox() { return *m_toolbox; }
    uint32_t At(int x, int y)
    {
        // Beginning again resets the painter, so a pen, brush or clip set before a read is gone
        // after it. The toolbox's pointer stays good because the same QPainter object is reused.
        m_painter->end();
        const uint32_t colour = TL_GraphicToolbox::FromQColor(m_image.pixelColor(x, y));
        m_painter->begin(&m_image);
        return colour;
    }
    int CountNot(uint32_t colour)
    {
        m_painter->end();
        int count = 0;
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                count += TL_GraphicToolbox::FromQColor(m_image.pixelColor(x, y)) != colour;
        m_painter->begin(&m_image);
        return count;
    }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TL_GraphicToolbox> m_toolbox;
};

} // namespace tltest

/*
 * Paints an SVG picture as the entire look of a button, without calling the base paint code. The
 * renderer asks for repaints as its animation advances, and paintEvent also queues the next one
 * itself.
 */
#include "VYX_SVGButton.h"

#include <QPainter>
#include <QSvgRenderer>

VYX_SVGButton::VYX_SVGButton(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : VYX_Button(parent, name, flags)
    , m_renderer(new QSvgRenderer(this))
{
    connect(m_renderer, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

bool VYX_SVGButton::loadPicture(const QString& path)
{
    return m_renderer->load(path);
}

void VYX_SVGButton::toggled(bool checked)
{
    VYX_Button::toggled(checked);
}

void VYX_SVGButton::poluteImage()
{
    update();
}

void VYX_SVGButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setViewport(0, 0, width(), height());
    if (m_renderer->isValid())
        m_renderer->render(&painter);
    // Only queues a paint event, so it does not recurse; Qt ignores the call while the widget is
    // hidden.
    update();
}

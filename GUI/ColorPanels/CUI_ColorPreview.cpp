/*
 * Paints a swatch through a transform and an opacity that are static, so a change to either shows
 * in other swatches at their next repaint.
 */
#include "CUI_ColorPreview.h"

#include <QPainter>

#include <algorithm>

QTransform CUI_ColorPreview::paintTrans;
double CUI_ColorPreview::opacity = 1.0;

CUI_ColorPreview::CUI_ColorPreview(QWidget* parent, const char* name)
    : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
}

void CUI_ColorPreview::Update()
{
    resize(m_backgroundImage.size());
    setMinimumSize(m_backgroundImage.size());
    update();
}

QSize CUI_ColorPreview::Size() const
{
    return size();
}

QSize CUI_ColorPreview::sizeHint() const
{
    // The larger extent in each direction: a 20x30 background with a 25x10 colour image gives
    // 25x30.
    return {std::max(m_backgroundImage.width(), m_colorImage.width()),
        std::max(m_backgroundImage.height(), m_colorImage.height())};
}

void CUI_ColorPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(paintTrans, true);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, m_colorImage);
    painter.drawPixmap(0, 0, m_backgroundImage);
}

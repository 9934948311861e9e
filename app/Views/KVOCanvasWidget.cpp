#include "KVOCanvasWidget.h"

KVOCanvasWidget::KVOCanvasWidget(QWidget* parent)
    : QWidget(parent)
{
    // The canvas view draws every pixel; the toolkit need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

KVOCanvasWidget::~KVOCanvasWidget() = default;

void KVOCanvasWidget::GetDelegate(QObject** out)
{
    if (out)
        *out = m_delegate;
}

void KVOCanvasWidget::paintEvent(QPaintEvent*)
{
    PaintThroughDelegate();
}

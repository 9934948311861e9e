#include "PL_Window.h"

#include "UT_Rect.h"

#include <QCursor>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>

void PL_Window::GetClientRect(UT_Rect& rect) const
{
    if (!m_object)
        return;
    const QSize size = m_object->property("size").toSize();
    rect = UT_Rect(0, 0, size.width() - 1, size.height() - 1);
}

void PL_Window::Invalidate() const
{
    if (m_object)
        QMetaObject::invokeMethod(m_object, "update", Qt::QueuedConnection);
}

UT_Point PL_Window::GetMouseLocation() const
{
    if (!m_object)
        return UT_Point();
    // The widget's global position: its window's client area plus the
    // offsets of the widgets on the way down to it.
    QPoint origin;
    const QObject* widget = m_object;
    while (widget->parent() && widget->property("pos").isValid() && widget->parent()->property("pos").isValid()) {
        origin += widget->property("pos").toPoint();
        widget = widget->parent();
    }
    origin += widget->property("geometry").toRect().topLeft();
    const QPoint local = QCursor::pos() - origin;
    return UT_Point(local.x(), local.y());
}

/*
 * Reaches the widget only through its QObject side: a property read, a call by name and the stored
 * mapping function.
 */
#include "PL_Window.h"

#include "UT_Rect.h"

#include <QCursor>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QVariant>

void PL_Window::GetClientRect(UT_Rect& rect) const
{
    if (!m_object)
        return;
    const QSize size = m_object->property("size").toSize();
    // The corners are inclusive: a widget of 100 by 50 gives (0, 0) to (99, 49).
    rect = UT_Rect(0, 0, size.width() - 1, size.height() - 1);
}

void PL_Window::Invalidate() const
{
    if (m_object)
        QMetaObject::invokeMethod(m_object, "update", Qt::QueuedConnection);
}

UT_Point PL_Window::GetMouseLocation() const
{
    if (!m_object || !m_mapFromGlobal)
        return UT_Point();
    const QPoint local = m_mapFromGlobal(m_object, QCursor::pos());
    return UT_Point(local.x(), local.y());
}

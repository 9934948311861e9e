/*
 * Tells which back end's canvas widget an object is, and passes paints on to the delegate by slot
 * name.
 */
#include "KVOCanvasImplementation.h"

#include "KVOCanvasGL.h"
#include "KVOCanvasWidget.h"

#include <QMetaObject>

KVOCanvasImplementation::~KVOCanvasImplementation() = default;

KVOCanvasImplementation* KVOCanvasImplementation::FromObject(QObject* object)
{
    if (auto* gl = qobject_cast<KVOCanvasGL*>(object))
        return gl;
    if (auto* widget = qobject_cast<KVOCanvasWidget*>(object))
        return widget;
    return nullptr;
}

void KVOCanvasImplementation::PaintThroughDelegate()
{
    // A direct connection finishes the drawing before the paint event returns.
    if (m_delegate)
        QMetaObject::invokeMethod(m_delegate, "HandlePaintEvent", Qt::DirectConnection);
}

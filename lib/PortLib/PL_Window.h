#pragma once

#include "UT_Point.h"

#include <QPoint>

class QObject;
class QPaintDevice;
class QWidget;
class UT_Rect;

// A handle on a toolkit widget, which it does not own. The widget library
// lies above this one, so the constructor takes the widget's QObject and
// paint-device sides where the caller sees the whole widget type, and the
// handle reaches the widget only through them.
class PL_Window
{
public:
    PL_Window() = default;
    template <class Widget>
    PL_Window(Widget* widget)
        : m_widget(widget)
        , m_object(widget)
        , m_device(widget)
        , m_mapFromGlobal(&MapFromGlobal<Widget>)
    { }

    QWidget* GetQWidget() const { return m_widget; }
    QPaintDevice* GetPaintDevice() const { return m_device; }

    // (0, 0) to (width - 1, height - 1); unchanged without a widget.
    void GetClientRect(UT_Rect& rect) const;
    // A repaint at the next turn of the event loop.
    void Invalidate() const;
    // The mouse position now, in the widget's coordinates; (0, 0) without
    // a widget.
    UT_Point GetMouseLocation() const;

private:
    // Instantiated where the widget's type is known: only the widget itself
    // knows where it lies on the screen, inside a dialog or any other window.
    template <class Widget> static QPoint MapFromGlobal(QObject* widget, const QPoint& global)
    {
        return static_cast<Widget*>(widget)->mapFromGlobal(global);
    }

    QWidget* m_widget = nullptr;
    QObject* m_object = nullptr;
    QPaintDevice* m_device = nullptr;
    QPoint (*m_mapFromGlobal)(QObject*, const QPoint&) = nullptr;
};

#pragma once

class QObject;
class QWidget;

// What the editor frame and the application see of a canvas widget, whichever
// back end draws it: the widget itself and its delegate, the canvas view
// that filters its events and paints it.
class KVOCanvasImplementation
{
public:
    KVOCanvasImplementation() = default;
    KVOCanvasImplementation(const KVOCanvasImplementation&) = delete;
    KVOCanvasImplementation& operator=(const KVOCanvasImplementation&) = delete;
    virtual ~KVOCanvasImplementation();

    virtual QWidget* GetWidget() = 0;
    virtual void Update() = 0;
    virtual void MakeCurrent() = 0;
    virtual void Repaint() = 0;

    void SetDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* GetDelegateObject() const { return m_delegate; }

    // The canvas widget that `object` is, or none.
    static KVOCanvasImplementation* FromObject(QObject* object);

protected:
    // Hands the paint to the delegate's HandlePaintEvent(); nothing without
    // a delegate.
    void PaintThroughDelegate();

    // Not owned; set by the frame before the widget is first shown.
    QObject* m_delegate = nullptr;
};

#pragma once

#include "TL_DockWindowImplementation.h"

#include <QPointer>

class QStyle;
class QWidget;
class TL_CommandHandlerQT;
class TL_QTDockWnd;

// The Qt dock of the timeline: a TL_QTDockWnd whose central widget is the
// docked window's native window. It owns its TL_QTDockWnd unless a Qt
// parent took it first.
class TL_DockWindowQT : public TL_DockWindowImplementation
{
public:
    // `style` may be null.
    TL_DockWindowQT(TL_CommandHandlerQT* handler, QWidget* parent, QStyle* style);
    ~TL_DockWindowQT() override;

    // Makes the dock window, then the docked window's native window inside it.
    void CreateNativeWindow() override;
    // The TL_QTDockWnd; null before CreateNativeWindow.
    void* GetNativeWindow() override;
    // Nothing: the parent is given at construction.
    void SetParentNativeWindow(void* parent) override;
    void SetReference(TL_WindowImplementation* implementation) override { m_reference = implementation; }
    void setCaption(UT_String& caption) override;

    TL_QTDockWnd* GetDockWindow() const { return m_window.data(); }

private:
    QWidget* m_parent;
    QPointer<QStyle> m_style;
    TL_CommandHandlerQT* m_handler;
    TL_WindowImplementation* m_reference = nullptr;
    QPointer<TL_QTDockWnd> m_window;
};

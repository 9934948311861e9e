#pragma once

#include "TL_SplitterWindowImplementation.h"

#include <QPointer>

#include <vector>

class QFrame;
class QWidget;
class TL_BasicWindowQT;
class TL_CommandHandlerQT;

// The Qt frame that lays the timeline's panes side by side, in the order
// their implementations were made. The first pane keeps its width (at
// least 75 pixels); the others share the rest.
class TL_SplitterWindowQT : public TL_SplitterWindowImplementation
{
public:
    static constexpr int kMinimumPaneWidth = 75;

    explicit TL_SplitterWindowQT(TL_CommandHandlerQT* handler);
    ~TL_SplitterWindowQT() override;

    // A new pane implementation; its basic window owns it.
    TL_BasicWindowImplementation* CreateBasicWindowImplementation() override;
    void SetParentNativeWindow(void* parent) override;
    // Makes the frame and every pane's widget in it.
    void CreateNativeWindow() override;
    // The frame; null before CreateNativeWindow.
    void* GetNativeWindow() override;
    void SetVisible(bool visible) override;
    void ShowBasicWindow(int index, bool show) override;
    TL_CommandHandlerQT* GetHandler() const { return m_handler; }

private:
    TL_CommandHandlerQT* m_handler;
    std::vector<TL_BasicWindowQT*> m_panes;
    QPointer<QWidget> m_parent;
    QPointer<QFrame> m_frame;
};

#pragma once

#include "TL_WindowImplementation.h"

class TL_BasicWindowImplementation;

// The platform side of the window that lays the timeline's panes side by
// side; it makes one basic-window implementation per pane.
class TL_SplitterWindowImplementation : public TL_WindowImplementation
{
public:
    ~TL_SplitterWindowImplementation() override;
    virtual TL_BasicWindowImplementation* CreateBasicWindowImplementation() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void ShowBasicWindow(int index, bool show) = 0;
};

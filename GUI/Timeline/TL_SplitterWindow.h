#pragma once

#include "TL_Window.h"

class TL_SplitterWindowImplementation;

// The window that holds the timeline's panes side by side.
class TL_SplitterWindow : public TL_Window
{
public:
    explicit TL_SplitterWindow(TL_SplitterWindowImplementation* implementation);
    ~TL_SplitterWindow() override;

    void SetVisible(bool visible);
};

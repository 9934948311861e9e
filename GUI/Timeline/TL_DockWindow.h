#pragma once

#include "TL_Window.h"

class TL_DockWindowImplementation;

// The frame that docks one timeline window in the main window.
class TL_DockWindow : public TL_Window
{
public:
    explicit TL_DockWindow(TL_DockWindowImplementation* implementation);
    ~TL_DockWindow() override;

    // Docks `window` (its implementation, which the window keeps owning).
    void SetReference(TL_Window* window);
};

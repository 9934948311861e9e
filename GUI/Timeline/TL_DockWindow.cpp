/*
 * Hands the window to dock over to the platform side.
 */
#include "TL_DockWindow.h"

#include "TL_DockWindowImplementation.h"

TL_DockWindow::TL_DockWindow(TL_DockWindowImplementation* implementation)
    : TL_Window(implementation)
{ }

TL_DockWindow::~TL_DockWindow() = default;

void TL_DockWindow::SetReference(TL_Window* window)
{
    // The cast holds because the constructor takes only a dock implementation.
    static_cast<TL_DockWindowImplementation*>(GetImplementation())
        ->SetReference(window ? window->GetImplementation() : nullptr);
}

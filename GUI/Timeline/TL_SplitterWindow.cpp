/*
 * Passes visibility on to the platform side; the static cast relies on the splitter implementation
 * given to the constructor.
 */
#include "TL_SplitterWindow.h"

#include "TL_SplitterWindowImplementation.h"

TL_SplitterWindow::TL_SplitterWindow(TL_SplitterWindowImplementation* implementation)
    : TL_Window(implementation)
{ }

TL_SplitterWindow::~TL_SplitterWindow() = default;

void TL_SplitterWindow::SetVisible(bool visible)
{
    static_cast<TL_SplitterWindowImplementation*>(GetImplementation())->SetVisible(visible);
}

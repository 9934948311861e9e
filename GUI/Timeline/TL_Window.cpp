/*
 * Holds the platform implementation of a window and passes native creation on to it.
 */
#include "TL_Window.h"

#include "TL_WindowImplementation.h"

TL_Window::TL_Window() = default;

TL_Window::TL_Window(TL_WindowImplementation* implementation)
    : m_implementation(implementation)
{ }

TL_Window::~TL_Window() = default;

void TL_Window::SetImplementation(TL_WindowImplementation* implementation)
{
    // Resetting to the pointer already held would delete it and leave it dangling.
    if (implementation != m_implementation.get())
        m_implementation.reset(implementation);
}

void TL_Window::Create()
{
    // Needs an implementation; a default-constructed window has none.
    m_implementation->CreateNativeWindow();
}

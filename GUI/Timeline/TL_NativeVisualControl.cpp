/*
 * Passes size and position on to the owned platform object; while there is none, both calls do
 * nothing.
 */
#include "TL_NativeVisualControl.h"

TL_NativeVisualControl::TL_NativeVisualControl(TL_VisualControl* parent)
    : TL_VisualControl(parent)
{ }

TL_NativeVisualControl::~TL_NativeVisualControl() = default;

void TL_NativeVisualControl::SetBasicWindow(TL_BasicWindow*) { }

void TL_NativeVisualControl::SetSize(int width, int height)
{
    if (m_implementation)
        m_implementation->SetSize(width, height);
}

void TL_NativeVisualControl::SetPosition(int x, int y)
{
    if (m_implementation)
        m_implementation->SetPosition(x, y);
}

void TL_NativeVisualControl::Draw(TL_GraphicToolbox*, int, int, int, int, int, int) { }

void TL_NativeVisualControl::SetImplementation(TL_VisualControlImplementation* implementation)
{
    // Resetting the unique_ptr to the pointer it already holds would delete the object still in
    // use. Null is accepted and leaves the control without an implementation.
    if (implementation == m_implementation.get())
        return;
    m_implementation.reset(implementation);
    if (implementation)
        implementation->SetVisualControl(this);
}

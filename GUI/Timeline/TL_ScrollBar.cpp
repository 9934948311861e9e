/*
 * Passes scroll bar calls on to the platform implementation and holds only the orientation itself.
 * Range, page size and position live in the implementation, so values set before one is attached
 * are dropped and the getters answer 0.
 */
#include "TL_ScrollBar.h"

#include "TL_ScrollBarImplementation.h"

TL_ScrollBar::TL_ScrollBar(Orientation orientation, TL_VisualControl* parent)
    : TL_NativeVisualControl(parent)
    , m_orientation(orientation)
{ }

TL_ScrollBar::~TL_ScrollBar() = default;

TL_ScrollBarImplementation* TL_ScrollBar::Bar() const
{
    // Gives null both when there is no implementation and when it is not a scroll bar, which is
    // why callers test the result.
    return dynamic_cast<TL_ScrollBarImplementation*>(GetImplementation());
}

void TL_ScrollBar::SetImplementation(TL_VisualControlImplementation* implementation)
{
    // The base call comes first, because Bar() reads the implementation back through the base. The
    // orientation is sent with each new implementation, since it was fixed at construction.
    TL_NativeVisualControl::SetImplementation(implementation);
    if (TL_ScrollBarImplementation* bar = Bar())
        bar->SetOrientation(m_orientation == kVertical ? TL_ScrollBarImplementation::kVertical
                                                       : TL_ScrollBarImplementation::kHorizontal);
}

void TL_ScrollBar::SetRange(int range)
{
    if (TL_ScrollBarImplementation* bar = Bar())
        bar->SetRange(range);
}

int TL_ScrollBar::GetScrollPosition() const
{
    TL_ScrollBarImplementation* bar = Bar();
    return bar ? bar->GetScrollPosition() : 0;
}

void TL_ScrollBar::SetBarSize(int size)
{
    if (TL_ScrollBarImplementation* bar = Bar())
        bar->SetBarSize(size);
}

void TL_ScrollBar::SetScrollPosition(int position)
{
    if (TL_ScrollBarImplementation* bar = Bar())
        bar->SetScrollPosition(position);
}

void TL_ScrollBar::SetScrollIncrement(int increment)
{
    if (TL_ScrollBarImplementation* bar = Bar())
        bar->SetScrollIncrement(increment);
}

int TL_ScrollBar::GetOrientedWidth() const
{
    TL_ScrollBarImplementation* bar = Bar();
    return bar ? bar->GetOrientedWidth() : 0;
}

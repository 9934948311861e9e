#pragma once

#include "TL_VisualControlImplementation.h"

// The platform side of a scroll bar: a range of content, a page (the bar's
// size) and the position of the page within the content.
class TL_ScrollBarImplementation : public TL_VisualControlImplementation
{
public:
    enum Orientation : int
    {
        kHorizontal = 0,
        kVertical = 1,
    };

    ~TL_ScrollBarImplementation() override;
    const char* GetType() const override { return "ScrollBar"; }
    virtual void SetOrientation(Orientation orientation) = 0;
    virtual void SetRange(int range) = 0;
    virtual int GetScrollPosition() = 0;
    virtual void SetBarSize(int size) = 0;
    virtual void SetScrollPosition(int position) = 0;
    virtual void SetScrollIncrement(int increment) = 0;
    // The bar's thickness across its direction.
    virtual int GetOrientedWidth() = 0;
};

#pragma once

#include "TL_NativeVisualControl.h"

class TL_ScrollBarImplementation;

// A scroll bar the platform draws. Its listeners hear of every position
// the user (or the wheel) gives it; positions set by program notify nobody.
// Without an implementation it does nothing and stands at 0.
class TL_ScrollBar : public TL_NativeVisualControl
{
public:
    enum Orientation : int
    {
        kHorizontal = 0,
        kVertical = 1,
    };

    explicit TL_ScrollBar(Orientation orientation, TL_VisualControl* parent = nullptr);
    ~TL_ScrollBar() override;

    // Also tells the implementation which way the bar runs.
    void SetImplementation(TL_VisualControlImplementation* implementation) override;
    Orientation GetOrientation() const { return m_orientation; }

    void SetRange(int range);
    int GetScrollPosition() const;
    void SetBarSize(int size);
    void SetScrollPosition(int position);
    void SetScrollIncrement(int increment);
    int GetOrientedWidth() const;

private:
    TL_ScrollBarImplementation* Bar() const;

    Orientation m_orientation;
};

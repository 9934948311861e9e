#pragma once

#include "TL_GenericVisualControl.h"

// The small triangle before a row's name that folds its children away.
class TL_CollapseExpandControl : public TL_GenericVisualControl
{
public:
    enum State : int
    {
        kNoChildren = 0,
        kExpanded = 1,
        kCollapsed = 2,
    };
    // Whether the row's element children are shown; kept, not drawn.
    enum ChildState : int
    {
        kNoChildElements = 0,
        kShowChildren = 1,
        kHideChildren = 2,
    };

    static constexpr int kSize = 13;

    explicit TL_CollapseExpandControl(TL_VisualControl* parent = nullptr);
    ~TL_CollapseExpandControl() override;

    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) override;
    // The row decides what a press means.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;

    // (x, y) in the parent's coordinates.
    bool TestCollapseControlHit(int x, int y) const;

    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    ChildState GetChildState() const { return m_childState; }
    void SetChildState(ChildState state) { m_childState = state; }

private:
    State m_state = kNoChildren;
    ChildState m_childState = kNoChildElements;
};

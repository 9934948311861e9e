#pragma once

// Shows the wait cursor while it lives (see
// RM_CursorManagerInterface::SetWaitCursor); Disable and Enable suspend and
// resume it during a long operation.
class GUT_WaitCursorInterface
{
public:
    virtual ~GUT_WaitCursorInterface() = default;

    virtual void Disable() = 0;
    virtual void Enable() = 0;
};

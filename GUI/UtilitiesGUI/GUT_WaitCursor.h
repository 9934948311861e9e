#pragma once

#include "GUT_WaitCursorInterface.h"

// Shows the wait pointer from construction to destruction, over every
// window of the application; Disable and Enable take it away and back for a
// while. Objects may nest: the pointer goes when the last one lets it go.
// Without a GUI application it does nothing.
class GUT_WaitCursor : public GUT_WaitCursorInterface
{
public:
    GUT_WaitCursor();
    ~GUT_WaitCursor() override;
    GUT_WaitCursor(const GUT_WaitCursor&) = delete;
    GUT_WaitCursor& operator=(const GUT_WaitCursor&) = delete;

    void Disable() override;
    void Enable() override;

private:
    bool m_holding = false;
};

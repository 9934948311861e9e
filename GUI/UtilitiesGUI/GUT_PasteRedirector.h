#pragma once

#include <vector>

class GUT_CmdUI;
class GUT_PasteStrategyInterface;

// One Paste command for several kinds of view: each view's "paste()" and
// "updatePaste(GUT_CmdUI*)" slots forward here, and the paste goes to the
// first registered view that says it can paste now, whichever view the
// chain of command reached.
class GUT_PasteRedirector
{
public:
    static GUT_PasteRedirector* GetInstance();

    // Null is ignored.
    void RegisterPaster(GUT_PasteStrategyInterface* strategy);
    void UnregisterPaster(GUT_PasteStrategyInterface* strategy);

    // Asks the views in registration order; the first that answers true
    // becomes the current paster. When none does, the current paster stays.
    void updatePaste(GUT_CmdUI* state);
    // Pastes into the current paster; nothing when there is none.
    void paste();

private:
    GUT_PasteRedirector() = default;

    std::vector<GUT_PasteStrategyInterface*> m_strategies;
    GUT_PasteStrategyInterface* m_current = nullptr;
};

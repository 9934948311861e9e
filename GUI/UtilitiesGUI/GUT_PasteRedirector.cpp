/*
 * Sends the shared Paste command to one of several registered views. Updating the command picks
 * the view, and a later paste uses that choice.
 */
#include "GUT_PasteRedirector.h"

#include "GUT_PasteStrategyInterface.h"

#include <algorithm>

GUT_PasteRedirector* GUT_PasteRedirector::GetInstance()
{
    // The instance is not deleted at exit, so views destroyed late can still unregister.
    static GUT_PasteRedirector* s_instance = new GUT_PasteRedirector;
    return s_instance;
}

void GUT_PasteRedirector::RegisterPaster(GUT_PasteStrategyInterface* strategy)
{
    if (strategy)
        m_strategies.push_back(strategy);
}

void GUT_PasteRedirector::UnregisterPaster(GUT_PasteStrategyInterface* strategy)
{
    const auto found = std::find(m_strategies.begin(), m_strategies.end(), strategy);
    if (found != m_strategies.end())
        m_strategies.erase(found);
    // Without this, a paste after the view's destruction would call through a dangling pointer.
    if (m_current == strategy)
        m_current = nullptr;
}

void GUT_PasteRedirector::updatePaste(GUT_CmdUI* state)
{
    for (std::size_t i = 0; i < m_strategies.size(); ++i) {
        GUT_PasteStrategyInterface* strategy = m_strategies[i];
        if (strategy->updatePasteStrategy(state)) {
            m_current = strategy;
            return;
        }
    }
}

void GUT_PasteRedirector::paste()
{
    if (m_current)
        m_current->pasteStrategy();
}

#pragma once

#include <vector>

class TL_Listener;

// Carries change signals of the timeline's panes, controls and layer list to
// whoever registered. Listeners are not owned and cannot be removed: they
// live in the same timeline window as the notifiers they listen to.
class TL_Notifier
{
public:
    TL_Notifier() = default;
    TL_Notifier(const TL_Notifier& other) = default;
    TL_Notifier& operator=(const TL_Notifier& other) = default;
    virtual ~TL_Notifier();

    // A listener already registered stays registered once.
    void AddListener(TL_Listener& listener);
    // Listeners added while the notification runs are called from the next
    // one on.
    void NotifyListeners(int code);

private:
    std::vector<TL_Listener*> m_listeners;
};

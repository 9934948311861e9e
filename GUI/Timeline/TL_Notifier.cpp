#include "TL_Notifier.h"

#include "TL_Listener.h"

#include <algorithm>

TL_Notifier::~TL_Notifier() = default;

void TL_Notifier::AddListener(TL_Listener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
        m_listeners.push_back(&listener);
}

void TL_Notifier::NotifyListeners(int code)
{
    // Indexed, not iterated: a listener may register another one meanwhile,
    // which reallocates the vector.
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count; ++i)
        m_listeners[i]->OnNotified(this, code);
}

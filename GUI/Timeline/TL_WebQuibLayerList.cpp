#include "TL_WebQuibLayerList.h"

#include <algorithm>

void TL_WebQuibLayerList::SetLayerCount(int count)
{
    m_count = std::max(count, 0);
    if (m_selected >= m_count)
        m_selected = m_count - 1;
}

void TL_WebQuibLayerList::NextLevel()
{
    if (m_count == 0)
        return;
    m_selected = m_selected < 0 ? 0 : std::min(m_selected + 1, m_count - 1);
}

void TL_WebQuibLayerList::PreviousLevel()
{
    if (m_count == 0)
        return;
    m_selected = m_selected < 0 ? 0 : std::max(m_selected - 1, 0);
}

void TL_WebQuibLayerList::ShowHideLayers(const std::vector<int>& layers, bool show)
{
    for (const int layer : layers) {
        if (show)
            m_hidden.erase(layer);
        else
            m_hidden.insert(layer);
    }
}

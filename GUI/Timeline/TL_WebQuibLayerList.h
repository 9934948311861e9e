#pragma once

#include <set>
#include <vector>

// The timeline's list of layers (the current scene's levels) and which one
// is selected.
// TODO(Timeline): the list's rows, their selection by the user and the
// levels' visibility.
class TL_WebQuibLayerList
{
public:
    void SetLayerCount(int count);
    int GetLayerCount() const { return m_count; }
    // -1 while none is selected.
    int GetSelectedLayer() const { return m_selected; }
    // Select the next or previous layer, the first one when none is
    // selected; the ends stay where they are.
    void NextLevel();
    void PreviousLevel();
    // Shows or hides the layers at these positions of the scene's level
    // tree (group 1).
    void ShowHideLayers(const std::vector<int>& layers, bool show);
    bool IsLayerHidden(int layer) const { return m_hidden.count(layer) != 0; }

private:
    int m_count = 0;
    int m_selected = -1;
    std::set<int> m_hidden;
};

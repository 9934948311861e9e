#pragma once

#include "TL_MenuItem.h"
#include "UT_String.h"

#include <vector>

// A contextual menu, or a submenu of one. Items are not owned: they must
// outlive the menu's display (views keep them as members).
class TL_Menu : public TL_MenuItem
{
public:
    TL_Menu();
    explicit TL_Menu(const UT_String& name);
    ~TL_Menu() override;

    void AddItem(const TL_MenuItem& item);
    int GetNumberOfItems() const { return int(m_items.size()); }
    const TL_MenuItem* GetItem(int index) const;
    UT_String GetItemName() const { return m_name; }

private:
    std::vector<const TL_MenuItem*> m_items;
    UT_String m_name;
};

/*
 * Keeps menu entries as plain pointers in the order they were added; GetItem gives null for an
 * index out of range.
 */
#include "TL_Menu.h"

TL_Menu::TL_Menu() = default;

TL_Menu::TL_Menu(const UT_String& name)
    : m_name(name)
{ }

TL_Menu::~TL_Menu() = default;

void TL_Menu::AddItem(const TL_MenuItem& item)
{
    m_items.push_back(&item);
}

const TL_MenuItem* TL_Menu::GetItem(int index) const
{
    return (index >= 0 && index < GetNumberOfItems()) ? m_items[size_t(index)] : nullptr;
}

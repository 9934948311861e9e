/*
 * Files banks by name, with a parallel map telling which of them the list must delete. Both maps
 * are written together in AddBank.
 */
#include "DD_SharedCellsBankList.h"

#include "DD_SharedCellsBank.h"

const UT_String& DD_SharedCellsBankList::GlobalBankName()
{
    static const UT_String name(u"<*GlobalBank*>");
    return name;
}

DD_SharedCellsBankList::~DD_SharedCellsBankList()
{
    for (const auto& [name, bank] : m_banks) {
        // Banks added as not owned are left to their holder.
        if (m_owned[name])
            delete bank;
    }
}

DD_SharedCellsBank* DD_SharedCellsBankList::FindBank(const UT_String& name) const
{
    const auto it = m_banks.find(name);
    return it == m_banks.end() ? nullptr : it->second;
}

void DD_SharedCellsBankList::AddBank(DD_SharedCellsBank* bank, bool owned)
{
    if (!bank)
        return;
    const UT_String& name = bank->GetDropBankName();
    const auto it = m_banks.find(name);
    // Adding the same bank again must not delete it; only its ownership flag changes. `name`
    // refers into the new bank, so it survives the deletion.
    if (it != m_banks.end() && it->second != bank && m_owned[name])
        delete it->second;
    m_banks[name] = bank;
    m_owned[name] = owned;
}

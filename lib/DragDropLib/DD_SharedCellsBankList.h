#pragma once

#include "UT_String.h"

#include <map>

class DD_SharedCellsBank;

// The banks of one drop operation, by bank name (a level's name, or
// "<*GlobalBank*>" for the bank of content objects).
class DD_SharedCellsBankList
{
public:
    static const UT_String& GlobalBankName();

    DD_SharedCellsBankList() = default;
    ~DD_SharedCellsBankList();
    DD_SharedCellsBankList(const DD_SharedCellsBankList&) = delete;
    DD_SharedCellsBankList& operator=(const DD_SharedCellsBankList&) = delete;

    // Null when absent.
    DD_SharedCellsBank* FindBank(const UT_String& name) const;
    // Files the bank under its name, replacing (and, when owned, deleting)
    // a bank of that name.
    void AddBank(DD_SharedCellsBank* bank, bool owned);
    const std::map<UT_String, DD_SharedCellsBank*>& GetBanks() const { return m_banks; }

private:
    std::map<UT_String, DD_SharedCellsBank*> m_banks;
    std::map<UT_String, bool> m_owned;
};

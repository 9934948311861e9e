#pragma once

#include "flaDump.h"

#include "UT_String.h"

#include <cstdint>
#include <vector>

class FL_FlashExport;

// The size report of an SWF export: a tree of named items (scenes, frames,
// levels, shapes, bitmaps, sounds, sprites) to which the bit writer charges
// every bit it writes, plus header lines. An item's code is its index; item 0
// takes what the writer reports without a more specific code.
class FL_SizeReporter : public flaDump::SizeCallback
{
public:
    class Item
    {
    public:
        Item(const UT_String& name, unsigned int parent);
        Item(const Item&) = default;
        Item& operator=(const Item&) = default;

        const UT_String& GetName() const { return m_name; }
        uint32_t GetBitCount() const { return m_bits; }
        unsigned int GetParent() const { return m_parent; }

    private:
        friend class FL_SizeReporter;
        UT_String m_name;
        uint32_t m_parent = 0;
        uint32_t m_bits = 0;
    };
    using ItemList = std::vector<Item>;

    explicit FL_SizeReporter(FL_FlashExport& exporter);
    FL_SizeReporter(const FL_SizeReporter& other);
    FL_SizeReporter& operator=(const FL_SizeReporter&) = delete;
    ~FL_SizeReporter() override;

    // While an override is set, everything is charged to it: the override's
    // code is answered and no item is added.
    unsigned int AddItem(const UT_String& name, unsigned int parent);
    void ReportBits(unsigned int code, unsigned int bits) override;
    void SetCostCodeOverride(unsigned int code) { m_override = code; }
    void ClearCostCodeOverride() { m_override = 0; }
    unsigned int GetCostCodeOverride() const { return m_override; }

    uint32_t GetTotalSize() const { return m_totalBits; }
    void AddHeader(const UT_String& line);
    UT_String GetHeader() const;

    ItemList::const_iterator BeginItems() const { return m_items.begin(); }
    ItemList::const_iterator EndItems() const { return m_items.end(); }
    size_t GetItemCount() const { return m_items.size(); }
    int GetItemLevel(const Item& item) const;
    // Depth-first tree order, siblings in creation order; parent codes are
    // renumbered to the new positions.
    void SortItems();
    bool IsSorted() const { return m_sorted; }

private:
    FL_FlashExport* m_export = nullptr;
    std::vector<UT_String> m_header;
    ItemList m_items;
    uint32_t m_override = 0;
    bool m_sorted = false;
    uint32_t m_totalBits = 0;
};

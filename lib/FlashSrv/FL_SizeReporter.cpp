#include "FL_SizeReporter.h"

#include "UT_LoadString.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr const char* flsrStringTable = "FL_Strings";

// The chain from an item up to the root, root first, ending with the item.
// A parent that points outside the list or back into the chain ends it, so a
// damaged copy cannot loop.
std::vector<uint32_t> flsrRootPath(const FL_SizeReporter::ItemList& items, uint32_t code)
{
    std::vector<uint32_t> path {code};
    while (code != 0 && code < items.size()) {
        const uint32_t parent = items[code].GetParent();
        if (parent >= items.size() || std::find(path.begin(), path.end(), parent) != path.end())
            break;
        path.push_back(parent);
        code = parent;
    }
    if (path.back() != 0)
        path.push_back(0);
    std::reverse(path.begin(), path.end());
    return path;
}
} // namespace

FL_SizeReporter::Item::Item(const UT_String& name, unsigned int parent)
    : m_name(name)
    , m_parent(parent)
{ }

FL_SizeReporter::FL_SizeReporter(FL_FlashExport& exporter)
    : m_export(&exporter)
{
    m_items.emplace_back(UT_LoadString(UT_String("IDS_FL_OTHER_FIELD"), flsrStringTable), 0);
}

FL_SizeReporter::FL_SizeReporter(const FL_SizeReporter& other)
    : flaDump::SizeCallback()
    , m_export(other.m_export)
    , m_header(other.m_header)
    , m_items(other.m_items)
    , m_override(other.m_override)
    , m_sorted(other.m_sorted)
    , m_totalBits(other.m_totalBits)
{ }

FL_SizeReporter::~FL_SizeReporter() = default;

unsigned int FL_SizeReporter::AddItem(const UT_String& name, unsigned int parent)
{
    if (m_override != 0)
        return m_override;
    m_items.emplace_back(name, parent);
    return unsigned(m_items.size() - 1);
}

void FL_SizeReporter::ReportBits(unsigned int code, unsigned int bits)
{
    // A code the report never gave still counts in the total; the walk up
    // stops at a parent outside the list and after as many steps as there
    // are items, so a cycle cannot hang the writer.
    size_t steps = 0;
    while (code < m_items.size() && steps++ < m_items.size()) {
        Item& item = m_items[code];
        item.m_bits += bits;
        if (item.m_parent == 0)
            break;
        code = item.m_parent;
    }
    m_totalBits += bits;
}

void FL_SizeReporter::AddHeader(const UT_String& line)
{
    m_header.push_back(line);
}

UT_String FL_SizeReporter::GetHeader() const
{
    if (m_header.empty())
        return UT_LoadString(UT_String("IDS_FL_NO_HEADER"), flsrStringTable);
    UT_String text;
    for (const UT_String& line : m_header) {
        text += line;
        text += UT_String("\r\n");
    }
    return text;
}

int FL_SizeReporter::GetItemLevel(const Item& item) const
{
    int level = 1;
    uint32_t parent = item.m_parent;
    while (parent != 0 && parent < m_items.size() && level <= int(m_items.size())) {
        ++level;
        parent = m_items[parent].m_parent;
    }
    return level;
}

void FL_SizeReporter::SortItems()
{
    std::vector<std::vector<uint32_t>> paths;
    paths.reserve(m_items.size());
    for (uint32_t i = 0; i < m_items.size(); ++i)
        paths.push_back(flsrRootPath(m_items, i));

    std::vector<uint32_t> order(m_items.size());
    std::iota(order.begin(), order.end(), 0u);
    // Item 0's path is {0}, a prefix of every other path, so it sorts first.
    std::stable_sort(order.begin(), order.end(), [&paths](uint32_t a, uint32_t b) {
        return std::lexicographical_compare(paths[a].begin(), paths[a].end(), paths[b].begin(), paths[b].end());
    });

    std::vector<uint32_t> newPosition(m_items.size(), 0);
    for (uint32_t pos = 0; pos < order.size(); ++pos)
        newPosition[order[pos]] = pos;
    ItemList sorted;
    sorted.reserve(m_items.size());
    for (uint32_t old : order) {
        Item item = m_items[old];
        item.m_parent = item.m_parent < m_items.size() ? newPosition[item.m_parent] : 0;
        sorted.push_back(std::move(item));
    }
    m_items = std::move(sorted);
    m_sorted = true;
}

/*
 * Pins recently used payloads per cache type and drops the least recently used once a type's cost
 * would pass its budget. A use first tries to touch an existing entry; failing that, AddUse
 * creates a reference and Insert trims older entries to make room. A type needs its budget set
 * beforehand, or its uses go unrecorded. Within a type, a hash table finds entries and a ring of
 * array indices orders them. Deleting a reference can call back into the manager, so an entry
 * leaves both structures before its reference is deleted.
 */
#include "UT_SimpleCacheMgr.h"

#include "UT_CacheablePtr.h"

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

UT_SimpleCacheMgr::RecentlyUsed::RecentlyUsed(qsizetype maxCost)
    : m_max(maxCost)
{
    // Entry 0 links to itself while the ring is empty, so index 0 doubles as the end mark. Rehash
    // must run before the first look-up, which needs the slots, mask and shift.
    m_entries.push_back(Entry {});
    Rehash(16);
}

UT_SimpleCacheMgr::RecentlyUsed::~RecentlyUsed()
{
    Clear();
}

void UT_SimpleCacheMgr::RecentlyUsed::Insert(qint64 key, UT_CacheablePtrRefBase* ref, qsizetype cost)
{
    // `ref` is owned from here on, so it is deleted when it cannot be kept, and an older entry for
    // the key goes too. With a budget of 0 units this refuses any positive cost.
    if (cost > m_max) {
        Remove(key);
        delete ref;
        return;
    }
    // Room is made first: with a budget of 10 and a cost of 3, entries go until the total is at
    // most 7. That can evict this key's own entry and shifts slots, so the slot is looked up only
    // afterwards.
    Trim(m_max - cost);
    size_t at = FindSlot(key);
    if (m_slots[at].entry != kNone) {
        const uint32_t e = m_slots[at].entry;
        UT_CacheablePtrRefBase* old = std::exchange(m_entries[e].ref, ref);
        m_total += cost - m_entries[e].cost;
        m_entries[e].cost = cost;
        Touch(key);
        delete old;
        return;
    }
    // At most half the slots are filled, which guarantees the empty slot that ends a probe. With
    // 16 slots, the ninth entry doubles the table to 32, and `at` must be found again.
    if (2 * (m_count + 1) > m_slots.size()) {
        Rehash(2 * m_slots.size());
        at = FindSlot(key);
    }
    uint32_t e;
    if (!m_free.empty()) {
        e = m_free.back();
        m_free.pop_back();
    } else {
        e = static_cast<uint32_t>(m_entries.size());
        m_entries.push_back(Entry {});
    }
    // Taken after the push_back above, which may move the array.
    Entry& entry = m_entries[e];
    entry.key = key;
    entry.ref = ref;
    entry.cost = cost;
    entry.prev = 0;
    entry.next = m_entries[0].next;
    // Must precede the change of the head's next, which still names the old first entry. In an
    // empty ring that is the head itself, so its prev becomes `e` and the new entry is also the
    // least recent.
    m_entries[m_entries[0].next].prev = e;
    m_entries[0].next = e;
    m_slots[at] = {static_cast<uint32_t>(key), e};
    ++m_count;
    m_total += cost;
}

bool UT_SimpleCacheMgr::RecentlyUsed::Remove(qint64 key)
{
    const size_t at = FindSlot(key);
    if (m_slots[at].entry == kNone)
        return false;
    // The entry is gone before its reference is dropped, which may reach
    // back into the manager.
    delete Detach(at);
    return true;
}

void UT_SimpleCacheMgr::RecentlyUsed::SetMaxCost(qsizetype maxCost)
{
    m_max = maxCost;
    Trim(m_max);
}

void UT_SimpleCacheMgr::RecentlyUsed::Clear()
{
    std::vector<UT_CacheablePtrRefBase*> refs;
    refs.reserve(m_count);
    for (uint32_t e = m_entries[0].prev; e != 0; e = m_entries[e].prev)
        refs.push_back(m_entries[e].ref);
    m_entries.assign(1, Entry {});
    m_free.clear();
    for (Slot& slot : m_slots)
        slot.entry = kNone;
    m_count = 0;
    m_total = 0;
    for (UT_CacheablePtrRefBase* ref : refs)
        delete ref;
}

// `slots` must be a power of two, as the mask relies on it. For 16 slots the mask is 15 and the
// shift 60, so Home yields the top 4 bits of the product.
void UT_SimpleCacheMgr::RecentlyUsed::Rehash(size_t slots)
{
    std::vector<Slot> old(slots, Slot {0, kNone});
    old.swap(m_slots);
    m_mask = slots - 1;
    m_shift = 64;
    for (size_t n = slots; n > 1; n >>= 1)
        --m_shift;
    for (const Slot& slot : old) {
        if (slot.entry == kNone)
            continue;
        // The full key comes from the entry because a slot holds just its low half. Keys are
        // unique, so the first empty slot will do without comparing.
        size_t at = Home(m_entries[slot.entry].key);
        while (m_slots[at].entry != kNone)
            at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
}

UT_CacheablePtrRefBase* UT_SimpleCacheMgr::RecentlyUsed::Detach(size_t at)
{
    const uint32_t e = m_slots[at].entry;
    Entry& entry = m_entries[e];
    m_entries[entry.prev].next = entry.next;
    m_entries[entry.next].prev = entry.prev;
    m_total -= entry.cost;
    UT_CacheablePtrRefBase* ref = std::exchange(entry.ref, nullptr);
    m_free.push_back(e);
    --m_count;
    // Later slots of the probe run move back over the hole unless their
    // home lies after it.
    size_t hole = at;
    for (size_t next = (hole + 1) & m_mask; m_slots[next].entry != kNone; next = (next + 1) & m_mask) {
        const size_t home = Home(m_entries[m_slots[next].entry].key);
        // Moving an entry ahead of its home would hide it from FindSlot. With the hole at 3 and
        // next at 5, home 4 stays but home 3 moves. The second form handles wrap-around: with the
        // hole at 14 and next at 1, homes 15, 0 and 1 stay.
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays)
            continue;
        m_slots[hole] = m_slots[next];
        hole = next;
    }
    m_slots[hole].entry = kNone;
    return ref;
}

void UT_SimpleCacheMgr::RecentlyUsed::Trim(qsizetype maxCost)
{
    // Entries do not record their slot, so the least recent one is found again through its key.
    // Both conditions are read afresh after each delete.
    while (m_entries[0].prev != 0 && m_total > maxCost)
        delete Detach(FindSlot(m_entries[m_entries[0].prev].key));
}

struct UT_SimpleCacheMgr::Caches
{
    // Ordered by type, which gives Removed its ascending search. The caches live on the heap, so
    // m_lastCache stays valid as types are added.
    std::map<int, std::unique_ptr<UT_SimpleCacheMgr::RecentlyUsed>> byType;
    // Types used without a budget and already reported.
    std::set<int> reported;
};

UT_SimpleCacheMgr* UT_SimpleCacheMgr::s_instance = nullptr;

namespace {

// Whole units, at least 1.
qsizetype BudgetUnits(int64_t bytes)
{
    // Rounds down: 250,000 bytes give 2 units, while 199,999 bytes, zero or a negative amount give
    // 1.
    const int64_t units = bytes / UT_SimpleCacheMgr::kUnitBytes;
    return units < 2 ? 1 : static_cast<qsizetype>(units);
}

} // namespace

UT_SimpleCacheMgr* UT_SimpleCacheMgr::CreateInstance()
{
    // Never destroyed: its references would swap payloads out during exit.
    static UT_SimpleCacheMgr* const s_created = new UT_SimpleCacheMgr;
    s_instance = s_created;
    return s_created;
}

UT_SimpleCacheMgr::RecentlyUsed* UT_SimpleCacheMgr::Find(int type)
{
    if (m_lastCache && type == m_lastType)
        return m_lastCache;
    const auto it = m_caches->byType.find(type);
    if (it == m_caches->byType.end())
        return nullptr;
    m_lastType = type;
    m_lastCache = it->second.get();
    return m_lastCache;
}

UT_SimpleCacheMgr::UT_SimpleCacheMgr()
    : m_caches(std::make_unique<Caches>())
{ }

UT_SimpleCacheMgr::~UT_SimpleCacheMgr() = default;

void UT_SimpleCacheMgr::SetMaximumMemoryUsage(int type, int64_t bytes)
{
    const qsizetype units = BudgetUnits(bytes);
    // A new type gets a null pointer here, filled in below. An existing cache keeps its entries,
    // apart from those the new budget forces out.
    auto& cache = m_caches->byType[type];
    if (!cache)
        cache = std::make_unique<RecentlyUsed>(units);
    else
        cache->SetMaxCost(units);
}

void UT_SimpleCacheMgr::SetMaximumTotalMemoryUsage(int64_t bytes)
{
    if (m_caches->byType.empty())
        return;
    // The division drops the remainder: 1,000,000 bytes over 3 types give 3 units each. The check
    // above also prevents dividing by zero.
    const qsizetype share = BudgetUnits(bytes) / static_cast<qsizetype>(m_caches->byType.size());
    for (auto& [type, cache] : m_caches->byType)
        cache->SetMaxCost(share);
}

void UT_SimpleCacheMgr::AddUse(int type, const UT_Id& id, const UT_CacheablePtrInterface* payload)
{
    RecentlyUsed* cache = Find(type);
    if (Q_UNLIKELY(!cache)) {
        // A fault of the start-up, said once per type: every later use of
        // that type goes the same way.
        if (m_caches->reported.insert(type).second)
            qWarning("UT_SimpleCacheMgr: cache type %d has no budget; its uses are not recorded", type);
        return;
    }
    const qint64 key = id.GetValue();
    // The inline path tried only the type used last, so the entry may still exist under this one.
    if (cache->Touch(key))
        return;
    // The first use of a payload: a new entry pinning it.
    qsizetype cost = static_cast<qsizetype>(payload->Size() / static_cast<double>(kUnitBytes));
    // The conversion drops fractions, so a 50,000-byte payload would cost nothing and escape the
    // budget.
    if (cost == 0)
        cost = 1;
    // The new reference pins the payload before the old entry goes, so
    // replacing the entry never swaps the payload out.
    cache->Insert(key, payload->CreateRef(), cost);
}

void UT_SimpleCacheMgr::ReferenceIsUsed(int type, const UT_CacheablePtrInterface* payload)
{
    ReferenceIsUsed(type, payload->Id(), payload);
}

void UT_SimpleCacheMgr::Removed(const UT_Id& id)
{
    for (auto& [type, cache] : m_caches->byType) {
        if (cache->Remove(id.GetValue()))
            return;
    }
}

int64_t UT_SimpleCacheMgr::GetMaximumCost(int type) const
{
    // Searches the map directly, because Find would change the remembered type.
    const auto it = m_caches->byType.find(type);
    return it == m_caches->byType.end() ? -1 : it->second->MaxCost();
}

int64_t UT_SimpleCacheMgr::GetTotalCost(int type) const
{
    const auto it = m_caches->byType.find(type);
    return it == m_caches->byType.end() ? -1 : it->second->TotalCost();
}

bool UT_SimpleCacheMgr::Contains(int type, const UT_Id& id) const
{
    const auto it = m_caches->byType.find(type);
    return it != m_caches->byType.end() && it->second->Contains(id.GetValue());
}

void UT_SimpleCacheMgr::Clear()
{
    // Emptied one by one: dropping a reference may reach back into the manager.
    for (auto& [type, cache] : m_caches->byType)
        cache->Clear();
    // Must be null before the caches are destroyed, or the inline ReferenceIsUsed could touch a
    // deleted one.
    m_lastCache = nullptr;
    m_caches->byType.clear();
    m_caches->reported.clear();
}

#include "UT_SimpleCacheMgr.h"

#include "UT_CacheablePtr.h"

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

// One type's recently used references within a budget of costs: an
// open-addressed table (linear probing, removal by shifting back) from key
// to entry, the entries in one array, linked in a ring in order of use
// (entry 0 is the ring's head: its next is the most recent, its previous
// the least). A use that finds its entry allocates nothing. The least
// recent go first whenever the budget is exceeded, and an entry costing
// more than the whole budget is not kept, as QCache does.
class RecentlyUsed
{
public:
    explicit RecentlyUsed(qsizetype maxCost)
        : m_max(maxCost)
    {
        m_entries.push_back(Entry {});
        Rehash(16);
    }
    RecentlyUsed(const RecentlyUsed&) = delete;
    RecentlyUsed& operator=(const RecentlyUsed&) = delete;
    ~RecentlyUsed() { Clear(); }

    qsizetype MaxCost() const { return m_max; }
    qsizetype TotalCost() const { return m_total; }

    // Makes the key's entry the most recent; false when there is none.
    bool Touch(qint64 key)
    {
        const Slot& slot = m_slots[FindSlot(key)];
        if (slot.entry == kNone)
            return false;
        const uint32_t e = slot.entry;
        Entry* entries = m_entries.data();
        if (entries[0].next != e) {
            Entry& entry = entries[e];
            entries[entry.prev].next = entry.next;
            entries[entry.next].prev = entry.prev;
            entry.prev = 0;
            entry.next = entries[0].next;
            entries[entries[0].next].prev = e;
            entries[0].next = e;
        }
        return true;
    }

    bool Contains(qint64 key) const { return m_slots[FindSlot(key)].entry != kNone; }

    // Takes `ref` over as the key's most recent entry, the least recent
    // entries going first to make room for its cost.
    void Insert(qint64 key, UT_CacheablePtrRefBase* ref, qsizetype cost)
    {
        if (cost > m_max) {
            Remove(key);
            delete ref;
            return;
        }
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
        Entry& entry = m_entries[e];
        entry.key = key;
        entry.ref = ref;
        entry.cost = cost;
        entry.prev = 0;
        entry.next = m_entries[0].next;
        m_entries[m_entries[0].next].prev = e;
        m_entries[0].next = e;
        m_slots[at] = {static_cast<uint32_t>(key), e};
        ++m_count;
        m_total += cost;
    }

    bool Remove(qint64 key)
    {
        const size_t at = FindSlot(key);
        if (m_slots[at].entry == kNone)
            return false;
        // The entry is gone before its reference is dropped, which may
        // reach back into the manager.
        delete Detach(at);
        return true;
    }

    void SetMaxCost(qsizetype maxCost)
    {
        m_max = maxCost;
        Trim(m_max);
    }

    // Drops every reference, least recent first, once the table is empty.
    void Clear()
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

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Entry
    {
        qint64 key = 0;
        UT_CacheablePtrRefBase* ref = nullptr;
        qsizetype cost = 0;
        uint32_t prev = 0;
        uint32_t next = 0;
    };
    // A slot keeps the low half of its key, so that a probe reads entries
    // only for a likely match: the table stays small enough for the nearer
    // cache levels.
    struct Slot
    {
        uint32_t keyLow;
        uint32_t entry;
    };

    size_t Home(qint64 key) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    // The slot holding the key, or the empty slot that ends its probe.
    size_t FindSlot(qint64 key) const
    {
        const auto low = static_cast<uint32_t>(key);
        size_t at = Home(key);
        while (m_slots[at].entry != kNone && (m_slots[at].keyLow != low || m_entries[m_slots[at].entry].key != key))
            at = (at + 1) & m_mask;
        return at;
    }

    void Rehash(size_t slots)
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
            size_t at = Home(m_entries[slot.entry].key);
            while (m_slots[at].entry != kNone)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    // Takes the entry of a slot out of the table and the ring; its reference
    // is the caller's to drop.
    UT_CacheablePtrRefBase* Detach(size_t at)
    {
        const uint32_t e = m_slots[at].entry;
        Entry& entry = m_entries[e];
        m_entries[entry.prev].next = entry.next;
        m_entries[entry.next].prev = entry.prev;
        m_total -= entry.cost;
        UT_CacheablePtrRefBase* ref = std::exchange(entry.ref, nullptr);
        m_free.push_back(e);
        --m_count;
        // Later slots of the probe run move back over the hole unless
        // their home lies after it.
        size_t hole = at;
        for (size_t next = (hole + 1) & m_mask; m_slots[next].entry != kNone; next = (next + 1) & m_mask) {
            const size_t home = Home(m_entries[m_slots[next].entry].key);
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (stays)
                continue;
            m_slots[hole] = m_slots[next];
            hole = next;
        }
        m_slots[hole].entry = kNone;
        return ref;
    }

    void Trim(qsizetype maxCost)
    {
        while (m_entries[0].prev != 0 && m_total > maxCost)
            delete Detach(FindSlot(m_entries[m_entries[0].prev].key));
    }

    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_free;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    unsigned m_shift = 64;
    size_t m_count = 0;
    qsizetype m_max;
    qsizetype m_total = 0;
};

} // namespace

struct UT_SimpleCacheMgr::Caches
{
    using Cache = RecentlyUsed;
    std::map<int, std::unique_ptr<Cache>> byType;
    // The cache of the type used last: uses mostly come in runs of one
    // payload type, which then skip the look-up of the type. Caches are
    // only ever destroyed all together (Clear), which forgets it.
    int lastType = 0;
    Cache* lastCache = nullptr;

    Cache* Find(int type)
    {
        if (lastCache && type == lastType)
            return lastCache;
        const auto it = byType.find(type);
        if (it == byType.end())
            return nullptr;
        lastType = type;
        lastCache = it->second.get();
        return lastCache;
    }
};

namespace {

// Whole units, at least 1.
qsizetype BudgetUnits(int64_t bytes)
{
    const int64_t units = bytes / UT_SimpleCacheMgr::kUnitBytes;
    return units < 2 ? 1 : static_cast<qsizetype>(units);
}

// The first use of a payload: a new entry pinning it. Kept out of the path
// of the uses that find their entry, which are by far the most.
Q_NEVER_INLINE void InsertEntry(RecentlyUsed& cache, qint64 key, const UT_CacheablePtrInterface* payload)
{
    qsizetype cost = static_cast<qsizetype>(payload->Size() / static_cast<double>(UT_SimpleCacheMgr::kUnitBytes));
    if (cost == 0)
        cost = 1;
    // The new reference pins the payload before the old entry goes, so
    // replacing the entry never swaps the payload out.
    cache.Insert(key, payload->CreateRef(), cost);
}

} // namespace

UT_SimpleCacheMgr* UT_SimpleCacheMgr::Instance()
{
    // Never destroyed: its references would swap payloads out during exit.
    static UT_SimpleCacheMgr* const s_instance = new UT_SimpleCacheMgr;
    return s_instance;
}

UT_SimpleCacheMgr::UT_SimpleCacheMgr()
    : m_caches(std::make_unique<Caches>())
{ }

UT_SimpleCacheMgr::~UT_SimpleCacheMgr() = default;

void UT_SimpleCacheMgr::SetMaximumMemoryUsage(int type, int64_t bytes)
{
    const qsizetype units = BudgetUnits(bytes);
    auto& cache = m_caches->byType[type];
    if (!cache)
        cache = std::make_unique<Caches::Cache>(units);
    else
        cache->SetMaxCost(units);
}

void UT_SimpleCacheMgr::SetMaximumTotalMemoryUsage(int64_t bytes)
{
    if (m_caches->byType.empty())
        return;
    const qsizetype share = BudgetUnits(bytes) / static_cast<qsizetype>(m_caches->byType.size());
    for (auto& [type, cache] : m_caches->byType)
        cache->SetMaxCost(share);
}

void UT_SimpleCacheMgr::ReferenceIsUsed(int type, const UT_Id& id, const UT_CacheablePtrInterface* payload)
{
    Caches::Cache* cache = m_caches->Find(type);
    if (Q_UNLIKELY(!cache)) {
        qWarning("UT_SimpleCacheMgr: cache type %d has no budget; the use is not recorded", type);
        return;
    }
    const qint64 key = id.GetValue();
    // An entry already pins the payload, at the same cost (a pointer's size
    // changes only by Assign, whose Reset drops the entry): making it the
    // most recent has the outcome of replacing it.
    if (Q_LIKELY(cache->Touch(key)))
        return;
    InsertEntry(*cache, key, payload);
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
    m_caches->lastCache = nullptr;
    m_caches->byType.clear();
}

#pragma once

#include "UT_Id.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class UT_CacheablePtrInterface;
class UT_CacheablePtrRefBase;

// The memory cache: per cache type, one pinning reference to each recently
// used payload, kept within a budget counted in units of 100,000 bytes; the
// least recently used go first. Dropping the last reference to a payload
// swaps it out to the disk cache. Main thread only; never destroyed.
class UT_SimpleCacheMgr
{
public:
    static constexpr int64_t kUnitBytes = 100000;

    // Inline, as is a use that finds its entry: the most frequent calls
    // into the memory cache stay out of the library's call table.
    static UT_SimpleCacheMgr* Instance() { return s_instance ? s_instance : CreateInstance(); }

    // One type's budget (at least 1 unit); creates the type's cache on first call.
    void SetMaximumMemoryUsage(int type, int64_t bytes);
    // Shares a total budget (at least 1 unit) among the types that exist;
    // a share may be 0 units.
    void SetMaximumTotalMemoryUsage(int64_t bytes);
    // Keeps a reference to the payload as its type's most recent entry. A
    // type without a budget keeps nothing.
    void ReferenceIsUsed(int type, const UT_CacheablePtrInterface* payload);
    // The same, for a caller that holds the payload's id (payload->Id()).
    void ReferenceIsUsed(int type, const UT_Id& id, const UT_CacheablePtrInterface* payload)
    {
        // An entry already pins the payload, at the same cost (a pointer's
        // size changes only by Assign, whose Reset drops the entry): making
        // it the most recent has the outcome of replacing it.
        if (Q_LIKELY(m_lastCache && type == m_lastType && m_lastCache->Touch(id.GetValue())))
            return;
        AddUse(type, id, payload);
    }
    // Drops the payload's entry from the first type (ascending) that has it.
    void Removed(const UT_Id& id);

    // Maximum and total cost of a type in units; -1 for a type without a cache.
    int64_t GetMaximumCost(int type) const;
    int64_t GetTotalCost(int type) const;
    bool Contains(int type, const UT_Id& id) const;
    // Forgets every type and reference (tests start from an empty manager).
    void Clear();

private:
    // One type's recently used references within a budget of costs: an
    // open-addressed table (linear probing, removal by shifting back) from
    // key to entry, the entries in one array, linked in a ring in order of
    // use (entry 0 is the ring's head: its next is the most recent, its
    // previous the least). A use that finds its entry allocates nothing.
    // The least recent go first whenever the budget is exceeded, and an
    // entry costing more than the whole budget is not kept, as QCache does.
    class RecentlyUsed
    {
    public:
        explicit RecentlyUsed(qsizetype maxCost);
        RecentlyUsed(const RecentlyUsed&) = delete;
        RecentlyUsed& operator=(const RecentlyUsed&) = delete;
        ~RecentlyUsed();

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
        void Insert(qint64 key, UT_CacheablePtrRefBase* ref, qsizetype cost);
        bool Remove(qint64 key);
        void SetMaxCost(qsizetype maxCost);
        // Drops every reference, least recent first, once the table is empty.
        void Clear();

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
        // A slot keeps the low half of its key, so that a probe reads
        // entries only for a likely match: the table stays small enough for
        // the nearer cache levels.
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
        void Rehash(size_t slots);
        // Takes the entry of a slot out of the table and the ring; its
        // reference is the caller's to drop.
        UT_CacheablePtrRefBase* Detach(size_t at);
        void Trim(qsizetype maxCost);

        std::vector<Entry> m_entries;
        std::vector<uint32_t> m_free;
        std::vector<Slot> m_slots;
        size_t m_mask = 0;
        unsigned m_shift = 64;
        size_t m_count = 0;
        qsizetype m_max;
        qsizetype m_total = 0;
    };

    UT_SimpleCacheMgr();
    ~UT_SimpleCacheMgr();
    static UT_SimpleCacheMgr* CreateInstance();
    // A use the inline path did not settle: another type, or a payload
    // without an entry yet.
    void AddUse(int type, const UT_Id& id, const UT_CacheablePtrInterface* payload);
    RecentlyUsed* Find(int type);

    static UT_SimpleCacheMgr* s_instance;
    struct Caches;
    std::unique_ptr<Caches> m_caches;
    // The cache of the type used last: uses mostly come in runs of one
    // payload type, which then skip the look-up of the type. Caches are
    // only ever destroyed all together (Clear), which forgets it.
    int m_lastType = 0;
    RecentlyUsed* m_lastCache = nullptr;
};

#pragma once

#include "UT_Id.h"

#include <cstdint>
#include <memory>

class UT_CacheablePtrInterface;

// The memory cache: per cache type, one pinning reference to each recently
// used payload, kept within a budget counted in units of 100,000 bytes; the
// least recently used go first. Dropping the last reference to a payload
// swaps it out to the disk cache. Main thread only; never destroyed.
class UT_SimpleCacheMgr
{
public:
    static constexpr int64_t kUnitBytes = 100000;

    static UT_SimpleCacheMgr* Instance();

    // One type's budget (at least 1 unit); creates the type's cache on first call.
    void SetMaximumMemoryUsage(int type, int64_t bytes);
    // Shares a total budget (at least 1 unit) among the types that exist;
    // a share may be 0 units.
    void SetMaximumTotalMemoryUsage(int64_t bytes);
    // Keeps a reference to the payload as its type's most recent entry. A
    // type without a budget keeps nothing.
    void ReferenceIsUsed(int type, const UT_CacheablePtrInterface* payload);
    // The same, for a caller that holds the payload's id (payload->Id()).
    void ReferenceIsUsed(int type, const UT_Id& id, const UT_CacheablePtrInterface* payload);
    // Drops the payload's entry from the first type (ascending) that has it.
    void Removed(const UT_Id& id);

    // Maximum and total cost of a type in units; -1 for a type without a cache.
    int64_t GetMaximumCost(int type) const;
    int64_t GetTotalCost(int type) const;
    bool Contains(int type, const UT_Id& id) const;
    // Forgets every type and reference (tests start from an empty manager).
    void Clear();

private:
    UT_SimpleCacheMgr();
    ~UT_SimpleCacheMgr();
    struct Caches;
    std::unique_ptr<Caches> m_caches;
};

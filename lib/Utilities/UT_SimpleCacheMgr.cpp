#include "UT_SimpleCacheMgr.h"

#include "UT_CacheablePtr.h"

#include <QCache>
#include <QtGlobal>

#include <map>

struct UT_SimpleCacheMgr::Caches
{
    using Cache = QCache<qint64, UT_CacheablePtrRefBase>;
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
Q_NEVER_INLINE void InsertEntry(
    QCache<qint64, UT_CacheablePtrRefBase>& cache, qint64 key, const UT_CacheablePtrInterface* payload)
{
    qsizetype cost = static_cast<qsizetype>(payload->Size() / static_cast<double>(UT_SimpleCacheMgr::kUnitBytes));
    if (cost == 0)
        cost = 1;
    // The new reference pins the payload before the old entry goes, so
    // replacing the entry never swaps the payload out.
    cache.insert(key, payload->CreateRef(), cost);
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
        cache->setMaxCost(units);
}

void UT_SimpleCacheMgr::SetMaximumTotalMemoryUsage(int64_t bytes)
{
    if (m_caches->byType.empty())
        return;
    const qsizetype share = BudgetUnits(bytes) / static_cast<qsizetype>(m_caches->byType.size());
    for (auto& [type, cache] : m_caches->byType)
        cache->setMaxCost(share);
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
    // most recent, which object() does, has the outcome of replacing it.
    if (Q_LIKELY(cache->object(key) != nullptr))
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
        if (cache->remove(id.GetValue()))
            return;
    }
}

int64_t UT_SimpleCacheMgr::GetMaximumCost(int type) const
{
    const auto it = m_caches->byType.find(type);
    return it == m_caches->byType.end() ? -1 : it->second->maxCost();
}

int64_t UT_SimpleCacheMgr::GetTotalCost(int type) const
{
    const auto it = m_caches->byType.find(type);
    return it == m_caches->byType.end() ? -1 : it->second->totalCost();
}

bool UT_SimpleCacheMgr::Contains(int type, const UT_Id& id) const
{
    const auto it = m_caches->byType.find(type);
    return it != m_caches->byType.end() && it->second->contains(id.GetValue());
}

void UT_SimpleCacheMgr::Clear()
{
    // Emptied one by one: dropping a reference may reach back into the manager.
    for (auto& [type, cache] : m_caches->byType)
        cache->clear();
    m_caches->lastCache = nullptr;
    m_caches->byType.clear();
}

#include "AS_DopeSheetRenderData.h"

#include "AS_BaseLevelElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

uint32_t ElementPrimeOrder(const AS_BaseLevelElement* element)
{
    if (!element)
        return 1;
    switch (element->GetElementType()) {
    case AS_BaseLevelElement::kElementType0:
        return 1;
    case AS_BaseLevelElement::kElementType1:
        return 4;
    default:
        return 0;
    }
}

} // namespace

AS_DopeSheetRenderData::LevelInfo::LevelInfo()
{
    static constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::memcpy(m_matrix.m, kIdentity, sizeof kIdentity);
    std::memcpy(m_pegMatrix.m, kIdentity, sizeof kIdentity);
    std::memcpy(m_shadowMatrix.m, kIdentity, sizeof kIdentity);
}

namespace {

uint32_t PrimeOrderOf(const AS_DopeSheetRenderData::LevelInfo& entry)
{
    if (!entry.m_level)
        return 1;
    switch (entry.m_level->GetLevelType()) {
    case kVectorDrawingLevel:
    case kBitmapDrawingLevel:
    case kMediaLinkLevel:
        return ElementPrimeOrder(entry.m_level->AsLevelElement());
    case kSoundLevel:
        return 5;
    case kPegLevel:
        return 2;
    case kCameraLevel:
        return 3;
    case kEffectLevel:
        return static_cast<uint32_t>(entry.m_primeOrder);
    case kParamGroupLevel:
        return 0;
    }
    return 1;
}

// `from` copied over `to` sixteen bytes at a time: the compiler copies a
// block of this size with a string move, whose start-up costs more than the
// copy itself.
inline void CopyEntry(AS_DopeSheetRenderData::LevelInfo& to, const AS_DopeSheetRenderData::LevelInfo& from)
{
    using LevelInfo = AS_DopeSheetRenderData::LevelInfo;
    static_assert(std::is_trivially_copyable_v<LevelInfo>);
    using Block = uint64_t __attribute__((vector_size(16)));
    constexpr std::size_t kBlocks = sizeof(LevelInfo) / sizeof(Block);
    constexpr std::size_t kTail = sizeof(LevelInfo) % sizeof(Block);
    char* out = reinterpret_cast<char*>(&to);
    const char* in = reinterpret_cast<const char*>(&from);
    Block blocks[kBlocks];
#pragma GCC unroll 32
    for (std::size_t i = 0; i < kBlocks; ++i)
        std::memcpy(&blocks[i], in + i * sizeof(Block), sizeof(Block));
#pragma GCC unroll 32
    for (std::size_t i = 0; i < kBlocks; ++i)
        std::memcpy(out + i * sizeof(Block), &blocks[i], sizeof(Block));
    if constexpr (kTail != 0)
        std::memcpy(out + kBlocks * sizeof(Block), in + kBlocks * sizeof(Block), kTail);
}

// floor(v), the same value and sign as std::floor gives, without the
// library's general sequence for the values depths take.
inline double Floor(double v)
{
    // Below 2^52 in magnitude the truncation fits an integer; larger values,
    // infinities and NaN have no fraction to drop or are handled by floor.
    if (!(std::fabs(v) < 4503599627370496.0))
        return std::floor(v);
    double f = static_cast<double>(static_cast<int64_t>(v));
    if (f > v)
        f -= 1.0;
    // floor keeps the sign of its argument, zeros included.
    return std::copysign(f, v);
}

inline float RoundedDepth(const VS_Matrix& matrix)
{
    const double z = matrix.m[3][2];
    const double rounded = Floor(z * 1024.0 + 0.5) * (1.0 / 1024.0);
    // A depth that is no number sorts as 0, so that the order stays total.
    return std::isnan(rounded) ? 0.0f : static_cast<float>(rounded);
}

} // namespace

uint32_t AS_DopeSheetRenderData::LevelInfo::CalculatePrimeOrder() const
{
    return PrimeOrderOf(*this);
}

bool AS_DopeSheetRenderData::LevelInfo::NeedDepthClipping() const
{
    if (!m_level || m_level->GetLevelType() == kEffectLevel)
        return false;
    return m_level->AsLevelElement() == nullptr;
}

float AS_DopeSheetRenderData::LevelInfo::GetRoundedDepth() const
{
    return RoundedDepth(m_matrix);
}

inline AS_DopeSheetRenderData::RenderingList::SortKey AS_DopeSheetRenderData::RenderingList::MakeKey(
    const LevelInfo& entry, uint32_t prime, uint32_t slot, uint32_t turn)
{
    // Masked entries come before every ordinary one and go by tree order;
    // ordinary ones by prime order, depth (ordinary elements only) and then
    // later nodes first.
    if (entry.m_maskGroup != 0)
        return {entry.m_maskGroup, 0, 0.0f, entry.m_nodeIndex, slot, turn};
    const float depth = prime == 1 ? RoundedDepth(entry.m_matrix) : 0.0f;
    return {std::numeric_limits<int64_t>::max(), prime, depth, -int64_t(entry.m_nodeIndex), slot, turn};
}

inline AS_DopeSheetRenderData::RenderingList::SortKey AS_DopeSheetRenderData::RenderingList::MakeKey(
    const LevelInfo& entry, uint32_t slot, uint32_t turn)
{
    return MakeKey(entry, entry.m_maskGroup != 0 ? 0 : PrimeOrderOf(entry), slot, turn);
}

inline bool AS_DopeSheetRenderData::RenderingList::Less(const SortKey& a, const SortKey& b)
{
    if (a.m_group != b.m_group)
        return a.m_group < b.m_group;
    if (a.m_prime != b.m_prime)
        return a.m_prime < b.m_prime;
    if (a.m_depth != b.m_depth)
        return a.m_depth < b.m_depth;
    return a.m_node < b.m_node;
}

bool AS_DopeSheetRenderData::LevelInfo::operator<(const LevelInfo& other) const
{
    return RenderingList::Less(RenderingList::MakeKey(*this, 0, 0), RenderingList::MakeKey(other, 0, 0));
}

void AS_DopeSheetRenderData::RenderingList::insert(const LevelInfo& entry)
{
    Store(entry, entry.m_maskGroup != 0 ? 0 : PrimeOrderOf(entry));
}

void AS_DopeSheetRenderData::RenderingList::insert(const LevelInfo& entry, const AS_BaseLevelElement* element)
{
    Store(entry, ElementPrimeOrder(element));
}

[[gnu::always_inline]] inline void AS_DopeSheetRenderData::RenderingList::Store(const LevelInfo& entry, uint32_t prime)
{
    const std::size_t turn = m_count++;
    // Where the last order put this turn's entry; past the turns it named,
    // the storage after them.
    const std::size_t slot = turn < m_places.size() ? m_places[turn] : turn;
    if (slot >= m_entries.size())
        Grow(slot);
    CopyEntry(m_entries[slot], entry);
    m_keys[slot] = MakeKey(entry, prime, static_cast<uint32_t>(slot), static_cast<uint32_t>(turn));
    m_ordered = false;
}

void AS_DopeSheetRenderData::RenderingList::Grow(std::size_t slot)
{
    const std::size_t size = std::max(slot + 1, m_places.size());
    m_entries.resize(size);
    m_keys.resize(size);
}

void AS_DopeSheetRenderData::RenderingList::clear()
{
    m_count = 0;
    m_ordered = true;
}

void AS_DopeSheetRenderData::RenderingList::reserve(std::size_t n)
{
    m_entries.reserve(n);
    m_keys.reserve(n);
    m_scratch.reserve(n);
    m_scratchKeys.reserve(n);
}

void AS_DopeSheetRenderData::RenderingList::swap(RenderingList& other)
{
    m_entries.swap(other.m_entries);
    std::swap(m_count, other.m_count);
    m_keys.swap(other.m_keys);
    m_places.swap(other.m_places);
    std::swap(m_ordered, other.m_ordered);
}

void AS_DopeSheetRenderData::RenderingList::Order() const
{
    if (m_ordered)
        return;
    const std::size_t n = m_count;
    // Every turn went where the last order put it, so the first n places
    // hold the keys. Strictly ordered keys admit one order only, which the
    // sort below would give too, with nothing dropped.
    if (m_places.size() == n) {
        bool strict = true;
        for (std::size_t i = 1; i < n && strict; ++i)
            strict = Less(m_keys[i - 1], m_keys[i]);
        // The keys keep the turns they came in: entries added before the
        // next reading come after all of them, and equal keys cannot stand
        // among strictly ordered ones.
        if (strict) {
            m_ordered = true;
            return;
        }
    }
    // The keys by turn.
    m_scratchKeys.resize(n);
    for (std::size_t turn = 0; turn < n; ++turn)
        m_scratchKeys[turn] = m_keys[turn < m_places.size() ? m_places[turn] : turn];
    // Equal keys keep the entry of the earlier turn, as a set would.
    std::sort(m_scratchKeys.begin(), m_scratchKeys.end(), [](const SortKey& a, const SortKey& b) {
        if (Less(a, b))
            return true;
        if (Less(b, a))
            return false;
        return a.m_turn < b.m_turn;
    });
    m_scratch.clear();
    m_places.assign(n, 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (kept > 0 && !Less(m_scratchKeys[kept - 1], m_scratchKeys[i]))
            continue;
        m_places[m_scratchKeys[i].m_turn] = static_cast<uint32_t>(kept);
        m_scratch.push_back(m_entries[m_scratchKeys[i].m_slot]);
        m_scratchKeys[kept] = m_scratchKeys[i];
        m_scratchKeys[kept].m_slot = static_cast<uint32_t>(kept);
        m_scratchKeys[kept].m_turn = static_cast<uint32_t>(kept);
        ++kept;
    }
    // With a duplicate dropped the places no longer name every turn.
    if (kept != n)
        m_places.clear();
    m_scratchKeys.resize(kept);
    m_keys.swap(m_scratchKeys);
    m_entries.swap(m_scratch);
    m_count = kept;
    // The next frame fills the storage again up to the turns it names.
    m_keys.reserve(n);
    m_ordered = true;
}

std::size_t AS_DopeSheetRenderData::RenderingList::size() const
{
    Order();
    return m_count;
}

AS_DopeSheetRenderData::RenderingList::const_iterator AS_DopeSheetRenderData::RenderingList::begin() const
{
    Order();
    return m_entries.cbegin();
}

AS_DopeSheetRenderData::RenderingList::const_iterator AS_DopeSheetRenderData::RenderingList::end() const
{
    Order();
    return m_entries.cbegin() + std::ptrdiff_t(m_count);
}

AS_DopeSheetRenderData::RenderingList::const_reverse_iterator AS_DopeSheetRenderData::RenderingList::rbegin() const
{
    return const_reverse_iterator(end());
}

AS_DopeSheetRenderData::RenderingList::const_reverse_iterator AS_DopeSheetRenderData::RenderingList::rend() const
{
    return const_reverse_iterator(begin());
}

const AS_DopeSheetRenderData::LevelInfo& AS_DopeSheetRenderData::RenderingList::operator[](std::size_t n) const
{
    Order();
    return m_entries[n];
}

AS_DopeSheetRenderData::~AS_DopeSheetRenderData() = default;

void AS_DopeSheetRenderData::Clear()
{
    // Spares are taken from the back: the list made first is made first
    // again, and finds what it kept of its last frame.
    for (auto it = m_nestedRenderData.rbegin(); it != m_nestedRenderData.rend(); ++it) {
        (*it)->Clear();
        m_spareRenderData.push_back(std::move(*it));
    }
    m_nestedRenderData.clear();
    m_boundingCube.Reset();
    m_renderingList.clear();
}

AS_DopeSheetRenderData* AS_DopeSheetRenderData::CreateNestedRenderData()
{
    std::unique_ptr<AS_DopeSheetRenderData> nested;
    if (m_spareRenderData.empty()) {
        nested = std::make_unique<AS_DopeSheetRenderData>();
    } else {
        nested = std::move(m_spareRenderData.back());
        m_spareRenderData.pop_back();
    }
    nested->m_paletteList = m_paletteList;
    nested->m_scene = m_scene;
    nested->m_frame = m_frame;
    m_nestedRenderData.push_back(std::move(nested));
    return m_nestedRenderData.back().get();
}

void AS_DopeSheetRenderData::Merge(AS_DopeSheetRenderData& other, unsigned offset)
{
    if (&other == this)
        return;
    for (const LevelInfo& entry : other.m_renderingList) {
        LevelInfo moved = entry;
        moved.m_nodeIndex = static_cast<int32_t>(static_cast<uint32_t>(entry.m_nodeIndex) + offset);
        if (moved.m_nestedData == &other)
            moved.m_nestedData = this;
        m_renderingList.insert(moved);
    }
    for (auto& nested : other.m_nestedRenderData)
        m_nestedRenderData.push_back(std::move(nested));
    other.m_nestedRenderData.clear();
    other.Clear();
}

#include "AS_CompositionOrder.h"

#include "AS_DopeSheetLevelObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

#include <algorithm>
#include <climits>

template <> const uint16_t CPersistentType<AS_SPCompositionOrder>::s_id = DB_ClassId::AS_SPCompositionOrder;
static CPersistentType<AS_SPCompositionOrder> s_spOrderType(DB_ClassName::AS_SPCompositionOrder);
template <> const uint16_t CPersistentType<AS_DSCompositionOrder>::s_id = DB_ClassId::AS_DSCompositionOrder;
static CPersistentType<AS_DSCompositionOrder> s_dsOrderType(DB_ClassName::AS_DSCompositionOrder);

namespace {
constexpr int32_t kShowChildElementsVersion = 53;
} // namespace

void AS_CompositionOrder::Load(CPersistentStore& store)
{
    const bool showChildStored = store.GetFileVersion() >= kShowChildElementsVersion;
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(count) * (showChildStored ? 12u : 11u));
    std::vector<Node> nodes = m_nodes;
    for (int32_t i = 0; i < count; ++i) {
        Node node;
        store >> node.m_levelId >> node.m_visible >> node.m_depth >> node.m_collapsed;
        if (showChildStored)
            store >> node.m_showChildElements;
        store >> node.m_sceneVisible;
        const int32_t previous = nodes.empty() ? 0 : nodes.back().m_depth;
        if (node.m_depth < 1 || node.m_depth > previous + 1)
            store.ThrowUnexpectedData();
        nodes.push_back(node);
    }
    m_nodes = std::move(nodes);
    m_frameRangeStale = true;
}

void AS_CompositionOrder::Store(CPersistentStore& store) const
{
    store << static_cast<int32_t>(m_nodes.size());
    for (const Node& node : m_nodes) {
        store << node.m_levelId << node.m_visible << node.m_depth << node.m_collapsed;
        if (store.GetFileVersion() >= kShowChildElementsVersion)
            store << node.m_showChildElements;
        store << node.m_sceneVisible;
    }
}

void AS_CompositionOrder::AddLevel(const DopeSheetLevelId& id, bool visible)
{
    Node node;
    node.m_levelId = id;
    node.m_visible = visible;
    m_nodes.insert(m_nodes.begin(), node);
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelPtr(int i) const
{
    return m_dopeSheet ? m_dopeSheet->GetLevelPtr(m_nodes[i].m_levelId) : nullptr;
}

int AS_CompositionOrder::GetIdxFromLevelId(const DopeSheetLevelId& id) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].m_levelId == id)
            return static_cast<int>(i);
    return -1;
}

int AS_CompositionOrder::BranchEnd(int i) const
{
    int end = i + 1;
    while (end < GetSize() && m_nodes[end].m_depth > m_nodes[i].m_depth)
        ++end;
    return end;
}

int AS_CompositionOrder::DeleteLevel(const DopeSheetLevelId& id)
{
    const int i = GetIdxFromLevelId(id);
    if (i < 0)
        return -1;
    m_nodes.erase(m_nodes.begin() + i, m_nodes.begin() + BranchEnd(i));
    return 0;
}

void AS_CompositionOrder::ReorderLevel(int src, int dst, bool)
{
    const int end = BranchEnd(src);
    std::vector<Node> branch(m_nodes.begin() + src, m_nodes.begin() + end);
    m_nodes.erase(m_nodes.begin() + src, m_nodes.begin() + end);
    const int count = end - src;
    const int at = dst > src ? dst - count : dst;
    m_nodes.insert(m_nodes.begin() + std::clamp(at, 0, GetSize()), branch.begin(), branch.end());
}

void AS_CompositionOrder::GetFrameRange(int& first, int& last)
{
    if (m_frameRangeStale) {
        m_frameRangeStale = false;
        int f = INT_MAX;
        int l = -1;
        for (int i = 0; i < GetSize(); ++i) {
            const AS_DopeSheetLevelObj* level = m_nodes[i].m_sceneVisible ? GetLevelPtr(i) : nullptr;
            if (!level || level->Range() <= 0 || level->LastDrawableFrame() == -1)
                continue;
            f = std::min(f, level->FirstFrame());
            l = std::max(l, level->LastFrame());
        }
        m_firstFrame = l == -1 ? -1 : f;
        m_lastFrame = l;
    }
    first = m_firstFrame;
    last = m_lastFrame;
}

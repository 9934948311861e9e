/*
 * Keeps the level tree of a dope sheet as one flat list in which each node is followed by its
 * branch and only the depth numbers express parentage. Reorders, reparenting and deletions all go
 * through MoveBranch, which takes a functor that picks the target position and adjusts the cut-out
 * branch. Two index lists, for the drawing and column groups, are derived from the nodes and must
 * be rebuilt whenever nodes move or their column visibility changes. Child scanners walk the same
 * list and leave the skipping of branches to GetNextChild.
 */
#include "AS_CompositionOrder.h"

#include "AS_DopeSheetLevelObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"

#include <algorithm>
#include <climits>

namespace {

// From this file version every node stores its show-child-elements flag.
constexpr int32_t kShowChildElementsVersion = 53;

// Shared by all composition orders; while null, no level is excluded from the drawing group.
AS_BkgAutoExtentionQuery s_bkgQuery = nullptr;

// The group-mask bit of a level's class. Each level class fixes its kind, so
// the kind names the class.
uint32_t ClassBit(AS_DopeSheetLevelType type)
{
    // The results are single bits so that a group mask can combine them: a mask of 9 accepts
    // drawing levels (1) and pegs (8). A type without a case gets 0 and so matches no mask.
    switch (type) {
    case kVectorDrawingLevel:
    case kBitmapDrawingLevel:
        return 1;
    case kCameraLevel:
        return 4;
    case kPegLevel:
        return 8;
    case kSoundLevel:
        return 16;
    case kMediaLinkLevel:
        return 32;
    case kEffectLevel:
        return 64;
    case kParamGroupLevel:
        return 128;
    }
    return 0;
}

// Depths start at 1 and may rise by at most one per step, while they may fall by any amount.
// Depths 1, 2, 3, 1 pass; 1, 3 fails because the node at depth 3 has no parent at depth 2.
bool IsWellFormed(const std::vector<AS_CompositionOrder::Node>& nodes)
{
    int32_t previous = 0;
    for (const auto& node : nodes) {
        if (node.m_depth < 1 || node.m_depth > previous + 1)
            return false;
        previous = node.m_depth;
    }
    return true;
}

bool IsValidGroup(int group)
{
    return group >= AS_COVisIdx::kSceneGroup && group <= AS_COVisIdx::kColumnGroup;
}

} // namespace

void AS_SetBkgAutoExtentionQuery(AS_BkgAutoExtentionQuery query)
{
    // Drawing lists already built keep their entries until the next UpdateVisibleLevels.
    s_bkgQuery = query;
}

// Translates dst into the list that remains once the branch of count nodes at src is cut out. With
// src 1, count 2 and dst 4 the target slides to 2; a dst before src keeps its index.
int AS_CompositionOrder::BaseModifChilds::operator()(int src, int dst, int count)
{
    if (dst == -1)
        return 0;
    return dst > src ? dst - count : dst;
}

// A plain reorder keeps the depths, so MoveBranch accepts it only where the old depths still form
// a tree.
void AS_CompositionOrder::BaseModifChilds::UpdateVect(std::vector<Node>&) { }

int AS_CompositionOrder::ReparentFunc::operator()(int src, int dst, int count)
{
    const int p = BaseModifChilds::operator()(src, dst, count);
    // The parent's depth is noted here because UpdateVect receives only the branch. For dst -1
    // there is no parent node, and m_parentDepth keeps the value it had.
    if (dst != -1 && m_nodes && p >= 0 && p < static_cast<int>(m_nodes->size()))
        m_parentDepth = (*m_nodes)[p].m_depth;
    return p;
}

void AS_CompositionOrder::ReparentFunc::UpdateVect(std::vector<Node>& branch)
{
    if (branch.empty())
        return;
    // One offset for the whole branch keeps its inner shape. With a parent depth of 2, a front
    // depth of 4 and a shift of 1, delta is -1 and the front lands at 3.
    const int32_t delta = m_parentDepth - branch.front().m_depth + m_shift;
    for (Node& node : branch)
        node.m_depth += delta;
}

// The position stays src, so children that outlive their parent are put back exactly where the
// branch was cut out.
int AS_CompositionOrder::DeleteFunc::operator()(int src, int, int)
{
    return src;
}

void AS_CompositionOrder::DeleteFunc::UpdateVect(std::vector<Node>& branch)
{
    if (m_withChildren || branch.empty()) {
        branch.clear();
        return;
    }
    // Only the front node goes; its descendants rise one level to close the gap. Deleting the
    // second node of depths 1, 2, 3, 2 this way leaves 1, 2, 2.
    branch.erase(branch.begin());
    for (Node& node : branch)
        --node.m_depth;
}

AS_CompositionOrder::AS_CompositionOrder(CDopeSheetObj* dopeSheet)
    : m_dopeSheet(dopeSheet)
{ }

AS_CompositionOrder::~AS_CompositionOrder() = default;

// Appends the stored nodes to those already present. They are collected in a local list and
// checked first, so a record that fails a check leaves m_nodes unchanged.
void AS_CompositionOrder::Load(CPersistentStore& store)
{
    const bool hasShowChildElements = store.GetFileVersion() >= kShowChildElementsVersion;
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    // Files before version 53 lack one flag byte per node. The 64-bit product cannot overflow, and
    // checking it up front keeps a false count from driving the loop: 10 nodes need 120 bytes, or
    // 110 in older files.
    const uint64_t nodeBytes = hasShowChildElements ? 12 : 11;
    store.RequireRemaining(uint64_t(count) * nodeBytes);
    std::vector<Node> nodes;
    // The first new node continues the existing list, so its depth is judged against the last node
    // there; in an empty list it must be 1.
    int32_t previousDepth = m_nodes.empty() ? 0 : m_nodes.back().m_depth;
    for (int32_t i = 0; i < count; ++i) {
        Node node;
        store >> node.m_levelId >> node.m_visible >> node.m_depth >> node.m_collapsed;
        if (hasShowChildElements)
            store >> node.m_showChildElements;
        store >> node.m_sceneVisible;
        // A tree read from outside must be well formed before any walk
        // trusts its depths.
        if (node.m_depth < 1 || node.m_depth > previousDepth + 1 || node.m_depth > kMaxLevelDepth)
            store.ThrowUnexpectedData();
        previousDepth = node.m_depth;
        nodes.push_back(node);
    }
    // Without a dope sheet the ids cannot be resolved yet; CheckLevelIds makes the same test
    // later, and SetDopeSheet builds the index lists.
    if (m_dopeSheet) {
        for (const Node& node : nodes) {
            if (!m_dopeSheet->GetLevelPtr(node.m_levelId))
                store.ThrowUnexpectedData();
        }
    }
    m_nodes.insert(m_nodes.end(), nodes.begin(), nodes.end());
    if (m_dopeSheet)
        UpdateVisibleLevels();
}

// Field order and the version test must mirror Load, with the show-child-elements flag between the
// collapsed and scene-visible flags.
void AS_CompositionOrder::Store(CPersistentStore& store) const
{
    const bool hasShowChildElements = store.GetFileVersion() >= kShowChildElementsVersion;
    store << static_cast<int32_t>(m_nodes.size());
    for (const Node& node : m_nodes) {
        store << node.m_levelId << node.m_visible << node.m_depth << node.m_collapsed;
        if (hasShowChildElements)
            store << node.m_showChildElements;
        store << node.m_sceneVisible;
    }
}

void AS_CompositionOrder::Update(CPersistentStore& store)
{
    std::vector<Node> previous;
    // Emptying m_nodes first makes Load replace the tree instead of appending to it. If Load
    // rejects the record, the old nodes return, and the index lists still fit them because Load
    // rebuilds those only after its checks.
    previous.swap(m_nodes);
    try {
        Load(store);
    } catch (...) {
        m_nodes.swap(previous);
        throw;
    }
}

void AS_CompositionOrder::CheckLevelIds() const
{
    for (const Node& node : m_nodes) {
        if (!m_dopeSheet || !m_dopeSheet->GetLevelPtr(node.m_levelId))
            throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
    }
}

void AS_CompositionOrder::AddLevel(const DopeSheetLevelId& id, bool visible)
{
    Node node;
    node.m_levelId = id;
    node.m_visible = visible;
    // Insertion at the front moves every existing node up by one index, so the stored index lists
    // have to be rebuilt.
    m_nodes.insert(m_nodes.begin(), node);
    UpdateVisibleLevels();
}

void AS_CompositionOrder::SetDopeSheet(CDopeSheetObj* dopeSheet)
{
    m_dopeSheet = dopeSheet;
    // List membership depends on level types looked up through the sheet; with a null sheet both
    // lists end up empty.
    UpdateVisibleLevels();
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelPtr(int i) const
{
    return m_dopeSheet ? m_dopeSheet->GetLevelPtr(m_nodes[i].m_levelId) : nullptr;
}

int AS_CompositionOrder::GetIdxFromLevelId(DopeSheetLevelId id) const
{
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].m_levelId == id)
            return static_cast<int>(i);
    }
    return -1;
}

// Decides by the level's kind alone, without looking at the node's own visibility flags. An
// unknown group, a missing sheet or an id the sheet cannot resolve gives false.
bool AS_CompositionOrder::IsSupportVisible(int group, DopeSheetLevelId id) const
{
    if (!IsValidGroup(group) || !m_dopeSheet)
        return false;
    const AS_DopeSheetLevelObj* level = m_dopeSheet->GetLevelPtr(id);
    if (!level || (ClassBit(level->GetLevelType()) & m_groupMasks[group]) == 0)
        return false;
    if (group == AS_COVisIdx::kDrawingGroup && s_bkgQuery && s_bkgQuery(id))
        return false;
    return true;
}

bool AS_CompositionOrder::IsVisible(int group, int i) const
{
    const Node& node = m_nodes[i];
    if (!IsSupportVisible(group, node.m_levelId))
        return false;
    switch (group) {
    case AS_COVisIdx::kSceneGroup:
        return node.m_sceneVisible;
    case AS_COVisIdx::kAllGroup:
    case AS_COVisIdx::kDrawingGroup:
        return true;
    case AS_COVisIdx::kColumnGroup:
        return node.m_visible;
    }
    return false;
}

void AS_CompositionOrder::SetVisible(int group, int i, bool b)
{
    if (group == AS_COVisIdx::kSceneGroup) {
        m_nodes[i].m_sceneVisible = b;
    } else if (group == AS_COVisIdx::kColumnGroup) {
        // Column visibility spreads to the whole branch, whereas the scene flag above changes one
        // node and needs no rebuild, since the index lists do not depend on it.
        const int end = SubtreeEnd(i);
        for (int k = i; k < end; ++k)
            m_nodes[k].m_visible = b;
        UpdateVisibleLevels();
    }
}

// Both lists hold indices into m_nodes, not ids, so they go stale as soon as nodes move. They are
// filled in ascending order, which GetVisIdxFromIdx relies on to stop early.
void AS_CompositionOrder::UpdateVisibleLevels()
{
    m_group3.clear();
    m_group2.clear();
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        if (!node.m_visible)
            continue;
        if (IsSupportVisible(AS_COVisIdx::kColumnGroup, node.m_levelId))
            m_group3.push_back(static_cast<int32_t>(i));
        if (IsSupportVisible(AS_COVisIdx::kDrawingGroup, node.m_levelId))
            m_group2.push_back(static_cast<int32_t>(i));
    }
}

int AS_CompositionOrder::GetVisibleSize(int group) const
{
    switch (group) {
    case AS_COVisIdx::kSceneGroup:
    case AS_COVisIdx::kAllGroup:
        return GetSize();
    case AS_COVisIdx::kDrawingGroup:
        return static_cast<int>(m_group2.size());
    case AS_COVisIdx::kColumnGroup:
        return static_cast<int>(m_group3.size());
    }
    return 0;
}

bool AS_CompositionOrder::checkVisibilityIndex(const AS_COVisIdx& visIdx, bool strict) const
{
    const int group = visIdx.GetGroup();
    if (!IsValidGroup(group))
        return false;
    // The non-strict form also accepts -1, the index that stands for no entry; strict callers go
    // on to use the index as a subscript.
    const int lower = strict ? 0 : -1;
    return visIdx.GetIndex() >= lower && visIdx.GetIndex() < GetVisibleSize(group);
}

int AS_CompositionOrder::GetIdxFromVisIdx(const AS_COVisIdx& visIdx) const
{
    if (!checkVisibilityIndex(visIdx, true))
        return -1;
    const std::vector<int32_t>* list = GroupList(visIdx.GetGroup());
    // The scene and all groups have no list because they number every node, so there the visible
    // index already is the node index.
    return list ? (*list)[visIdx.GetIndex()] : visIdx.GetIndex();
}

const std::vector<int32_t>* AS_CompositionOrder::GroupList(int group) const
{
    if (group == AS_COVisIdx::kDrawingGroup)
        return &m_group2;
    if (group == AS_COVisIdx::kColumnGroup)
        return &m_group3;
    return nullptr;
}

AS_COVisIdx AS_CompositionOrder::GetVisIdxFromIdx(int group, int i) const
{
    if (group == AS_COVisIdx::kSceneGroup || group == AS_COVisIdx::kAllGroup)
        return AS_COVisIdx(group, i);
    const std::vector<int32_t>* list = GroupList(group);
    if (!list)
        return AS_COVisIdx(group, 0);
    // The list ascends, so the search ends at the first larger entry: in 0, 2, 5 a search for 3
    // stops at 5 and reports -1.
    for (std::size_t k = 0; k < list->size() && (*list)[k] <= i; ++k) {
        if ((*list)[k] == i)
            return AS_COVisIdx(group, static_cast<int32_t>(k));
    }
    return AS_COVisIdx(group, -1);
}

AS_COVisIdx AS_CompositionOrder::GetVisIdxFromLevelId(int group, DopeSheetLevelId id) const
{
    if (group == AS_COVisIdx::kSceneGroup || group == AS_COVisIdx::kAllGroup)
        return AS_COVisIdx(AS_COVisIdx::kAllGroup, GetIdxFromLevelId(id));
    const std::vector<int32_t>* list = GroupList(group);
    if (!list)
        return AS_COVisIdx(group, -1);
    for (std::size_t k = 0; k < list->size(); ++k) {
        if (m_nodes[(*list)[k]].m_levelId == id)
            return AS_COVisIdx(group, static_cast<int32_t>(k));
    }
    return AS_COVisIdx(group, -1);
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelVisiblePtr(const AS_COVisIdx& visIdx) const
{
    const int i = GetIdxFromVisIdx(visIdx);
    return i < 0 ? nullptr : GetLevelPtr(i);
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelVisiblePtr(int group, int index) const
{
    return GetLevelVisiblePtr(AS_COVisIdx(group, index));
}

DopeSheetLevelId AS_CompositionOrder::GetVisibleLevelId(const AS_COVisIdx& visIdx) const
{
    const int i = GetIdxFromVisIdx(visIdx);
    return i < 0 ? DopeSheetLevelId() : m_nodes[i].m_levelId;
}

DopeSheetLevelId AS_CompositionOrder::GetVisibleLevelId(int group, int index) const
{
    return GetVisibleLevelId(AS_COVisIdx(group, index));
}

// The index must name an existing entry, because the result of GetIdxFromVisIdx is used directly
// as a subscript. The same holds for the two methods that follow.
bool AS_CompositionOrder::IsCollapsedVisible(const AS_COVisIdx& visIdx) const
{
    return m_nodes[GetIdxFromVisIdx(visIdx)].m_collapsed;
}

void AS_CompositionOrder::SetCollapsedVisible(const AS_COVisIdx& visIdx, bool b)
{
    m_nodes[GetIdxFromVisIdx(visIdx)].m_collapsed = b;
}

bool AS_CompositionOrder::IsVisibleSceneVisible(const AS_COVisIdx& visIdx) const
{
    return m_nodes[GetIdxFromVisIdx(visIdx)].m_sceneVisible;
}

int AS_CompositionOrder::GetParentIdx(int i) const
{
    if (i < 0 || i >= GetSize())
        return -1;
    const int32_t depth = m_nodes[i].m_depth;
    // The parent is the nearest earlier node with a smaller depth. In depths 1, 2, 3, 2 the last
    // node passes over indices 2 and 1 and finds 0. A top-level node finds none and gives -1.
    for (int k = i - 1; k >= 0; --k) {
        if (m_nodes[k].m_depth < depth)
            return k;
    }
    return -1;
}

int AS_CompositionOrder::GetParentIdx(DopeSheetLevelId id) const
{
    return GetParentIdx(GetIdxFromLevelId(id));
}

bool AS_CompositionOrder::IsParentOf(int a, int b) const
{
    return a == GetParentIdx(b);
}

// A node counts as its own ancestor, and -1 as a stands for the root above all nodes.
bool AS_CompositionOrder::IsAncestorOf(int a, int b) const
{
    if (a == -1)
        return true;
    // Up the parents, without recursion: the chain is as long as the tree is
    // deep.
    while (b != -1) {
        if (a == b)
            return true;
        b = GetParentIdx(b);
    }
    return false;
}

bool AS_CompositionOrder::IsAncestorOfVisible(const AS_COVisIdx& a, const AS_COVisIdx& b) const
{
    return IsAncestorOf(GetIdxFromVisIdx(a), GetIdxFromVisIdx(b));
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetParent(const AS_DopeSheetLevelObj* level) const
{
    if (!level)
        return nullptr;
    const int parent = GetParentIdx(GetIdxFromLevelId(level->GetLevelId()));
    return parent < 0 ? nullptr : GetLevelPtr(parent);
}

// The search begins at the parent, so a peg never gets itself back; levels of other kinds on the
// way up are passed over.
AS_DopeSheetLevelObj* AS_CompositionOrder::GetNextPegParent(DopeSheetLevelId id) const
{
    for (int i = GetParentIdx(GetIdxFromLevelId(id)); i != -1; i = GetParentIdx(i)) {
        AS_DopeSheetLevelObj* level = GetLevelPtr(i);
        if (level && level->GetLevelType() == kPegLevel)
            return level;
    }
    return nullptr;
}

// Counts from 0 and restarts the scan on each call. It reports -2 when there is no such child or n
// is negative, which keeps the result apart from the -1 used elsewhere for the root.
int AS_CompositionOrder::GetChildIndex(int parent, int n, bool immediateOnly)
{
    AllChildScanner all(this, parent);
    ImmediateChildScanner immediate(this, parent);
    ChildScannerBase& scanner = immediateOnly ? static_cast<ChildScannerBase&>(immediate) : all;
    for (int k = 0; n >= 0 && k <= n; ++k) {
        const int child = GetNextChild(scanner);
        if (child < 0)
            return -2;
        if (k == n)
            return child;
    }
    return -2;
}

int AS_CompositionOrder::GetChildIndex(DopeSheetLevelId id, int n, bool immediateOnly)
{
    return GetChildIndex(GetIdxFromLevelId(id), n, immediateOnly);
}

int AS_CompositionOrder::GetNextChild(ChildScannerBase& scanner) const
{
    do {
        scanner.NextChild();
        if (scanner.IsScanComplete())
            break;
        const int b = scanner.GetCurrent();
        const int32_t d = m_nodes[b].m_depth;
        // True when the scan has just stepped from b - 1 into its first child and the scanner does
        // not want that branch. Nodes at the child depth itself are never skipped this way.
        if (d > scanner.GetChildDepth() && b > 0 && m_nodes[b - 1].m_depth < d && !scanner.ShouldScanInside(b - 1)) {
            const int32_t skipped = m_nodes[b - 1].m_depth;
            // Moves on to the first node no deeper than the refused one. With child depth 2 and
            // depths 1, 2, 3, 3, 2, refusing index 1 takes the scan from index 2 to index 4.
            do
                scanner.NextChild();
            while (!scanner.IsScanComplete() && m_nodes[scanner.GetCurrent()].m_depth > skipped);
        }
        // A node shallower than the children sought lies outside the parent's branch, so nothing
        // after it can belong to the parent.
        if (!scanner.IsScanComplete() && m_nodes[scanner.GetCurrent()].m_depth < scanner.GetChildDepth())
            scanner.Complete();
    } while (!scanner.IsScanComplete() && !scanner.ShouldReturnChild());
    return scanner.IsScanComplete() ? -1 : scanner.GetCurrent();
}

// The end is exclusive: in depths 1, 2, 3, 2, 1 the branch at index 1 ends at 3. A leaf gives i +
// 1.
int AS_CompositionOrder::SubtreeEnd(int i) const
{
    const int32_t depth = m_nodes[i].m_depth;
    int end = i + 1;
    while (end < GetSize() && m_nodes[end].m_depth > depth)
        ++end;
    return end;
}

// Cuts out the branch at src and inserts it relative to dst, working on copies that are swapped in
// only if the result is a valid tree. When it returns false the order is unchanged. With reparent
// set, dst is the new parent; otherwise it is the neighbour to insert before or after.
bool AS_CompositionOrder::MoveBranch(int src, int dst, bool before, BaseModifChilds& functor, bool reparent)
{
    if (src < 0 || src >= GetSize() || dst < -1 || dst >= GetSize())
        return false;
    const int end = SubtreeEnd(src);
    const int count = end - src;
    // A target inside the branch would leave the tree malformed; only a
    // deletion works in place.
    const bool inPlace = dynamic_cast<DeleteFunc*>(&functor) != nullptr;
    if (!inPlace && dst >= src && dst < end)
        return false;

    std::vector<Node> branch(m_nodes.begin() + src, m_nodes.begin() + end);
    std::vector<Node> nodes = m_nodes;
    nodes.erase(nodes.begin() + src, nodes.begin() + end);
    // The functor sees the list without the branch and must run before UpdateVect, since
    // ReparentFunc reads the parent's depth in this call. The pointer is cleared afterwards
    // because it refers to a local list that the functor outlives.
    functor.m_nodes = &nodes;
    const int p = functor(src, dst, count);
    functor.m_nodes = nullptr;
    functor.UpdateVect(branch);
    const int size = static_cast<int>(nodes.size());
    int at = 0;
    if (reparent) {
        if (p >= size || dst == -1) {
            at = size;
        } else {
            at = p + 1;
            // Skips the new parent's present descendants so that the branch becomes its last
            // child. With remaining depths 1, 2, 2, 1 and p 0, at ends at 3.
            while (at < size && nodes[at].m_depth > nodes[p].m_depth)
                ++at;
        }
    } else {
        at = (before || dst == -1) ? p : p + 1;
    }
    at = std::clamp(at, 0, size);
    nodes.insert(nodes.begin() + at, branch.begin(), branch.end());
    // A reorder onto a node that is no sibling would leave a branch without
    // its parent.
    if (!IsWellFormed(nodes))
        return false;
    m_nodes.swap(nodes);
    // The swap has changed node positions, so the index lists must follow before anyone converts a
    // visible index.
    UpdateVisibleLevels();
    return true;
}

void AS_CompositionOrder::ReorderLevel(int src, int dst, bool before)
{
    BaseModifChilds keep;
    if (before) {
        MoveBranch(src, dst, true, keep, false);
        return;
    }
    if (src < 0 || src >= GetSize() || dst < 0 || dst >= GetSize())
        return;
    // "After" means behind the target's deeper nodes, not directly behind the target: nodes deeper
    // than src are passed, so src does not split a sibling's branch. With depths 1, 2, 2, 1,
    // moving index 3 after index 0 gives next 3, which is src itself, and MoveBranch leaves the
    // order alone.
    int next = dst + 1;
    while (next < GetSize() && m_nodes[next].m_depth > m_nodes[src].m_depth)
        ++next;
    if (next >= GetSize())
        MoveBranch(src, GetSize() - 1, false, keep, false);
    else
        MoveBranch(src, next, true, keep, false);
}

void AS_CompositionOrder::ReorderVisibleLevel(const AS_COVisIdx& src, const AS_COVisIdx& dst, bool before)
{
    ReorderLevel(GetIdxFromVisIdx(src), GetIdxFromVisIdx(dst), before);
}

// Fails when the new parent lies in the moved branch. A parent of -1 sends the branch to the end
// of the list.
bool AS_CompositionOrder::ChangeParent(int i, int parent)
{
    ReparentFunc reparent;
    return MoveBranch(i, parent, false, reparent, true);
}

bool AS_CompositionOrder::ChangeVisibleParent(const AS_COVisIdx& vi, const AS_COVisIdx& vparent)
{
    if (vi.GetGroup() != AS_COVisIdx::kAllGroup)
        return false;
    return ChangeParent(GetIdxFromVisIdx(vi), GetIdxFromVisIdx(vparent));
}

void AS_CompositionOrder::DeleteLevel(int i, bool withChildren)
{
    DeleteFunc erase(withChildren);
    // Source and target are the same node, which MoveBranch permits only for DeleteFunc. An index
    // out of range changes nothing.
    MoveBranch(i, i, true, erase, false);
}

// Removes the level with its whole branch; -1 means the id is not in the tree, 0 that the removal
// was requested.
int AS_CompositionOrder::DeleteLevel(DopeSheetLevelId id)
{
    const int i = GetIdxFromLevelId(id);
    if (i < 0)
        return -1;
    DeleteLevel(i, true);
    return 0;
}

void AS_CompositionOrder::GetFrameRange(int& first, int& last)
{
    if (m_frameRangeStale) {
        RecalculateFrameRange();
        m_frameRangeStale = false;
    }
    first = m_firstFrame;
    last = m_lastFrame;
}

// Spans the scene-visible levels that have a positive range and a drawable frame: levels covering
// 3 to 10 and 5 to 20 give 3 to 20. If none qualifies, both ends become -1.
void AS_CompositionOrder::RecalculateFrameRange()
{
    int32_t first = INT32_MAX;
    int32_t last = -1;
    for (int i = 0; i < GetSize(); ++i) {
        if (!m_nodes[i].m_sceneVisible)
            continue;
        const AS_DopeSheetLevelObj* level = GetLevelPtr(i);
        if (!level || level->Range() <= 0 || level->LastDrawableFrame() == -1)
            continue;
        first = std::min(first, level->FirstFrame());
        last = std::max(last, level->LastFrame());
    }
    if (last == -1)
        first = -1;
    m_firstFrame = first;
    m_lastFrame = last;
}

// Unlike RecalculateFrameRange it does not ask for drawable frames, and with no qualifying level
// the result is 0 rather than -1.
int AS_CompositionOrder::CalculateCellRange() const
{
    int last = 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (!m_nodes[i].m_sceneVisible)
            continue;
        const AS_DopeSheetLevelObj* level = GetLevelPtr(i);
        if (level && level->LastFrame() != -1)
            last = std::max(last, level->LastFrame());
    }
    return last;
}

ChildScannerBase::ChildScannerBase(AS_CompositionOrder* order, int parent)
    : m_order(order)
    , m_parent(parent)
{
    Reset();
}

void ChildScannerBase::Reset()
{
    const int size = m_order ? m_order->GetSize() : 0;
    if (m_parent < -1 || m_parent >= size) {
        m_parent = -1;
        // For a parent outside the list, a child depth of 9999 makes the first shallower node that
        // GetNextChild meets complete the scan, so no children are reported.
        m_childDepth = 9999;
    } else if (m_parent == -1) {
        // Depths in the tree start at 1, so a child depth of 0 never ends the scan early and it
        // runs to the end of the list.
        m_childDepth = 0;
    } else {
        m_childDepth = m_order->GetLevelDepth(m_parent) + 1;
    }
    // The scan stands on the parent itself, so NextChild must be called before GetCurrent names a
    // child; for -1 the first step leads to index 0.
    m_current = m_parent;
    m_complete = false;
}

void ChildScannerBase::NextChild()
{
    if (m_complete)
        return;
    ++m_current;
    if (!m_order || m_current >= m_order->GetSize())
        Complete();
}

// Keeps the scan out of what lies below pegs and parameter groups. The peg or group itself is not
// skipped, since GetNextChild asks only after stepping into its children. A node whose level
// cannot be resolved is scanned inside.
bool NoPegRecursionChildScanner::ShouldScanInside(int node)
{
    const AS_DopeSheetLevelObj* level = m_order->GetLevelPtr(node);
    return !(level && (level->GetLevelType() == kPegLevel || level->GetLevelType() == kParamGroupLevel));
}

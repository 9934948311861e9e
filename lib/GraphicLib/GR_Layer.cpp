#include "GR_Layer.h"

#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_LayerRenderer.h"
#include "GR_Sequence.h"
#include "GR_SlabPool.h"
#include "GR_StrokeData.h"
#include "VS_CanvasObjManager.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// Objects made one after the other and all destroyed at once, in blocks of
// storage instead of one heap block each.
template <class T> class BlockArena
{
public:
    BlockArena() = default;
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;
    ~BlockArena() { Clear(); }

    template <class... Args> T* Make(Args&&... args)
    {
        if (m_inUse == 0 || m_used == BlockSize(m_inUse - 1)) {
            // Raw storage: the objects are made in place, so a block is not
            // cleared first. A small layer's first blocks are small, and a
            // rebuild reuses the blocks of the last one.
            if (m_inUse == m_blocks.size())
                m_blocks.push_back(std::make_unique_for_overwrite<Slot[]>(BlockSize(m_inUse)));
            ++m_inUse;
            m_used = 0;
        }
        T* made = new (m_blocks[m_inUse - 1][m_used].bytes) T(std::forward<Args>(args)...);
        ++m_used;
        return made;
    }
    // Destroys the objects; the storage stays for the next ones.
    void Clear()
    {
        for (size_t b = 0; b < m_inUse; ++b) {
            const size_t count = b + 1 == m_inUse ? m_used : BlockSize(b);
            for (size_t i = 0; i < count; ++i)
                std::launder(reinterpret_cast<T*>(m_blocks[b][i].bytes))->~T();
        }
        m_inUse = 0;
        m_used = 0;
    }
    // Clear, and the storage given back.
    void Release()
    {
        Clear();
        m_blocks.clear();
    }

private:
    // Blocks of 16, 32, ... up to 256 objects.
    static constexpr size_t kFirstBlock = 16;
    static constexpr size_t kBlock = 256;
    static constexpr size_t BlockSize(size_t index) { return index >= 4 ? kBlock : kFirstBlock << index; }
    struct Slot
    {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    // Blocks holding objects, the last of them holding m_used.
    size_t m_inUse = 0;
    size_t m_used = 0;
};

// Keys below a bound waiting to be taken smallest first: one bit per key,
// and one bit per word of keys that has any, so that the smallest is found
// by scanning a few words instead of sifting a heap.
class PendingKeys
{
public:
    explicit PendingKeys(size_t bound)
        : m_words((bound + 63) / 64, 0)
        , m_summary((m_words.size() + 63) / 64, 0)
    { }
    bool empty() const { return m_count == 0; }
    void push(uint64_t key)
    {
        uint64_t& word = m_words[key / 64];
        const uint64_t bit = uint64_t(1) << (key % 64);
        if (word & bit)
            return;
        word |= bit;
        m_summary[key / 4096] |= uint64_t(1) << (key / 64 % 64);
        m_lowest = std::min<size_t>(m_lowest, key / 4096);
        ++m_count;
    }
    uint64_t pop()
    {
        while (m_summary[m_lowest] == 0)
            ++m_lowest;
        const size_t wordIndex = m_lowest * 64 + static_cast<size_t>(std::countr_zero(m_summary[m_lowest]));
        uint64_t& word = m_words[wordIndex];
        const uint64_t key = wordIndex * 64 + static_cast<uint64_t>(std::countr_zero(word));
        word &= word - 1;
        if (word == 0)
            m_summary[m_lowest] &= ~(uint64_t(1) << (wordIndex % 64));
        --m_count;
        return key;
    }

private:
    std::vector<uint64_t> m_words;
    std::vector<uint64_t> m_summary;
    size_t m_lowest = 0;
    size_t m_count = 0;
};

} // namespace

struct GR_Layer::TopologyStore
{
    BlockArena<GR_Contour> m_contours;
    BlockArena<GR_Component> m_components;
    // Every contour's walk, one after the other; never grown past its
    // first capacity, so the contours can point into it.
    std::vector<GR_StrokeAccess> m_arrivals;
};

GR_Layer::GR_Layer(GR_VectorDrawingObj* drawing, LayerType type)
    : m_drawing(drawing)
    , m_layerType(type)
    , m_topologyStore(std::make_unique<TopologyStore>())
    , m_sequence(GR_Sequence::Next())
{ }

GR_Layer::~GR_Layer()
{
    ResetTopology();
    FreeStrokes();
    if (m_canvasObjId != 0)
        VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasObjId);
    m_layerNode = nullptr;
}

bool GR_Layer::Insert(GR_VectorStroke* stroke)
{
    if (!stroke || stroke->IsDegenerate())
        return false;
    m_strokes.push_back(stroke);
    stroke->m_layer = this;
    FixJoint(stroke);
    ResetTopology();
    return true;
}

bool GR_Layer::Insert(GR_StrokeData& data)
{
    auto stroke = std::make_unique<GR_VectorStroke>(data, this);
    if (!Insert(stroke.get()))
        return false;
    stroke.release();
    return true;
}

void GR_Layer::Erase(GR_VectorStroke* stroke)
{
    if (!stroke || stroke->m_layer != this || !stroke->IsLinked())
        return;
    m_strokes.remove(stroke);
    RemoveFromJoint(stroke, GR_StrokeAccess::Head);
    RemoveFromJoint(stroke, GR_StrokeAccess::Tail);
    ResetTopology();
}

void GR_Layer::RemoveFromJoint(GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity)
{
    const GR_StrokeAccess access(stroke, extremity);
    const size_t found = m_joints.Find(access.GetJointPosition());
    if (found == JointMap::npos)
        return;
    GR_Joint& joint = m_joints.At(found).second;
    if (joint.RemoveStroke(stroke, extremity))
        m_sameTangentEnds = true;
    if (joint.IsEmpty()) {
        // Erasing moves other joints between slots.
        m_lastJoint = JointMap::npos;
        m_joints.Erase(found);
    }
}

void GR_Layer::FreeStrokes()
{
    while (GR_VectorStroke* stroke = m_strokes.front()) {
        m_strokes.remove(stroke);
        delete stroke;
    }
    // Every ring held only deleted strokes.
    m_joints.clear();
    m_lastJoint = JointMap::npos;
    ResetTopology();
}

void GR_Layer::FixJoint(GR_VectorStroke* stroke)
{
    for (const auto extremity : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
        const GR_StrokeAccess access(stroke, extremity);
        const GR_Point2d position = access.GetJointPosition();
        if (m_lastJoint == JointMap::npos || !JointMap::Same(m_joints.At(m_lastJoint).first, position))
            m_lastJoint = m_joints.FindOrAdd(position, stroke, extremity);
        if (m_joints.At(m_lastJoint).second.InsertStroke(stroke, extremity))
            m_sameTangentEnds = true;
    }
}

const GR_Joint* GR_Layer::FindJoint(const GR_Point2d& position) const
{
    const size_t found = m_joints.Find(position);
    return found == JointMap::npos ? nullptr : &m_joints.At(found).second;
}

size_t GR_Layer::JointMap::Home(const GR_Point2d& p) const
{
    // Adding zero turns -0 into +0; every NaN gets one pattern. The mix is
    // that of splitmix64, so that the low bits choose the slot.
    const auto bits = [](double v) {
        v += 0.0;
        return v != v ? uint64_t(0x7ff8000000000000ull) : std::bit_cast<uint64_t>(v);
    };
    const uint64_t y = bits(p.m_y);
    uint64_t h = bits(p.m_x) ^ ((y << 32) | (y >> 32));
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<size_t>(h) & (m_slots.size() - 1);
}

size_t GR_Layer::JointMap::Find(const GR_Point2d& position) const
{
    if (m_size == 0)
        return npos;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = Home(position);; slot = (slot + 1) & mask) {
        const value_type& entry = m_slots[slot];
        if (entry.second.IsEmpty())
            return npos;
        if (Same(entry.first, position))
            return slot;
    }
}

size_t GR_Layer::JointMap::FindOrAdd(
    const GR_Point2d& position, GR_VectorStroke* stroke, GR_StrokeAccess::StrokeExtremity extremity)
{
    // At most half full, so that probes stay short.
    if (2 * (m_size + 1) > m_slots.size())
        Grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = Home(position);; slot = (slot + 1) & mask) {
        value_type& entry = m_slots[slot];
        if (entry.second.IsEmpty()) {
            entry.first = position;
            entry.second = GR_Joint(stroke, extremity);
            ++m_size;
            return slot;
        }
        if (Same(entry.first, position))
            return slot;
    }
}

void GR_Layer::JointMap::Grow()
{
    // Sized for the joints there are, at most half full: a full table
    // doubles, and a table that lost most of its joints gets smaller, so
    // that walks over the joints stay in step with their count (and a cut
    // layer's many joints in fewer cache lines).
    size_t capacity = 16;
    while (capacity < 2 * (m_size + 1))
        capacity *= 2;
    std::vector<value_type> old(capacity);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const value_type& entry : old) {
        if (entry.second.IsEmpty())
            continue;
        size_t slot = Home(entry.first);
        while (!m_slots[slot].second.IsEmpty())
            slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}

void GR_Layer::JointMap::Erase(size_t slot)
{
    // Linear probing without tombstones: later entries of the probe run
    // move back into the hole where their home allows it.
    const size_t mask = m_slots.size() - 1;
    m_slots[slot] = value_type();
    --m_size;
    for (size_t next = (slot + 1) & mask; !m_slots[next].second.IsEmpty(); next = (next + 1) & mask) {
        const size_t home = Home(m_slots[next].first);
        // The entry may fill the hole when its home is not cyclically in
        // (slot, next].
        const bool between = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
        if (between)
            continue;
        m_slots[slot] = m_slots[next];
        m_slots[next] = value_type();
        slot = next;
    }
    if (m_slots.size() > 64 && 8 * m_size < m_slots.size())
        Grow();
}

void GR_Layer::JointMap::clear()
{
    m_slots.clear();
    m_size = 0;
}

bool GR_Layer::JointLessXY::operator()(const GR_Joint& a, const GR_Joint& b) const
{
    return GR_Point2d::PointLessXY()(a.GetFirstAccess().GetJointPosition(), b.GetFirstAccess().GetJointPosition());
}

GR_VectorStroke* GR_Layer::FindStroke(const GR_VectorStroke* stroke) const
{
    if (!stroke)
        return nullptr;
    const GR_Joint* joint = FindJoint(stroke->Head());
    if (!joint)
        return nullptr;
    const GR_StrokeAccess first = joint->GetFirstAccess();
    GR_StrokeAccess cur = first;
    do {
        if (cur.GetStroke()->GetPath() == stroke->GetPath())
            return cur.GetStroke();
        cur = cur.GetRightTurn();
    } while (cur != first);
    return nullptr;
}

GR_Box2d GR_Layer::GetBox() const
{
    if (m_topologyValid)
        return m_box;
    // The same union the contour build gathers, without building contours
    // (the editor asks for the box of a drawing it is about to cut up).
    GR_Box2d box;
    for (const GR_VectorStroke* stroke : m_strokes)
        box.Add(stroke->GetBox());
    return box;
}

GR_Box2d GR_Layer::GetLineStyleBox() const
{
    GR_Box2d box;
    for (const GR_VectorStroke* stroke : m_strokes) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        if (style.GetLineType() == GR_LineStyle::kThickLine)
            box.Add(GR_Box2d(stroke->GetBox()).Enlarge(style.GetThickness()));
        else if (style.GetLineType() == GR_LineStyle::kColoredLine)
            box.Add(stroke->GetBox());
    }
    return box;
}

CM_ColorId_t GR_Layer::GetLineStyleColor() const
{
    const CM_ColorId_t none(-1);
    bool found = false;
    CM_ColorId_t shared = none;
    for (const GR_VectorStroke* stroke : m_strokes) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        if (style.GetLineType() != GR_LineStyle::kColoredLine && style.GetLineType() != GR_LineStyle::kThickLine)
            continue;
        if (!found) {
            shared = style.GetColorID();
            found = true;
        } else if (shared != style.GetColorID()) {
            return none;
        }
    }
    return shared;
}

VS_CanvasObjId GR_Layer::GetCanvasObjId() const
{
    if (m_canvasObjId == 0)
        m_canvasObjId = VS_CanvasObjManager::Instance().GetUniqueId();
    return m_canvasObjId;
}

void GR_Layer::Draw(CGraphicOps& ops) const
{
    static std::unique_ptr<GR_LayerRenderer> s_renderer;
    if (!s_renderer)
        s_renderer = std::make_unique<GR_LayerRenderer>();
    s_renderer->Draw(ops, this);
}

// Topology: contours, components and their placement -------------------

void GR_Layer::UpdateTopology() const
{
    if (m_topologyValid)
        return;
    m_topologyValid = true;
    BuildContoursAndComponents();
    BuildTopology();
    TraverseTopology();
}

void GR_Layer::ResetTopology() const
{
    if (!m_topologyValid)
        return;
    m_topologyValid = false;
    // The recordings of the layer were made from the topology that goes:
    // the next draw records again.
    if (m_canvasObjId != 0)
        VS_CanvasObjManager::Instance().MarkAllCanvasObjAsDirty(m_canvasObjId);
    FreeComponents();
    FreeContours();
    m_box = GR_Box2d();
}

void GR_Layer::FreeComponents() const
{
    m_components.clear();
    m_topLevelComponents.clear();
    m_topologyStore->m_components.Clear();
}

void GR_Layer::FreeContours() const
{
    m_contours.clear();
    m_topologyStore->m_contours.Clear();
    // Kept for the next rebuild unless it serves a much larger layer.
    std::vector<GR_StrokeAccess>& arrivals = m_topologyStore->m_arrivals;
    arrivals.clear();
    if (arrivals.capacity() > 2 * (2 * m_strokes.size() + 64)) {
        std::vector<GR_StrokeAccess>().swap(arrivals);
        // So are the blocks of the contours and components.
        m_topologyStore->m_contours.Release();
        m_topologyStore->m_components.Release();
    }
}

void GR_Layer::BuildContoursAndComponents() const
{
    // Strokes in creation order; an extremity's key is twice its stroke's
    // rank plus 1 for a tail, which is the access order of the tracing.
    std::vector<GR_VectorStroke*> order;
    order.reserve(m_strokes.size());
    for (GR_VectorStroke* stroke : m_strokes)
        order.push_back(stroke);
    // A batch enters its strokes in creation order: mostly nothing to sort.
    if (!std::is_sorted(order.begin(), order.end(), GR_VectorStroke::SequenceLess()))
        std::sort(order.begin(), order.end(), GR_VectorStroke::SequenceLess());
    for (uint32_t i = 0; i < order.size(); ++i) {
        order[i]->m_topologyRank = i;
        m_box.Add(order[i]->GetBox());
    }
    const auto keyOf
        = [](const GR_StrokeAccess& e) { return 2 * uint64_t(e.GetStroke()->m_topologyRank) + e.GetExtremity(); };
    const auto accessOf = [&order](uint64_t key) {
        return GR_StrokeAccess(order[key / 2], key % 2 ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head);
    };
    // Per stroke: taken out of the remaining strokes; per extremity: traced.
    std::vector<uint8_t> taken(order.size(), 0);
    std::vector<uint8_t> traced(2 * order.size(), 0);
    std::vector<GR_StrokeAccess>& arrivals = m_topologyStore->m_arrivals;
    arrivals.clear();
    arrivals.reserve(2 * order.size());
    // The pending extremities, smallest first; traced ones are skipped.
    PendingKeys pending(2 * order.size());
    size_t next = 0;
    for (;;) {
        while (next < order.size() && taken[next])
            ++next;
        if (next == order.size())
            break;
        GR_Component* component = m_topologyStore->m_components.Make();
        m_components.push_back(component);
        pending.push(2 * uint64_t(next));
        while (!pending.empty()) {
            const uint64_t startKey = pending.pop();
            if (traced[startKey])
                continue;
            const GR_StrokeAccess start = accessOf(startKey);
            GR_StrokeAccess e = start;
            uint64_t key = startKey;
            // Each extremity arrives on exactly one contour, so the walks
            // fill the list to its capacity at most; rings that broke that
            // rule would leave a contour walking its links.
            const size_t first = arrivals.size();
            bool recorded = true;
            do {
                if (!taken[key / 2]) {
                    taken[key / 2] = 1;
                    pending.push(key ^ 1);
                }
                traced[key] = 1;
                if (arrivals.size() < arrivals.capacity())
                    arrivals.push_back(e);
                else
                    recorded = false;
                e = GR_Contour::Next(e);
                key = keyOf(e);
            } while (e != start);
            GR_Contour* contour = recorded ? m_topologyStore->m_contours.Make(
                                      arrivals.data() + first, static_cast<uint32_t>(arrivals.size() - first))
                                           : m_topologyStore->m_contours.Make(start);
            m_contours.push_back(contour);
            component->InsertContour(contour);
            contour->SetComponent(component);
        }
        component->FindOutlineContour();
    }
}

void GR_Layer::BuildTopology() const
{
    // A component is only ever placed inside another's contour: alone, it
    // is on top (a heavily cut layer is often one component).
    if (m_components.size() == 1) {
        GR_Point2d p;
        if (m_components.front()->GetPointOnComponent(p))
            m_topLevelComponents.push_back(m_components.front());
        return;
    }
    // A contour's rank is its place in the tracing order, counted from 1.
    // Tracing lists each component's contours together and in order, so one
    // forward scan finds them; the search only serves contours listed
    // otherwise.
    size_t scan = 0;
    const auto rankOf = [&](const GR_Contour* contour) {
        while (scan < m_contours.size() && m_contours[scan] != contour)
            ++scan;
        if (scan == m_contours.size())
            scan = static_cast<size_t>(std::find(m_contours.begin(), m_contours.end(), contour) - m_contours.begin());
        return static_cast<uint32_t>(scan++ + 1);
    };
    // Equal corners keep the order they were listed in.
    std::vector<std::pair<GR_Point2d, TopologyEvent>> events;
    events.reserve(m_components.size() + 2 * m_contours.size());
    for (uint32_t i = 0; i < m_components.size(); ++i) {
        GR_Component* component = m_components[i];
        events.emplace_back(component->GetInnerBox().m_max, TopologyEvent {nullptr, component, 0, i});
        for (GR_Contour* contour : component->GetInnerContours()) {
            const TopologyEvent event {contour, component, rankOf(contour), i};
            events.emplace_back(contour->GetBox().m_min, event);
            events.emplace_back(contour->GetBox().m_max, event);
        }
    }
    std::stable_sort(events.begin(), events.end(),
        [](const auto& a, const auto& b) { return GR_Point2d::PointLessXY()(a.first, b.first); });
    // Every contour enters and leaves the sweep once: its nodes come from the
    // thread's pool, not the heap.
    std::set<TopologyEvent, TopologyEventLess, GR_PoolAllocator<TopologyEvent>> active;
    for (const auto& [at, event] : events) {
        if (event.m_contour) {
            if (active.erase(event) == 0)
                active.insert(event);
            continue;
        }
        GR_Component* component = event.m_component;
        GR_Point2d p;
        if (!component->GetPointOnComponent(p))
            continue;
        GR_Contour* winner = nullptr;
        double winnerX = 0.0;
        for (const TopologyEvent& candidate : active) {
            if (candidate.m_component == component)
                continue;
            double x = 0.0;
            if (candidate.m_contour->GetBox().IsContaining(component->GetInnerBox())
                && candidate.m_contour->IsContaining(p, GR_Constants::NonZero, &x) && (!winner || x < winnerX)) {
                winner = candidate.m_contour;
                winnerX = x;
            }
        }
        if (winner) {
            winner->AddChild(component);
            component->SetParentContour(winner);
        } else {
            m_topLevelComponents.push_back(component);
        }
    }
}

void GR_Layer::TraverseTopology() const
{
    std::vector<GR_Component*> all;
    all.swap(m_components);
    m_contours.clear();
    for (GR_Component* component : m_topLevelComponents)
        TraverseTopology(component);
    // Placement by floating-point tests could in theory nest two components
    // in each other; they are then unreachable from the top level. They stay
    // owned and become top-level rather than being lost.
    if (m_components.size() != all.size()) {
        std::unordered_set<const GR_Component*> reached(m_components.begin(), m_components.end());
        for (GR_Component* component : all) {
            if (reached.count(component))
                continue;
            if (GR_Contour* parent = component->GetParentContour()) {
                parent->RemoveChild(component);
                component->SetParentContour(nullptr);
            }
            m_topLevelComponents.push_back(component);
            TraverseTopology(component);
            reached.insert(m_components.begin(), m_components.end());
        }
    }
}

void GR_Layer::TraverseTopology(GR_Component* top) const
{
    // Pre-order without recursion: nesting depth is the user's to choose.
    struct Frame
    {
        GR_Component* component;
        size_t contour;
        size_t child;
    };
    // Kept by the thread: a layer has a walk for each top-level component.
    thread_local std::vector<Frame> stack;
    stack.clear();
    const auto enter = [&](GR_Component* component) {
        m_components.push_back(component);
        if (component->GetOutlineContour())
            m_contours.push_back(component->GetOutlineContour());
        stack.push_back({component, 0, 0});
        if (!component->GetInnerContours().empty())
            m_contours.push_back(component->GetInnerContours().front());
    };
    enter(top);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::vector<GR_Contour*>& inner = frame.component->GetInnerContours();
        if (frame.contour >= inner.size()) {
            stack.pop_back();
            continue;
        }
        const std::vector<GR_Component*>& children = inner[frame.contour]->GetChildren();
        if (frame.child < children.size()) {
            GR_Component* child = children[frame.child++];
            enter(child);
            continue;
        }
        frame.child = 0;
        if (++frame.contour < inner.size())
            m_contours.push_back(inner[frame.contour]);
    }
}

GR_Layer::ContourIterator GR_Layer::GetContourBegin() const
{
    UpdateTopology();
    return m_contours.cbegin();
}

GR_Layer::ContourIterator GR_Layer::GetContourEnd() const
{
    UpdateTopology();
    return m_contours.cend();
}

GR_Layer::ContourReverseIterator GR_Layer::GetContourReverseBegin() const
{
    UpdateTopology();
    return m_contours.crbegin();
}

GR_Layer::ContourReverseIterator GR_Layer::GetContourReverseEnd() const
{
    UpdateTopology();
    return m_contours.crend();
}

unsigned int GR_Layer::GetNumContours() const
{
    UpdateTopology();
    return static_cast<unsigned int>(m_contours.size());
}

GR_Contour* GR_Layer::GetContourByNdx(unsigned int index) const
{
    return index < m_contours.size() ? m_contours[index] : nullptr;
}

GR_Layer::ComponentIterator GR_Layer::GetComponentBegin() const
{
    UpdateTopology();
    return m_components.cbegin();
}

GR_Layer::ComponentIterator GR_Layer::GetComponentEnd() const
{
    UpdateTopology();
    return m_components.cend();
}

GR_Layer::ComponentIterator GR_Layer::GetTopLevelComponentBegin() const
{
    UpdateTopology();
    return m_topLevelComponents.cbegin();
}

GR_Layer::ComponentIterator GR_Layer::GetTopLevelComponentEnd() const
{
    UpdateTopology();
    return m_topLevelComponents.cend();
}

GR_Contour* GR_Layer::FindContour(const GR_StrokeAccess& access) const
{
    if (!access.GetStroke() || access.GetStroke()->GetLayer() != this)
        return nullptr;
    UpdateTopology();
    for (GR_Contour* contour : m_contours) {
        bool found = false;
        contour->ForEachArrival([&](const GR_StrokeAccess& e) {
            found = e == access;
            return !found;
        });
        if (found)
            return contour;
    }
    return nullptr;
}

GR_Contour* GR_Layer::FindContainingContour(const GR_Point2d& point) const
{
    UpdateTopology();
    if (!m_box.IsContaining(point))
        return nullptr;
    for (auto it = m_contours.crbegin(); it != m_contours.crend(); ++it)
        if (!(*it)->IsOutlineContour() && (*it)->IsContaining(point, GR_Constants::NonZero, nullptr))
            return *it;
    return nullptr;
}

GR_Component* GR_Layer::FindComponent(const GR_VectorStroke* stroke) const
{
    if (!stroke || stroke->GetLayer() != this)
        return nullptr;
    UpdateTopology();
    for (GR_Component* component : m_components) {
        std::set<GR_VectorStroke*> strokes;
        component->GetComponentStrokes(strokes);
        if (strokes.count(const_cast<GR_VectorStroke*>(stroke)))
            return component;
    }
    return nullptr;
}

GR_Box2d GR_Layer::GetColoredContourBox() const
{
    UpdateTopology();
    GR_Box2d box;
    for (const GR_Contour* contour : m_contours)
        if (!contour->IsOutlineContour() && contour->GetInsideColor())
            box.Add(contour->GetBox());
    return box;
}

GR_Box2d GR_Layer::GetSemiTransparentContourBox(const CGraphicOps& ops) const
{
    UpdateTopology();
    GR_Box2d box;
    for (const GR_Contour* contour : m_contours) {
        const UT_SharedPtr<GR_Color> colour = contour->GetInsideColor();
        if (contour->IsOutlineContour() || !colour)
            continue;
        const CM_StylizedColor found = ops.GetColor(colour->GetColorID());
        if (found.m_color && !found.m_color->IsOpaque(found.m_style))
            box.Add(contour->GetBox());
    }
    return box;
}

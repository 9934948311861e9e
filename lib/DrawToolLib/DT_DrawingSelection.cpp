/*
 * Gathers picked zones, lines and text layers as pointers into a vector drawing, answers questions
 * about them, and converts them to and from a stored record. Picks widen on the way in, a grouped
 * layer to its whole group and a line to its connected chain, and end up in the per-layer sets or
 * the text list. Storing turns the pointers into node positions, paths and index sets; Read
 * matches these against the current drawing and passes the hits back through the adding methods.
 * No layer entry is left with both sets empty, which IsEmpty relies on.
 */
#include "DT_DrawingSelection.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "DT_StreamForms.h"
#include "DT_ToolContext.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_LineStyle.h"
#include "GR_SolidContourData.h"
#include "GR_StrokeAccess.h"
#include "GR_StrokeData.h"
#include "GR_StyledStrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextLayerData.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

#include <algorithm>

namespace {

constexpr VS_RGBA kHighlight(255, 128, 0, 255);

// Least bytes of a layer block: an empty position, no strokes, no regions.
constexpr uint64_t kLeastBlockBytes = 12;
// Least bytes of a stored path (its 16-bit point count) and of a region.
constexpr uint64_t kLeastPathBytes = 2;
// The line flag and the 32-bit index count, 1 + 4, with no indexes after them.
constexpr uint64_t kLeastRegionBytes = 5;

// A null contour is simply not painted, so contour iterators can be passed on unchecked.
bool IsPainted(const GR_Contour* contour)
{
    return contour && contour->GetInsideColor() && !contour->IsOutlineContour();
}

// Climbs while there is a grandparent, so it stops just below the root. For root > group > layer
// the layer gives the group; for root > layer it gives itself, and the root also gives itself.
const UT_Node* PrimaryOf(const UT_Node* node)
{
    if (!node)
        return nullptr;
    while (node->GetParent() && node->GetParent()->GetParent())
        node = node->GetParent();
    return node;
}

// A layer without a node counts as ungrouped. Where this is true PrimaryNode is therefore not
// null, and the callers dereference it without a check.
bool IsGrouped(const GR_Layer& layer)
{
    const UT_Node* own = layer.GetLayerNode();
    return own && PrimaryOf(own) != own;
}

// The public methods take a const access, but the chain search behind AddLine is made through a
// non-const one.
GR_DrawingAccess& Mutable(const GR_DrawingAccess& access)
{
    return const_cast<GR_DrawingAccess&>(access);
}

// Rejects a bad count before a caller loops or reserves on it: a negative one is unexpected data,
// and the least size of all the items must still be left in the store. A count of 1000 layer
// blocks, for example, needs 12000 bytes. The product is taken in 64 bits so that it cannot wrap.
uint32_t ReadCount(CPersistentStore& store, uint64_t leastBytesEach)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(count) * leastBytesEach);
    return uint32_t(count);
}

// The first leaf after a node's subtree, or null at the end of its tree.
const UT_Node* LeafAfter(const UT_Node& node)
{
    // A node that is the last child of its parent is followed by whatever comes after the parent,
    // so the search climbs until some level has a next sibling, then goes down to that sibling's
    // first leaf.
    for (const UT_Node* at = &node; at; at = at->GetParent()) {
        if (const UT_Node* next = at->GetNextSibling()) {
            while (next->GetFirstChild())
                next = next->GetFirstChild();
            return next;
        }
    }
    return nullptr;
}

// The one writer behind both kinds of stroke map; pathOf hides where the path comes from and
// dereferences the stroke, so no stroke may be null. The order written here (key, block count,
// then per block the position, stroke count, paths and topography) is the order Read expects, so
// the two must change together. An empty map still writes the key and a zero count, and gives
// false.
template <class Map, class PathOf>
bool WriteStrokes(CPersistentStore& store, const Map& strokes, const AS_DrawingKey& key, PathOf pathOf)
{
    store << int32_t(key.m_sceneId) << int32_t(key.m_levelId) << key.m_drawingId;
    store << uint32_t(strokes.size());
    for (const auto& [position, container] : strokes) {
        store << position;
        store << uint32_t(container.m_strokes.size());
        for (const auto* stroke : container.m_strokes)
            store << pathOf(stroke);
        DT_DrawingSelection::StoreTopography(store, container.m_topography);
    }
    return !strokes.empty();
}

} // namespace

UT_NodePosition DT_DrawingSelection::ChangeListener::operator()(const UT_NodePosition& position) const
{
    // Read skips an entry whose translated position is empty, so a deleted layer drops out without
    // failing the rest of the record.
    UT_NodePosition translated = GetTranslatedLayerPosition(position);
    return translated.empty() ? UT_NodePosition() : translated;
}

bool DT_DrawingSelection::CompareStrokePts::operator()(const GR_VectorStroke* stroke) const
{
    return stroke && stroke->GetPath() == m_path;
}

// Building ------------------------------------------------------------------

void DT_DrawingSelection::AddLayer(const GR_Layer& layer)
{
    // The entry is created up front and erased again at the end if no line or painted zone
    // qualified. If the layer already had an entry, the new members merge into it.
    LayerEntry& entry = m_layers[&layer];
    for (GR_VectorStroke* stroke : layer.GetStrokes())
        if (stroke->GetLineStyle().IsLine())
            entry.second.insert(stroke);
    for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it)
        if (IsPainted(*it))
            entry.first.insert(*it);
    if (entry.first.empty() && entry.second.empty())
        m_layers.erase(&layer);
}

// Visits the leaves from the subtree's first one up to, but not including, the first leaf past it;
// a childless node is its own only leaf. The result tells that a layer or text node was met, even
// if it held nothing to select or was selected already.
bool DT_DrawingSelection::AddToSelection(const UT_Node& node)
{
    const UT_Node* first = &node;
    while (first->GetFirstChild())
        first = first->GetFirstChild();
    const UT_Node* stop = LeafAfter(node);
    bool found = false;
    for (const UT_Node* leaf = first; leaf && leaf != stop; leaf = leaf->GetNextLeaf()) {
        if (const auto* layerNode = dynamic_cast<const GR_LayerNode*>(leaf)) {
            found = true;
            if (layerNode->m_layer)
                AddLayer(*layerNode->m_layer);
        } else if (const auto* textNode = dynamic_cast<const GR_TextNode*>(leaf)) {
            found = true;
            // The text list is a vector, so this check is what keeps each text in it once.
            // RemoveFromSelection erases a single match and depends on that.
            if (textNode->m_textLayer && !FindTextLayer(*textNode->m_textLayer))
                m_textLayers.push_back(textNode->m_textLayer);
        }
    }
    return found;
}

// The result is true even when the layer has no line or painted zone to add.
bool DT_DrawingSelection::AddToSelection(const GR_Layer& layer)
{
    if (IsGrouped(layer))
        AddToSelection(*PrimaryNode(layer));
    else
        AddLayer(layer);
    return true;
}

bool DT_DrawingSelection::AddToSelection(const GR_TextLayer& textLayer)
{
    // A primary node other than the text's own means that the text sits in a group. Ungrouped
    // text, and text without a node, is added by itself.
    const UT_Node* primary = PrimaryNode(textLayer);
    if (primary && primary != textLayer.GetTextNode())
        AddToSelection(*primary);
    else if (!FindTextLayer(textLayer))
        m_textLayers.push_back(&textLayer);
    return true;
}

void DT_DrawingSelection::AddLine(GR_DrawingAccess& access, GR_VectorStroke* stroke, LineSet& lines)
{
    // The chain is gathered in a set of its own, so lines already selected are not handed to the
    // search. The picked stroke is then added explicitly, which selects it whatever the search
    // finds.
    GR_DrawingAccess::StrokeSet chain;
    access.FindConnectedLineStyles(stroke, chain);
    chain.insert(stroke);
    lines.insert(chain.begin(), chain.end());
}

bool DT_DrawingSelection::AddToSelection(const GR_DrawingAccess& access, GR_ManipulableObj* object)
{
    if (!object)
        return false;
    if (auto* text = dynamic_cast<GR_TextLayerData*>(object))
        return text->GetTextLayer() && AddToSelection(*text->GetTextLayer());
    auto* zone = dynamic_cast<GR_SolidContourData*>(object);
    auto* line = dynamic_cast<GR_StyledStrokeData*>(object);
    // Only zone and line data carry a layer here; any other object, or one without a layer, is
    // refused.
    GR_Layer* layer = zone ? zone->m_layer : line ? line->m_layer : nullptr;
    if (!layer)
        return false;
    if (IsGrouped(*layer))
        return AddToSelection(*PrimaryNode(*layer));
    // The entry is looked up with operator[], which creates it, only once there is something to
    // insert. Doing so earlier could leave an empty entry that IsEmpty would count as a selection.
    if (zone && zone->m_contour) {
        m_layers[layer].first.insert(zone->m_contour);
        return true;
    }
    if (line && line->m_stroke) {
        AddLine(Mutable(access), line->m_stroke, m_layers[layer].second);
        return true;
    }
    return false;
}

bool DT_DrawingSelection::RemoveFromSelection(const GR_DrawingAccess& access, GR_ManipulableObj* object)
{
    if (!object)
        return false;
    if (auto* text = dynamic_cast<GR_TextLayerData*>(object))
        return text->GetTextLayer() && RemoveFromSelection(*text->GetTextLayer());
    auto* zone = dynamic_cast<GR_SolidContourData*>(object);
    auto* line = dynamic_cast<GR_StyledStrokeData*>(object);
    GR_Layer* layer = zone ? zone->m_layer : line ? line->m_layer : nullptr;
    const auto found = layer ? m_layers.find(layer) : m_layers.end();
    if (found == m_layers.end())
        return false;
    if (IsGrouped(*layer)) {
        const UT_Node* primary = PrimaryNode(*layer);
        // Takes out the entries of all layers under the same primary node. An ungrouped layer's
        // primary is its own node, so it cannot match a group.
        std::erase_if(m_layers, [primary](const auto& entry) { return PrimaryNode(*entry.first) == primary; });
        return true;
    }
    bool removed = false;
    if (zone && zone->m_contour)
        removed = found->second.first.erase(zone->m_contour) != 0;
    if (line && line->m_stroke) {
        LineSet chain;
        AddLine(Mutable(access), line->m_stroke, chain);
        // The erase stands before the || so that it runs for every stroke of the chain; with the
        // operands swapped, erasing would stop after the first hit.
        for (GR_VectorStroke* stroke : chain)
            removed = found->second.second.erase(stroke) != 0 || removed;
    }
    if (found->second.first.empty() && found->second.second.empty())
        m_layers.erase(found);
    return removed;
}

bool DT_DrawingSelection::RemoveFromSelection(const GR_TextLayer& textLayer)
{
    const auto it = std::find(m_textLayers.begin(), m_textLayers.end(), &textLayer);
    if (it == m_textLayers.end())
        return false;
    m_textLayers.erase(it);
    return true;
}

void DT_DrawingSelection::AddStrokesToSelection(
    const GR_DrawingAccess& access, const std::set<GR_VectorStroke*>& strokes)
{
    // Groups are collected here and added once after the loop, so many hits in one group walk its
    // subtree only once.
    std::set<const UT_Node*> groups;
    for (GR_VectorStroke* stroke : strokes) {
        GR_Layer* layer = stroke ? stroke->GetLayer() : nullptr;
        if (!layer)
            continue;
        if (IsGrouped(*layer)) {
            groups.insert(PrimaryNode(*layer));
            continue;
        }
        LayerEntry& entry = m_layers[layer];
        if (stroke->GetLineStyle().IsLine())
            AddLine(Mutable(access), stroke, entry.second);
        // The two ends can lead to different contours, so a single stroke can select two zones.
        for (const auto end : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
            GR_Contour* contour = layer->FindContour(GR_StrokeAccess(stroke, end));
            // An outline contour is not a zone itself, so the search moves on to the parent
            // contour of its component. That may be null, hence the second test of contour below.
            if (contour && contour->IsOutlineContour() && contour->GetComponent())
                contour = contour->GetComponent()->GetParentContour();
            if (contour && contour->GetInsideColor())
                entry.first.insert(contour);
        }
        // A stroke that is neither a line nor next to a coloured zone may leave the entry as empty
        // as it was created.
        if (entry.first.empty() && entry.second.empty())
            m_layers.erase(layer);
    }
    for (const UT_Node* group : groups)
        AddToSelection(*group);
}

void DT_DrawingSelection::AddStrokesToSelection(const GR_DrawingAccess& access, const ConstStrokeDataMap& strokes)
{
    const GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    std::set<const UT_Node*> groups;
    for (const auto& [position, container] : strokes) {
        GR_Layer* layer = drawing->GetLayerAt(position);
        if (!layer)
            continue;
        // The regions of a grouped layer are not looked at: its presence in the map is enough to
        // bring in the whole group.
        if (IsGrouped(*layer)) {
            groups.insert(PrimaryNode(*layer));
            continue;
        }
        // Painted contours keyed by the set of strokes around them, so that a stored ring finds
        // its zone by set equality: strokes {a, b, c} match a ring of exactly those three, not one
        // of a and b. If two contours have the same strokes, emplace keeps the first.
        std::map<std::set<GR_VectorStroke*>, GR_Contour*> zones;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            if (!IsPainted(*it))
                continue;
            std::set<GR_VectorStroke*> ring;
            (*it)->GetContourStrokes(ring);
            zones.emplace(std::move(ring), *it);
        }
        LayerEntry& entry = m_layers[layer];
        for (const Region& region : container.m_topography) {
            std::set<GR_VectorStroke*> members;
            // The map may come from any caller, so an index beyond the strokes is skipped here
            // instead of being read.
            for (const uint32_t index : region.m_indices)
                if (index < container.m_strokes.size())
                    members.insert(const_cast<GR_VectorStroke*>(container.m_strokes[index]));
            // Lines go in one by one and not through AddLine: a restored selection gets the
            // recorded lines and does not grow to their chains.
            if (region.m_line) {
                for (GR_VectorStroke* stroke : members)
                    if (stroke->GetLineStyle().IsLine())
                        entry.second.insert(stroke);
            } else if (const auto zone = zones.find(members); zone != zones.end()) {
                entry.first.insert(zone->second);
            }
        }
        if (entry.first.empty() && entry.second.empty())
            m_layers.erase(layer);
    }
    for (const UT_Node* group : groups)
        AddToSelection(*group);
}

void DT_DrawingSelection::Clear()
{
    m_layers.clear();
    m_textLayers.clear();
}

// Queries -------------------------------------------------------------------

bool DT_DrawingSelection::HasContour() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& e) { return !e.second.first.empty(); });
}

bool DT_DrawingSelection::HasLineStyle() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& e) { return !e.second.second.empty(); });
}

bool DT_DrawingSelection::DetermineIfHasGroups() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& e) { return IsGrouped(*e.first); });
}

bool DT_DrawingSelection::IsSelectable(GR_ManipulableObj* object)
{
    // A null object fails all three casts and is not selectable.
    return dynamic_cast<GR_SolidContourData*>(object) || dynamic_cast<GR_StyledStrokeData*>(object)
        || dynamic_cast<GR_TextLayerData*>(object);
}

bool DT_DrawingSelection::IsInSelection(GR_ManipulableObj* object) const
{
    if (auto* text = dynamic_cast<GR_TextLayerData*>(object))
        return text->GetTextLayer() && FindTextLayer(*text->GetTextLayer());
    if (auto* zone = dynamic_cast<GR_SolidContourData*>(object)) {
        return std::any_of(m_layers.begin(), m_layers.end(),
            [zone](const auto& e) { return e.second.first.count(zone->m_contour) != 0; });
    }
    if (auto* line = dynamic_cast<GR_StyledStrokeData*>(object)) {
        return std::any_of(m_layers.begin(), m_layers.end(),
            [line](const auto& e) { return e.second.second.count(line->m_stroke) != 0; });
    }
    return false;
}

// Wider than the overload for picked objects: a stroke also counts when it belongs to a selected
// zone's contour or to that contour's children, not only when it is selected as a line.
bool DT_DrawingSelection::IsInSelection(GR_VectorStroke* stroke) const
{
    if (!stroke)
        return false;
    for (const auto& [layer, entry] : m_layers) {
        if (entry.second.count(stroke))
            return true;
        for (const GR_Contour* zone : entry.first) {
            std::set<GR_VectorStroke*> strokes;
            zone->GetContourAndChildrenStrokes(strokes);
            if (strokes.count(stroke))
                return true;
        }
    }
    return false;
}

// The result points into m_layers, so it must not be used after the entry is erased or the
// selection cleared.
const DT_DrawingSelection::LayerEntry* DT_DrawingSelection::FindLayer(const GR_Layer& layer) const
{
    const auto it = m_layers.find(&layer);
    return it == m_layers.end() ? nullptr : &it->second;
}

bool DT_DrawingSelection::FindTextLayer(const GR_TextLayer& textLayer) const
{
    return std::find(m_textLayers.begin(), m_textLayers.end(), &textLayer) != m_textLayers.end();
}

const UT_Node* DT_DrawingSelection::PrimaryNode(const GR_Layer& layer)
{
    return PrimaryOf(layer.GetLayerNode());
}

const UT_Node* DT_DrawingSelection::PrimaryNode(const GR_TextLayer& textLayer)
{
    return PrimaryOf(textLayer.GetTextNode());
}

void DT_DrawingSelection::GetSelectedPrimaryNodes(std::set<const UT_Node*>& nodes) const
{
    for (const auto& [layer, entry] : m_layers)
        if (const UT_Node* node = PrimaryNode(*layer))
            nodes.insert(node);
    for (const GR_TextLayer* text : m_textLayers)
        if (const UT_Node* node = PrimaryNode(*text))
            nodes.insert(node);
}

// A group counts as one however many of its layers are selected, while an ungrouped layer counts
// each zone and line. Two layers of one group and an ungrouped layer with one zone and two lines
// give 1 + 3 = 4. Text is left to CountPrimaryTextObjects.
unsigned DT_DrawingSelection::CountPrimaryObjects() const
{
    unsigned count = 0;
    std::set<const UT_Node*> groups;
    for (const auto& [layer, entry] : m_layers) {
        if (IsGrouped(*layer))
            groups.insert(PrimaryNode(*layer));
        else
            count += unsigned(entry.first.size() + entry.second.size());
    }
    return count + unsigned(groups.size());
}

// Texts in the same group share a primary node and count once; a text without a node is not
// counted.
unsigned DT_DrawingSelection::CountPrimaryTextObjects() const
{
    std::set<const UT_Node*> nodes;
    for (const GR_TextLayer* text : m_textLayers)
        if (const UT_Node* node = PrimaryNode(*text))
            nodes.insert(node);
    return unsigned(nodes.size());
}

GR_Box2d DT_DrawingSelection::GetBoundingBox() const
{
    GR_Box2d box;
    for (const auto& [layer, entry] : m_layers) {
        for (const GR_Contour* zone : entry.first)
            box.Add(zone->GetBox());
        for (const GR_VectorStroke* line : entry.second)
            box.Add(line->GetBox());
    }
    for (const GR_TextLayer* text : m_textLayers) {
        // The corners need not line up with the axes, so any of the four can be an extreme and all
        // are added.
        GR_Point2d corners[4];
        text->getTransfoBox(corners);
        for (const GR_Point2d& corner : corners)
            box.AddClosed(corner);
    }
    return box;
}

// The layers and lines are ordered by pointer value, so which line comes first says nothing about
// drawing order. Lines of other types are passed over. When the result is false, width is left
// untouched.
bool DT_DrawingSelection::GetLineWidth(unsigned int& width) const
{
    for (const auto& [layer, entry] : m_layers) {
        for (const GR_VectorStroke* line : entry.second) {
            const GR_LineStyle& style = line->GetLineStyle();
            if (style.GetLineType() == GR_LineStyle::kThickLine) {
                const float thickness = style.GetThickness();
                // The fraction is cut off, so 2.9 gives 2. The test keeps a negative thickness
                // away from the conversion to unsigned, which would be undefined.
                width = thickness > 0.0f ? unsigned(thickness) : 0u;
                return true;
            }
            if (style.GetLineType() == GR_LineStyle::kColoredLine) {
                width = 0;
                return true;
            }
        }
    }
    return false;
}

// Topography ----------------------------------------------------------------

void DT_DrawingSelection::GetContourStrokes(const GR_Contour& contour, ConstStrokeDataContainer& container)
{
    // Turns the contour's ring into one region, adding strokes to the container as needed. A
    // contour without a first access adds nothing.
    Region region;
    const GR_StrokeAccess start = contour.GetFirstAccess();
    if (start.IsEmpty())
        return;
    GR_StrokeAccess at = start;
    // A ring never holds more sides than twice its strokes; the bound only
    // guards against a broken topology.
    size_t steps = 0;
    // The test comes after the step because at equals start on entry; a ring with a single side
    // still records its stroke.
    do {
        const GR_VectorStroke* stroke = at.GetStroke();
        // A stroke already in the container keeps its index. If one zone put in a, b and c as 0, 1
        // and 2, a neighbour bounded by c and d becomes the region {2, 3}.
        auto found = std::find(container.m_strokes.begin(), container.m_strokes.end(), stroke);
        if (found == container.m_strokes.end())
            found = container.m_strokes.insert(container.m_strokes.end(), stroke);
        region.m_indices.insert(uint32_t(found - container.m_strokes.begin()));
        at = GR_Contour::Next(at);
    } while (!(at == start) && !at.IsEmpty() && ++steps < (1u << 24));
    container.m_topography.insert(std::move(region));
}

bool DT_DrawingSelection::GetSelection(const GR_Layer& layer, ConstStrokeDataContainer& container) const
{
    // Reset first, so a reused container carries nothing over and is empty when the layer has no
    // entry.
    container = ConstStrokeDataContainer();
    const LayerEntry* entry = FindLayer(layer);
    if (!entry)
        return false;
    for (const GR_Contour* zone : entry->first)
        GetContourStrokes(*zone, container);
    for (const GR_VectorStroke* line : entry->second) {
        auto found = std::find(container.m_strokes.begin(), container.m_strokes.end(), line);
        if (found == container.m_strokes.end())
            found = container.m_strokes.insert(container.m_strokes.end(), line);
        // A line that also bounds a selected zone shares that stroke's index. The true flag keeps
        // its region apart from a zone whose ring is that one stroke.
        container.m_topography.insert(Region {{uint32_t(found - container.m_strokes.begin())}, true});
    }
    return !container.empty();
}

void DT_DrawingSelection::GetSelection(ConstStrokeDataMap& strokes) const
{
    for (const auto& [layer, entry] : m_layers) {
        ConstStrokeDataContainer container;
        // A layer without a node has no position to be stored under, so it is left out.
        if (GetSelection(*layer, container) && layer->GetLayerNode())
            strokes[UT_NodePosition(layer->GetLayerNode())] = std::move(container);
    }
}

void DT_DrawingSelection::Draw(CGraphicOps& ops) const
{
    GR_LayerRenderer renderer;
    for (const auto& [layer, entry] : m_layers) {
        for (const GR_Contour* zone : entry.first)
            renderer.DrawContourOutline(ops, zone, kHighlight);
        for (const GR_VectorStroke* line : entry.second)
            renderer.DrawVectorStrokeCenterLine(ops, line, kHighlight);
    }
    for (const GR_TextLayer* text : m_textLayers)
        renderer.DrawTextLayerOutline(ops, text, kHighlight);
}

// The selection record ------------------------------------------------------

void DT_DrawingSelection::StoreTopography(CPersistentStore& store, const Topography& topography)
{
    // The sets are written in their own order, zones before lines and indexes ascending, so equal
    // topographies give equal records.
    store << uint32_t(topography.size());
    for (const Region& region : topography) {
        store << region.m_line << uint32_t(region.m_indices.size());
        for (const uint32_t index : region.m_indices)
            store << index;
    }
}

// Adds to the given set without clearing it. Only the counts are checked here; whether an index
// names a stroke is for the caller to test, as Read does.
void DT_DrawingSelection::RestoreTopography(CPersistentStore& store, Topography& topography)
{
    const uint32_t count = ReadCount(store, kLeastRegionBytes);
    for (uint32_t i = 0; i < count; ++i) {
        Region region;
        store >> region.m_line;
        const uint32_t indices = ReadCount(store, 4);
        for (uint32_t k = 0; k < indices; ++k) {
            uint32_t index = 0;
            store >> index;
            region.m_indices.insert(index);
        }
        // Read dereferences the last index of each region, which an empty set does not have.
        if (!region.m_indices.empty())
            topography.insert(std::move(region));
    }
}

bool DT_DrawingSelection::SG_StoreStrokes(
    CPersistentStore& store, const StrokeDataMap& strokes, const AS_DrawingKey& key)
{
    return WriteStrokes(
        store, strokes, key, [](const GR_StrokeData* data) -> const GR_BezierPath2d& { return data->m_path; });
}

bool DT_DrawingSelection::SG_StoreStrokes(
    CPersistentStore& store, const ConstStrokeDataMap& strokes, const AS_DrawingKey& key)
{
    return WriteStrokes(
        store, strokes, key, [](const GR_VectorStroke* stroke) -> const GR_BezierPath2d& { return stroke->GetPath(); });
}

bool DT_DrawingSelection::StoreStrokes(DT_ToolContext& context, CPersistentStore& store, const StrokeDataMap& strokes)
{
    return SG_StoreStrokes(store, strokes, context.GetCurrentDrawingId());
}

bool DT_DrawingSelection::StoreStrokes(
    DT_ToolContext& context, CPersistentStore& store, const ConstStrokeDataMap& strokes)
{
    return SG_StoreStrokes(store, strokes, context.GetCurrentDrawingId());
}

bool DT_DrawingSelection::Store(DT_ToolContext& context, CPersistentStore& store) const
{
    ConstStrokeDataMap strokes;
    GetSelection(strokes);
    const bool layers = SG_StoreStrokes(store, strokes, context.GetCurrentDrawingId());
    // The text count is written even when it is zero, because Restore reads it after the layer
    // blocks in every case.
    store << uint32_t(m_textLayers.size());
    for (const GR_TextLayer* text : m_textLayers)
        store << UT_NodePosition(text->GetTextNode());
    return layers || !m_textLayers.empty();
}

bool DT_DrawingSelection::Restore(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate)
{
    return Read(context, store, translate, true);
}

// Meant for what StoreStrokes writes, which ends after the layer blocks. On a whole record it
// would leave the text part unread in the store.
bool DT_DrawingSelection::RestoreStrokes(
    DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate)
{
    return Read(context, store, translate, false);
}

// Parses, matches, then applies. A record taken from another drawing is still read to its end,
// which leaves the store just past it, but none of it is kept. The result is true then as well: it
// tells that a record was read, not that anything was selected.
bool DT_DrawingSelection::Read(
    DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate, bool withText)
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!drawing || !vector)
        return false;

    AS_DrawingKey key;
    // WriteStrokes casts the level to int32_t, so it is read back at that width before it is
    // assigned.
    int32_t level = -1;
    store >> key.m_sceneId >> level >> key.m_drawingId;
    key.m_levelId = level;
    const bool applies = key == context.GetCurrentDrawingId();

    // Everything is read before anything is applied: a malformed record
    // adds nothing.
    ConstStrokeDataMap kept;
    const uint32_t layers = ReadCount(store, kLeastBlockBytes);
    for (uint32_t i = 0; i < layers; ++i) {
        UT_NodePosition position;
        store >> position;
        if (translate)
            position = (*translate)(position);
        // Without a layer, be it for another drawing's record, an empty position or a failed
        // lookup, the block is read through and discarded.
        const GR_Layer* layer = applies && !position.empty() ? drawing->GetLayerAt(position) : nullptr;
        const uint32_t count = ReadCount(store, kLeastPathBytes);
        ConstStrokeDataContainer container;
        container.m_strokes.reserve(layer ? count : 0);
        for (uint32_t k = 0; k < count; ++k) {
            GR_BezierPath2d path;
            store >> path;
            if (!layer)
                continue;
            const auto& strokes = layer->GetStrokes();
            // If several strokes of the layer have this path, the first in the layer's order is
            // taken.
            const auto found = std::find_if(strokes.begin(), strokes.end(), CompareStrokePts(path));
            // A stroke that is not found keeps its place as null, because the regions refer to
            // strokes by stored index. The gaps are closed below.
            container.m_strokes.push_back(found == strokes.end() ? nullptr : *found);
        }
        Topography topography;
        RestoreTopography(store, topography);
        // The indexes ascend, so testing the last one covers the region. The test is against count
        // and not the container, which stays empty for a discarded block; a bad index is thus an
        // error there too.
        for (const Region& region : topography)
            if (*region.m_indices.rbegin() >= count)
                store.ThrowUnexpectedData();
        if (!layer)
            continue;

        // Strokes not found again take their regions with them: a zone
        // comes back only when its whole ring does.
        std::vector<uint32_t> renumbered(container.m_strokes.size(), UINT32_MAX);
        // If stored strokes 0, 1 and 2 resolve to a, nothing and c, found becomes a, c and
        // renumbered becomes 0, UINT32_MAX, 1. The region {0, 2} then survives as {0, 1}, while
        // {0, 1} is dropped because stroke 1 is missing.
        std::vector<const GR_VectorStroke*> found;
        for (size_t k = 0; k < container.m_strokes.size(); ++k) {
            if (container.m_strokes[k]) {
                renumbered[k] = uint32_t(found.size());
                found.push_back(container.m_strokes[k]);
            }
        }
        for (const Region& region : topography) {
            Region survivor;
            survivor.m_line = region.m_line;
            bool whole = true;
            for (const uint32_t index : region.m_indices) {
                whole = whole && renumbered[index] != UINT32_MAX;
                if (whole)
                    survivor.m_indices.insert(renumbered[index]);
            }
            if (whole)
                container.m_topography.insert(std::move(survivor));
        }
        container.m_strokes = std::move(found);
        // Strokes alone are enough to keep the block. With no region left an ungrouped layer then
        // adds nothing, but a grouped one still brings back its group.
        if (!container.empty())
            kept[position] = std::move(container);
    }

    std::vector<UT_NodePosition> texts;
    if (withText) {
        // Four bytes is the least that a stored position takes.
        const uint32_t count = ReadCount(store, 4);
        for (uint32_t i = 0; i < count; ++i) {
            UT_NodePosition position;
            store >> position;
            if (translate)
                position = (*translate)(position);
            if (applies && !position.empty())
                texts.push_back(std::move(position));
        }
    }

    // Reading is over at this point, so a storage error can no longer leave half a record applied.
    // Both steps add to what is already selected; neither clears it.
    AddStrokesToSelection(vector->GetCurrentDrawingAccess(), kept);
    // A position that no longer leads to a text node is passed over. The node overload takes that
    // text alone, without widening to its group, since each selected text has its own position in
    // the record.
    for (const UT_NodePosition& position : texts)
        if (const auto* node = dynamic_cast<const GR_TextNode*>(drawing->GetTextNodeAt(position)))
            AddToSelection(*node);
    return true;
}

/*
 * Turns a drawing selection into free-standing stroke copies, moved or not, and clears or
 * re-creates the selected originals. Copies are grouped by the position of their layer node, and
 * each group pairs the strokes with regions that name them by index, so the order of the strokes
 * must not change. Points are moved through the virtual TransformPoint, which a derived
 * manipulator overrides, or through an explicit matrix. The maps own their copies through raw
 * pointers, so whoever fills one has to end with ClearContainer.
 */
#include "DT_SelectionManipulator.h"

#include "CCanvasObj.h"
#include "CGraphicOps.h"
#include "DT_SwapTextLayerCommand.h"
#include "DT_ToolContext.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_UndoRedoManager.h"

#include <cmath>
#include <unordered_map>

namespace {

// Zone boundaries are copied with this style: they draw nothing.
GR_LineStyle NoLine()
{
    return GR_LineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
}

bool IsFinite(const GR_Matrix2x3& m)
{
    return std::isfinite(m.m_xAxis.m_x) && std::isfinite(m.m_xAxis.m_y) && std::isfinite(m.m_yAxis.m_x)
        && std::isfinite(m.m_yAxis.m_y) && std::isfinite(m.m_origin.m_x) && std::isfinite(m.m_origin.m_y);
}

} // namespace

bool DT_IsUsableTransformation(const GR_Matrix2x3& matrix)
{
    const double determinant = matrix.Determinant();
    // A scale of 0 by 3 has determinant 0 and is refused, because it would flatten the strokes; a
    // mirror of -1 by 1 has determinant -1 and passes. The determinant is checked apart from the
    // entries, since products of finite numbers can still overflow.
    return IsFinite(matrix) && std::isfinite(determinant) && determinant != 0.0;
}

DT_SelectionManipulator::DT_SelectionManipulator() = default;

DT_SelectionManipulator::~DT_SelectionManipulator()
{
    m_picking.Flush();
}

bool DT_SelectionManipulator::StoreSelection(
    CPersistentStore& store, const DT_DrawingSelection& selection, DT_ToolContext& context) const
{
    StrokeDataMap strokes;
    // The record is written from unmoved copies, which are freed on the normal and the throwing
    // path alike.
    GetOriginalStrokes(selection, strokes);
    bool written = false;
    try {
        written = DT_DrawingSelection::StoreStrokes(context, store, strokes);
    } catch (...) {
        ClearContainer(strokes);
        throw;
    }
    ClearContainer(strokes);
    return written;
}

bool DT_SelectionManipulator::RestoreSelection(
    CPersistentStore& store, DT_DrawingSelection& selection, DT_ToolContext& context)
{
    return selection.RestoreStrokes(context, store, nullptr);
}

GR_Point2d DT_SelectionManipulator::TransformPoint(const GR_Point2d& point) const
{
    // The identity, so in this base class a "transformed" copy has the same points as its
    // original.
    return point;
}

GR_ManipulableObj* DT_SelectionManipulator::GetFrontMostObject(
    const UT_Point& devicePoint, DT_ToolContext& context, CCanvasObj& extra)
{
    const UT_Rect area = DT_Picking::AreaAround(devicePoint);
    if (!m_picking.Begin(context, &area))
        return nullptr;
    m_picking.Draw(context);
    // Drawn after the drawing but in the same pass, so the extra object competes with the
    // drawing's own objects for the front-most place. The result is read before Terminate ends the
    // pass.
    m_picking.DrawObject(extra);
    m_picking.End();
    GR_ManipulableObj* found = m_picking.PickAt(devicePoint);
    m_picking.Terminate(context);
    return found;
}

void DT_SelectionManipulator::FlushPicking()
{
    m_picking.Flush();
}

// Copies ---------------------------------------------------------------------

void DT_SelectionManipulator::CollectBoundary(const GR_Contour& contour, const UT_SharedPtr<GR_Color>& colour,
    DT_DrawingSelection::StrokeDataContainer& container, DT_DrawingSelection::Region& region, bool transform) const
{
    const GR_StrokeAccess start = contour.GetFirstAccess();
    if (start.IsEmpty())
        return;
    GR_StrokeAccess at = start;
    // A ring never holds more sides than twice its strokes; the bound only
    // guards against a broken topology.
    size_t steps = 0;
    // Walks the ring until it is back at the first access. A stroke that the ring passes on both
    // sides gives two copies, one for each pass.
    do {
        GR_StrokeData data;
        at.GetStroke()->GetStrokeData(data);
        GR_StrokeData* copy = TransformStroke(data, transform);
        // The zone lies on the side of the arrival extremity.
        if (at.GetExtremity() == GR_StrokeAccess::Tail) {
            copy->m_color0 = UT_SharedPtr<GR_Color>();
            copy->m_color1 = colour;
        } else {
            copy->m_color0 = colour;
            copy->m_color1 = UT_SharedPtr<GR_Color>();
        }
        // Lines are selected on their own, in the second part of the layer entry. A boundary that
        // kept its style would bring along a line nobody selected.
        if (copy->m_lineStyle.IsLine())
            copy->m_lineStyle = NoLine();
        // Must come before the push: with five strokes stored, index 5 is noted and the copy then
        // fills that slot.
        region.m_indices.insert(uint32_t(container.m_strokes.size()));
        container.m_strokes.push_back(copy);
        at = GR_Contour::Next(at);
    } while (!(at == start) && !at.IsEmpty() && ++steps < (1u << 24));
}

void DT_SelectionManipulator::CollectLayer(const GR_Layer&, const DT_DrawingSelection::LayerEntry& entry,
    DT_DrawingSelection::StrokeDataContainer& container, bool transform) const
{
    for (const GR_Contour* zone : entry.first) {
        if (!zone)
            continue;
        const UT_SharedPtr<GR_Color> inside = zone->GetInsideColor();
        const GR_Matrix2x3 m = inside ? inside->GetMatrix() : GR_Matrix2x3();
        GR_Matrix2x3 mapped = m;
        // Rebuilds the colour's matrix from where its origin and the ends of its unit axes land.
        // With an identity matrix and a move by (5, 0), the points become (5, 0), (6, 0) and (5,
        // 1); subtracting the first leaves the axes (1, 0) and (0, 1) with the origin at (5, 0).
        if (transform) {
            const GR_Point2d p0 = TransformPoint(m.Transform(GR_Point2d(0.0, 0.0)));
            const GR_Point2d p1 = TransformPoint(m.Transform(GR_Point2d(1.0, 0.0)));
            const GR_Point2d p2 = TransformPoint(m.Transform(GR_Point2d(0.0, 1.0)));
            mapped = GR_Matrix2x3(p1 - p0, p2 - p0, p0);
        }
        // One colour object serves all the boundaries of the zone; a zone without a colour passes
        // on a null one.
        const UT_SharedPtr<GR_Color> colour
            = inside ? GR_Color::CreateWith(inside->GetColorID(), mapped) : UT_SharedPtr<GR_Color>();
        DT_DrawingSelection::Region region;
        CollectBoundary(*zone, colour, container, region, transform);
        // The outlines of the children bound the zone from within. They go into the same region as
        // the outer ring, so that holes stay holes.
        for (const GR_Component* child : zone->GetChildren())
            if (child && child->GetOutlineContour())
                CollectBoundary(*child->GetOutlineContour(), colour, container, region, transform);
        if (!region.m_indices.empty())
            container.m_topography.insert(std::move(region));
    }
    for (const GR_VectorStroke* line : entry.second) {
        if (!line)
            continue;
        GR_StrokeData data;
        line->GetStrokeData(data);
        GR_StrokeData* copy = TransformStroke(data, transform);
        // A selected line keeps its style but no fill on either side, and forms a region of its
        // own with a single index.
        copy->m_color0 = UT_SharedPtr<GR_Color>();
        copy->m_color1 = UT_SharedPtr<GR_Color>();
        DT_DrawingSelection::Region region;
        region.m_indices.insert(uint32_t(container.m_strokes.size()));
        region.m_line = true;
        container.m_strokes.push_back(copy);
        container.m_topography.insert(std::move(region));
    }
}

namespace {

template <class Collect> void CollectAll(const DT_DrawingSelection& selection, Collect&& collect)
{
    for (const auto& [layer, entry] : selection.GetLayers())
        if (layer && layer->GetLayerNode())
            collect(*layer, entry, UT_NodePosition(layer->GetLayerNode()));
}

} // namespace

void DT_SelectionManipulator::GetOriginalStrokes(const DT_DrawingSelection& selection, StrokeDataMap& strokes) const
{
    // The map must not own copies on entry: this drops the pointers without deleting them, unlike
    // ClearContainer.
    strokes.clear();
    CollectAll(selection, [&](const GR_Layer& layer, const auto& entry, const UT_NodePosition& position) {
        CollectLayer(layer, entry, strokes[position], false);
    });
}

void DT_SelectionManipulator::GetOriginalStrokes(
    const DT_DrawingSelection& selection, const GR_Layer& layer, StrokeDataMap& strokes) const
{
    // Adds to the map without emptying it; a layer outside the selection leaves it as it was.
    const DT_DrawingSelection::LayerEntry* entry = selection.FindLayer(layer);
    if (!entry || !layer.GetLayerNode())
        return;
    CollectLayer(layer, *entry, strokes[UT_NodePosition(layer.GetLayerNode())], false);
}

void DT_SelectionManipulator::GetTransformedStrokes(const DT_DrawingSelection& selection, StrokeDataMap& strokes) const
{
    strokes.clear();
    CollectAll(selection, [&](const GR_Layer& layer, const auto& entry, const UT_NodePosition& position) {
        CollectLayer(layer, entry, strokes[position], true);
    });
}

void DT_SelectionManipulator::GetTransformedStrokes(
    const DT_DrawingSelection& selection, StrokeDataMap& strokes, const GR_Matrix2x3& matrix) const
{
    // Emptied before the matrix is checked, so an unusable matrix gives an empty map and not stale
    // copies.
    ClearContainer(strokes);
    if (!DT_IsUsableTransformation(matrix))
        return;
    GetOriginalStrokes(selection, strokes);
    // Each colour object is moved once; the copies that shared it share
    // the moved one.
    std::unordered_map<const GR_Color*, UT_SharedPtr<GR_Color>> moved;
    auto move = [&](UT_SharedPtr<GR_Color>& colour) {
        if (!colour)
            return;
        // Keyed by the original colour object. Each colour field is visited once, so a moved
        // colour is not looked up and moved a second time.
        auto found = moved.find(colour.Get());
        if (found == moved.end())
            found = moved.emplace(colour.Get(), GR_Color::CopyMovedVersion(colour.Get(), matrix)).first;
        colour = found->second;
    };
    for (auto& [position, container] : strokes) {
        for (GR_StrokeData* copy : container.m_strokes) {
            copy->m_path *= matrix;
            move(copy->m_color0);
            move(copy->m_color1);
        }
    }
}

void DT_SelectionManipulator::GetTransformedStrokes(const StrokeDataMap& source, StrokeDataMap& target) const
{
    // Source and target must be different maps, or the source would be destroyed here.
    ClearContainer(target);
    for (const auto& [position, from] : source) {
        DT_DrawingSelection::StrokeDataContainer& to = target[position];
        to.m_strokes.reserve(from.m_strokes.size());
        // A null stroke keeps its slot, because the regions copied below refer to strokes by
        // index.
        for (const GR_StrokeData* copy : from.m_strokes)
            to.m_strokes.push_back(copy ? TransformStroke(*copy, true) : nullptr);
        to.m_topography = from.m_topography;
    }
}

GR_StrokeData* DT_SelectionManipulator::TransformStroke(const GR_StrokeData& stroke, bool transform) const
{
    // The caller owns the copy.
    auto* copy = new GR_StrokeData(stroke);
    if (transform)
        TransformBezierPath(copy->m_path, stroke.m_path);
    return copy;
}

void DT_SelectionManipulator::TransformBezierPath(GR_BezierPath2d& target, const GR_BezierPath2d& source) const
{
    // Both arguments may be the same path; the points are then replaced in place.
    if (&target != &source)
        target = source;
    // Mapping the control points along with the end points gives the exact curve as long as
    // TransformPoint is affine.
    for (unsigned i = 0, n = target.GetNumPoints(); i < n; ++i)
        target.SetPoint(i, TransformPoint(target.GetPoint(i)));
}

void DT_SelectionManipulator::TransformTextLayers(const DT_DrawingSelection& selection, const GR_Matrix2x3& matrix,
    DT_ToolContext& context, std::vector<GR_TextLayer*>& changed) const
{
    if (!DT_IsUsableTransformation(matrix))
        return;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
    if (!drawing)
        return;
    for (const GR_TextLayer* selected : selection.GetTextLayers()) {
        GR_TextNode* node = selected ? selected->GetTextNode() : nullptr;
        // The selection may name a layer that is no longer in this drawing's text tree; such a
        // layer is skipped.
        if (!node || !node->m_textLayer || node->GetRootnode() != drawing->GetTextRootnode())
            continue;
        // The command snapshots the layer as it is before the move.
        auto command = std::make_unique<DT_SwapTextLayerCommand>(
            *node, UT_NodePosition(node), *drawing, DT_SwapTextLayerCommand::kTransform, nullptr, UT_NodePosition());
        // The change goes to the layer the node holds now; the selected layer only served to find
        // the node. The pointers added to `changed` stay owned by their nodes.
        node->m_textLayer->applyTransform(matrix);
        changed.push_back(node->m_textLayer);
        // Each text layer gets its own undo entry. Without an undo manager the move still happens
        // and the command is discarded.
        if (context.m_undoRedo)
            context.m_undoRedo->AddUndo(std::move(command), UT_String("Move Text"));
    }
}

void DT_SelectionManipulator::ClearContainer(StrokeDataMap& strokes)
{
    for (auto& [position, container] : strokes)
        for (GR_StrokeData* copy : container.m_strokes)
            delete copy;
    strokes.clear();
}

// Deleting -------------------------------------------------------------------

void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection)
{
    for (const auto& [layer, entry] : selection.GetLayers())
        DeleteSelection(access, entry);
}

void DT_SelectionManipulator::DeleteSelection(
    GR_DrawingAccess& access, const DT_DrawingSelection& selection, const GR_Layer& layer)
{
    if (const DT_DrawingSelection::LayerEntry* entry = selection.FindLayer(layer))
        DeleteSelection(access, *entry);
}

void DT_SelectionManipulator::DeleteSelection(
    GR_DrawingAccess& access, const DT_DrawingSelection& selection, const GR_TextLayer& textLayer)
{
    // Only a text layer that is both selected and attached to a node is erased, and its whole node
    // goes with it.
    if (!selection.FindTextLayer(textLayer) || !textLayer.GetTextNode())
        return;
    access.EraseTextNodeAt(UT_NodePosition(textLayer.GetTextNode()));
}

void DT_SelectionManipulator::DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection::LayerEntry& entry)
{
    // Nothing is cut out of the layer here: zones lose their colour and lines get the style that
    // draws nothing.
    for (GR_Contour* zone : entry.first)
        if (zone)
            DeleteContour(access, *zone);
    for (GR_VectorStroke* line : entry.second)
        if (line)
            access.SetLineStyle(line, NoLine());
}

void DT_SelectionManipulator::DeleteContour(GR_DrawingAccess& access, GR_Contour& contour)
{
    UT_SharedPtr<GR_Color> none;
    access.SetContourAndChildrenColor(&contour, none);
    // Goes down through nested outlines to any depth, clearing each in the same way.
    for (GR_Component* child : contour.GetChildren())
        if (child && child->GetOutlineContour())
            DeleteContour(access, *child->GetOutlineContour());
}

// Re-created layers ----------------------------------------------------------

GR_LayerNode* DT_SelectionManipulator::CreateLayerNodeAt(const UT_NodePosition& position, const GR_Layer& layer,
    const DT_DrawingSelection& selection, GR_DrawingAccess& access)
{
    GR_LayerNode* node = access.CreateLayerNodeAt(layer.GetLayerType(), position);
    if (!node || !node->m_layer)
        return node;
    DT_SelectionManipulator manipulator;
    StrokeDataMap strokes;
    manipulator.GetOriginalStrokes(selection, layer, strokes);
    // The map holds at most one entry, keyed by the old layer's position; that key is ignored, as
    // the strokes go into the new node's layer.
    for (auto& [key, container] : strokes)
        access.Insert(container.m_strokes, node->m_layer);
    // Insert leaves the copies with this function, which frees them.
    ClearContainer(strokes);
    return node;
}

GR_TextNode* DT_SelectionManipulator::CreateTextLayerNodeAt(const UT_NodePosition& position,
    const GR_TextLayer& textLayer, const DT_DrawingSelection&, GR_DrawingAccess& access)
{
    GR_TextNode* node = access.CreateTextNodeAt(position);
    // The node receives a new layer built from the given one, so the original stays with its
    // owner.
    if (node)
        node->SetTextLayer(new GR_TextLayer(textLayer));
    return node;
}

// Boxes ----------------------------------------------------------------------

GR_Box2d DT_SelectionManipulator::GetApropriateBoundingBox(const CGraphicOps& ops, const GR_Box2d& box)
{
    // An empty box has no centre to grow from.
    if (box.IsEmpty())
        return box;
    CGraphicOps copy(ops);
    // The length of 32 device pixels in model units, cut to a whole number. At 0.5 units per pixel
    // it is 16; at 0.03 it is 0.96, which becomes 0, and the box is returned unchanged.
    const double width = std::trunc(copy.DeviceToModel(1.0) * 32.0);
    if (!std::isfinite(width) || width <= 0.0)
        return box;
    const double half = width / 2.0;
    const GR_Point2d centre = box.GetCenter();
    GR_Box2d result = box;
    // Adding points can only enlarge the box. With a width of 16, a side from 0 to 2 has its
    // centre at 1 and grows to -7 to 9, while a side from 0 to 100 stays as it is.
    result.AddClosed(GR_Point2d(centre.m_x - half, centre.m_y - half));
    result.AddClosed(GR_Point2d(centre.m_x + half, centre.m_y + half));
    return result;
}

GR_Box2d DT_SelectionManipulator::GetApropriateBoundingBox(const CGraphicOps& ops, const DT_DrawingSelection& selection)
{
    return GetApropriateBoundingBox(ops, selection.GetBoundingBox());
}

#pragma once

#include "DT_DrawingSelection.h"
#include "DT_Picking.h"
#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"
#include "UT_Node.h"
#include "UT_SharedPtr.h"

#include <map>
#include <vector>

class CCanvasObj;
class CGraphicOps;
class CPersistentStore;
class DT_ToolContext;
class GR_BezierPath2d;
class GR_Color;
class GR_Contour;
class GR_DrawingAccess;
class GR_Layer;
class GR_LayerNode;
class GR_ManipulableObj;
class GR_StrokeData;
class GR_TextLayer;
class GR_TextNode;
struct GR_Point2d;
struct UT_Point;

// The base of the manipulators that change a selection of a vector
// drawing. It finds the front-most object under the pointer and turns a
// drawing selection into free-standing copies of its strokes, as they are
// or passed point by point through the manipulator's transformation. Copies
// of a zone's boundary draw no line and carry the zone's colour only on the
// side facing it; copies of selected lines keep their line and lose their
// side colours. Its class operations delete selected parts and move or
// re-create selected text layers.
class DT_SelectionManipulator
{
public:
    // One entry per selected layer, keyed by the position of its node.
    using StrokeDataMap = std::map<UT_NodePosition, DT_DrawingSelection::StrokeDataContainer>;

    DT_SelectionManipulator();
    DT_SelectionManipulator(const DT_SelectionManipulator&) = delete;
    DT_SelectionManipulator& operator=(const DT_SelectionManipulator&) = delete;
    // Flushes the picking data first.
    virtual ~DT_SelectionManipulator();

    // The untransformed copies of the selection as a strokes-only record;
    // false when nothing was written.
    virtual bool StoreSelection(
        CPersistentStore& store, const DT_DrawingSelection& selection, DT_ToolContext& context) const;
    virtual bool RestoreSelection(CPersistentStore& store, DT_DrawingSelection& selection, DT_ToolContext& context);
    // The manipulator's transformation of one point; the base leaves it.
    virtual GR_Point2d TransformPoint(const GR_Point2d& point) const;

    // The object drawn front-most at the device point, the drawing and then
    // `extra` being drawn for picking; null when there is none or no picking
    // pass can begin.
    GR_ManipulableObj* GetFrontMostObject(const UT_Point& devicePoint, DT_ToolContext& context, CCanvasObj& extra);
    void FlushPicking();

    // Untransformed copies; the map's entries are removed first (without
    // deleting copies: pass an empty map).
    void GetOriginalStrokes(const DT_DrawingSelection& selection, StrokeDataMap& strokes) const;
    // Adds the entry of one layer; nothing when the selection lacks it.
    void GetOriginalStrokes(const DT_DrawingSelection& selection, const GR_Layer& layer, StrokeDataMap& strokes) const;
    // Copies through TransformPoint, the zone colours' matrices re-mapped;
    // the map's entries are removed first (pass an empty map).
    void GetTransformedStrokes(const DT_DrawingSelection& selection, StrokeDataMap& strokes) const;
    // Copies moved by the matrix, each colour moved once and shared by the
    // copies that shared it; the map is cleared first. A singular or
    // non-finite matrix gives no copies.
    void GetTransformedStrokes(
        const DT_DrawingSelection& selection, StrokeDataMap& strokes, const GR_Matrix2x3& matrix) const;
    // Target from untransformed copies through TransformPoint; the colours
    // are shared with the source. The target is cleared first.
    void GetTransformedStrokes(const StrokeDataMap& source, StrokeDataMap& target) const;

    // A new copy, owned by the caller, its path through TransformPoint when
    // `transform`.
    GR_StrokeData* TransformStroke(const GR_StrokeData& stroke, bool transform) const;
    void TransformBezierPath(GR_BezierPath2d& target, const GR_BezierPath2d& source) const;
    // Applies the matrix to each selected text layer, recording each change
    // as its own text command ("Move Text"); the caller's undo mark gives
    // the visible label. A singular or non-finite matrix changes nothing.
    void TransformTextLayers(const DT_DrawingSelection& selection, const GR_Matrix2x3& matrix, DT_ToolContext& context,
        std::vector<GR_TextLayer*>& changed) const;

    // Deletes every copy and empties the map.
    static void ClearContainer(StrokeDataMap& strokes);

    // Empties the selected zones and hides the selected lines; the strokes
    // stay as invisible boundaries, so the zones they bound keep their paint.
    // Call inside a batch of the access.
    static void DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection);
    static void DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection& selection, const GR_Layer& layer);
    // Erases the text layer's node when the selection holds it.
    static void DeleteSelection(
        GR_DrawingAccess& access, const DT_DrawingSelection& selection, const GR_TextLayer& textLayer);
    static void DeleteSelection(GR_DrawingAccess& access, const DT_DrawingSelection::LayerEntry& entry);
    static void DeleteContour(GR_DrawingAccess& access, GR_Contour& contour);

    // A new layer of the layer's type at the position holding copies of its
    // selected parts; null when no layer could be made there. Inside a batch.
    static GR_LayerNode* CreateLayerNodeAt(const UT_NodePosition& position, const GR_Layer& layer,
        const DT_DrawingSelection& selection, GR_DrawingAccess& access);
    // A new text node at the position holding a copy of the text layer.
    static GR_TextNode* CreateTextLayerNodeAt(const UT_NodePosition& position, const GR_TextLayer& textLayer,
        const DT_DrawingSelection& selection, GR_DrawingAccess& access);

    // The box grown to at least a square of 32 device pixels about its
    // centre.
    static GR_Box2d GetApropriateBoundingBox(const CGraphicOps& ops, const GR_Box2d& box);
    static GR_Box2d GetApropriateBoundingBox(const CGraphicOps& ops, const DT_DrawingSelection& selection);

private:
    // The copies of one layer's selection into one container.
    void CollectLayer(const GR_Layer& layer, const DT_DrawingSelection::LayerEntry& entry,
        DT_DrawingSelection::StrokeDataContainer& container, bool transform) const;
    void CollectBoundary(const GR_Contour& contour, const UT_SharedPtr<GR_Color>& colour,
        DT_DrawingSelection::StrokeDataContainer& container, DT_DrawingSelection::Region& region, bool transform) const;

    DT_Picking m_picking;
};

// True for a finite matrix that can be inverted: the only kind the
// selection is ever transformed by.
bool DT_IsUsableTransformation(const GR_Matrix2x3& matrix);

/*
 * Cuts the current vector drawing along a rectangle or lasso and lets the pieces inside be moved,
 * deleted, copied and pasted. The cut is made in a working copy, m_cutDrawing, and m_pieces holds
 * the tree positions of the layers split off there; display and picking both find the pieces
 * through them. A press starts a new path or takes hold of the pieces, moves update m_offset, and
 * the release either cuts or writes the offset into the copy, which then replaces the content of
 * the real drawing. m_state records how far this has gone.
 */
#include "DT_CutterTool.h"

#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_CopyObject.h"
#include "DB_Exception.h"
#include "DT_ChangeScopes.h"
#include "DT_DrawingSelection.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_Picking.h"
#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_StreamForms.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_Color.h"
#include "GR_ColorTransformAutoSetter.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_Matrix2x3.h"
#include "GR_RendererAdaptor.h"
#include "GR_Segment2d.h"
#include "GR_StrokeData.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "PL_Window.h"
#include "UT_LoadString.h"
#include "UT_Rect.h"
#include "VS_CanvasObjManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

constexpr RM_CursorManagerInterface::Cursor kLassoCursor = RM_CursorManagerInterface::Cursor(48);
constexpr RM_CursorManagerInterface::Cursor kScissorCursor = RM_CursorManagerInterface::Cursor(27);
// A stored list of positions: a count, then at least one 32-bit count each.
constexpr uint64_t kLeastPositionBytes = 4;
// A stored path: at least its point count.
constexpr uint64_t kLeastPathBytes = 4;

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// Null both when the context has no drawing and when its drawing is of another kind, so callers
// test the result once for both.
GR_VectorDrawingObj* CurrentVectorDrawing(const DT_ToolContext& context)
{
    return dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
}

// Binds an access of its own to a drawing for the scope, with a listener.
class ScopedAccess
{
public:
    ScopedAccess(CGraphicOps* ops, GR_VectorDrawingObj* drawing, GR_DrawingAccess::GR_Listener* listener = nullptr)
        : m_access(ops)
        , m_listener(listener)
    {
        m_access.SetCurrentDrawing(drawing);
        if (m_listener)
            m_access.AddListener(m_listener);
    }
    // The listener is taken off before the drawing is unbound, so it must outlive this object.
    // Callers that want its findings declare it outside the scope and read it afterwards.
    ~ScopedAccess()
    {
        if (m_listener)
            m_access.RemoveListener(m_listener);
        m_access.SetCurrentDrawing(nullptr);
    }
    ScopedAccess(const ScopedAccess&) = delete;
    ScopedAccess& operator=(const ScopedAccess&) = delete;
    GR_DrawingAccess& operator*() { return m_access; }

private:
    GR_DrawingAccess m_access;
    GR_DrawingAccess::GR_Listener* m_listener;
};

// Returns a list taken at the moment of the call, so callers can create or erase layers while they
// go through it. Nodes without a layer are left out.
std::vector<GR_Layer*> LayersOf(const GR_VectorDrawingObj& drawing)
{
    std::vector<GR_Layer*> layers;
    for (GR_LayerNode* node = drawing.LayerBegin(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            layers.push_back(node->m_layer);
    return layers;
}

// Equal positions count as prefixes too: {0,2} is a prefix of {0,2} and of {0,2,1}, but not of
// {0,3}. A piece that is a group therefore covers the layers under it.
bool IsPrefixOf(const UT_NodePosition& prefix, const UT_NodePosition& position)
{
    if (prefix.size() > position.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] != position[i])
            return false;
    return true;
}

// The positions of the nodes under `node` (at `position`) that neither are
// nor hold a piece, in tree order.
void CollectNonPieces(const UT_Node& node, const UT_NodePosition& position, const std::set<UT_NodePosition>& pieces,
    std::vector<UT_NodePosition>& out)
{
    uint32_t index = 0;
    for (const UT_Node* child = node.GetFirstChild(); child; child = child->GetNextSibling(), ++index) {
        UT_NodePosition at = position;
        at.Append(index);
        if (pieces.count(at))
            continue;
        bool holdsPiece = false;
        for (const UT_NodePosition& piece : pieces)
            holdsPiece = holdsPiece || IsPrefixOf(at, piece);
        // A node that holds a piece is kept and searched further, any other is listed whole. With
        // the piece {0,1,0} under a root of three children, the list becomes {0,0}, then {0,1,1}
        // if that node exists, then {0,2}.
        if (holdsPiece)
            CollectNonPieces(*child, at, pieces, out);
        else
            out.push_back(at);
    }
}

// The inside test of many points against the zones inside the cutting
// path: each zone's boundary strokes filed by rows of its box, so that a
// point's ray meets only the strokes of its row. A stroke whose box misses
// the ray cannot cross it, so the count is the zone's own.
class InsideZones
{
public:
    // Keeps pointers to the paths of the contours' strokes, not copies, so those strokes must stay
    // in place for as long as the object is used. SplitDrawingIn2WithCuttingLayer moves strokes of
    // the other layers meanwhile, not those of the cutting layer.
    explicit InsideZones(const std::vector<const GR_Contour*>& contours)
    {
        for (const GR_Contour* contour : contours) {
            Zone& zone = m_zones.emplace_back();
            zone.box = contour->GetBox();
            // The lower bound keeps Row from dividing by zero for a zone whose box has no height.
            zone.rowHeight = std::max(zone.box.GetHeight() / kRows, 1e-9);
            zone.rows.resize(kRows);
            contour->ForEachArrival([&zone](const GR_StrokeAccess& e) {
                const GR_VectorStroke* stroke = e.GetStroke();
                const int sign = e.GetExtremity() == GR_StrokeAccess::Tail ? 1 : -1;
                zone.sides.push_back({stroke->GetBox(), &stroke->GetPath(), sign});
                const GR_Box2d& box = zone.sides.back().box;
                // A stroke is filed in each row its box touches, so the single row of a point
                // holds all strokes its horizontal ray can meet. With rows of height 1 from y 0, a
                // stroke from 2.5 to 4.2 goes into rows 2, 3 and 4.
                for (size_t row = zone.Row(box.m_min.m_y); row <= zone.Row(box.m_max.m_y); ++row)
                    zone.rows[row].push_back(uint32_t(zone.sides.size() - 1));
                return true;
            });
        }
    }

    bool Contains(const GR_Point2d& point) const
    {
        for (const Zone& zone : m_zones)
            if (zone.box.IsContaining(point) && zone.Contains(point))
                return true;
        return false;
    }

private:
    static constexpr size_t kRows = 64;
    struct Side
    {
        GR_Box2d box;
        const GR_BezierPath2d* path;
        int sign;
    };
    struct Zone
    {
        GR_Box2d box;
        double rowHeight = 1.0;
        std::vector<Side> sides;
        std::vector<std::vector<uint32_t>> rows;

        // Clamped to the valid rows, since a point on the top edge would fall one past the end.
        // For a box of height 128 from y 0 the row height is 2: y 5 gives row 2, and y 128 gives
        // 64, which becomes 63.
        size_t Row(double y) const
        {
            const double row = std::floor((y - box.m_min.m_y) / rowHeight);
            return row <= 0.0 ? 0 : std::min(kRows - 1, size_t(row));
        }
        // As the contour's own test under the non-zero rule: false on a
        // ray through a stroke's end.
        bool Contains(const GR_Point2d& point) const
        {
            // The ray runs to the right by the box width plus 1, so from a point inside the box it
            // ends outside the zone.
            const GR_Segment2d ray(point, GR_Vector2d(box.GetWidth() + 1.0, 0.0));
            double nearest = 1.0;
            int sum = 0;
            for (const uint32_t index : rows[Row(point.m_y)]) {
                const Side& side = sides[index];
                // Skips strokes wholly below, above or to the left of the point before the
                // costlier intersection count. Strokes to the right must stay in, as the ray goes
                // that way.
                if (side.box.m_max.m_y < point.m_y || side.box.m_min.m_y > point.m_y || side.box.m_max.m_x < point.m_x)
                    continue;
                bool atEnd = false;
                sum += side.sign * side.path->CountDirectedIntersections(ray, atEnd, nearest);
                if (atEnd)
                    return false;
            }
            return sum != 0 && sum % 4 == 0;
        }
    };
    std::vector<Zone> m_zones;
};

} // namespace

DT_CutterTool::DT_CutterTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_CutterTool::~DT_CutterTool()
{
    DeleteWorkingCopy();
}

// The tool owns the working copy through a raw pointer. It is set to null after the delete, so
// calling this again, or from the destructor after a reset, does nothing.
void DT_CutterTool::DeleteWorkingCopy()
{
    delete m_cutDrawing;
    m_cutDrawing = nullptr;
}

// Drops the gesture, the working copy and the paths together, because m_pieces has a meaning only
// as positions within m_cutDrawing. The real drawing is not touched, so a cut that was not
// committed vanishes. Redrawing is left to the caller.
void DT_CutterTool::ResetTool()
{
    m_recorder.reset();
    DeleteWorkingCopy();
    m_state = kNone;
    m_pieces.clear();
    m_outlinePaths.clear();
    m_offset = GR_Vector2d(0, 0);
    m_cuttingPath = GR_BezierPath2d();
}

void DT_CutterTool::InvalidateCanvas() const
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
}

// Events ---------------------------------------------------------------------

void DT_CutterTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_recorder.reset();
    SetAnchorPoint(point);
    // Picking runs only in the two states in which pieces are at rest. A press beside them starts
    // a new path instead.
    const bool onPieces = (m_state == kPiecesCut || m_state == kPiecesMoved) && PickPieces(point);
    if (onPieces) {
        if (m_state == kPiecesCut)
            m_state = kPressedOnPieces;
    } else {
        // The key is read once at the press, and m_lassoRecorder keeps the answer so that the
        // shape being recorded and the cursor agree until the release.
        m_lassoRecorder = PL_Keyboard::Flags(true).IsLassoKeyPressed();
        if (m_lassoRecorder)
            m_recorder = std::make_unique<DT_LassoRecorder>();
        else
            m_recorder = std::make_unique<DT_RectRecorder>();
        m_recorder->OnLButtonDown(point);
        m_state = kNone;
    }
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

void DT_CutterTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (count == 0)
        return;
    const UT_Point& last = points[count - 1];
    CGraphicOps* ops = GetCurrentGrOps();
    const bool onPieces = m_state == kPressedOnPieces || m_state == kDraggingPieces || m_state == kPiecesMoved;
    if (onPieces && ops && TestDelta(last)) {
        GR_Point2d from;
        GR_Point2d to;
        ops->DeviceToModel(GetAnchorPoint(), from);
        ops->DeviceToModel(last, to);
        // Measured from the press point at each move, not added up: after a press at x 10 and
        // moves to 15 and 22 the offset is 12. Both points are converted to model units first, as
        // the pieces are shifted in the model.
        m_offset = to - from;
        InvalidateCanvas();
        if (m_state == kPressedOnPieces)
            m_state = kDraggingPieces;
        return;
    }
    // There is no recorder while pieces are held, so a move that TestDelta turned down ends here.
    if (!m_recorder)
        return;
    m_recorder->OnMouseMove(points, count);
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
    if (overlay && ops)
        m_recorder->Draw(*ops, *overlay);
}

void DT_CutterTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (!m_context.m_canvas)
        return;
    m_context.m_canvas->EndOverlay();
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_recorder) {
        m_recorder->OnLButtonUp(point);
        GR_BezierPath2d path;
        if (ops)
            m_recorder->GetPath(*ops, path);
        m_recorder.reset();
        m_cuttingPath = path;
        if (!m_cuttingPath.IsEmpty()) {
            CutCurrentDrawing(m_cutDrawing, m_pieces);
            if (!m_pieces.empty())
                m_state = kPiecesCut;
        }
    } else if ((m_state == kDraggingPieces || m_state == kPiecesMoved) && ops) {
        DT_DrawingToolManager& manager = m_context.GetToolManager();
        // The commit below clears the drawing and pastes the copy into it, so a selection made on
        // the old content is dropped beforehand.
        if (!manager.IsSelectionEmpty())
            manager.FlushSelection();
        GR_Point2d from;
        GR_Point2d to;
        ops->DeviceToModel(GetAnchorPoint(), from);
        ops->DeviceToModel(point, to);
        // Taken again from the release point, which can differ from the point of the last move.
        m_offset = to - from;
        ModifyDrawingPermenantly();
        m_state = kPiecesMoved;
    }
    // A path that cut nothing out leaves no pieces, and the tool goes back to its starting state
    // with the working copy freed.
    if (m_pieces.empty())
        ResetTool();
    InvalidateCanvas();
}

RM_CursorManagerInterface::Cursor DT_CutterTool::GetCursor(const UT_Point&)
{
    // During a recording the cursor follows the kind chosen at the press. Otherwise it follows the
    // key as it is now and shows what a press would start.
    if (m_recorder)
        return m_lassoRecorder ? kLassoCursor : kScissorCursor;
    return PL_Keyboard::Flags(true).IsLassoKeyPressed() ? kLassoCursor : kScissorCursor;
}

// Cutting ----------------------------------------------------------------------

void DT_CutterTool::CutCurrentDrawing(GR_VectorDrawingObj*& copy, std::set<UT_NodePosition>& positions)
{
    // The old copy is deleted first, so the caller must pass null or a copy it owns, and it owns
    // the result. On an early return the copy is null and the positions are empty. The cut also
    // rebuilds m_outlinePaths, even when the caller passes its own variables, as SerializeToStore
    // does.
    delete copy;
    copy = nullptr;
    positions.clear();
    GR_VectorDrawingObj* drawing = CurrentVectorDrawing(m_context);
    if (!drawing)
        return;
    GR_VectorDrawingObj* made = nullptr;
    DB_CopyObject<GR_VectorDrawingObj>(drawing, made, nullptr, AS_DopeSheetId(-1));
    // Holds the new copy until the cut is finished, so an exception on the way frees it.
    std::unique_ptr<GR_VectorDrawingObj> owned(made);
    if (!owned)
        return;
    GR_DrawingAccess::GR_ChangeListener listener;
    {
        ScopedAccess access(GetCurrentGrOps(), owned.get(), &listener);
        CutDrawingWithRecordedPath(*access);
    }
    // Read once the cut is over and its temporary cutting layer is gone, so the positions fit the
    // tree that is handed to the caller.
    listener.GetAllNewLayerPosition(positions);
    copy = owned.release();
}

void DT_CutterTool::CutDrawingWithRecordedPath(GR_DrawingAccess& access)
{
    CutDrawingWithPath(access, m_cuttingPath, m_outlinePaths);
}

// Works in three steps: the path is inserted as a stroke in a layer of its own and copied into the
// layers it may cross, those layers are split into inside and outside, and the cutting layer is
// removed again. What remains of it are its paths in outlines, which Draw shows as the border of
// the pieces.
void DT_CutterTool::CutDrawingWithPath(
    GR_DrawingAccess& access, const GR_BezierPath2d& path, std::vector<GR_BezierPath2d>& outlines)
{
    outlines.clear();
    GR_StrokeData cutting;
    cutting.m_path = path;
    cutting.m_lineStyle = GR_LineStyle(GR_LineStyle::kType1, CM_ColorId_t(0), 1.0f);
    GR_Layer* layer = CutLayersWithStroke(access, cutting);
    if (!layer)
        return;
    // The split may change or remove the cutting layer, so its pointer is taken back from the
    // watch afterwards and tested instead of being reused.
    GR_DrawingAccess::GR_LayerListener watch(*layer);
    {
        DT_ListenerScope scope(access, watch);
        SplitDrawingIn2WithCuttingLayer(access, layer);
    }
    layer = watch.GetLayer();
    if (!layer)
        return;
    for (const GR_VectorStroke* stroke : *layer)
        outlines.push_back(stroke->GetPath());
    access.Erase(layer);
}

GR_Layer* DT_CutterTool::CutLayersWithStroke(GR_DrawingAccess& access, const GR_StrokeData& stroke)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return nullptr;
    // Listed before the cutting layer is created, so that the cutting stroke is not copied onto
    // its own layer below.
    const std::vector<GR_Layer*> others = LayersOf(*drawing);
    access.BeginOperations(GR_DrawingAccess::kTopological);
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
    if (!layer) {
        access.EndOperations(true);
        return nullptr;
    }
    GR_VectorStroke* cut = access.Insert(stroke, layer);
    GR_DrawingAccess::GR_LayerListener watch(*layer);
    DT_ListenerScope scope(access, watch);
    if (cut) {
        GR_Box2d box = cut->GetBox();
        // The margin of 1 keeps layers that merely touch the box of the path among those tested as
        // crossing it.
        box.Enlarge(1.0);
        // The copies cut the layers' strokes where the path crosses them.
        for (GR_Layer* other : others)
            if (other->GetBox().IsIntersecting(box))
                access.Copy(cut, other);
        // The inside of the cutting path is the side of this colour.
        UT_SharedPtr<GR_Color> inside = GR_Color::CreateWith(CM_ColorId_t(-1));
        // Set after the copies were made, so that the colour marks the stroke in the cutting layer
        // and not the copies in the drawing's layers. SplitDrawingIn2WithCuttingLayer recognises
        // the inside by a contour that has a colour.
        access.SetColor(cut, inside, GR_VectorStroke::Side0);
        access.SetLineStyle(cut, GR_LineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f));
    }
    access.EndOperations(true);
    // The result comes from the watch because ending the operations may have replaced the layer.
    // It can be null, which CutDrawingWithPath checks.
    return watch.GetLayer();
}

// Gives each layer that meets the cutting layer's box a new layer above it and moves the strokes
// inside the path there. It relies on CutLayersWithStroke having cut the strokes at the path
// already. Layers away from the box stay whole.
void DT_CutterTool::SplitDrawingIn2WithCuttingLayer(GR_DrawingAccess& access, GR_Layer* cuttingLayer)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || !cuttingLayer)
        return;
    const GR_Box2d box = cuttingLayer->GetBox();
    std::vector<GR_Layer*> crossed;
    // Collected before any inside layer is created, so the new layers are not split in their turn.
    for (GR_Layer* layer : LayersOf(*drawing))
        if (layer != cuttingLayer && layer->GetBox().IsIntersecting(box))
            crossed.push_back(layer);
    if (crossed.empty())
        return;
    // The contours inside the cutting path, found before any stroke moves.
    std::vector<const GR_Contour*> insides;
    for (auto it = cuttingLayer->GetContourBegin(); it != cuttingLayer->GetContourEnd(); ++it)
        if (!(*it)->IsOutlineContour() && (*it)->GetInsideColor())
            insides.push_back(*it);
    const InsideZones zones(insides);
    access.BeginOperations(GR_DrawingAccess::kTopological);
    for (GR_Layer* outside : crossed) {
        GR_Layer* inside = access.CreateLayerAbove(outside->GetLayerType(), outside->GetLayerNode());
        if (!inside)
            continue;
        // A list of its own, because Move takes strokes out of the layer during the loop.
        const std::vector<GR_VectorStroke*> strokes(outside->begin(), outside->end());
        for (GR_VectorStroke* stroke : strokes) {
            // A stroke also found in the cutting layer lies on the border and is needed by both
            // parts, so it is copied, not moved.
            if (const GR_VectorStroke* boundary = cuttingLayer->FindStroke(stroke)) {
                // On the cut: each part keeps only the colour of its own side.
                GR_VectorStroke* copy = access.Copy(stroke, inside);
                for (const auto side : {GR_VectorStroke::Side0, GR_VectorStroke::Side1}) {
                    UT_SharedPtr<GR_Color> none;
                    // The coloured side of the boundary is the inside. If that is Side0, the
                    // stroke left outside loses its Side0 colour and the copy inside loses its
                    // Side1 colour, so neither part keeps a fill that belongs to the other.
                    access.SetColor(boundary->GetColor(side) ? stroke : copy, none, side);
                }
                continue;
            }
            // One point decides for the whole stroke: after the cut no stroke crosses the path, so
            // its middle lies on the same side as the rest. The middle also stays clear of the
            // ends, which may lie on the path.
            if (zones.Contains(stroke->GetPath().Evaluate(0.5)))
                access.Move(stroke, inside);
        }
    }
    access.EndOperations(true);
}

// Drawing ----------------------------------------------------------------------

bool DT_CutterTool::IsPieceLayer(const GR_Layer& layer) const
{
    if (!m_cutDrawing || !layer.GetLayerNode())
        return false;
    // Positions are compared within the tree of the working copy, so the layer must belong to
    // m_cutDrawing. A layer of the real drawing could match by chance.
    const UT_NodePosition position(layer.GetLayerNode());
    for (const UT_NodePosition& piece : m_pieces)
        if (IsPrefixOf(piece, position))
            return true;
    return false;
}

std::vector<GR_Layer*> DT_CutterTool::PieceLayers() const
{
    std::vector<GR_Layer*> layers;
    if (!m_cutDrawing)
        return layers;
    for (GR_Layer* layer : LayersOf(*m_cutDrawing))
        if (IsPieceLayer(*layer))
            layers.push_back(layer);
    return layers;
}

// Draws the working copy in place of the drawing, with the pieces shifted by m_offset and washed.
// Returns false, with nothing drawn, when there is no cut to show.
bool DT_CutterTool::DrawCurrentDrawing(CGraphicOps& ops)
{
    if (!m_cutDrawing || m_pieces.empty())
        return false;
    const bool picking = ops.GetRenderPurpose() == CGraphicOps::kDrawingPicking;
    GR_RendererAdaptor* adaptor = ops.GetRendererAdaptor();
    if (!adaptor)
        adaptor = CGraphicOps::DefaultRenderer();
    GR_GraphicOpsWashColorTransform wash(kWash);
    const VS_Matrix model = ops.GetModelMatrix();
    for (GR_Layer* layer : LayersOf(*m_cutDrawing)) {
        // While picking, the other layers and the texts are left out, so that a hit can come only
        // from a piece.
        if (!IsPieceLayer(*layer)) {
            if (!picking)
                adaptor->DrawVector(ops, layer);
            continue;
        }
        ops.TransformModel(GR_Matrix2x3::CreateTranslate(m_offset));
        {
            GR_ColorTransformAutoSetter guard(ops);
            if (!picking)
                guard.Set(&wash);
            adaptor->DrawVector(ops, layer);
        }
        // The matrix is put back after each piece. Otherwise the offset would add up from one
        // piece to the next and shift the layers drawn later.
        ops.SetModelMatrix(model);
    }
    if (!picking)
        for (GR_TextNode* node = m_cutDrawing->GetBottomTextNode(); node; node = node->GetNextTextNode())
            adaptor->DrawText(ops, node->m_textLayer);
    return true;
}

void DT_CutterTool::DrawPiecesForPicking(CGraphicOps& ops)
{
    DrawCurrentDrawing(ops);
}

// Draws just the pieces into a small picking area around the point and asks whether something was
// hit. The hit is read between End and Terminate, and a Begin that fails counts as a miss.
bool DT_CutterTool::PickPieces(const UT_Point& point)
{
    DT_Picking picking;
    const UT_Rect area = DT_Picking::AreaAround(point);
    if (!picking.Begin(m_context, &area))
        return false;
    CCanvasObjFunctionAdapter<DT_CutterTool> pieces(this, &DT_CutterTool::DrawPiecesForPicking);
    picking.DrawObject(pieces);
    picking.End();
    const bool hit = picking.PickAt(point) != nullptr;
    picking.Terminate(m_context);
    return hit;
}

void DT_CutterTool::Draw(CGraphicOps& ops)
{
    if (m_outlinePaths.empty())
        return;
    // The stored outlines stay as they are during a drag. Copies are shifted by the pending
    // offset, which TransformCuttingPaths applies for good at the commit.
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(m_offset);
    GR_LayerRenderer renderer;
    for (const GR_BezierPath2d& outline : m_outlinePaths) {
        GR_BezierPath2d path = outline;
        path *= move;
        renderer.DrawBezierPath(ops, path, VS_RGBA(64, 128, 255, 255), false, 0.0f, 1.0f);
    }
}

// Committing -------------------------------------------------------------------

void DT_CutterTool::ReplaceDrawingByCopy()
{
    // Replaces the whole content of the real drawing, while the tool keeps its working copy. Both
    // callers open the undo bracket first, so that the clearing and the pasting undo as one step.
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    access.Clear();
    access.Paste(m_cutDrawing);
}

// Keeps the paths on the moved pieces: the outline is drawn in the right place, and a later copy
// to the clipboard, which cuts again along m_cuttingPath, finds the pieces where they are now.
void DT_CutterTool::TransformCuttingPaths()
{
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(m_offset);
    m_cuttingPath *= move;
    for (GR_BezierPath2d& path : m_outlinePaths)
        path *= move;
}

// Moves fills and strokes of the pieces within the working copy, then puts the copy in place of
// the drawing. Layers are neither added nor removed, so m_pieces stays valid and the pieces can be
// dragged again.
void DT_CutterTool::ModifyDrawingPermenantly()
{
    if (!m_cutDrawing)
        return;
    DT_UndoBracketScope bracket(m_context, Text(u"IDS_DT_CUTTER_TOOL"));
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(m_offset);
    {
        ScopedAccess access(GetCurrentGrOps(), m_cutDrawing);
        const std::vector<GR_Layer*> pieces = PieceLayers();
        (*access).BeginOperations(GR_DrawingAccess::kTopological);
        // Each colour moved once: zones that shared a gradient still do.
        std::unordered_map<const GR_Color*, UT_SharedPtr<GR_Color>> moved;
        for (GR_Layer* layer : pieces) {
            std::vector<GR_Contour*> zones;
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
                if (!(*it)->IsOutlineContour() && (*it)->GetInsideColor())
                    zones.push_back(*it);
            // Fills are changed while the zones still stand. The contours come from the layer's
            // strokes, which are erased and inserted anew further down.
            for (GR_Contour* zone : zones) {
                const UT_SharedPtr<GR_Color> colour = zone->GetInsideColor();
                auto found = moved.find(colour.Get());
                if (found == moved.end()) {
                    // A fill without its own placement follows its zone.
                    UT_SharedPtr<GR_Color> copy = colour->IsMatrixInitialized()
                        ? GR_Color::CopyMovedVersion(colour.Get(), move)
                        : GR_Color::CreateWith(colour->GetColorID());
                    found = moved.emplace(colour.Get(), copy).first;
                }
                (*access).SetContourAndChildrenColor(zone, found->second);
            }
            // Listed beforehand, since the loop erases each stroke and inserts its moved
            // replacement into the same layer.
            const std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
            for (GR_VectorStroke* stroke : strokes) {
                GR_StrokeData data;
                stroke->GetStrokeData(data);
                data.m_path *= move;
                (*access).Erase(stroke);
                (*access).Insert(data, layer);
            }
            if (m_context.m_canvas)
                VS_CanvasObjManager::Instance().RemoveCanvasObj(layer->GetCanvasObjId());
        }
        (*access).EndOperations(true);
    }
    TransformCuttingPaths();
    // Cleared only after the paths have used it, and it has to be cleared, because
    // DrawCurrentDrawing adds it to the pieces. With an offset of 12, a point moved from x 5 to 17
    // would otherwise be shown at 29.
    m_offset = GR_Vector2d(0, 0);
    ReplaceDrawingByCopy();
}

// Edit commands ------------------------------------------------------------------

bool DT_CutterTool::SelectionExist() const
{
    return !m_pieces.empty();
}

void DT_CutterTool::SetEmptySelection()
{
    ResetTool();
    InvalidateCanvas();
}

// Cuts along the box of the drawing, so that the whole content goes through the same steps as a
// recorded path. An empty drawing gives no pieces but still returns true; false means there is no
// vector drawing.
bool DT_CutterTool::SelectAll()
{
    GR_VectorDrawingObj* drawing = CurrentVectorDrawing(m_context);
    if (!drawing)
        return false;
    ResetTool();
    const GR_Box2d box = drawing->GetBox();
    if (!box.IsEmpty()) {
        m_cuttingPath.Append(GR_Point2d(box.m_min.m_x, box.m_min.m_y), true);
        m_cuttingPath.Append(GR_Point2d(box.m_max.m_x, box.m_min.m_y), true);
        m_cuttingPath.Append(GR_Point2d(box.m_max.m_x, box.m_max.m_y), true);
        m_cuttingPath.Append(GR_Point2d(box.m_min.m_x, box.m_max.m_y), true);
        // The first corner again, which closes the rectangle.
        m_cuttingPath.Append(GR_Point2d(box.m_min.m_x, box.m_min.m_y), true);
        CutCurrentDrawing(m_cutDrawing, m_pieces);
        if (!m_pieces.empty())
            m_state = kPiecesCut;
    }
    InvalidateCanvas();
    return true;
}

// Erases the pieces from the working copy, which needs no undo, and then replaces the drawing by
// what is left inside an undo bracket. The tool is reset last, as that deletes the copy being
// pasted.
void DT_CutterTool::DeleteSelection(const UT_String&)
{
    if (m_pieces.empty() || !m_cutDrawing)
        return;
    {
        ScopedAccess access(GetCurrentGrOps(), m_cutDrawing);
        // Goes from the end of the set, because a position counts the siblings before a node and
        // erasing one shifts those after it.
        for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it)
            (*access).EraseNodeAt(*it);
    }
    {
        DT_UndoBracketScope bracket(m_context, Text(u"IDS_DT_CUTTER_TOOL"));
        ReplaceDrawingByCopy();
    }
    ResetTool();
    InvalidateCanvas();
}

bool DT_CutterTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(0x0D, feature);
}

// Clipboard --------------------------------------------------------------------

void DT_CutterTool::SerializeToStore(CPersistentStore& store)
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(&m_context);
    if (!context)
        return;
    GR_VectorDrawingObj* made = nullptr;
    std::set<UT_NodePosition> pieces;
    // With a path the current drawing is cut again into a separate copy, so the erasing below does
    // not reach the tool's own m_cutDrawing and m_pieces.
    if (!m_cuttingPath.IsEmpty()) {
        CutCurrentDrawing(made, pieces);
    } else if (m_cutDrawing) {
        // Pasted pieces have no cutting path: the working copy holds them.
        DB_CopyObject<GR_VectorDrawingObj>(m_cutDrawing, made, nullptr, AS_DopeSheetId(-1));
        pieces = m_pieces;
    }
    std::unique_ptr<GR_VectorDrawingObj> copy(made);
    if (!copy)
        return;
    {
        // Only the pieces stay, with the groups that hold them.
        std::vector<UT_NodePosition> others;
        if (const UT_Node* root = copy->GetRootnode()) {
            // Positions start with the index 0 of the root itself, so its third child is {0,2}.
            UT_NodePosition top;
            top.Append(0);
            CollectNonPieces(*root, top, pieces, others);
        }
        ScopedAccess access(GetCurrentGrOps(), copy.get());
        // From last to first: the list is in tree order, and erasing {0,0} before {0,2} would turn
        // the latter into {0,1}.
        for (auto it = others.rbegin(); it != others.rend(); ++it)
            (*access).EraseNodeAt(*it);
    }

    const UT_Id id;
    store << id;
    const AS_DrawingKey key = context->GetCurrentDrawingId();
    // The paste record of an earlier copy is cleared and started again with the id just stored and
    // the source drawing.
    context->ClearPasteOffsetMap();
    context->SetPasteID(id);
    context->SetPasteOffsetMap(key, DT_VectorToolContext::PasteOffsets());
    store << DT_SelectToolClipboard::GetToolHeader();
    store << key.m_sceneId << int32_t(key.m_levelId) << key.m_drawingId;

    CM_ColorRecoveryMap colours;
    DT_SelectToolClipboard::BuilSelectionColorMap(copy.get(), colours, store);
    DT_StoreColorRecoveryMap(store, colours);

    // After the erasing, everything still in the copy belongs to the pieces, so selecting all
    // children of the root selects exactly what is to be stored.
    DT_DrawingSelection all;
    if (const UT_Node* root = copy->GetRootnode())
        for (const UT_Node* child = root->GetFirstChild(); child; child = child->GetNextSibling())
            all.AddToSelection(*child);
    DT_SelectToolClipboard::StrokeDataMap strokes;
    DT_SelectionManipulator manipulator;
    manipulator.GetOriginalStrokes(all, strokes);
    try {
        DT_SelectToolClipboard::SerializeDrawingSelectionToStore(strokes, copy.get(), store);
    } catch (...) {
        // The collected stroke data is released here if writing fails, and the exception goes on
        // to the caller.
        DT_SelectionManipulator::ClearContainer(strokes);
        throw;
    }
    store << uint32_t(0);
}

// Adds the stored layers behind the existing children of the root, keeps their grouping, and puts
// the positions of the new layers into out. Each stored position needs at least two indexes, the
// root and the top-level child.
void DT_CutterTool::ReinsertSelectionFromStore(DT_SelectToolClipboard::StrokeDataMap& layers,
    const DT_SelectToolClipboard::LayerTypeMap& types, const GR_Vector2d& offset, GR_DrawingAccess& access,
    std::set<UT_NodePosition>& out)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing || layers.empty())
        return;
    GR_DrawingAccess::GR_ChangeListener listener;
    {
        DT_ListenerScope scope(access, listener);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        uint32_t top = 0;
        if (const UT_Node* root = drawing->GetRootnode())
            top = root->CountImmediateChildren();
        DT_SelectToolClipboard::ColorMap moved;
        // Each different top-level index gets the next free place. In a drawing with 3 children,
        // the stored {0,1}, {0,4,0} and {0,4,1} become {0,3}, {0,4,0} and {0,4,1}: top starts at 3
        // and rises to 4 when the index changes from 1 to 4.
        uint32_t previous = layers.begin()->first[1];
        for (auto& [position, container] : layers) {
            if (position[1] != previous) {
                ++top;
                previous = position[1];
            }
            UT_NodePosition target = position;
            target[1] = top;
            UT_NodePosition group;
            group.Append(target[0]);
            // Creates the missing groups from the outside in, without the last index, which is the
            // layer itself. For {0,4,0} this makes {0,4} once, and the next layer in that group
            // finds it there; for {0,3} the loop does not run.
            for (size_t depth = 1; depth + 1 < target.size(); ++depth) {
                group.Append(target[depth]);
                if (!drawing->GetRootnode() || !group.GetNode(*drawing->GetRootnode()))
                    access.CreateGroupNodeAt(group);
            }
            DT_SelectToolClipboard::ApplyOffsetToObjects(offset, container, moved);
            const auto type = types.find(position);
            GR_LayerNode* node
                = access.CreateLayerNodeAt(type == types.end() ? GR_Layer::kDefault : type->second, target);
            if (!node || !node->m_layer) {
                // Without a layer to take it, the stroke data is freed here, and the list is
                // emptied so that no deleted pointers stay in the container.
                for (GR_StrokeData* data : container.m_strokes)
                    delete data;
                container.m_strokes.clear();
                continue;
            }
            access.Insert(container.m_strokes, node->m_layer);
        }
        access.EndOperations(true);
    }
    std::vector<GR_Layer*> added;
    // Asked after the operations have ended, so that the positions describe the finished tree.
    listener.GetAllNewLayers(*drawing, added);
    for (const GR_Layer* layer : added)
        if (layer)
            if (const UT_Node* primary = DT_DrawingSelection::PrimaryNode(*layer))
                out.insert(UT_NodePosition(primary));
}

bool DT_CutterTool::AddFromStore(CPersistentStore& store)
{
    auto* context = dynamic_cast<DT_VectorToolContext*>(&m_context);
    if (!context)
        return false;
    // The whole record is read and checked before anything changes, the
    // palettes it would recover included.
    DT_SelectToolClipboard::Record record;
    if (!DT_SelectToolClipboard::ReadRecord(record, store) || record.m_layers.empty())
        return false;
    CM_PaletteList* palettes = store.GetPalettes();
    const AS_DopeSheetId scene(store.GetDopeSheetId());
    if (palettes) {
        palettes->RecoverPalette(record.m_colors, scene);
        record.m_colors.clear();
    }

    ResetTool();
    context->GetSelection().GetPaintedZoneSelection().Clear();
    bool existed = true;
    // May change existed, which then decides whether this function opens an undo step of its own.
    context->LoadDrawingObj(&existed);
    GR_VectorDrawingObj* drawing = CurrentVectorDrawing(m_context);
    // Leaves before BeginUndo, so no undo step is left open.
    if (!drawing)
        return false;
    if (existed)
        context->BeginUndo(Text(u"IDS_DT_PASTE_OBJECT"));
    // Ends the undo step on each way out, exceptions included, and only if one was begun: the
    // context is null otherwise.
    struct Close
    {
        DT_VectorToolContext* context;
        ~Close()
        {
            if (context)
                context->EndUndo();
        }
    } close {existed ? context : nullptr};

    GR_Vector2d offset(0, 0);
    if (CGraphicOps* ops = GetCurrentGrOps()) {
        UT_Rect view;
        if (CCanvasViewInterface* canvasView = m_context.GetToolManager().GetDrawingView())
            canvasView->GetWindow().GetClientRect(view);
        offset = DT_SelectToolClipboard::OffsetForPastedObjects(
            *context, *ops, view, record.m_layers, record.m_pasteId, record.m_source);
    }
    std::set<UT_NodePosition> pieces;
    ReinsertSelectionFromStore(record.m_layers, record.m_types, offset, context->GetCurrentDrawingAccess(), pieces);
    // Copied after the insertion, so the positions collected in the real drawing hold in the copy
    // too. No cutting path is set, therefore Draw shows no outline for pasted pieces.
    GR_VectorDrawingObj* copy = nullptr;
    DB_CopyObject<GR_VectorDrawingObj>(drawing, copy, palettes, scene);
    m_cutDrawing = copy;
    // If the copy fails, the pasted content stays in the drawing but there are no pieces to drag,
    // and the paste still counts as done.
    m_pieces = copy ? std::move(pieces) : std::set<UT_NodePosition>();
    m_state = m_pieces.empty() ? kNone : kPiecesCut;
    return true;
}

// The stored state -----------------------------------------------------------------

bool DT_CutterTool::StoreSelection(CPersistentStore& store)
{
    const AS_DrawingKey key = m_context.GetCurrentDrawingId();
    store << key.m_sceneId << int32_t(key.m_levelId) << key.m_drawingId;
    store << m_cuttingPath;
    // Moved pieces are already part of the drawing, so their positions and outlines are stored as
    // they stand. In the other states the path is enough, as RestoreSelection repeats the cut from
    // it.
    const bool moved = m_state == kPiecesMoved;
    store << moved;
    if (moved) {
        store << uint32_t(m_pieces.size());
        for (const UT_NodePosition& position : m_pieces)
            store << position.GetIndexes();
        store << uint32_t(m_outlinePaths.size());
        for (const GR_BezierPath2d& path : m_outlinePaths)
            store << path;
    }
    return true;
}

bool DT_CutterTool::RestoreSelection(CPersistentStore& store)
{
    // The record is read into local variables first, so a failure halfway cannot leave the tool
    // with a mixture of old and new state.
    AS_DrawingKey key;
    GR_BezierPath2d cuttingPath;
    bool moved = false;
    std::set<UT_NodePosition> pieces;
    std::vector<GR_BezierPath2d> outlines;
    try {
        int32_t level = -1;
        store >> key.m_sceneId >> level >> key.m_drawingId;
        key.m_levelId = level;
        store >> cuttingPath >> moved;
        if (moved) {
            int32_t count = 0;
            store >> count;
            // The count was written unsigned and is read signed, so a value above 2147483647
            // arrives negative and is refused.
            if (count < 0)
                store.ThrowUnexpectedData();
            // Checked before the loop: a count of 1000 needs at least 4000 bytes still in the
            // store, so a damaged count fails at once. The product is formed in 64 bits and cannot
            // overflow.
            store.RequireRemaining(uint64_t(count) * kLeastPositionBytes);
            for (int32_t i = 0; i < count; ++i) {
                std::vector<unsigned int> indexes;
                store >> indexes;
                UT_NodePosition position;
                for (const unsigned int index : indexes)
                    position.Append(index);
                pieces.insert(position);
            }
            store >> count;
            if (count < 0)
                store.ThrowUnexpectedData();
            store.RequireRemaining(uint64_t(count) * kLeastPathBytes);
            for (int32_t i = 0; i < count; ++i) {
                GR_BezierPath2d path;
                store >> path;
                outlines.push_back(std::move(path));
            }
        }
    } catch (const std::exception&) {
        // A damaged record restores nothing.
        ResetTool();
        return false;
    }

    GR_VectorDrawingObj* drawing = CurrentVectorDrawing(m_context);
    // Positions and paths fit only the drawing they were stored with. For another one the tool is
    // left reset, and the result is still true because the record was readable.
    const bool sameDrawing = drawing && key == m_context.GetCurrentDrawingId();
    if (moved) {
        // Frees the earlier working copy before m_cutDrawing is assigned below, which would
        // otherwise lose it.
        ResetTool();
        if (sameDrawing) {
            GR_VectorDrawingObj* copy = nullptr;
            DB_CopyObject<GR_VectorDrawingObj>(
                drawing, copy, store.GetPalettes(), AS_DopeSheetId(store.GetDopeSheetId()));
            m_cutDrawing = copy;
            if (copy) {
                m_cuttingPath = cuttingPath;
                m_pieces = std::move(pieces);
                m_outlinePaths = std::move(outlines);
                // As the pieces are already in their new place, a plain copy of the drawing serves
                // as the working copy and no cut is made.
                m_state = m_pieces.empty() ? kNone : kPiecesMoved;
            }
        }
    } else {
        ResetTool();
        if (sameDrawing && !cuttingPath.IsEmpty()) {
            m_cuttingPath = cuttingPath;
            CutCurrentDrawing(m_cutDrawing, m_pieces);
            // If the repeated cut yields no outline or no pieces, the state stays kNone and a
            // press starts a new path.
            if (m_cutDrawing && !m_outlinePaths.empty() && !m_pieces.empty())
                m_state = kPiecesCut;
        }
    }
    m_offset = GR_Vector2d(0, 0);
    m_recorder.reset();
    return true;
}

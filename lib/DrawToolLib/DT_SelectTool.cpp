/*
 * Selects strokes and text by click, rectangle or lasso, and transforms, copies, deletes, smooths
 * or restyles what is selected. A press decides the gesture: a handle or a selectable object
 * starts the manipulator, empty space starts a recorder. Moves beyond a small threshold feed
 * whichever is running, and the release either applies the manipulator's matrix or selects what
 * the recorded path meets. Edits that rewrite the drawing work from a copy of the selection, since
 * such a change can clear the live one, and they run inside undo scopes. Selection changes are
 * backed up in the vector context, from which ActivateTool can restore them.
 */
#include "DT_SelectTool.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DT_BezierPathRecorder.h"
#include "DT_ChangeScopes.h"
#include "DT_DrawingSelection.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_SelectToolClipboard.h"
#include "DT_Selection.h"
#include "DT_SelectionManipulator.h"
#include "DT_SelectionUtil.h"
#include "DT_SwapTextLayerCommand.h"
#include "DT_TextAccess.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "FUI_FontPropObservable.h"
#include "GR_BezierPath2dFitter.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_ManipulableObj.h"
#include "GR_PenStyleObservable.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "OB_PenStyleUpdateData.h"
#include "PL_Window.h"
#include "UT_LoadString.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"
#include "VS_Canvas.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace {

using Manipulator = DT_SelectableObjectManipulator;

// The font panel's code of a plain refresh, which changes no text.
constexpr int32_t kFontRefresh = 15;
// The font panel's code of the fill colour.
constexpr int32_t kFontFillColour = 8;

UT_String DTString(const char* id)
{
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// A batch of the access that ends however the change ends.
class Batch
{
public:
    explicit Batch(GR_DrawingAccess& access)
        : m_access(access)
    {
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
    }
    // A copied Batch would call EndOperations a second time for a single BeginOperations.
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch() { m_access.EndOperations(true); }

private:
    GR_DrawingAccess& m_access;
};

// Frees the stroke data of the map when the scope is left, by whatever way. Code that deletes an
// entry earlier must set it to null, as SmoothSelection does, or the cleanup would meet a dangling
// pointer.
struct OwnedStrokes
{
    DT_SelectionManipulator::StrokeDataMap m_map;
    OwnedStrokes() = default;
    OwnedStrokes(const OwnedStrokes&) = delete;
    OwnedStrokes& operator=(const OwnedStrokes&) = delete;
    ~OwnedStrokes() { DT_SelectionManipulator::ClearContainer(m_map); }
};

// Owns the bare pointers that the access takes as a list. They are deleted here even after an
// Insert, so a caller must not count on them beyond this scope.
struct OwnedData
{
    std::vector<GR_StrokeData*> m_list;
    OwnedData() = default;
    OwnedData(const OwnedData&) = delete;
    OwnedData& operator=(const OwnedData&) = delete;
    ~OwnedData()
    {
        for (GR_StrokeData* data : m_list)
            delete data;
    }
};

// The stroke split at its corners into smoothed pieces. A stroke whose
// corner search gives no piece comes back unchanged: dropping it would
// delete part of the drawing.
void SmoothStroke(const GR_StrokeData& stroke, std::vector<GR_StrokeData*>& out)
{
    // Only the corner search of this fitter is used; the smoothing itself is done by SmoothAndFit,
    // with its own arguments.
    GR_BezierPath2dFitter fitter(5.0, GR_BezierPath2dFitter::StandardUnused,
        GR_BezierPath2dFitter::RecursiveSubdivision, GR_BezierPath2dFitter::ChordLength,
        GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
        GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    GR_BezierPath2d sampled;
    std::vector<int> corners;
    fitter.FindCorners(stroke.m_path, sampled, corners);
    // `out` gathers the pieces of several strokes, so whether this one gave any is judged against
    // the size on entry and not by `out` being empty.
    const size_t first = out.size();
    // Neighbouring corners bound one piece: corners at 0, 12 and 30 give the pieces 0 to 12 and 12
    // to 30. Writing `k + 1 < size` also copes with an empty list, where `size - 1` would wrap
    // around.
    for (size_t k = 0; k + 1 < corners.size(); ++k) {
        // Truncating changes the path in place, so each piece starts again from the whole sampled
        // path.
        GR_BezierPath2d piece = sampled;
        piece.TruncateAndRound(double(corners[k]), double(corners[k + 1]));
        GR_BezierPath2d result;
        GR_BezierPath2dOperator::SmoothAndFit(result, piece, 50, 5.0);
        // A result with fewer than two points makes no line and is left out.
        if (result.GetNumPoints() < 2)
            continue;
        out.push_back(new GR_StrokeData(result, stroke));
    }
    if (out.size() == first)
        out.push_back(new GR_StrokeData(stroke));
}

} // namespace

// ---------------------------------------------------------------------------
// Level pivot mark

DT_SelectTool::LevelPivotCanvasObj::LevelPivotCanvasObj(const GR_Point2d& point)
    : m_point(point)
{ }

void DT_SelectTool::LevelPivotCanvasObj::Draw(CGraphicOps& ops)
{
    // A device length turned into drawing units, so the cross keeps its size on screen at any
    // zoom. It is the length of one arm: the whole cross measures 32 device units.
    const double reach = ops.DeviceToModel(16.0);
    const VS_RGBA colour(64, 128, 255, 255);
    // Saved here and put back at the end, so that whatever the drawing calls do to the model
    // matrix does not reach the next object drawn.
    const VS_Matrix model = ops.GetModelMatrix();
    if (VS_Canvas* canvas = ops.GetVisualBuilder()) {
        canvas->SetLineWidth(1.0f);
        for (const GR_Vector2d& arm : {GR_Vector2d(reach, 0.0), GR_Vector2d(0.0, reach)}) {
            canvas->AddColor(colour);
            canvas->BeginPolyline();
            canvas->AddVertice(VS_Vector(float(m_point.m_x - arm.m_x), float(m_point.m_y - arm.m_y), 0.0f));
            canvas->AddVertice(VS_Vector(float(m_point.m_x + arm.m_x), float(m_point.m_y + arm.m_y), 0.0f));
            canvas->EndObject();
        }
    }
    VU_Utils::DrawFixedSizeFilledCircle(
        ops, VS_Vector(float(m_point.m_x), float(m_point.m_y), 0.0f), colour, colour, 10.0);
    ops.SetModelMatrix(model);
}

// ---------------------------------------------------------------------------
// Life

DT_SelectTool::DT_SelectTool(DT_DrawingSelection& selection, DT_ToolContext& context)
    : DT_BaseSelectionTool(context)
    , m_selection(selection)
{ }

DT_SelectTool::~DT_SelectTool() = default;

void DT_SelectTool::ResetTool()
{
    DT_BaseSelectionTool::ResetTool();
    UpdatePenEditor();
    // Drops a rubber band that is still being drawn, so that a later release does not finish it.
    m_recorder.reset();
}

void DT_SelectTool::ActivateTool()
{
    // The backup is used only when the live selection is empty; otherwise it would overwrite what
    // the user has selected now.
    if (auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context)) {
        if (vector->GetSelection().IsEmpty())
            vector->GetSelection().Restore(m_context);
    }
    UpdatePenEditor();
}

void DT_SelectTool::BackupSelection() const
{
    if (auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context))
        vector->GetSelection().Backup(m_context);
}

bool DT_SelectTool::SelectionExist() const
{
    return !m_selection.IsEmpty();
}

void DT_SelectTool::SetEmptySelection()
{
    m_selection.Clear();
    BackupSelection();
}

bool DT_SelectTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(
        FeatureDelete | FeatureSmooth | FeatureClipboard | FeatureSelection | FeatureTransformSelection, feature);
}

bool DT_SelectTool::LockedDrawingAware() const
{
    // The tool still selects on a locked drawing. The press puts the manipulator back to idle, and
    // transforming, smoothing and pen changes each test the lock themselves, so a new edit
    // operation needs its own test.
    return true;
}

bool DT_SelectTool::StoreSelection(CPersistentStore& store)
{
    // The order is x, y, then the base's data, and RestoreSelection must read it the same way. The
    // offset is narrowed to float, so it comes back with about seven significant digits.
    store << float(m_manipulator.m_pivotOffset.m_x) << float(m_manipulator.m_pivotOffset.m_y);
    return CDrawTool::StoreSelection(store);
}

bool DT_SelectTool::RestoreSelection(CPersistentStore& store)
{
    float x = 0.0f;
    float y = 0.0f;
    store >> x >> y;
    m_manipulator.m_pivotOffset = GR_Vector2d(double(x), double(y));
    UpdatePenEditor();
    return CDrawTool::RestoreSelection(store);
}

void DT_SelectTool::SerializeToStore(CPersistentStore& store)
{
    if (auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context))
        DT_SelectToolClipboard::Copy(*vector, m_selection, store);
}

bool DT_SelectTool::AddFromStore(CPersistentStore& store)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    if (!vector)
        return false;
    // Paste is given the client area of the drawing view, or the default rectangle when there is
    // no view.
    UT_Rect view;
    if (CCanvasViewInterface* canvas = m_context.GetToolManager().GetDrawingView())
        canvas->GetWindow().GetClientRect(view);
    if (!DT_SelectToolClipboard::Paste(*vector, store, view))
        return false;
    UpdatePenEditor();
    return true;
}

bool DT_SelectTool::IsSelectionEmpty() const
{
    return m_selection.IsEmpty();
}

GR_Box2d DT_SelectTool::GetSelectionBoundingBox() const
{
    return m_selection.GetBoundingBox();
}

void DT_SelectTool::DrawSelectionOutline(CGraphicOps& ops)
{
    m_selection.Draw(ops);
}

void DT_SelectTool::ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move)
{
    if (m_selection.IsEmpty() || m_context.IsLocked())
        return;
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    // A handle drag that would blow the selection up past the tools' reach
    // is refused whole.
    if (!vector || !DT_StaysWithinReach(GetSelectionBoundingBox(), matrix))
        return;
    // Asked for before the transform, because the manipulator can be reset by it.
    const UT_String label = m_manipulator.GetUndoString();
    // Closes when the function returns, so that everything TransformSelection records falls within
    // the one mark.
    DT_UndoMarkScope mark(m_context.m_undoRedo, label);
    DT_SelectionUtil::TransformSelection(*vector, vector->GetSelection(), matrix, move, label);
}

// ---------------------------------------------------------------------------
// Gestures

bool DT_SelectTool::IsLassoGesture() const
{
    // The key state is built here and not passed in, so that GetCursor, which receives no flags,
    // can ask the same question as the press.
    return PL_Keyboard::Flags(true).IsLassoKeyPressed() && !m_context.IsInOverrideMode();
}

void DT_SelectTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    // Reference for two later tests: OnMouseMove measures its threshold from it, and OnLButtonUp
    // takes a release on this very point for a click.
    m_pressPoint = point;
    m_moved = false;
    // Fixed at the press: letting go of the lasso key during the drag does not turn the lasso into
    // a rectangle.
    m_lasso = IsLassoGesture();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    const GR_Box2d box = GetSelectionBoundingBox();
    // Handles come before objects, so that one lying over a stroke can still be grabbed. An empty
    // selection has no frame to grab.
    const bool onHandle = !m_selection.IsEmpty() && m_manipulator.GeometricPicking(point, *ops, box);
    if (!onHandle) {
        DrawManipulator extra(m_manipulator, box);
        GR_ManipulableObj* object
            = m_context.GetDrawingObj() ? m_manipulator.GetFrontMostObject(point, m_context, extra) : nullptr;
        const bool selectable = object && DT_DrawingSelection::IsSelectable(object);
        // A band starts on empty space, and also on an unselected object while the lasso key is
        // held, so that a lasso can begin on top of artwork. A selected object is dragged even
        // then. A hit that is not selectable changes no selection and goes on to the manipulator.
        if (!object || (selectable && m_lasso && !m_selection.IsInSelection(object))) {
            StartRubberBand(m_lasso, point);
            return;
        }
        if (selectable) {
            GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
            bool changed = false;
            // Pressing on something already selected keeps the whole selection, so that it can be
            // dragged together; with shift the object is taken out instead.
            if (m_selection.IsInSelection(object)) {
                if (flags.IsShiftPressed())
                    changed = m_selection.RemoveFromSelection(access, object);
            } else {
                // Without shift the object replaces the selection, and the manipulator is reset
                // because it belonged to the old one. With shift the object is added.
                if (!flags.IsShiftPressed()) {
                    m_manipulator.ResetManipulator();
                    m_selection.Clear();
                }
                m_selection.AddToSelection(access, object);
                changed = true;
            }
            if (changed) {
                UpdateFontTab();
                BackupSelection();
            }
        }
    }
    CCanvas* canvas = m_context.m_canvas;
    if (!canvas)
        return;
    // Emptiness is asked again here, since a shift-click may just have removed the last selected
    // object.
    m_manipulator.OnButtonDown(point, *canvas, *ops, m_selection.IsEmpty());
    if (m_context.IsLocked())
        m_manipulator.m_mode = Manipulator::kIdle;
    // Redrawn before the overlay begins, so that the changed selection is already on the canvas
    // beneath it.
    canvas->Draw(*ops);
    m_manipulator.FlushPicking();
    canvas->BeginOverlay();
}

void DT_SelectTool::StartRubberBand(bool lasso, const UT_Point& point)
{
    // This mode is what sends the coming moves and the release to the recorder instead of the base
    // class's manipulator handling.
    m_manipulator.m_mode = Manipulator::kSelecting;
    if (lasso)
        m_recorder = std::make_unique<DT_LassoRecorder>();
    else
        m_recorder = std::make_unique<DT_RectRecorder>();
    m_recorder->OnLButtonDown(point);
    m_manipulator.FlushPicking();
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

void DT_SelectTool::OnMouseMove(
    PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& last = points[count - 1];
    SetAnchorPoint(last);
    // Small jitter is not a drag. After a press at (100, 100), a move to (102, 98) is ignored and
    // one to (103, 100) counts. From then on m_moved stays set, so coming back near the press
    // point is followed as well.
    if (!m_moved) {
        if (std::abs(last.x - m_pressPoint.x) <= 2 && std::abs(last.y - m_pressPoint.y) <= 2)
            return;
        m_moved = true;
    }
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_levelPivot) {
        if (!ops || !m_context.m_canvas)
            return;
        // Kept in the member, so that Draw can show the mark at the same place when the canvas is
        // repainted.
        ops->DeviceToModel(last, m_levelPivotPoint);
        LevelPivotCanvasObj mark(m_levelPivotPoint);
        m_context.m_canvas->DrawOverlay(*ops, *ops, mark, false);
        return;
    }
    if (m_manipulator.m_mode == Manipulator::kSelecting) {
        if (!m_recorder)
            return;
        // The recorder gets all the reported points and not just the last, which keeps a fast
        // lasso smooth. Recording goes on even when there is no overlay or graphics to show it.
        m_recorder->OnMouseMove(points, count);
        CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
        DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
        if (overlay && ops)
            m_recorder->Draw(*ops, *overlay);
        return;
    }
    DT_BaseSelectionTool::OnMouseMove(flags, points, pressures, count);
}

void DT_SelectTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    SetAnchorPoint(point);
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    InvalidateCanvas();
    const int32_t mode = m_manipulator.m_mode;
    if (m_context.GetDrawingObj()) {
        // A band is finished even when the pointer did not move: a plain click on empty space
        // thereby clears the selection.
        if (mode == Manipulator::kSelecting && m_recorder) {
            FinishRubberBand(flags, point);
        } else if (mode != Manipulator::kIdle && !(point == m_pressPoint)) {
            // Only a move can become a copy, not a scaling or rotation. The mode is switched
            // before the change, so that the manipulator is in copy mode when
            // ModifySelectionPermenantly asks it for the undo label.
            const bool copy = mode == Manipulator::kMove && IsDragCopy(flags);
            if (copy)
                m_manipulator.m_mode = Manipulator::kCopy;
            // A copy: the change resets the manipulator's own matrix.
            const GR_Matrix2x3 transformation = m_manipulator.m_transformation;
            if (!transformation.IsIdentity())
                ModifySelectionPermenantly(transformation, !copy);
            // The box is computed after the change, so the manipulator gets the frame of the
            // transformed selection.
            m_manipulator.OnButtonUp(GetSelectionBoundingBox());
        }
    }
    // Reached by all gestures, including refused ones, so that no mode or recorder survives into
    // the next press.
    m_manipulator.m_mode = Manipulator::kIdle;
    m_recorder.reset();
    UpdatePenEditor();
}

void DT_SelectTool::FinishRubberBand(PL_Keyboard::Flags flags, const UT_Point& point)
{
    CGraphicOps* ops = GetCurrentGrOps();
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    if (!ops || !vector)
        return;
    m_recorder->OnLButtonUp(point);
    GR_BezierPath2d path;
    m_recorder->GetPath(*ops, path);
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_DrawingAccess::StrokeSet strokes;
    std::vector<const GR_TextLayer*> texts;
    // A path of one point meets nothing, so both result lists stay empty. The code below still
    // runs, and without shift it leaves an empty selection.
    if (path.GetNumPoints() > 1) {
        access.GetIntersectingVectorStroke(path, strokes, false);
        vector->GetCurrentTextAccess().GetIntersectingTextLayers(path, texts);
    }
    // Without shift the band replaces the selection, with shift it adds to it. Objects already
    // selected are not removed by a band, unlike with a shift-click.
    if (!flags.IsShiftPressed()) {
        m_manipulator.ResetManipulator();
        m_selection.Clear();
    }
    m_selection.AddStrokesToSelection(access, std::set<GR_VectorStroke*>(strokes.begin(), strokes.end()));
    // Text goes into the selection by its node, so a layer that has none is passed over.
    for (const GR_TextLayer* text : texts)
        if (text && text->GetTextNode())
            m_selection.AddToSelection(*text->GetTextNode());
    UpdateFontTab();
    BackupSelection();
}

void DT_SelectTool::OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point)
{
    // The first click of the double click has already selected the text, so a selection without
    // text means that something else was hit.
    if (!m_selection.HasText() || !m_context.GetDrawingObj())
        return;
    // Cleared before the box is taken, so that the frame of the old selection does not stand in
    // front of the text when picking.
    m_selection.Clear();
    const GR_Box2d box = GetSelectionBoundingBox();
    DrawManipulator extra(m_manipulator, box);
    GR_ManipulableObj* object = m_manipulator.GetFrontMostObject(point, m_context, extra);
    if (!dynamic_cast<GR_TextLayer*>(object))
        return;
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    manager.OnTextTool();
    // The tool is asked for again after the switch. If this tool is still the current one,
    // replaying the click would only send it back here.
    if (CDrawTool* text = manager.GetDrawingTool(); text && text != this) {
        // The click is replayed as a press and a release, so that the text tool starts at the
        // point that was double-clicked.
        text->OnLButtonDown(flags, point, 0.0f);
        text->OnLButtonUp(flags, point);
    }
}

bool DT_SelectTool::OnKeyUp(PL_Keyboard::Key key)
{
    return DT_BaseSelectionTool::OnKeyUp(key);
}

bool DT_SelectTool::OnKeyDown(PL_Keyboard::Key key, bool autoRepeat)
{
    if (key.escapeKey()) {
        DT_DrawingToolManager& manager = m_context.GetToolManager();
        // The selection is emptied through the manager, and the key still goes on to the base
        // class afterwards.
        if (!manager.IsSelectionEmpty()) {
            manager.FlushSelection();
            InvalidateCanvas();
        }
    }
    return DT_BaseSelectionTool::OnKeyDown(key, autoRepeat);
}

void DT_SelectTool::Draw(CGraphicOps& ops)
{
    if (m_levelPivot) {
        LevelPivotCanvasObj mark(m_levelPivotPoint);
        mark.Draw(ops);
        return;
    }
    DT_BaseSelectionTool::Draw(ops);
}

RM_CursorManagerInterface::Cursor DT_SelectTool::GetCursor(const UT_Point& point)
{
    int32_t cursor = DT_BaseSelectionTool::GetCursor(point);
    // Only the base's cursors 0 and 2 are replaced, so the ones it gives for handles stay.
    if (cursor == 0 || cursor == 2) {
        // Both parts are needed: m_lasso keeps its value after the release, while the recorder
        // exists only during the gesture.
        const bool lassoRunning = m_recorder && m_lasso;
        const bool lassoReady = m_manipulator.m_mode == Manipulator::kIdle && IsLassoGesture();
        cursor = lassoRunning || lassoReady ? 48 : 2;
    }
    m_lastCursor = cursor;
    return RM_CursorManagerInterface::Cursor(cursor);
}

void DT_SelectTool::ApplyLevelPivot()
{
    m_levelPivot = false;
}

// ---------------------------------------------------------------------------
// Edit operations

bool DT_SelectTool::SelectAll()
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (!drawing)
        return false;
    const UT_Node* root = drawing->GetRootnode();
    const UT_Node* textRoot = drawing->GetTextRootnode();
    if (root) {
        m_selection.Clear();
        for (const UT_Node* node = root->GetFirstChild(); node; node = node->GetNextSibling())
            m_selection.AddToSelection(*node);
        UpdatePenEditor();
    }
    if (textRoot) {
        // When there was a stroke root the selection has been cleared already; clearing again
        // would throw away the strokes just added.
        if (!root)
            m_selection.Clear();
        for (const UT_Node* node = textRoot->GetFirstChild(); node; node = node->GetNextSibling())
            m_selection.AddToSelection(*node);
        UpdateFontTab();
    }
    if (!root && !textRoot)
        return false;
    BackupSelection();
    return true;
}

void DT_SelectTool::DeleteSelection(const UT_String& undoLabel)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (!m_selection.IsEmpty() && vector && drawing) {
        {
            // Groups the bracket of the strokes and the command of each text layer, so that one
            // undo brings all of it back.
            DT_UndoMarkScope mark(m_context.m_undoRedo, undoLabel);
            // The loops need a selection that stays put, as changing the drawing can clear the
            // live one.
            const DT_DrawingSelection copy = m_selection;
            GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
            {
                // The bracket is declared before the batch and therefore destroyed after it, so
                // the batch ends while the undo step is still open.
                DT_UndoBracketScope bracket(m_context, undoLabel);
                Batch batch(access);
                DT_SelectionManipulator::DeleteSelection(access, copy);
            }
            const UT_String textLabel(u"Delete Text");
            for (const GR_TextLayer* text : copy.GetTextLayers()) {
                GR_TextNode* node = text ? text->GetTextNode() : nullptr;
                if (!node)
                    continue;
                auto command = std::make_unique<DT_SwapTextLayerCommand>(*node, UT_NodePosition(node), *drawing,
                    DT_SwapTextLayerCommand::kRemove, nullptr, UT_NodePosition());
                // With an undo manager the command itself does the removal; without one the node
                // is erased directly and cannot be brought back.
                if (m_context.m_undoRedo)
                    m_context.m_undoRedo->ExecuteCommand(command.get(), textLabel);
                else
                    access.EraseTextNodeAt(UT_NodePosition(node));
            }
        }
        UpdatePenEditor();
    }
    // Outside the test on purpose of order: whether or not something was deleted, the live
    // selection and its backup both end empty.
    m_selection.Clear();
    BackupSelection();
}

void DT_SelectTool::ReinsertInSelection(DT_DrawingSelection* selection, const std::vector<GR_Layer*>& layers)
{
    if (!selection)
        return;
    for (const GR_Layer* layer : layers)
        if (layer)
            selection->AddToSelection(*layer);
}

void DT_SelectTool::SmoothSelection()
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (!vector || !drawing || m_selection.IsEmpty() || m_context.IsLocked())
        return;
    const DT_DrawingSelection copy = m_selection;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    // Declared outside the block, because it is filled while the undo bracket is open and used
    // once that is closed.
    std::vector<GR_Layer*> created;
    {
        DT_UndoBracketScope bracket(m_context, DTString("IDS_DT_SMOOTH_SELECTION"));
        OwnedStrokes strokes;
        m_manipulator.GetOriginalStrokes(copy, strokes.m_map);
        GR_DrawingAccess::GR_ChangeListener listener;
        // Attached before the batch opens and removed after it has ended, so that changes reported
        // only at the end of the batch are heard too.
        access.AddListener(&listener);
        {
            Batch batch(access);
            // From the highest layer down, so that the positions still to
            // visit stay where they were.
            for (auto it = strokes.m_map.rbegin(); it != strokes.m_map.rend(); ++it) {
                // The drawing is asked again for the node at the stored position; when it holds no
                // stroke layer there, the entry is skipped and its data is left to OwnedStrokes.
                auto* source = dynamic_cast<GR_LayerNode*>(drawing->GetNodeAt(it->first));
                if (!source || !source->m_layer)
                    continue;
                OwnedData pieces;
                // A reference to the pointer in the map, so that setting it to null below reaches
                // the entry which OwnedStrokes cleans up.
                for (GR_StrokeData*& stroke : it->second.m_strokes) {
                    if (stroke)
                        SmoothStroke(*stroke, pieces.m_list);
                    delete stroke;
                    stroke = nullptr;
                }
                if (pieces.m_list.empty())
                    continue;
                // The pieces go into a new layer of the same type just above their source, which
                // keeps them at the same depth among the other layers.
                if (GR_Layer* layer = access.CreateLayerAbove(source->m_layer->GetLayerType(), source))
                    access.Insert(pieces.m_list, layer);
            }
            // The originals go last, because their layers mark where the smoothed ones are
            // inserted. It is still the same batch and undo step.
            DT_SelectionManipulator::DeleteSelection(access, copy);
        }
        access.RemoveListener(&listener);
        // The new layers are collected so that the smoothed strokes end up selected in place of
        // the originals, ready for another pass.
        listener.GetAllNewLayers(*drawing, created);
    }
    m_selection.Clear();
    ReinsertInSelection(&m_selection, created);
    BackupSelection();
    InvalidateCanvas();
}

void DT_SelectTool::SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const
{
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    // Text takes its colour from the font properties, not from a line style. With strokes and text
    // selected together, this and the stroke part below both run.
    if (data.m_kind == OB_PenStyleUpdateData::kColorChanged && m_selection.HasText()) {
        // The value is stored first, since the update sent next carries just the code of the
        // property and not the colour.
        FUI_GlobalFontPropObservable().GetFontProperties().m_fillColorId = pen.m_colorId.GetValue();
        manager.OnUpdateFontProperties(OB_FontPropUpdateData {kFontFillColour, true});
    }
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    // A continuous change comes as kStart, several kCourse and a closing status, and makes one
    // BeginUndo and one EndUndo. A kSingle change begins and ends within the same call.
    const bool begins
        = data.m_status == OB_PenStyleUpdateData::kSingle || data.m_status == OB_PenStyleUpdateData::kStart;
    const bool ends = data.m_status != OB_PenStyleUpdateData::kStart && data.m_status != OB_PenStyleUpdateData::kCourse;
    DT_UndoRedo* undo = vector ? SafeUndoRedo(m_context) : nullptr;
    const bool applies = vector && !m_context.IsLocked() && !m_selection.IsEmpty() && m_context.GetDrawingObj();
    if (applies) {
        if (begins && undo)
            undo->BeginUndo(DTString(
                data.m_kind == OB_PenStyleUpdateData::kColorChanged ? "IDS_DT_SET_COLOR" : "IDS_DT_SET_PENSTYLE"));
        const DT_DrawingSelection copy = m_selection;
        // Kind 2 changes the colour alone, kind 0 the size alone, and kind 3 both.
        const bool colour = data.m_kind == 2 || data.m_kind == 3;
        const bool size = data.m_kind == 0 || data.m_kind == 3;
        const GR_LineStyle penLine = pen.GetLineStyle();
        GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
        {
            Batch batch(access);
            for (const auto& [layer, entry] : copy.GetLayers()) {
                if (colour) {
                    for (GR_Contour* zone : entry.first) {
                        if (!zone)
                            continue;
                        const UT_SharedPtr<GR_Color> inside = zone->GetInsideColor();
                        // The new paint takes over the matrix of the zone's present colour, so
                        // that its placement survives the change. A zone without an inside colour
                        // gets a default matrix.
                        const GR_Matrix2x3 matrix = inside.Get() ? inside->GetMatrix() : GR_Matrix2x3();
                        UT_SharedPtr<GR_Color> paint(new GR_Color(pen.m_colorId, matrix));
                        access.SetContourAndChildrenColor(zone, paint);
                    }
                }
                for (GR_VectorStroke* line : entry.second) {
                    if (!line)
                        continue;
                    GR_LineStyle style = line->GetLineStyle();
                    // Lines of any other type keep their style, even when they are part of the
                    // selection.
                    if (style.GetLineType() != GR_LineStyle::kColoredLine
                        && style.GetLineType() != GR_LineStyle::kThickLine)
                        continue;
                    if (colour)
                        style.SetColorID(penLine.GetColorID());
                    if (size) {
                        const float thickness = penLine.GetThickness();
                        // The line type follows the thickness: 0 gives a plain coloured line and
                        // 2.5 a thick one. The two must be set together, or a thick line could be
                        // left with no thickness.
                        style.SetLineType(thickness != 0.0f ? GR_LineStyle::kThickLine : GR_LineStyle::kColoredLine);
                        style.SetThickness(thickness);
                    }
                    access.SetLineStyle(line, style);
                }
            }
        }
        // The change cleared the live selection after backing it up.
        if (vector->GetSelection().IsEmpty())
            vector->GetSelection().Restore(m_context);
    }
    // A continuous change that ends where nothing applies still closes the
    // step it opened.
    if (ends && undo && (applies || undo->IsOpen()))
        undo->EndUndo();
}

void DT_SelectTool::SetFontProperties(const OB_FontPropUpdateData& data)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&m_context);
    // A plain refresh is turned away before the undo mark opens, so that it adds nothing to the
    // history.
    if (!vector || !m_selection.HasText() || data.m_property == kFontRefresh)
        return;
    const DT_DrawingSelection copy = m_selection;
    // Replaced layers are noted here and exchanged in the selection after the loop, once all the
    // text has been changed.
    std::vector<std::pair<const GR_TextLayer*, GR_TextLayer*>> changed;
    {
        DT_UndoMarkScope mark(m_context.m_undoRedo, DTString("IDS_DT_TEXT_PROPERTY_CHANGE"));
        DT_TextAccess& text = vector->GetCurrentTextAccess();
        for (const GR_TextLayer* layer : copy.GetTextLayers()) {
            text.SetCurrentTextLayer(layer);
            // The whole text is selected, so that the property reaches all of its characters and
            // not just those at the cursor.
            text.SelectAll();
            // The call may return a different layer in place of the one it was given; only then
            // does the selection need correcting.
            if (GR_TextLayer* result = text.SetFontProperties(data, false); result && result != layer)
                changed.emplace_back(layer, result);
        }
        // Detaches the text access, so that it does not go on pointing at the last layer handled.
        text.SetCurrentTextLayer(nullptr);
    }
    for (const auto& [before, after] : changed) {
        m_selection.RemoveFromSelection(*before);
        if (after->GetTextNode())
            m_selection.AddToSelection(*after->GetTextNode());
    }
    InvalidateCanvas();
}

void DT_SelectTool::UpdatePenEditor() const
{
    GR_PenStyleObserverInterface* sender = &m_context.GetToolManager();
    unsigned int width = 0;
    CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    // The pen takes the width of the selection only when GetLineWidth can give one; otherwise its
    // sizes stay as the user set them.
    if (pen && m_selection.GetLineWidth(width)) {
        // Without pressure both sizes become the width. With pressure the minimum is kept but held
        // to the new maximum: for a width of 5, a minimum of 2 stays 2 and one of 8 becomes 5.
        const uint32_t minimum = pen->m_usePressure ? pen->m_minSize : width;
        pen->m_maxSize = width;
        pen->m_minSize = std::min<uint32_t>(minimum, width);
        GR_GlobalPenStyleObservable.UpdateAllObserver(sender,
            OB_PenStyleUpdateData(
                OB_PenStyleUpdateData::kSelectionChanged, false, false, OB_PenStyleUpdateData::kSingle, 0));
    }
    // Sent in every case, even with no pen or no width, so that observers also hear of a selection
    // that has become empty.
    GR_GlobalPenStyleObservable.UpdateAllObserver(sender,
        OB_PenStyleUpdateData(
            OB_PenStyleUpdateData::kSelectionOrPressure, false, false, OB_PenStyleUpdateData::kSingle, 0));
}

void DT_SelectTool::UpdateFontTab() const
{
    if (!m_selection.HasText())
        return;
    // The first text layer speaks for the whole selection, even when the others differ. The
    // HasText test above guarantees that there is a first one.
    const GR_TextLayer* layer = m_selection.GetTextLayers().front();
    if (!layer)
        return;
    // A reference to the shared properties: the fields below are written straight into what the
    // observers read, so all of them must be set before the update at the end.
    OB_FontProperties& format = FUI_GlobalFontPropObservable().GetFontProperties();
    const GR_TextLayer::TextCursor::TextCursorState& state = layer->getState();
    format.m_font = state.m_fontId;
    format.m_size = int32_t(state.m_size);
    format.m_bold = state.m_bold;
    format.m_italic = state.m_italic;
    // Subscript wins if both flags are set.
    format.m_script = state.m_subscript ? OB_FontProperties::eSubscript
        : state.m_superscript           ? OB_FontProperties::eSuperscript
                                        : OB_FontProperties::eNormal;
    format.m_kerningOn = state.m_kerningOn;
    format.m_kerning = state.m_kerning;
    format.m_fillColorId = state.m_fillColor;
    format.m_alignment = unsigned(layer->getAlignment());
    format.m_indent = layer->getIndent();
    format.m_leftMargin = layer->getLeftMargin();
    format.m_rightMargin = layer->getRightMargin();
    format.m_lineSpacing = layer->getLineSpacing();
    FUI_GlobalFontPropObservable().UpdateAllObserver(&m_context.GetToolManager(), OB_FontPropUpdateData {0, false});
}

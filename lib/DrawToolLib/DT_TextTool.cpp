/*
 * Lets the user create, edit, move and resize text on the canvas, as a state machine driven by
 * mouse and keys. A press picks the state from what lies under the pointer, moves change the
 * preview corners or pass the point on to DT_TextAccess, and the release commits the drag and
 * enters kTyping, the one state in which keys reach the text. The text itself belongs to the
 * access object, which the event handlers fetch again through Bind before they use it. A timer
 * runs while typing and draws or erases the caret in an overlay window.
 */
#include "DT_TextTool.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CPenStyle.h"
#include "CPersistentStore.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_StreamForms.h"
#include "DT_TextAccess.h"
#include "DT_ToolContext.h"
#include "FUI_FontPropObservable.h"
#include "GR_BezierPath2d.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_LayerRenderer.h"
#include "GR_PenStyleObservable.h"
#include "GR_Segment2d.h"
#include "OB_PenStyleUpdateData.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"
#include "VS_RGBA.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cursor ids of the cursor table.
constexpr RM_CursorManagerInterface::Cursor kCursorDrag = RM_CursorManagerInterface::Cursor(3);
constexpr RM_CursorManagerInterface::Cursor kCursorLeftRight = RM_CursorManagerInterface::Cursor(63);
constexpr RM_CursorManagerInterface::Cursor kCursorTextAdd = RM_CursorManagerInterface::Cursor(66);
constexpr RM_CursorManagerInterface::Cursor kCursorTextEdit = RM_CursorManagerInterface::Cursor(67);

constexpr VS_RGBA kTypingOutline(0, 200, 255, 255);
constexpr VS_RGBA kToolOutline(64, 128, 255, 255);
constexpr VS_RGBA kWhite(255, 255, 255, 255);

// The value of Qt::Key_Escape, compared with the raw key code in OnKeyDown.
constexpr int kEscapeKey = 0x01000000;
constexpr int kFillColorProperty = 8;

// Gives null for any context but a vector one, which is why the handlers test m_textAccess after
// binding.
DT_TextAccess* TextAccessOf(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    return vector ? &vector->GetCurrentTextAccess() : nullptr;
}

// Appends the first point again to close the outline, so 4 corners give 5 points. The count must
// be at least 1.
GR_BezierPath2d ClosedPolyline(const GR_Point2d* points, int count)
{
    GR_BezierPath2d path;
    for (int i = 0; i < count; ++i)
        path.Append(points[i], true);
    path.Append(points[0], true);
    return path;
}

} // namespace

DT_TextTool::DT_TextTool(DT_ToolContext& context)
    : CDrawTool(context)
    , m_textAccess(TextAccessOf(context))
    , m_blinkTimer(new QTimer(this))
{
    // The timer is a child of the tool and is deleted with it; it stays idle until StartTyping.
    connect(m_blinkTimer, &QTimer::timeout, this, &DT_TextTool::OnBlinkTimeout);
}

DT_TextTool::~DT_TextTool() = default;

// Without graphic ops the device coordinates come back unchanged.
GR_Point2d DT_TextTool::ToModel(const UT_Point& point) const
{
    GR_Point2d model {double(point.x), double(point.y)};
    if (CGraphicOps* ops = GetCurrentGrOps())
        ops->DeviceToModel(point, model);
    return model;
}

void DT_TextTool::Bind()
{
    // The access follows the drawing of the current cell.
    if (DT_TextAccess* access = TextAccessOf(m_context))
        m_textAccess = access;
}

// Overwrites the corners with the box of the current text. While a box is dragged or moved the
// corners hold the preview instead, so a call in the middle of a drag would throw the preview
// away.
void DT_TextTool::RefreshCorners()
{
    if (m_textAccess)
        m_textAccess->GetCurrentBox(m_corners);
}

void DT_TextTool::Redraw()
{
    if (m_context.m_canvas)
        m_context.m_canvas->Invalidate();
}

void DT_TextTool::Invalidate()
{
    Redraw();
}

// Corner 2, diagonally across from the anchor at corner 0, carries the width handle. The test uses
// the corners as they stand, so callers in the typing state refresh them first.
bool DT_TextTool::PointIsOnHandle(const GR_Point2d& p) const
{
    const double dx = p.m_x - m_corners[2].m_x;
    const double dy = p.m_y - m_corners[2].m_y;
    return std::sqrt(dx * dx + dy * dy) <= kHandleZone;
}

// The modulo closes the ring: for i = 3 the edge runs from corner 3 back to corner 0. Corner 2
// lies on the border too, so callers must test the handle before this.
bool DT_TextTool::PointIsOnBorder(const GR_Point2d& p) const
{
    for (int i = 0; i < 4; ++i) {
        if (GR_Segment2d(m_corners[i], m_corners[(i + 1) % 4]).GetDistance(p) <= kBorderZone)
            return true;
    }
    return false;
}

// One undo mark spans loading the drawing and adding the text object, so both are undone together.
// Whether a drawing existed decides the label and whether the text object is asked to record
// itself.
void DT_TextTool::StartNewBox(const GR_Point2d& p)
{
    m_state = kNewBox;
    m_anchor = p;
    UT_UndoRedoManager* undo = m_context.m_undoRedo;
    if (undo)
        undo->OpenUndoMark();
    bool existed = false;
    m_context.LoadDrawingObj(&existed);
    // Fetched again because loading the drawing may change which access belongs to the context.
    m_textAccess = TextAccessOf(m_context);
    if (m_textAccess)
        m_textAccess->CreateNewTextObject(m_anchor, m_anchor, existed, nullptr, GR_Vector2d());
    if (undo)
        undo->CloseUndoMark(
            UT_LoadString(UT_String(existed ? u"IDS_DT_NEW_TEXT_OBJECT" : u"IDS_DT_CREATE_DRAWING"), "DT_Strings"));
    RefreshCorners();
    // From here on the drag is measured from the box as created, not from the raw press point.
    m_anchor = m_corners[0];
    m_dragPoint = m_corners[2];
}

// While typing, the order of the tests sets the priority: handle, border, text, outside. GetCursor
// tests in the same order, so a change here needs the same change there for the cursor to announce
// the right action.
void DT_TextTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    Bind();
    if (!m_textAccess)
        return;
    const GR_Point2d p = ToModel(point);
    if (m_state == kTyping) {
        RefreshCorners();
        if (PointIsOnHandle(p)) {
            m_state = kDraggingHandle;
            m_anchor = m_corners[0];
            // The last point is the corner, not the press point, so the handle jumps to the
            // pointer at once: with the handle at x = 100 and a press at 103, the first move
            // widens an unrotated box by 3. A move of the whole object starts from the press point
            // instead and so begins with no shift.
            m_dragPoint = m_lastPoint = m_corners[2];
        } else if (PointIsOnBorder(p)) {
            m_state = kMoving;
            m_lastPoint = p;
            m_anchor = m_corners[0];
            m_dragPoint = m_corners[2];
            m_textAccess->BeginMove();
        } else if (m_textAccess->PointIsOnText(p, false)) {
            m_textAccess->StartHighlighting(p);
            m_state = kSelectingText;
            RefreshCorners();
        } else {
            // A press outside ends editing only; the next one creates.
            StopTyping();
            m_textAccess->StopEditing();
            ResetTool();
            return;
        }
    } else if (m_textAccess->PointIsOnText(p, false)) {
        m_textAccess->StartHighlighting(p);
        m_state = kSelectingText;
        RefreshCorners();
    } else {
        StartNewBox(p);
    }
    const float pressure = 1.0f;
    // Runs the press through the move code as a single sample, which gives a new box its minimum
    // width before the pointer has moved.
    OnMouseMove(flags, &point, &pressure, 1);
}

void DT_TextTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    Bind();
    if (!count || !points || !m_textAccess)
        return;
    // Only the newest sample of a batch counts; the distance since the last handled point covers
    // the ones before it.
    const GR_Point2d p = ToModel(points[count - 1]);
    switch (m_state) {
    case kDraggingHandle: {
        const GR_Vector2d e = m_corners[1] - m_corners[0];
        GR_Vector2d d = p - m_lastPoint;
        // Only the part of the movement along the top edge counts, so resizing works on rotated
        // text too. With an edge of (100, 0), a movement of (5, 3) shifts corners 1 and 2 by (5,
        // 0).
        d.Project(e);
        const GR_Point2d moved = m_corners[1] + d;
        const GR_Vector2d width = moved - m_corners[0];
        // The length alone would accept a box turned inside out: from width 100, a movement of
        // -250 gives length 150, but the negative dot product refuses it. A refused step leaves
        // m_lastPoint alone, so the box catches up when the pointer returns.
        if (width.GetLength() >= kMinimumWidth && width.Dot(e) >= 0.0) {
            m_corners[1] = m_corners[1] + d;
            m_corners[2] = m_corners[2] + d;
            m_lastPoint = p;
        }
        break;
    }
    case kNewBox:
        // A new box is not rotated, so its width is a plain difference in x. Dragging left of the
        // anchor holds it at the minimum.
        m_dragPoint.m_x = std::max(p.m_x, m_anchor.m_x + kMinimumWidth);
        m_corners[1].m_x = m_dragPoint.m_x;
        m_corners[2].m_x = m_dragPoint.m_x;
        break;
    case kSelectingText:
        m_textAccess->ContinueHighlighting(p);
        break;
    case kMoving: {
        const GR_Vector2d d = p - m_lastPoint;
        m_lastPoint = p;
        // The preview corners take the same shift as the text object, which keeps the outline on
        // the text without asking the access for its box.
        for (GR_Point2d& corner : m_corners)
            corner = corner + d;
        m_textAccess->MoveTextObject(d);
        break;
    }
    default:
        return;
    }
    Redraw();
}

void DT_TextTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    Bind();
    if (!m_textAccess)
        return;
    const GR_Point2d p = ToModel(point);
    switch (m_state) {
    case kDraggingHandle:
        // The drag changed only the preview corners; the text gets its new width here, once.
        m_textAccess->SetCurrentTextBlockWidth((m_corners[1] - m_corners[0]).GetLength());
        StartTyping();
        break;
    case kNewBox: {
        const double width = m_dragPoint.m_x - m_anchor.m_x;
        // A click without a drag was clamped to the minimum width, so no block width is set for
        // it; only a box drawn wider sets one.
        if (width > kMinimumWidth)
            m_textAccess->SetCurrentTextBlockWidth(width);
        StartTyping();
        break;
    }
    case kSelectingText:
        m_textAccess->StopHighlighting(p);
        StartTyping();
        break;
    case kMoving:
        StartTyping();
        m_textAccess->EndMove();
        break;
    case kTyping:
        // The release that ends a double click keeps what it started.
        if (!m_afterDoubleClick)
            StopTyping();
        break;
    default:
        // Reached in kIdle, for example on the release after a press outside the text, which has
        // already reset the tool.
        StopTyping();
        break;
    }
    // The flag protects a single release, whichever state that release was handled in.
    m_afterDoubleClick = false;
    Redraw();
    BlinkNow();
}

void DT_TextTool::OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point& point)
{
    Bind();
    if (!m_textAccess)
        return;
    const GR_Point2d p = ToModel(point);
    if (m_state == kTyping) {
        RefreshCorners();
        // A double click on the handle turns a fixed width off; on a block that already grows with
        // its text it falls through to the text test below.
        if (PointIsOnHandle(p) && m_textAccess->IsCurrentInFixedWidthMode()) {
            m_textAccess->SetFixedWidthMode(false);
            m_afterDoubleClick = true;
            Invalidate();
            return;
        }
    }
    if (m_textAccess->PointIsOnText(p, true)) {
        m_textAccess->SelectAll();
        if (m_state == kIdle)
            StartTyping();
        m_afterDoubleClick = m_state == kTyping;
    }
    Invalidate();
}

bool DT_TextTool::OnKeyDown(PL_Keyboard::Key key, bool autoRepeat)
{
    return OnKeyDown(key, autoRepeat, UT_String());
}

// Keys act only in kTyping, so typing during a mouse drag changes nothing. The result is false on
// every path, including for keys that were used.
bool DT_TextTool::OnKeyDown(PL_Keyboard::Key key, bool, const UT_String& text)
{
    Bind();
    if (m_state == kIdle) {
        Redraw();
        return false;
    }
    if (m_state != kTyping || !m_textAccess)
        return false;
    if (key.escapeKey() || key.GetCode() == kEscapeKey) {
        StopTyping();
        m_textAccess->StopEditing();
        ResetTool();
    } else {
        m_textAccess->ManageKeyboardInput(key, text);
    }
    Redraw();
    BlinkNow();
    return false;
}

void DT_TextTool::ResetTool()
{
    // The layer is cleared on the access held so far, before the line below may exchange it for
    // the one of the present drawing.
    if (m_textAccess)
        m_textAccess->SetCurrentTextLayer(nullptr);
    if (m_context.m_canvas)
        m_textAccess = TextAccessOf(m_context);
    StopTyping();
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->ReleaseOverlayWindow();
    // The next blink draws a caret instead of erasing one.
    m_caretPhase = true;
}

void DT_TextTool::StartTyping()
{
    m_state = kTyping;
    m_context.GetToolManager().grabKeyboard();
    // Qt gives the time of a full on and off cycle in milliseconds, so the timer runs at half of
    // it: 1000 gives a tick every 500.
    const int flash = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->cursorFlashTime() : 0;
    // A flash time of 0 means a caret that does not blink.
    if (flash / 2 > 0)
        m_blinkTimer->start(flash / 2);
    else
        m_blinkTimer->stop();
}

// Ends keyboard input and blinking but leaves the current text layer as it is; paths that end
// editing also call StopEditing and ResetTool.
void DT_TextTool::StopTyping()
{
    m_blinkTimer->stop();
    m_context.GetToolManager().releaseKeyboard();
    m_state = kIdle;
}

void DT_TextTool::BlinkNow()
{
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    if (!view || !view->GetCanvas() || !view->GetCanvas()->GetSurface())
        return;
    // Forces the drawing phase, so the caret shows right after a key or click. Restarting the
    // timer then gives it a full interval before it is erased.
    m_caretPhase = true;
    OnBlinkTimeout();
    if (m_blinkTimer->isActive())
        m_blinkTimer->start();
}

void DT_TextTool::OnBlinkTimeout()
{
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    CCanvas* canvas = view->GetCanvas();
    // Ties the ops to the canvas surface, or to none without a canvas, while the caret is drawn.
    GR_GraphicOpsCanvas binding(*ops, canvas ? canvas->GetSurface() : nullptr);
    if (DT_OverlayWindow* window = view->CreateOverlayWindow())
        DrawTextCursor(*window);
}

void DT_TextTool::DrawTextCursor(DT_OverlayWindow& window)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_state != kTyping || !m_textAccess || !ops)
        return;
    GR_Point2d top, bottom;
    if (!m_textAccess->GetTextCursorWPos(top, bottom))
        return;
    UT_Point a, b;
    ops->ModelToDevice(top, a);
    ops->ModelToDevice(bottom, b);
    // The phase says what the next call does, not what is on screen: true draws, false erases, and
    // each call that gets this far flips it.
    if (m_caretPhase) {
        window.DrawTextCursor(*ops, a, b);
        m_caretPhase = false;
    } else {
        window.EraseTextCursor(*ops, a, b);
        m_caretPhase = true;
    }
}

void DT_TextTool::Draw(CGraphicOps& ops)
{
    Bind();
    if (!m_textAccess)
        return;
    GR_LayerRenderer renderer;
    switch (m_state) {
    case kTyping: {
        m_textAccess->DrawCurrentWithSelection(ops);
        // Refreshed on each draw while typing, since the box can grow with the text; the drag
        // states below draw the preview corners as they are.
        RefreshCorners();
        renderer.DrawBezierPath(ops, ClosedPolyline(m_corners, 4), kTypingOutline, false, 0.0f, 1.0f);
        // The width handle keeps its size on screen: a square for a fixed
        // width, a circle for a block that grows with its text.
        const double unit = ops.DeviceToModel(1.0);
        const GR_Point2d& c = m_corners[2];
        GR_BezierPath2d handle;
        if (m_textAccess->IsCurrentInFixedWidthMode()) {
            // Half the side in model units. If one device unit is 0.5 model units, h is 1.75 and
            // the square is 3.5 wide, which is 7 on screen.
            const double h = 3.5 * unit;
            const GR_Point2d square[4]
                = {{c.m_x - h, c.m_y - h}, {c.m_x + h, c.m_y - h}, {c.m_x + h, c.m_y + h}, {c.m_x - h, c.m_y + h}};
            handle = ClosedPolyline(square, 4);
        } else {
            const double r = 4.0 * unit;
            std::vector<GR_Point2d> circle;
            // Sixteen points, 22.5 degrees apart, stand in for the circle.
            for (int i = 0; i < 16; ++i) {
                const double a = 2.0 * M_PI * i / 16.0;
                circle.push_back({c.m_x + r * std::cos(a), c.m_y + r * std::sin(a)});
            }
            handle = ClosedPolyline(circle.data(), int(circle.size()));
        }
        // The wide white line has to come first, or it would cover the thin coloured one.
        renderer.DrawBezierPath(ops, handle, kWhite, false, float(3.0 * unit), 1.0f);
        renderer.DrawBezierPath(ops, handle, kToolOutline, false, 0.0f, 1.0f);
        break;
    }
    case kSelectingText:
        m_textAccess->DrawCurrentWithSelection(ops);
        renderer.DrawBezierPath(ops, ClosedPolyline(m_corners, 4), kToolOutline, false, 0.0f, 1.0f);
        break;
    case kDraggingHandle:
    case kNewBox:
    case kMoving:
        renderer.DrawBezierPath(ops, ClosedPolyline(m_corners, 4), kToolOutline, false, 0.0f, 1.0f);
        break;
    default:
        break;
    }
}

RM_CursorManagerInterface::Cursor DT_TextTool::GetCursor(const UT_Point& point)
{
    Bind();
    if (!m_textAccess)
        return kCursorTextAdd;
    const GR_Point2d p = ToModel(point);
    switch (m_state) {
    case kTyping:
        RefreshCorners();
        if (PointIsOnHandle(p))
            return kCursorLeftRight;
        if (PointIsOnBorder(p))
            return kCursorDrag;
        break;
    case kDraggingHandle:
        return kCursorLeftRight;
    case kMoving:
        return kCursorDrag;
    case kSelectingText:
        return kCursorTextEdit;
    default:
        break;
    }
    return m_textAccess->PointIsOnText(p, false) ? kCursorTextEdit : kCursorTextAdd;
}

void DT_TextTool::SetFontProperties(const OB_FontPropUpdateData& data)
{
    Bind();
    if (m_textAccess)
        m_textAccess->SetFontProperties(data, false);
    Invalidate();
}

void DT_TextTool::SetPenStyle(const CPenStyle&, const OB_PenStyleUpdateData& data) const
{
    if (data.m_kind != OB_PenStyleUpdateData::kColorChanged)
        return;
    // The colour must be in the shared font properties before the call below, which passes only a
    // property code and no colour.
    if (const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen())
        FUI_GlobalFontPropObservable().GetFontProperties().m_fillColorId = pen->m_colorId.GetValue();
    // The colour of typed text follows the pen without an undo step of its
    // own, as the other format changes at the caret do.
    if (m_textAccess)
        m_textAccess->SetFontProperties(OB_FontPropUpdateData {kFillColorProperty, false}, true);
    if (m_context.m_canvas)
        m_context.m_canvas->Invalidate();
}

bool DT_TextTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(FeatureSelection, feature);
}

bool DT_TextTool::SelectionExist() const
{
    // Selected text counts only while typing, so during a mouse selection the answer is still
    // false.
    return isTyping() && m_textAccess && m_textAccess->HasSelection();
}

void DT_TextTool::SetEmptySelection() { }

bool DT_TextTool::SelectAll()
{
    if (!m_textAccess)
        return false;
    m_textAccess->SelectAll();
    return true;
}

bool DT_TextTool::StoreSelection(CPersistentStore& store)
{
    // The state comes first and the node indexes follow only for kTyping; RestoreSelection reads
    // in exactly this order. Without an access the list is written empty, so the reader still
    // finds one.
    store << int32_t(m_state);
    if (m_state == kTyping) {
        const UT_NodePosition position = m_textAccess ? m_textAccess->GetCurrentPosition() : UT_NodePosition();
        const std::vector<unsigned int> indexes(position.GetIndexes().begin(), position.GetIndexes().end());
        store << indexes;
    }
    return true;
}

bool DT_TextTool::RestoreSelection(CPersistentStore& store)
{
    int32_t state = 0;
    store >> state;
    // A drag cannot be resumed, so every state but kTyping is restored as an idle tool without a
    // current layer.
    if (state != kTyping) {
        if (m_textAccess)
            m_textAccess->SetCurrentTextLayer(nullptr);
        ResetTool();
        return true;
    }
    std::vector<unsigned int> indexes;
    store >> indexes;
    UT_NodePosition position;
    for (unsigned int index : indexes)
        position.Append(index);
    StartTyping();
    // An empty position names no text, so the typing state just entered is taken back through
    // ResetTool.
    if (position.empty() || !m_textAccess) {
        if (m_textAccess)
            m_textAccess->SetCurrentTextLayer(nullptr);
        ResetTool();
    } else {
        m_textAccess->SetCurrentPosition(position);
    }
    return true;
}

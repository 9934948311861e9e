/*
 * Paints a timeline row in two passes that share its state: Draw renders the name side and
 * DrawTrack the frames side. The drag and stretch handlers leave the track itself alone and only
 * set or clear one ghost range, which DrawTrack paints last. Frames go through a TL_IndexMapper to
 * become cells, and cells times the cell width become pixels. Draw also records the origin it was
 * given, and the double-click handler needs that to place the rename field, so a row has to be
 * drawn before it can be renamed in the right spot.
 */
#include "TL_Layer.h"

#include "AS_CellIteratorObservable.h"
#include "GUT_Action.h"
#include "GUT_RenameLineEdit.h"
#include "PR_Preferences.h"
#include "TL_BasicWindow.h"
#include "TL_BasicWindowImplementation.h"
#include "TL_BasicWindowQT.h"
#include "TL_Bitmap.h"
#include "TL_FrameSymbol.h"
#include "TL_GraphicToolbox.h"
#include "TL_IndexMapper.h"
#include "TL_QTWindowWidget.h"
#include "UI_Accelerators.h"

#include <algorithm>

namespace {

// Adds 32 to each of the three low bytes separately, capping at 255 so that no carry spills into
// the next channel. The top byte comes out as 0. For example 0x00A5E09C becomes 0x00C5FFBC: 0x9C
// gives 0xBC, 0xE0 would reach 0x100 and is held at 0xFF, 0xA5 gives 0xC5.
uint32_t tlLayerLighten(uint32_t colour)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = std::min<uint32_t>(((colour >> shift) & 0xFF) + 32, 255);
        out |= channel << shift;
    }
    return out;
}

} // namespace

TL_Layer::TL_Layer(TL_VisualControl* parent, const UT_String& name, int depth, bool shown, bool hasChildren,
    bool collapsed, bool showChildElements, int trackFirstFrame, int trackFrameCount, int, uint32_t barColor,
    bool hasBackgroundColor, uint32_t backgroundColor, const UT_String& annotation, bool special, bool excluded,
    bool locked)
    : TL_GenericVisualControl(parent)
    , m_name(name)
    , m_depth(depth)
    , m_locked(locked)
    , m_track(trackFirstFrame, trackFrameCount, barColor, hasBackgroundColor, backgroundColor)
    , m_showBox(this)
    , m_expander(this)
    , m_annotation(annotation)
    , m_special(special)
    , m_excluded(excluded)
{
    // The controls get their states before the size is set, because SetSize also places them.
    // Collapsed matters only when there are children. The child-element state starts as shown or
    // hidden; the third state, no child elements, can only come from SetHasChildsAndCollapsed.
    m_showBox.SetState(shown);
    m_expander.SetState(!hasChildren ? TL_CollapseExpandControl::kNoChildren
            : collapsed              ? TL_CollapseExpandControl::kCollapsed
                                     : TL_CollapseExpandControl::kExpanded);
    m_expander.SetChildState(
        showChildElements ? TL_CollapseExpandControl::kShowChildren : TL_CollapseExpandControl::kHideChildren);
    SetSize(0, TL_LAYER_HEIGHT);
}

TL_Layer::~TL_Layer() = default;

int TL_Layer::GetRadioButtonExtent()
{
    // Measures a temporary button, so the extent can be asked for without a row.
    return TL_RadioButton().GetWidth() + 16;
}

// The base call comes before the rename field is handled because GetWindowWidget looks the widget
// up through GetBasicWindow. With no Qt widget the field keeps its former parent. In Qt, setParent
// also hides the widget, so an open rename field disappears when the row changes windows.
void TL_Layer::SetBasicWindow(TL_BasicWindow* window)
{
    m_showBox.SetBasicWindow(window);
    m_expander.SetBasicWindow(window);
    TL_GenericVisualControl::SetBasicWindow(window);
    if (m_renameField) {
        if (QWidget* widget = GetWindowWidget())
            m_renameField->setParent(widget);
    }
}

// Null when the row has no window or when the window's implementation is not the Qt one; callers
// have to test for it.
QWidget* TL_Layer::GetWindowWidget() const
{
    TL_BasicWindow* window = GetBasicWindow();
    auto* qt = window ? dynamic_cast<TL_BasicWindowQT*>(window->GetImplementation()) : nullptr;
    return qt ? qt->GetWidget() : nullptr;
}

// Gives 0 without a usable window, which makes the note's hit area empty in OnLeftDoubleClick.
int TL_Layer::GetAnnotationIconWidth() const
{
    TL_BasicWindow* window = GetBasicWindow();
    auto* implementation = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
    if (!implementation)
        return 0;
    const TL_Bitmap icon(implementation->CreateBitmapImplementation(TL_BitmapImplementation::kCellAnnotation));
    return icon.GetWidth();
}

void TL_Layer::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags)
{
    const TL_Bitmap* image = GetLayerImage();
    // The name starts after the indent, the show box, the expander and the kind image, if there is
    // one. At depth 2 the indent alone is 40 pixels.
    const int nameStart
        = 20 * m_depth + m_showBox.GetWidth() + TL_CollapseExpandControl::kSize + (image ? image->GetWidth() : 0) + 6;
    const int noteWidth = GetAnnotationIconWidth();
    if (x >= nameStart && x < GetWidth() - noteWidth - 10) {
        QWidget* widget = GetWindowWidget();
        if (!widget)
            return;
        if (!m_renameField)
            m_renameField = std::make_unique<GUT_RenameLineEdit>(widget, QString());
        // The stored origin excludes the row's own position, so that is added here. The width runs
        // to the visible right edge rather than the row's, and is at least 1 when that edge lies
        // left of the name.
        const int left = m_lastOriginX + GetPositionX() + nameStart;
        const UT_Rect visible = GetBaseVisibleRectangle(UT_Rect(0, 0, GetWidth(), GetHeight()));
        m_renameField->setGeometry(
            left, m_lastOriginY + GetPositionY(), std::max(visible.right - left, 1), GetHeight() - 1);
        // The text to edit is the current level's name taken from the global cell iterator, not
        // m_name.
        m_renameField->Activate(AS_GlobalCellIteratorObservable().GetCurrentLevelName());
        return;
    }
    if (m_annotation.empty())
        return;
    // The show box sits at x = 10, so boxRight - 8 equals its width plus 2, the offset at which
    // Draw puts the icon. The icon's width also serves as its height here.
    const int boxRight = m_showBox.GetPositionX() + m_showBox.GetWidth();
    const int iconTop = (GetHeight() - noteWidth) / 2;
    if (x < boxRight - 8 || x >= boxRight - 10 + noteWidth || y < iconTop || y >= iconTop + noteWidth)
        return;
    const UI_Accelerators* table = TL_BasicWindowQT::GetActionTable();
    GUT_Action* action = table ? table->GetAction(QStringLiteral("insertElementAnnotation")) : nullptr;
    if (!action)
        return;
    // The enabled state is read only after validation, and a disabled action is not run.
    action->validateAction();
    if (action->isEnabled())
        action->activateAction();
}

// The child controls are centred on the row's height, so every resize has to place them again.
void TL_Layer::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    PlaceChildControls();
}

// The expander's x depends on the depth, so it has to move along with it.
void TL_Layer::SetDepth(int depth)
{
    m_depth = depth;
    PlaceChildControls();
}

void TL_Layer::PlaceChildControls()
{
    // The show box stays in a fixed column, while the expander shifts 20 pixels per level: its x
    // is the box width plus 17 at depth 1 and plus 37 at depth 2.
    m_showBox.SetPosition(10, (GetHeight() - m_showBox.GetHeight()) / 2);
    m_expander.SetPosition(
        20 * (m_depth - 1) + m_showBox.GetWidth() + 17, (GetHeight() - TL_CollapseExpandControl::kSize) / 2);
}

// The preference is read at the time of the call, so a later change to it reaches the show box
// only when this is called again.
void TL_Layer::SetCurrentMode(bool current)
{
    m_current = current;
    m_showBox.SetSelected(current && PR_Preferences::GetInstance().m_selectionAlwaysVisible);
}

// Replaces the no-children state as well: HasChild is true after this call whichever value is
// passed. Use SetHasChildsAndCollapsed when the row may have no children.
void TL_Layer::SetCollapsed(bool collapsed)
{
    m_expander.SetState(collapsed ? TL_CollapseExpandControl::kCollapsed : TL_CollapseExpandControl::kExpanded);
}

void TL_Layer::SetShowChildElements(bool show)
{
    m_expander.SetChildState(show ? TL_CollapseExpandControl::kShowChildren : TL_CollapseExpandControl::kHideChildren);
}

// Lack of children wins over the collapsed flag, and lack of child elements over the show flag, so
// those flags have no effect in these cases.
void TL_Layer::SetHasChildsAndCollapsed(bool hasChildren, bool collapsed, bool hasChildElements, bool showChildElements)
{
    m_expander.SetState(!hasChildren ? TL_CollapseExpandControl::kNoChildren
            : collapsed              ? TL_CollapseExpandControl::kCollapsed
                                     : TL_CollapseExpandControl::kExpanded);
    m_expander.SetChildState(!hasChildElements ? TL_CollapseExpandControl::kNoChildElements
            : showChildElements                ? TL_CollapseExpandControl::kShowChildren
                                               : TL_CollapseExpandControl::kHideChildren);
}

bool TL_Layer::TestCollapseControlHit(int x, int y) const
{
    return m_expander.TestCollapseControlHit(x, y);
}

void TL_Layer::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int clipWidth, int)
{
    const int rowX = x + GetPositionX();
    const int rowY = y + GetPositionY();
    uint32_t fill;
    uint32_t nameColour;
    // Selection decides the fill first, and the current row differs from other selected rows only
    // by its exposure colour. Exclusion lightens the fill of unselected rows only, whereas the
    // locked colour replaces the name colour in both cases.
    if (m_selected) {
        fill = m_current ? toolbox->GetExposureColor() : toolbox->GetAltExposureColor();
        nameColour = toolbox->GetSelectedTextColor();
    } else {
        fill = m_childSelected ? kChildSelectedColor : toolbox->GetBackgroundColor();
        if (m_excluded)
            fill = tlLayerLighten(fill);
        nameColour = toolbox->GetTextColor();
    }
    if (m_locked)
        nameColour = kLockedNameColor;

    // The fill has to come first, since everything after it is painted over this box.
    toolbox->DrawBox(rowX, rowY, GetWidth() - 2, GetHeight(), fill, fill, fill, true, true, true, true, 0);
    toolbox->DrawLine(
        rowX, rowY + GetHeight() - 1, rowX + GetWidth() - 2, rowY + GetHeight() - 1, toolbox->GetLineColor(), 1);

    const QString name = m_name.ToQString();
    const int pixelSize = GetHeight() - 8;
    const int style = m_special ? int(TL_GraphicToolbox::kItalic) : 0;
    // Alignment 2 ends the name 4 pixels before the right edge of the clip width, measured from
    // the pane's x instead of the row's. Other values start it at the row's left.
    int nameX = rowX;
    if (m_nameAlignment == 2) {
        int width = 0;
        int height = 0;
        toolbox->ComputeTextDimensions(pixelSize, name, width, height, style);
        nameX = x + clipWidth - width - 4;
    }
    toolbox->DrawText(nameX, rowY + 2, pixelSize, name, nameColour, style);

    if (!m_annotation.empty()) {
        TL_BasicWindow* window = GetBasicWindow();
        auto* implementation
            = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
        if (implementation) {
            const TL_Bitmap icon(implementation->CreateBitmapImplementation(TL_BitmapImplementation::kCellAnnotation));
            toolbox->DrawBitmap(rowX + m_showBox.GetWidth() + 2, rowY + (GetHeight() - icon.GetHeight()) / 2, icon);
        }
    }

    // These lines use the background colour and come after the separator, so the bottom one covers
    // it.
    if (m_lineMode == kLineTop)
        toolbox->DrawLine(rowX, rowY, rowX + GetWidth() - 2, rowY, toolbox->GetBackgroundColor(), 1);
    else if (m_lineMode == kLineBottom)
        toolbox->DrawLine(rowX, rowY + GetHeight() - 1, rowX + GetWidth() - 2, rowY + GetHeight() - 1,
            toolbox->GetBackgroundColor(), 1);

    // An open rename field is a real widget and does not move with the painting, so each repaint
    // moves it to the row's y and stretches it to the visible right edge. Its x is left as it was
    // set on opening.
    if (m_renameField && m_renameField->IsActive()) {
        const int right = x + GetPositionX() + clipWidth - 2;
        m_renameField->move(m_renameField->x(), y + GetPositionY());
        m_renameField->resize(std::max(right - m_renameField->x(), 1), m_renameField->height());
    }
    // Kept without the row's position, because OnLeftDoubleClick adds that itself.
    m_lastOriginX = x;
    m_lastOriginY = y;
    m_showBox.Draw(toolbox, rowX, rowY, 0, 0, m_showBox.GetWidth(), m_showBox.GetHeight());
    m_expander.Draw(toolbox, rowX, rowY, 0, 0, TL_CollapseExpandControl::kSize, TL_CollapseExpandControl::kSize);
}

TL_VisualControl* TL_Layer::OnLeftButtonDown(int, int, PL_Keyboard::Flags)
{
    // Null for every position, so a press is not handed to either child control from here.
    return nullptr;
}

TL_Bitmap* TL_Layer::GetKindImage(TL_Bitmap*& image, int id)
{
    // The caller's pointer is the cache. Without a usable window it stays null, so a later call
    // tries again.
    if (image)
        return image;
    TL_BasicWindow* window = GetBasicWindow();
    auto* implementation = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
    if (!implementation)
        return nullptr;
    // Kept for the whole run, as the back end keeps the images themselves.
    image = new TL_Bitmap(implementation->CreateBitmapImplementation(TL_BitmapImplementation::Predefined(id)));
    return image;
}

// Ghosts.

void TL_Layer::SetGhost(int first, int count, uint32_t colour)
{
    m_ghostFirst = first;
    // A count of 0 means no ghost, and negative counts from a drag past the bar's end fall to it.
    // There is one ghost per row, so a new range replaces the previous one.
    m_ghostCount = std::max(count, 0);
    m_ghostColor = colour;
}

// The offset is subtracted so the bar keeps its place under the pointer: offset 3 at frame 10
// starts the ghost at frame 7. Its length is that of the cell selection if there is one, otherwise
// of the whole track.
void TL_Layer::DragBar(int offset, int frame, const TL_CellsSelection& cells, PL_Keyboard::Flags)
{
    SetGhost(frame - offset, cells.IsCell() ? cells.GetNumberOfCells() : m_track.GetNumberOfFrames(), kGhostOrange);
}

void TL_Layer::DropBar(int, int, const TL_CellsSelection&, PL_Keyboard::Flags)
{
    ClearGhost();
}

// Here delta counts from the bar's last frame, which stays fixed. For a bar of 10 frames from 5,
// the last frame is 14; delta -3 gives first 11 and count 4, so frames 11 to 14. Delta 0 leaves
// one frame and a positive delta none.
void TL_Layer::DragStretchBarFromStart(int delta, PL_Keyboard::Flags)
{
    SetGhost(m_track.GetStartFrame() + m_track.GetNumberOfFrames() - 1 + delta, 1 - delta, kGhostOrange);
}

// Here last is relative to the bar's start: with start 5 and last 4 the ghost covers 5 frames, 5
// to 9. A value of -1 gives none.
void TL_Layer::DragStretchBarFromEnd(int last, PL_Keyboard::Flags)
{
    SetGhost(m_track.GetStartFrame(), last + 1, kGhostOrange);
}

void TL_Layer::DropStretchBarFromStart(int, PL_Keyboard::Flags)
{
    ClearGhost();
}

void TL_Layer::DropStretchBarFromEnd(int, PL_Keyboard::Flags)
{
    ClearGhost();
}

void TL_Layer::DragOverwrite(int first, int count)
{
    SetGhost(first, count, kGhostOrange);
}

void TL_Layer::ClearOverwrite()
{
    ClearGhost();
}

// Covers the same range as a stretch from the end; only the colour tells the two apart.
void TL_Layer::DragHandle(int last, PL_Keyboard::Flags)
{
    SetGhost(m_track.GetStartFrame(), last + 1, kGhostNavy);
}

void TL_Layer::DropHandle(int, PL_Keyboard::Flags)
{
    ClearGhost();
}

void TL_Layer::CancelGhostSelection()
{
    ClearGhost();
}

bool TL_Layer::GetToolTip(int, UT_String&)
{
    // The text is left untouched, so callers should use it only on true.
    return false;
}

int TL_Layer::GetMaximumFrame(bool includeGhost) const
{
    // Works with an exclusive end and returns the last frame itself. A track of 10 frames from 5
    // gives 14; with a ghost of 8 frames from 11 the end is 19 and the result 18. An empty track
    // starting at 0 gives -1.
    int end = m_track.GetStartFrame() + m_track.GetNumberOfFrames();
    if (includeGhost && m_ghostCount != 0)
        end = std::max(end, m_ghostFirst + m_ghostCount);
    return end - 1;
}

// Track drawing.

bool TL_Layer::CutBarCells(
    int firstCell, int cellCount, const TL_IndexMapper& mapper, int& barFirst, int& barLast, int& c0, int& c1) const
{
    // barFirst and barLast stay uncut, so callers can tell a real bar end from one cut by the
    // view. With cells 10 to 29 visible and a bar on 5 to 14, c0 is 10 and c1 is 14, and only the
    // right end is real. An empty track counts as one frame here, so callers test for that
    // beforehand.
    barFirst = mapper.GetMappedIndex(m_track.GetStartFrame());
    barLast = mapper.GetMappedIndex(m_track.GetStartFrame() + std::max(m_track.GetNumberOfFrames(), 1) - 1);
    c0 = std::max(firstCell, barFirst);
    c1 = std::min(firstCell + cellCount - 1, barLast);
    return c0 <= c1;
}

void TL_Layer::DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, bool drawGhost, int firstCell, int cellCount,
    const TL_IndexMapper& mapper)
{
    // The order is the stacking order: symbols go over the bar and its selection marks, and the
    // ghost over both.
    DrawBackgroundTrack(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    DrawTrackSymbols(toolbox, control, x, y, cellWidth, selected, cells, firstCell, cellCount, mapper);
    if (drawGhost)
        DrawTrackGhost(toolbox, x, y, cellWidth, mapper);
}

void TL_Layer::DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl*, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount, const TL_IndexMapper& mapper)
{
    // An empty track goes on when selected, since it can still have selected cells to show.
    if (m_track.GetNumberOfFrames() == 0 && !selected)
        return;
    int barFirst = 0;
    int barLast = 0;
    int c0 = 0;
    int c1 = 0;
    const bool visible
        = m_track.GetNumberOfFrames() > 0 && CutBarCells(firstCell, cellCount, mapper, barFirst, barLast, c0, c1);
    const uint32_t bar = m_track.GetBarColor();
    if (visible) {
        toolbox->DrawBox(x + c0 * cellWidth, y, (c1 - c0 + 1) * cellWidth, TL_LAYER_HEIGHT,
            TL_GraphicToolbox::CreateLighterColor(bar), bar, TL_GraphicToolbox::CreateDarkerColor(bar), c0 == barFirst,
            c1 == barLast, true, true, cellWidth);
    }
    if (!selected)
        return;
    // Selected cells are drawn even where the bar is out of view or absent, so this comes before
    // the visibility test.
    if (cells.IsCell()) {
        DrawTrackSelectedCells(toolbox, x, y, cellWidth, cells, mapper);
        return;
    }
    if (!visible)
        return;
    const int left = x + c0 * cellWidth;
    const int right = x + (c1 + 1) * cellWidth - 1;
    if (right - left <= 1)
        return;
    const uint32_t colour = toolbox->GetSelectedCellColor();
    // Two bands of three lines, at y to y + 2 and y + 16 to y + 18, which are the top and bottom
    // edges of the 19-pixel row. Derived rows can switch off either one.
    for (int i = 0; i < 3; ++i) {
        if (ShouldDrawTopSelectionBar())
            toolbox->DrawLine(left, y + i, right, y + i, colour, 1);
        if (ShouldDrawBottomSelectionBar())
            toolbox->DrawLine(left, y + 16 + i, right, y + 16 + i, colour, 1);
    }
}

void TL_Layer::DrawTrackSelectedCells(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth,
    const TL_CellsSelection& cells, const TL_IndexMapper& mapper)
{
    if (!cells.IsCell())
        return;
    const int k0 = mapper.GetMappedIndex(cells.GetStartCell());
    const int k1 = mapper.GetMappedIndex(cells.GetLastCell());
    // The block is inset by a pixel at each side, with separators only between cells. For cells 3
    // to 5 at width 10 it starts at x + 31 and is 28 wide, with lines at x + 39 and x + 49. A
    // single cell gets no line. Nothing is cut to the visible cells here.
    toolbox->DrawSolidRectangle(
        x + k0 * cellWidth + 1, y + 2, (k1 - k0 + 1) * cellWidth - 2, 14, toolbox->GetSelectedCellColor());
    for (int k = k0; k < k1; ++k) {
        const int lineX = x + (k + 1) * cellWidth - 1;
        toolbox->DrawLine(lineX, y + 2, lineX, y + 15, toolbox->GetAltSelectedCellColor(), 1);
    }
}

void TL_Layer::DrawTrackSymbols(TL_GraphicToolbox* toolbox, TL_VisualControl* control, int x, int y, int cellWidth,
    bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount, const TL_IndexMapper& mapper)
{
    if (m_track.GetNumberOfFrames() == 0)
        return;
    int barFirst = 0;
    int barLast = 0;
    int c0 = 0;
    int c1 = 0;
    if (!CutBarCells(firstCell, cellCount, mapper, barFirst, barLast, c0, c1))
        return;
    for (int cell = c0; cell <= c1; ++cell) {
        // Symbols are indexed by cell from the bar's uncut first cell, not from the first visible
        // one: with the bar at cell 5, cell 10 uses index 5.
        TL_FrameSymbol* symbol = m_track.GetFrameSymbol(cell - barFirst);
        if (!symbol)
            continue;
        // The selection is tested in frames, so the cell is mapped back first; a negative result
        // is taken as frame 0.
        const int frame = std::max(mapper.GetReverseMappedIndex(cell), 0);
        // The symbol is set up afresh for every cell before it draws. The row's own window is
        // preferred, with the control's as fallback.
        symbol->SetBasicWindow(GetBasicWindow() ? GetBasicWindow() : (control ? control->GetBasicWindow() : nullptr));
        symbol->SetParent(control);
        symbol->SetPosition(cell * cellWidth, 0);
        symbol->SetSize(cellWidth, TL_LAYER_HEIGHT);
        symbol->SetSelectMode(selected && cells.IsCellIncluded(frame));
        symbol->SetEnabledMode(selected);
        symbol->Draw(toolbox, x, y, 0, 0, cellWidth, TL_LAYER_HEIGHT);
    }
}

void TL_Layer::DrawTrackGhost(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, const TL_IndexMapper& mapper)
{
    // Leaving early also keeps the last-frame sum below from ending before the first frame.
    if (m_ghostCount == 0)
        return;
    const int k0 = mapper.GetMappedIndex(m_ghostFirst);
    const int k1 = mapper.GetMappedIndex(m_ghostFirst + m_ghostCount - 1);
    toolbox->DrawSolidRectangle(x + k0 * cellWidth, y + 2, (k1 - k0 + 1) * cellWidth, 17, m_ghostColor);
}

void TL_Layer::DrawMiniBar(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int firstCell, int cellCount,
    const TL_IndexMapper& mapper, int firstFrame, int frameCount)
{
    if (frameCount <= 0)
        return;
    // Repeats the cut of CutBarCells because the range comes from the caller instead of the track;
    // only the colour is the track's. The bar takes 6 of the row's 19 pixels, from y + 6.
    const int barFirst = mapper.GetMappedIndex(firstFrame);
    const int barLast = mapper.GetMappedIndex(firstFrame + frameCount - 1);
    const int c0 = std::max(firstCell, barFirst);
    const int c1 = std::min(firstCell + cellCount - 1, barLast);
    if (c0 > c1)
        return;
    const uint32_t bar = m_track.GetBarColor();
    toolbox->DrawBox(x + c0 * cellWidth, y + 6, (c1 - c0 + 1) * cellWidth, 6,
        TL_GraphicToolbox::CreateLighterColor(bar), bar, TL_GraphicToolbox::CreateDarkerColor(bar), c0 == barFirst,
        c1 == barLast, true, true, 0);
}

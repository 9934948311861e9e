/*
 * Shows a scrollable grid of frames (columns) by levels (rows) and turns keys, mouse and in-place
 * edits into selection changes, exposure drags and cell contents. Sizes are kept per column and
 * row, and UpdateGeometry derives from them the start positions that hit testing, painting and the
 * scroll bars rely on, so it must follow each change of size. Input mostly ends in MoveCurrent,
 * which sets the selection and the current cell together and then tells the listeners once. One
 * shared item object does the cell work and is aimed at a cell before use. Notices are held back
 * while the widget's signals are blocked.
 */
#include "DS_DopeSheetGrid.h"

#include "AS_CompositionOrder.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DS_DopeSheetGridItem.h"
#include "GUT_NullTarget.h"
#include "GUT_PopupMenu.h"
#include "GUT_RenameLineEdit.h"
#include "RM_GuiResource.h"
#include "UI_Accelerators.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "VYX_Style.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// Shared by all grids and read by LoadMenus during construction, so it has to be set before a grid
// is made for that grid to have menus.
const UI_Accelerators* s_menuActions = nullptr;

const char* const kHeldMenus[]
    = {"elementTop", "soundTop", "lipsyncTop", "drawing", "image", "media", "sound", "lipsync"};

// Gives 0 when no configuration exists, so callers that need a usable size apply their own lower
// limit.
int ConfigNumber(UT_Config::IntConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : 0;
}

// Gives true when no configuration exists, so that the switches read through it count as on.
bool ConfigFlag(UT_Config::BoolConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : true;
}

// Walks from the animation set to its current sheet and on to the order of levels. It gives null
// as soon as one link is absent, so callers must check.
AS_CompositionOrder* CurrentOrder()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetSPCompositionOrder() : nullptr;
}

int DefaultColumnWidth()
{
    return std::max(0, ConfigNumber(UT_ConfigKey::kColumnWidth));
}

// The index of the first position whose start lies past `offset`, less one:
// the entry holding the offset in a list of starts.
int IndexAt(const std::vector<int>& starts, const std::vector<int>& sizes, int offset)
{
    // An offset before the first entry, past the last one or in an empty list gives -1, and
    // callers decide which edge that means.
    if (starts.empty() || offset < 0)
        return -1;
    // With starts 0, 40, 80 and sizes of 40, offset 85 gives index 2 and offset 40 gives index 1,
    // since a start belongs to its own entry. Offset 120 lies past the end and gives -1.
    const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    const int index = int(it - starts.begin()) - 1;
    if (index < 0 || offset >= starts[size_t(index)] + sizes[size_t(index)])
        return -1;
    return index;
}

} // namespace

DS_DopeSheetGrid::DS_DopeSheetGrid(
    int frames, int levels, CThumbnailDrawingMgr* thumbnails, QWidget* parent, const char* name)
    : QAbstractScrollArea(parent)
    , m_item(std::make_unique<DS_DopeSheetGridItem>(this))
    , m_thumbnails(thumbnails)
    , m_showText(ConfigFlag(UT_ConfigKey::kDopeSheetDisplayFlag))
    , m_autoScrollTimer(new QTimer(this))
    , m_thumbnailRowHeight(ConfigNumber(UT_ConfigKey::kCellThumbnailRowHeight))
    , m_lastRowHeight(ConfigNumber(UT_ConfigKey::kCellThumbnailRowHeight) + kTextHeight)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    m_autoScrollTimer->setObjectName(QStringLiteral("Grid auto scroll timer"));
    // Single shot: StartAutoScroll starts the timer again itself after each step, so a stop in
    // between ends the scrolling.
    m_autoScrollTimer->setSingleShot(true);
    viewport()->setAttribute(Qt::WA_StaticContents);
    // Without tracking, moves arrive only while a button is down, and the resize cursor over an
    // exposure zone could not appear.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // TODO(DopeSheet): the grid as drop target and drag source of levels,
    // cells and files.

    LoadMenus();
    m_renameLineEdit = new GUT_RenameLineEdit(this, QString());
    m_renameLineEdit->setAlignment(Qt::AlignCenter);
    m_renameLineEdit->hide();

    // Both scroll bars report through OnContentsMoving, so scrolling by code, by the user or by a
    // shrinking range reaches the listeners the same way.
    connect(m_autoScrollTimer, &QTimer::timeout, this, &DS_DopeSheetGrid::StartAutoScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DS_DopeSheetGrid::OnContentsMoving);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DS_DopeSheetGrid::OnContentsMoving);

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(
        ConfigFlag(UT_ConfigKey::kDopeSheetScrollBarMode) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    // Rows start at height 0 as placeholders; AdjustAllRows gives them their real heights once
    // their count is known, because the last row differs from the others.
    m_rowHeights.assign(size_t(std::max(levels, 0)), 0);
    m_columnWidths.assign(size_t(std::max(frames, 0)), DefaultColumnWidth());
    AdjustAllRows();
    AdjustAllCols();
}

DS_DopeSheetGrid::~DS_DopeSheetGrid()
{
    // An editor that is still open must not send its closing events to a grid that is being taken
    // apart.
    m_autoScrollTimer->stop();
    if (m_editor)
        m_editor->removeEventFilter(this);
}

void DS_DopeSheetGrid::SetMenuActions(const UI_Accelerators* actions)
{
    // Only the pointer is kept, so the actions must outlive the construction of every grid that
    // loads its menus from them.
    s_menuActions = actions;
}

void DS_DopeSheetGrid::LoadMenus()
{
    if (!s_menuActions)
        return;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    try {
        RM_GuiResource::RM_LoadMenus(UT_String(u"dope_sheet_grid_menus.xml"), *s_menuActions, nullptr, &menus);
    } catch (const std::exception& error) {
        // A missing or damaged menu file leaves the grid without menus.
        qWarning("exposure grid menus: %s", error.what());
        // The map may already hold menus read before the failure. None has been handed to the grid
        // yet, so they are deleted here.
        for (auto& entry : menus)
            delete entry.second.m_menu;
        return;
    }
    for (auto& item : menus) {
        const auto& id = item.first;
        QMenu* menu = item.second.m_menu;
        if (!menu)
            continue;
        // The grid becomes the owner of each menu, also of one whose id matches nothing below.
        // Passing the window flags again keeps the menu a popup, as setParent with a parent alone
        // would turn it into a child widget.
        menu->setParent(this, menu->windowFlags());
        if (id == UT_String("element"))
            m_elementMenu = menu;
        else if (std::any_of(std::begin(kHeldMenus), std::end(kHeldMenus),
                     [&id](const char* held) { return id == UT_String(held); }))
            m_heldMenus.push_back(menu);
    }
}

VYX_Style* DS_DopeSheetGrid::SkinStyle() const
{
    // Null when the application runs with another style; the painting code then falls back on the
    // palette or draws no mark.
    return qobject_cast<VYX_Style*>(style());
}

// Geometry ------------------------------------------------------------------

void DS_DopeSheetGrid::UpdateGeometry()
{
    // Each start is the sum of the widths before it: widths 40, 50, 30 give starts 0, 40, 90. The
    // position and size lists must have equal lengths, because hit testing reads both with one
    // index.
    m_columnPos.resize(m_columnWidths.size());
    int x = 0;
    for (size_t i = 0; i < m_columnWidths.size(); ++i) {
        m_columnPos[i] = x;
        x += m_columnWidths[i];
    }
    m_rowPos.resize(m_rowHeights.size());
    int y = 0;
    for (size_t i = 0; i < m_rowHeights.size(); ++i) {
        m_rowPos[i] = y;
        y += m_rowHeights[i];
    }
    // This may clamp the scroll position when the content has shrunk, which moves the content and
    // sends a refresh notice.
    UpdateScrollBars();
    viewport()->update();
}

void DS_DopeSheetGrid::UpdateScrollBars()
{
    const QSize visible = viewport()->size();
    // The range is what does not fit: content 1000 wide in a viewport of 400 scrolls from 0 to
    // 600, and content that fits leaves a range of 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, ContentWidth() - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    // A quarter of a column a step, but at least 1, since a step of 0 would not move at all.
    horizontalScrollBar()->setSingleStep(std::max(1, DefaultColumnWidth() / 4));
    verticalScrollBar()->setRange(0, std::max(0, ContentHeight() - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
    verticalScrollBar()->setSingleStep(std::max(1, m_thumbnailRowHeight / 4));
}

int DS_DopeSheetGrid::ContentWidth() const
{
    return m_columnPos.empty() ? 0 : m_columnPos.back() + m_columnWidths.back();
}

int DS_DopeSheetGrid::ContentHeight() const
{
    return m_rowPos.empty() ? 0 : m_rowPos.back() + m_rowHeights.back();
}

QPoint DS_DopeSheetGrid::ContentPos(const QPoint& viewportPos) const
{
    // Mouse positions come relative to the viewport, while starts and sizes count from the top
    // left of the whole sheet. ToViewport is the inverse and must be applied before painting or
    // placing a widget.
    return viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect DS_DopeSheetGrid::ToViewport(const QRect& content) const
{
    return content.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QRect DS_DopeSheetGrid::visibleContents() const
{
    return QRect(ContentPos(QPoint(0, 0)), viewport()->size());
}

int DS_DopeSheetGrid::frameAt(int x, int) const
{
    return IndexAt(m_columnPos, m_columnWidths, x);
}

int DS_DopeSheetGrid::levelAt(int, int y) const
{
    return IndexAt(m_rowPos, m_rowHeights, y);
}

QRect DS_DopeSheetGrid::frameCellGeometry(int frame, int level) const
{
    // A cell outside the grid gives a null rectangle, which ensureCellVisible takes as nothing to
    // do.
    if (frame < 0 || frame >= numFrames() || level < 0 || level >= numLevels())
        return QRect();
    return QRect(m_columnPos[size_t(frame)], m_rowPos[size_t(level)], m_columnWidths[size_t(frame)],
        m_rowHeights[size_t(level)]);
}

void DS_DopeSheetGrid::setNumFrames(int frames)
{
    // Columns that stay keep the widths they have; only added ones get the default, raised to the
    // minimum.
    m_columnWidths.resize(size_t(std::max(frames, 0)), std::max(DefaultColumnWidth(), kMinColumnWidth));
    // The current frame is pulled back to the last one left, or becomes -1 when no frame remains.
    // No selection notice goes out for this.
    if (m_currentFrame >= numFrames())
        m_currentFrame = numFrames() - 1;
    UpdateGeometry();
}

void DS_DopeSheetGrid::setNumLevels(int levels)
{
    m_rowHeights.resize(size_t(std::max(levels, 0)), 0);
    // All rows are computed anew, not only the added ones: a row that was last loses its special
    // height when another follows it.
    for (int row = 0; row < numLevels(); ++row)
        m_rowHeights[size_t(row)] = RowHeightFor(row);
    if (m_currentLevel >= numLevels())
        m_currentLevel = numLevels() - 1;
    UpdateGeometry();
}

int DS_DopeSheetGrid::columnWidth(int frame) const
{
    return frame >= 0 && frame < numFrames() ? m_columnWidths[size_t(frame)] : 0;
}

void DS_DopeSheetGrid::setColumnWidth(int frame, int width)
{
    if (frame < 0 || frame >= numFrames())
        return;
    // The width is stored as given; columnWidthChanged then raises it to the minimum if needed and
    // reports the width that results.
    m_columnWidths[size_t(frame)] = width;
    UpdateGeometry();
    columnWidthChanged(frame);
}

int DS_DopeSheetGrid::rowHeight(int level) const
{
    return level >= 0 && level < numLevels() ? m_rowHeights[size_t(level)] : 0;
}

void DS_DopeSheetGrid::setRowHeight(int level, int height)
{
    if (level < 0 || level >= numLevels())
        return;
    m_rowHeights[size_t(level)] = height;
    UpdateGeometry();
    rowHeightChanged(level);
}

int DS_DopeSheetGrid::RowHeightFor(int level) const
{
    // Without thumbnails each row is one text line high. With them, a row takes the thumbnail
    // height and only the last one adds room for text. With a configured height of 60 that is 60
    // for the inner rows, and 60 plus kTextHeight for the last one, or 60 when text is off.
    int height = kTextHeight;
    if (m_showThumbnail) {
        height = m_thumbnailRowHeight;
        if (level == numLevels() - 1)
            height = m_showText ? m_lastRowHeight : m_lastRowHeight - kTextHeight;
    }
    return height;
}

void DS_DopeSheetGrid::AdjustAllRows()
{
    for (int row = 0; row < numLevels(); ++row)
        m_rowHeights[size_t(row)] = RowHeightFor(row);
    // Called with the unchanged count for its other work: it rebuilds the row starts and scroll
    // ranges from the new heights.
    setNumLevels(numLevels());
}

void DS_DopeSheetGrid::AdjustAllCols()
{
    const int width = DefaultColumnWidth();
    // Replaces widths set for single columns as well, and sends no size notice for them.
    std::fill(m_columnWidths.begin(), m_columnWidths.end(), width);
    UpdateGeometry();
}

void DS_DopeSheetGrid::columnWidthChanged(int column)
{
    // m_adjustingColumn silences this handler while it is set, so neither the limit nor the notice
    // applies then.
    if (column < 0 || column >= numFrames() || m_adjustingColumn)
        return;
    if (m_columnWidths[size_t(column)] < kMinColumnWidth) {
        m_columnWidths[size_t(column)] = kMinColumnWidth;
        UpdateGeometry();
    }
    if (!signalsBlocked())
        WQGChangeColumnSize(column, m_columnWidths[size_t(column)]);
}

void DS_DopeSheetGrid::rowHeightChanged(int row)
{
    if (row < 0 || row >= numLevels())
        return;
    // Row heights follow from the display switches, so any other height is put back to the
    // computed one.
    const int height = RowHeightFor(row);
    if (m_rowHeights[size_t(row)] != height) {
        m_rowHeights[size_t(row)] = height;
        UpdateGeometry();
    }
    viewport()->update();
}

void DS_DopeSheetGrid::columnIndexChanged(int, int from, int to)
{
    // Both indices go in as visible columns and come out as places in the composition order; a
    // target of -1 means the level may not go there and nothing is reported.
    GetAbsoluteColumnIndexForMove(from, to);
    if (to != -1)
        WQGGridReOrder(from, to);
}

void DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(int& from, int& to)
{
    // A move is allowed only among entries with the same parent as the moved level. If there is no
    // order, or `from` has no entry in it, both arguments stay as they were.
    AS_CompositionOrder* order = CurrentOrder();
    if (!order)
        return;
    constexpr int group = AS_COVisIdx::kColumnGroup;
    const int a = order->GetIdxFromVisIdx(group, from);
    if (a < 0)
        return;
    const int parent = order->GetParentIdx(a);
    // An index outside the order yields -2 without asking the order, so the cases below can probe
    // a neighbour such as h - 1 without checking its range first.
    const auto parentOf = [order](int i) { return i >= 0 && i < order->GetSize() ? order->GetParentIdx(i) : -2; };
    const int visible = order->GetVisibleSize(group);
    int target = -1;
    if (to == 0) {
        // Dropped in front of everything: the place tried is the level's depth less one, so depth
        // 1 tries index 0 and depth 3 tries index 2. It counts only if the entry there has the
        // same parent.
        target = order->GetLevelDepth(a) - 1;
        if (parentOf(target) != parent)
            target = -1;
    } else if (to > 0 && to < visible) {
        // g is the entry shown just before the drop place and d the one that follows it in the
        // full order, which need not be a visible column. A peg at d is preferred as the target
        // when it or g is a sibling of the moved level.
        const int g = order->GetIdxFromVisIdx(group, to - 1);
        const int d = g + 1;
        const AS_DopeSheetLevelObj* atD = d >= 0 && d < order->GetSize() ? order->GetLevelPtr(d) : nullptr;
        if (atD && atD->GetLevelType() == kPegLevel && (parent == parentOf(d) || parent == parentOf(g))) {
            target = d;
        } else {
            // Otherwise the entry shown at the drop place is the target, provided it or the entry
            // before it in the order is a sibling.
            const int h = order->GetIdxFromVisIdx(group, to);
            target = parent == parentOf(h) || parent == parentOf(h - 1) ? h : -1;
        }
        // Counts the place as if the moved level had already been taken out: going from 3 to 6
        // becomes 5, while a move towards the front needs no shift.
        if (target > a)
            --target;
    } else if (to >= visible) {
        // Dropped behind everything: the climb from the last visible entry through its parents
        // looks for a sibling of the moved level. If one is found, the whole branch ending at
        // `last` belongs beside that level, and the target is `last`.
        const int last = order->GetIdxFromVisIdx(group, to - 1);
        for (int node = last; node >= 0; node = order->GetParentIdx(node)) {
            if (order->GetParentIdx(node) == parent) {
                target = last;
                break;
            }
        }
    }
    from = a;
    to = target;
}

// Selection -----------------------------------------------------------------

void DS_DopeSheetGrid::setCurrentCell(int frame, int level)
{
    if (frame == -1 && level == -1) {
        // No current cell: the scroll position stays.
        if (m_currentFrame == -1 && m_currentLevel == -1)
            return;
        m_currentFrame = m_currentLevel = -1;
        viewport()->update();
        OnSelectionChanged();
        return;
    }
    // A cell outside the grid, including one with just a single -1, is ignored and the old current
    // cell stays. Setting the same cell again sends no notice.
    if (frame < 0 || frame >= numFrames() || level < 0 || level >= numLevels())
        return;
    if (frame == m_currentFrame && level == m_currentLevel)
        return;
    m_currentFrame = frame;
    m_currentLevel = level;
    viewport()->update();
    OnSelectionChanged();
}

void DS_DopeSheetGrid::selectCells(int frame0, int level0, int frame1, int level1)
{
    if (numFrames() == 0 || numLevels() == 0)
        return;
    // The corners may come in any order and lie outside the grid. With 10 frames and 4 levels,
    // corners (12, 1) and (3, -2) select frames 3 to 9 and levels 0 to 1.
    const auto clampFrame = [this](int f) { return std::clamp(f, 0, numFrames() - 1); };
    const auto clampLevel = [this](int l) { return std::clamp(l, 0, numLevels() - 1); };
    m_selection = QRect(QPoint(clampFrame(std::min(frame0, frame1)), clampLevel(std::min(level0, level1))),
        QPoint(clampFrame(std::max(frame0, frame1)), clampLevel(std::max(level0, level1))));
    m_hasSelection = true;
    viewport()->update();
    OnSelectionChanged();
}

void DS_DopeSheetGrid::selectLevel(int level)
{
    selectCells(0, level, numFrames() - 1, level);
}

void DS_DopeSheetGrid::clearSelection()
{
    if (!m_hasSelection)
        return;
    // Only the flag is dropped and m_selection keeps its old rectangle, so the rectangle means
    // nothing unless m_hasSelection is checked first.
    m_hasSelection = false;
    viewport()->update();
    OnSelectionChanged();
}

bool DS_DopeSheetGrid::isSelected(int frame, int level) const
{
    return m_hasSelection && m_selection.contains(frame, level);
}

bool DS_DopeSheetGrid::isLevelSelected(int level, bool full) const
{
    if (!m_hasSelection || level < m_selection.top() || level > m_selection.bottom())
        return false;
    // With `full`, the selection must run from the first frame to the last; otherwise touching the
    // level is enough.
    return !full || (m_selection.left() == 0 && m_selection.right() == numFrames() - 1);
}

void DS_DopeSheetGrid::GetCellRange(int& firstFrame, int& firstLevel, int& lastFrame, int& lastLevel) const
{
    // The result spans the current cell and the selection together: current frame 2 with frames 4
    // to 6 selected gives 2 to 6. With neither present all four values are -1.
    firstFrame = lastFrame = m_currentFrame;
    firstLevel = lastLevel = m_currentLevel;
    if (!m_hasSelection)
        return;
    firstFrame = std::min(firstFrame, m_selection.left());
    lastFrame = std::max(lastFrame, m_selection.right());
    firstLevel = std::min(firstLevel, m_selection.top());
    lastLevel = std::max(lastLevel, m_selection.bottom());
}

void DS_DopeSheetGrid::GetVisibleCellRange(int& topRow, int& leftColumn, int& bottomRow, int& rightColumn) const
{
    const QRect visible = visibleContents();
    const auto row = [this](int y) {
        const int r = levelAt(0, y);
        // No row at y means before the first or past the last, and the sign of y tells which. In a
        // grid without rows the upper end becomes -1.
        return r < 0 ? (y < 0 ? 0 : numLevels() - 1) : r;
    };
    const auto column = [this](int x) {
        const int c = frameAt(x, 0);
        return c < 0 ? (x < 0 ? 0 : numFrames() - 1) : c;
    };
    topRow = row(visible.top());
    bottomRow = row(visible.bottom());
    leftColumn = column(visible.left());
    rightColumn = column(visible.right());
}

void DS_DopeSheetGrid::GetVisibleFrameCellRange(int& firstFrame, int& firstLevel, int& lastFrame, int& lastLevel) const
{
    // Same range in the other argument order: frame before level here, row before column there.
    GetVisibleCellRange(firstLevel, firstFrame, lastLevel, lastFrame);
}

void DS_DopeSheetGrid::ensureCellVisible(int frame, int level)
{
    const QRect cell = frameCellGeometry(frame, level);
    // A cell outside the grid has no place to scroll to.
    if (cell.isNull())
        return;
    const QRect visible = visibleContents();
    if (cell.left() < visible.left())
        horizontalScrollBar()->setValue(cell.left());
    else if (cell.right() > visible.right())
        horizontalScrollBar()->setValue(cell.right() - visible.width() + 1);
    if (cell.top() < visible.top())
        verticalScrollBar()->setValue(cell.top());
    else if (cell.bottom() > visible.bottom())
        verticalScrollBar()->setValue(cell.bottom() - visible.height() + 1);
}

DS_DopeSheetGridItem* DS_DopeSheetGrid::item(int frame, int level) const
{
    // There is a single item for the whole grid, and each call aims it at another cell. Use the
    // result at once and do not hold it across another call, or it will speak for the wrong cell.
    m_item->SetCell(frame, level);
    return m_item.get();
}

void DS_DopeSheetGrid::SelectSoundAt(int frame, int level)
{
    m_item->SelectSoundAt(frame, level);
}

void DS_DopeSheetGrid::SelectSoundAt(int from, int to, int level)
{
    m_item->SelectSoundAt(from, to, level);
}

// The grid's own notices stay quiet while its signals are blocked: the
// controller blocks them around the changes it makes itself.
void DS_DopeSheetGrid::OnSelectionChanged()
{
    if (!signalsBlocked())
        WQGSelectionChange();
}

void DS_DopeSheetGrid::OnContentsMoving()
{
    // Scrolling caused inside a block of changes is kept quiet too, as range changes in
    // UpdateScrollBars can land here.
    if (!signalsBlocked())
        WQGRefreshList();
}

void DS_DopeSheetGrid::OnDoubleClicked(int level, int frame, int button)
{
    // The level comes before the frame here, the reverse of most other methods.
    if (button == Qt::LeftButton && frame >= 0 && level >= 0)
        SelectSoundAt(frame, level);
}

void DS_DopeSheetGrid::OnContextMenuRequested(int, int, const QPoint&) { }

// Display switches ------------------------------------------------------------

void DS_DopeSheetGrid::SetShowLevelName(bool show)
{
    m_showLevelName = show;
    viewport()->update();
}

void DS_DopeSheetGrid::SetShowTimingAsBar(bool show)
{
    m_showTimingAsBar = show;
    viewport()->update();
}

void DS_DopeSheetGrid::SetShowThumbnail(bool show)
{
    m_showThumbnail = show;
    // Row heights depend on this switch, so a repaint alone would leave the old row layout in
    // place.
    AdjustAllRows();
}

void DS_DopeSheetGrid::SetShowNotes(bool show)
{
    m_showNotes = show;
    viewport()->update();
}

void DS_DopeSheetGrid::EnableMediaLink(bool enable)
{
    m_mediaLinkEnabled = enable;
    viewport()->update();
}

// Editing -------------------------------------------------------------------

bool DS_DopeSheetGrid::editCell(int frame, int level)
{
    // Only one editor exists at a time; an open one is committed before the new cell is looked at.
    if (m_editor)
        endEdit(true);
    if (frame < 0 || frame >= numFrames() || level < 0 || level >= numLevels())
        return false;
    // The item decides whether the cell can be edited; no editor means it cannot.
    QWidget* editor = item(frame, level)->createEditor();
    if (!editor)
        return false;
    m_editor = editor;
    m_editFrame = frame;
    m_editLevel = level;
    // From here the grid sees the editor's keys and focus loss before the editor does, see
    // FilterEditorEvent.
    editor->installEventFilter(this);
    editor->setGeometry(ToViewport(frameCellGeometry(frame, level)).adjusted(2, 0, -2, 0));
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QRect cell = editor->geometry();
        // A line field keeps its natural height and is centred in the row, but never grows beyond
        // the row.
        const int height = std::min(cell.height(), line->sizeHint().height());
        editor->setGeometry(cell.left(), cell.center().y() - height / 2, cell.width(), height);
        line->selectAll();
    }
    editor->show();
    editor->setFocus();
    return true;
}

void DS_DopeSheetGrid::endEdit(bool accept)
{
    // Committing or hiding the editor can lead back here through a focus change; the flag makes
    // such a nested call do nothing.
    if (!m_editor || m_endingEdit)
        return;
    m_endingEdit = true;
    QWidget* editor = m_editor;
    // The commit comes first because it needs the editor and the cell it belongs to, both of which
    // are reset just below.
    if (accept)
        item(m_editFrame, m_editLevel)->setContentFromEditor(editor);
    editor->removeEventFilter(this);
    m_editor = nullptr;
    m_editFrame = -1;
    m_editLevel = -1;
    editor->hide();
    // This often runs inside the handling of one of the editor's own events, so deleting it at
    // once would pull it away from under its caller.
    editor->deleteLater();
    m_endingEdit = false;
    setFocus();
    viewport()->update();
}

QWidget* DS_DopeSheetGrid::cellWidget(int frame, int level) const
{
    return m_editor && frame == m_editFrame && level == m_editLevel ? m_editor.data() : nullptr;
}

// Events --------------------------------------------------------------------

namespace {

// Runs an event handler; a failure inside it is reported (a painting one
// only in the log: a message box would paint again) and the event taken.
template <class Handler> bool Guarded(QEvent* event, Handler handler)
{
    // The type is read before the handler runs, so that the catch blocks do not depend on the
    // event's later state.
    const bool painting = event->type() == QEvent::Paint;
    try {
        return handler();
    } catch (const std::exception& error) {
        if (painting)
            qWarning("exposure grid: %s", error.what());
        else
            GUT_ReportCommandFailure(error.what(), "exposure grid", false);
    } catch (...) {
        if (painting)
            qWarning("exposure grid: unknown error");
        else
            GUT_ReportCommandFailure("unknown error", "exposure grid", false);
    }
    // Reporting the event as handled keeps the exception out of Qt's event loop, which exceptions
    // must not cross.
    return true;
}

} // namespace

bool DS_DopeSheetGrid::event(QEvent* event)
{
    return Guarded(event, [&] { return QAbstractScrollArea::event(event); });
}

bool DS_DopeSheetGrid::viewportEvent(QEvent* event)
{
    // Paint and mouse events of the viewport come through here and are passed on to the handlers
    // below, so one guard covers them all.
    return Guarded(event, [&] { return QAbstractScrollArea::viewportEvent(event); });
}

bool DS_DopeSheetGrid::eventFilter(QObject* object, QEvent* event)
{
    return Guarded(event, [&] { return FilterEditorEvent(object, event); });
}

bool DS_DopeSheetGrid::FilterEditorEvent(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        StopAutoScroll();
    if (m_editor && object == m_editor) {
        if (event->type() == QEvent::FocusOut && !m_endingEdit) {
            const auto* line = qobject_cast<QLineEdit*>(m_editor.data());
            // Leaving the field keeps the text only if it was changed and is a valid name;
            // otherwise it is dropped without a message. Returning false lets the editor still
            // process its own focus loss.
            endEdit(line && line->isModified() && DS_DopeSheetGridItem::IsValidCellName(line->text()));
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter on the number pad carries the keypad modifier; masking it out makes that key
            // count as plain Enter.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == 0;
            const bool vertical = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
            if (key->key() == Qt::Key_Escape) {
                endEdit(false);
                return true;
            }
            if (enter || vertical) {
                const auto* line = qobject_cast<QLineEdit*>(m_editor.data());
                // Only changed text is checked, so leaving an untouched cell by key works whatever
                // it holds.
                if (line && line->isModified() && !DS_DopeSheetGridItem::IsValidCellName(line->text())) {
                    // A name that cannot be used keeps the field open.
                    QApplication::beep();
                    return true;
                }
                // Both values are taken before endEdit, which resets the edited cell to -1.
                const int level = m_editLevel;
                // While editing, Up goes to the previous frame and Down or Enter to the next, all
                // within the same level. With 24 frames, Enter on frame 23 gives 24, so the edit
                // is committed and no new one opens.
                const int next = m_editFrame + (key->key() == Qt::Key_Up ? -1 : 1);
                endEdit(true);
                if (next < 0 || next >= numFrames())
                    return true;
                m_hasSelection = false;
                selectCells(next, level, next, level);
                setCurrentCell(next, level);
                editCell(next, level);
                return true;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(object, event);
}

void DS_DopeSheetGrid::keyPressEvent(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // Without a current cell the keys count from frame 0 and level 0, so Right then leads to frame
    // 1.
    const int frame = std::max(m_currentFrame, 0);
    const int level = std::max(m_currentLevel, 0);
    // A page is as many thumbnail rows as fit, at least one: a height of 400 with rows of 60 moves
    // by 6 levels.
    const int pageLevels = std::max(1, viewport()->height() / std::max(1, m_thumbnailRowHeight));
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        // Shift is part of Backtab itself, so only the arrow key may extend the selection. Steps
        // past the edge are clamped in MoveCurrent.
        MoveCurrent(frame - 1, level, extend && event->key() == Qt::Key_Left);
        break;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        MoveCurrent(frame + 1, level, extend && event->key() == Qt::Key_Right);
        break;
    case Qt::Key_Up:
        MoveCurrent(frame, level - 1, extend);
        break;
    case Qt::Key_Down:
        MoveCurrent(frame, level + 1, extend);
        break;
    case Qt::Key_Home:
        MoveCurrent(0, level, extend);
        break;
    case Qt::Key_End:
        MoveCurrent(numFrames() - 1, level, extend);
        break;
    case Qt::Key_PageUp:
        MoveCurrent(frame, level - pageLevels, extend);
        break;
    case Qt::Key_PageDown:
        MoveCurrent(frame, level + pageLevels, extend);
        break;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The raw position is passed, not the one raised to 0, so with no current cell editCell
        // refuses.
        editCell(m_currentFrame, m_currentLevel);
        break;
    default:
        // Only an edit takes other keys; the grid drops them.
        event->accept();
        return;
    }
    event->accept();
}

void DS_DopeSheetGrid::MoveCurrent(int frame, int level, bool extend)
{
    if (numFrames() == 0 || numLevels() == 0)
        return;
    // Callers may pass positions beyond the edges, such as frame -1; the move then stops at the
    // edge.
    frame = std::clamp(frame, 0, numFrames() - 1);
    level = std::clamp(level, 0, numLevels() - 1);
    {
        // One gesture, one notice: the selection and the current cell
        // change together.
        const QSignalBlocker quiet(this);
        // The anchor stays put while extending: from frame 4, two steps right with Shift select 4
        // to 6, and one step back gives 4 to 5. Without an anchor yet, an extending move acts as a
        // plain one.
        if (extend && m_anchorFrame >= 0) {
            selectCells(m_anchorFrame, m_anchorLevel, frame, level);
        } else {
            m_anchorFrame = frame;
            m_anchorLevel = level;
            m_hasSelection = false;
            selectCells(frame, level, frame, level);
        }
        setCurrentCell(frame, level);
    }
    // The block must be over before this call, since OnSelectionChanged is silent while signals
    // are blocked. If a caller had blocked them already, the blocker restores that state and
    // nothing is sent.
    OnSelectionChanged();
    ensureCellVisible(frame, level);
}

void DS_DopeSheetGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = ContentPos(event->position().toPoint());
    const int frame = frameAt(pos.x(), pos.y());
    const int level = levelAt(pos.x(), pos.y());
    // A drag still open at a new press is dropped without a report.
    if (m_dragExposure)
        EndDragExposure(false);
    if (m_editor)
        endEdit(true);
    setFocus(Qt::MouseFocusReason);
    // The exposure zone wins over selecting: a left press there starts a drag and leaves the
    // anchor alone.
    if (event->button() == Qt::LeftButton && frame >= 0 && level >= 0
        && m_item->IsDragExposureZone(pos, frame, level)) {
        BeginDragExposure(frame, level);
        m_dragPressX = pos.x();
        event->accept();
        return;
    }
    if (frame < 0 || level < 0) {
        event->accept();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    MoveCurrent(frame, level, extend);
    // Other buttons also move the current cell, but only the left one goes on to select by
    // dragging.
    m_selecting = event->button() == Qt::LeftButton;
    if (m_selecting)
        m_autoScrollTimer->start(kAutoScrollInterval);
    event->accept();
}

void DS_DopeSheetGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = ContentPos(event->position().toPoint());
    const int frame = frameAt(pos.x(), pos.y());
    const int level = levelAt(pos.x(), pos.y());
    if (m_dragExposure) {
        if (event->buttons() & Qt::LeftButton)
            UpdateDragExposure(pos);
        else
            EndDragExposure(true);
        return;
    }
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        // Moving within the same cell is skipped, which avoids a notice for every pixel. Outside
        // the cells the selection stays as it is.
        if (frame >= 0 && level >= 0 && (frame != m_currentFrame || level != m_currentLevel))
            MoveCurrent(frame, level, true);
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        if (frame >= 0 && level >= 0 && m_item->IsDragExposureZone(pos, frame, level))
            viewport()->setCursor(Qt::SizeHorCursor);
        else
            viewport()->unsetCursor();
    }
}

void DS_DopeSheetGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragExposure && event->button() == Qt::LeftButton)
        EndDragExposure(true);
    // Done for any button, so releasing another one ends selecting as well.
    m_selecting = false;
    StopAutoScroll();
}

void DS_DopeSheetGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = ContentPos(event->position().toPoint());
    OnDoubleClicked(levelAt(pos.x(), pos.y()), frameAt(pos.x(), pos.y()), int(event->button()));
}

void DS_DopeSheetGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport's size, even when no cell has changed.
    UpdateScrollBars();
}

void DS_DopeSheetGrid::scrollContentsBy(int, int)
{
    // The editor is a real widget and has to be moved along with its cell. The offset repeats the
    // inset of 2 and the centring from editCell: a field 20 high in a row of 60 sits 20 below the
    // row's top.
    if (m_editor)
        m_editor->move(ToViewport(frameCellGeometry(m_editFrame, m_editLevel)).topLeft()
            + QPoint(2, (rowHeight(m_editLevel) - m_editor->height()) / 2));
    viewport()->update();
}

// Drag exposure -----------------------------------------------------------------

void DS_DopeSheetGrid::BeginDragExposure(int frame, int level)
{
    m_dragExposure = true;
    // The selection is dropped without a notice of its own; setCurrentCell sends one if the
    // current cell changes.
    m_hasSelection = false;
    setCurrentCell(frame, level);
    ensureCellVisible(frame, level);
    m_autoScrollHorizontal = true;
    m_autoScrollVertical = true;
    m_autoScrollTimer->start(kAutoScrollInterval);
    m_dragLevel = level;
    // The drag stretches from the first frame of the group under the pointer, wherever in the
    // group the press was.
    m_dragRunStart = m_item->GetStartOfGroup(frame, level);
    m_dragPressedFrame = frame;
    // Pressed and end frame start equal, which EndDragExposure reads as nothing moved.
    m_dragEndFrame = frame;
    m_rubber = DragExposureRect();
    viewport()->update();
}

QRect DS_DopeSheetGrid::DragExposureRect() const
{
    return frameCellGeometry(m_dragRunStart, m_dragLevel).united(frameCellGeometry(m_dragEndFrame, m_dragLevel));
}

void DS_DopeSheetGrid::UpdateDragExposure(const QPoint& contentPos)
{
    int frame = frameAt(contentPos.x(), contentPos.y());
    // Left of the sheet counts as the first frame and right of it as the last.
    if (frame < 0)
        frame = contentPos.x() < 0 ? 0 : numFrames() - 1;
    // The end never passes the start of the run: with a run from frame 5, a pointer on frame 2
    // gives 5, so at least one frame remains.
    frame = std::max(frame, m_dragRunStart);
    if (frame == m_dragEndFrame)
        return;
    const QRect previous = m_rubber;
    m_dragEndFrame = frame;
    m_rubber = DragExposureRect();
    // Old and new outline are repainted together, so a shrinking drag leaves no trace. The margin
    // of 2 takes in the edges.
    viewport()->update(ToViewport(previous.united(m_rubber)).adjusted(-2, -2, 2, 2));
}

void DS_DopeSheetGrid::EndDragExposure(bool report)
{
    if (!m_dragExposure)
        return;
    m_dragExposure = false;
    const bool moved = m_dragEndFrame != m_dragPressedFrame;
    // Must come before m_rubber is cleared, as the rectangle tells which area to repaint.
    viewport()->update(ToViewport(m_rubber).adjusted(-2, -2, 2, 2));
    m_rubber = QRect();
    viewport()->unsetCursor();
    StopAutoScroll();
    // Reported last, when the drag state is already closed, so a listener may change the grid or
    // start anew. A run from 5 grabbed at 7 and let go at 10 reports 5 and 10; let go at 7 it
    // reports nothing.
    if (report && moved)
        WQGUpdateDragExposure(m_dragLevel, m_dragRunStart, m_dragLevel, m_dragEndFrame);
}

// Auto-scroll ---------------------------------------------------------------

void DS_DopeSheetGrid::StartAutoScroll()
{
    // Returning here also leaves the timer off, so scrolling ends in an empty grid.
    if (numFrames() == 0 || numLevels() == 0)
        return;
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    int topRow = 0;
    int leftColumn = 0;
    int bottomRow = 0;
    int rightColumn = 0;
    GetVisibleCellRange(topRow, leftColumn, bottomRow, rightColumn);
    // The middle of the visible range is the neutral choice, which normally needs no scrolling.
    // Near an edge, the cell just beyond it is taken instead: with columns 10 to 20 in view, the
    // target goes from 15 to 21 at the right edge.
    int row = (topRow + bottomRow) / 2;
    int column = (leftColumn + rightColumn) / 2;
    if (m_autoScrollVertical) {
        if (pointer.y() < kAutoScrollMargin)
            row = std::max(topRow - 1, 0);
        else if (pointer.y() > viewport()->height() - kAutoScrollMargin)
            row = std::min(bottomRow + 1, numLevels() - 1);
    }
    if (m_autoScrollHorizontal) {
        if (pointer.x() < kAutoScrollMargin)
            column = std::max(leftColumn - 1, 0);
        else if (pointer.x() > viewport()->width() - kAutoScrollMargin)
            column = std::min(rightColumn + 1, numFrames() - 1);
    }
    ensureCellVisible(column, row);
    // The next step is armed even when nothing moved, because the pointer may reach an edge later;
    // StopAutoScroll ends the chain.
    m_autoScrollTimer->start(kAutoScrollInterval);
}

void DS_DopeSheetGrid::StopAutoScroll()
{
    m_autoScrollTimer->stop();
}

bool DS_DopeSheetGrid::IsAutoScrolling() const
{
    return m_autoScrollTimer->isActive();
}

// Painting ------------------------------------------------------------------

void DS_DopeSheetGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // Cells are looked up in sheet coordinates but painted in those of the viewport, hence both
    // rectangles.
    const QRect area = exposed.translated(ContentPos(QPoint(0, 0)));
    const int firstFrame = std::max(frameAt(area.left(), 0), 0);
    int lastFrame = frameAt(area.right(), 0);
    // No column at the right edge means the exposed area reaches past the last one. Without any
    // frames this gives -1 and the loops do not run.
    if (lastFrame < 0)
        lastFrame = numFrames() - 1;
    const int firstLevel = std::max(levelAt(0, area.top()), 0);
    int lastLevel = levelAt(0, area.bottom());
    if (lastLevel < 0)
        lastLevel = numLevels() - 1;
    const QPalette& colours = palette();
    for (int level = firstLevel; level <= lastLevel; ++level) {
        for (int frame = firstFrame; frame <= lastFrame; ++frame) {
            const QRect cell = ToViewport(frameCellGeometry(frame, level));
            painter.save();
            // The clip keeps a cell's painting out of its neighbours; saving and restoring also
            // undoes whatever pen, brush or clip the item sets.
            painter.setClipRect(cell);
            item(frame, level)->paint(&painter, colours, cell, isSelected(frame, level));
            painter.restore();
            // Drawn after the restore and over the finished cell, so the mark lies on top of its
            // content.
            if (frame == m_currentFrame && level == m_currentLevel)
                paintFocus(painter, cell);
        }
    }
    paintEmptyArea(painter, exposed);
    // The drag outline comes last, since it runs across several cells that would otherwise cover
    // it.
    if (m_dragExposure) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToViewport(m_rubber).adjusted(2, 2, -2, -2));
    }
}

void DS_DopeSheetGrid::paintEmptyArea(QPainter& painter, const QRect& exposed)
{
    const QRect cells = ToViewport(QRect(0, 0, ContentWidth(), ContentHeight())).intersected(viewport()->rect());
    const VYX_Style* skin = SkinStyle();
    const QColor fill = skin ? skin->fillColor(false) : palette().color(QPalette::Button);
    QRegion empty(exposed);
    // Only what the cells leave free is filled, so no cell is painted over: cells 800 wide in a
    // viewport of 1000 leave a strip of 200 at the right.
    empty -= cells;
    for (const QRect& rect : empty)
        painter.fillRect(rect, fill);
}

void DS_DopeSheetGrid::paintFocus(QPainter& painter, const QRect& cell)
{
    if (!ConfigFlag(UT_ConfigKey::kDopeSheetFocusMark))
        return;
    const VYX_Style* skin = SkinStyle();
    const QPixmap* focus = skin ? skin->imageAttribute(QStringLiteral("cellFgImgCurrent")) : nullptr;
    // The picture is stretched to the cell's width but keeps its own height, starting at the
    // cell's top. Without the skin or its picture no mark is drawn.
    if (focus && !focus->isNull())
        painter.drawPixmap(QRect(cell.topLeft(), QSize(cell.width(), focus->height())), *focus);
}

void DS_DopeSheetGrid::DrawFocusRect()
{
    // Only asks for a repaint, which draws the mark in paintEvent. With no current cell the
    // rectangle is empty and nothing happens.
    viewport()->update(ToViewport(frameCellGeometry(m_currentFrame, m_currentLevel)));
}

void DS_DopeSheetGrid::DrawDragExposureRect()
{
    viewport()->update(ToViewport(m_rubber).adjusted(-2, -2, 2, 2));
}

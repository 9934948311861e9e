/*
 * Builds the exposure sheet's grid and element list, keeps them matched to the current scene, and
 * turns menu and grid actions into undoable commands. The scene, its composition order and the
 * global cell iterator are shared state, looked up again when needed, so a missing one makes a
 * method return early. Edits build a command on the stack and pass it to dsvRecord, while the
 * OnUpdate methods turn notices from scene, iterator and grid into refreshes. Two numberings meet
 * here: a line counts the visible levels of the column group, a composition index counts every
 * level, and LineOf converts towards lines. Thumbnails go through a queue that UpdateRefreshList
 * fills and the thumbnail updaters drain. CreateDopeSheetView needs m_view and must run before the
 * grid can show anything.
 */
#include "DS_DopeSheetViewImpl.h"

#include "AS_BaseLevelElement.h"
#include "AS_ClonableLevel.h"
#include "AS_DopeSheetCellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CExposureDialog.h"
#include "CM_GradientData.h"
#include "CM_SingleVersionColor.h"
#include "CQYRListBox.h"
#include "CRenameCellDlg.h"
#include "CRenameDlg.h"
#include "CThumbnailDrawingMgr.h"
#include "CUI_ColorPickerCtrl.h"
#include "DC_AddFramesCommand.h"
#include "DC_ClearDrawingCommand.h"
#include "DC_ClipBoardInfo.h"
#include "DC_CloneLevelCommand.h"
#include "DC_CopyCommand.h"
#include "DC_CreateCellsCommand.h"
#include "DC_CreateEffectCommand.h"
#include "DC_CreateLevelCommand.h"
#include "DC_CycleCommand.h"
#include "DC_FrameDeepCopyCmd.h"
#include "DC_LockDrawingCommand.h"
#include "DC_ReLabelCellCommand.h"
#include "DC_RemoveCellsCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_RenameLevelCommand.h"
#include "DC_RestoreTimingCommand.h"
#include "DC_ShowHideLipSyncCommand.h"
#include "DC_ShowLevelCommand.h"
#include "DC_SwitchLevelCommand.h"
#include "DD_DropMode.h"
#include "DS_AnnotationDlg.h"
#include "DS_BkgAutoExtention.h"
#include "DS_DialogSupport.h"
#include "DS_DopeSheetGrid.h"
#include "DS_ExtendExposureDlg.h"
#include "DS_RefreshThumbSys.h"
#include "GR_VectorDrawingObj.h"
#include "GUT_ProgressWnd.h"
#include "MMX_SoundBuffer.h"
#include "PR_UserColorSettings.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace {

// Shared by all instances and null until SetPhaseQuery is called. While it is null GetPhase
// answers 3, but UpdateGrid's grow-only rule stays off, since that rule needs an installed query
// that itself returns 3.
DS_DopeSheetViewImpl::PhaseQuery s_dsvPhaseQuery = nullptr;

// Answers 0 when there is no configuration, so a frame step read through it then adds no frames.
int dsvConfigNumber(UT_Config::IntConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : 0;
}

// Answers true when there is no configuration. For the fixed-length switch this means that
// UpdateGrid takes the fixed branch, where dsvConfigNumber answers 0 in the same situation.
bool dsvConfigFlag(UT_Config::BoolConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : true;
}

// The stored display switches, column colours and widths hang on the animation set, so there are
// none without a set. The pointer is borrowed: callers fetch it for each use and do not keep it.
PR_UserColorSettings* dsvColumnSettings()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? set->GetTimelineSettings() : nullptr;
}

// The vector type returned when there is no current level is a filler, because the enumeration
// needs some value. A caller has to look at `found` before it believes the result, as
// dsvCurrentLevelIs does.
AS_DopeSheetLevelType dsvCurrentLevelType(bool& found)
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    found = level != nullptr;
    return level ? level->GetLevelType() : kVectorDrawingLevel;
}

// Without a current level the answer is false for each type, the vector type included, although
// that is the filler dsvCurrentLevelType returns.
bool dsvCurrentLevelIs(AS_DopeSheetLevelType type)
{
    bool found = false;
    const AS_DopeSheetLevelType current = dsvCurrentLevelType(found);
    return found && current == type;
}

// Every selected level of the global iterator answers the test over the
// frames `frames` gives it; true for an empty selection.
template <class Test, class Frames> bool dsvEverySelectedLevel(Test test, Frames frames)
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const AS_SPCompositionOrder* order = global.GetCompositionOrder();
    const AS_LevelsSelection& selection = global.GetAbsoluteSelection();
    const auto& levels = selection.GetLevels();
    // k is the place within the selection, while levels[k] is the level's visible index in the
    // selection's group. Both are needed: the index finds the level, and k goes to the frames
    // callback so that it can look up the range belonging to that entry.
    for (std::size_t k = 0; k < levels.size(); ++k) {
        AS_DopeSheetLevelObj* level
            = order ? order->GetLevelVisiblePtr(global.GetSelectionGroup(), levels[k]) : nullptr;
        // An index that no longer leads to a level is passed over and does not count against the
        // answer.
        if (!level)
            continue;
        int32_t top = 0;
        int32_t bottom = 0;
        frames(k, top, bottom);
        if (!test(*level, top, bottom))
            return false;
    }
    return true;
}

// Gives each selected level the same frame range, the selection's outer top and bottom, which is
// why the entry number is ignored. SelectionIsEditable uses a callback of its own to get a range
// per level.
void dsvGlobalFrames(std::size_t, int32_t& top, int32_t& bottom)
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    top = global.GetTopFrame();
    bottom = global.GetBottomFrame();
}

// Runs one edit as one undo step labelled from the sheet's table.
void dsvRecord(UT_Command& command, const UT_String& label)
{
    // Execution itself goes through the undo manager, so without a set or a manager the command
    // does not run at all. Callers pass a command that lives on their own stack: its address is
    // good only until this call returns to them.
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (set && set->GetUndoRedoManager())
        set->GetUndoRedoManager()->ExecuteCommand(&command, label);
}

// Looks the text up in the sheet's own table. The same text often serves twice, as the undo label
// and as a dialog or message title.
UT_String dsvLabel(const char* id)
{
    return UT_LoadString(UT_String(id), "DS_Strings");
}

// Falls back to a default-constructed id when there is no current scene, so commands can be built
// without a further test.
AS_DopeSheetId dsvSceneId()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId();
}

} // namespace

void DS_DopeSheetViewImpl::SetPhaseQuery(PhaseQuery query)
{
    // The query is static, so installing one changes the phase seen by every view, and passing
    // null goes back to the defaults.
    s_dsvPhaseQuery = query;
}

int DS_DopeSheetViewImpl::GetPhase()
{
    return s_dsvPhaseQuery ? s_dsvPhaseQuery() : 3;
}

// Creates just the helpers that need no window. The grid and list follow in CreateDopeSheetView,
// so between the two the methods must cope with null widgets, and they do so by returning early.
// The timer is not started here; SetEnableRefreshThumb does that.
DS_DopeSheetViewImpl::DS_DopeSheetViewImpl()
    : m_thumbnails(std::make_unique<CThumbnailDrawingMgr>())
    , m_refresh(std::make_unique<DS_RefreshThumbSys>())
    , m_refreshTimer(std::make_unique<QTimer>())
{
    m_refreshTimer->setObjectName(QStringLiteral("Exposure sheet thumbnail timer"));
}

// Takes this object out of each place that could still call it: the colour picker, the scene,
// iterator and colour notices through UnRegister, and the grid and list. This has to happen before
// the members are destroyed, or a late notice would reach a dead observer.
DS_DopeSheetViewImpl::~DS_DopeSheetViewImpl()
{
    // The shared picker outlives this window; a later pick must not reach it.
    CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::FindInstance();
    // The picker's listener is cleared only if it is this window. Another window may have opened
    // the picker since, and its listener must stay in place. FindInstance is used in place of
    // GetInstance and its answer is tested, since no picker may exist.
    if (picker && picker->GetListener() == this)
        picker->SetListener(nullptr, false);
    m_refreshTimer->stop();
    m_thumbnails->DestroyAllThumbnails();
    UnRegister();
    if (m_grid)
        m_grid->RemoveObserver(this);
    if (m_elementList)
        m_elementList->RemoveObserver(this);
}

CDopeSheetObj* DS_DopeSheetViewImpl::CurrentScene()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? set->GetCurrentDopeSheet() : nullptr;
}

AS_SPCompositionOrder* DS_DopeSheetViewImpl::CurrentOrder()
{
    CDopeSheetObj* scene = CurrentScene();
    return scene ? scene->GetSPCompositionOrder() : nullptr;
}

// Number of visible levels in the column group, which is the number of lines the grid should have.
// A negative size is cut to 0, so callers can use the result as a loop bound or subtract 1 from
// it.
int DS_DopeSheetViewImpl::LineCount()
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    return order ? std::max(0, order->GetVisibleSize(AS_COVisIdx::kColumnGroup)) : 0;
}

// Converts a visible index of any group to a grid line, or a negative number when there is none. A
// column-group index already is the line and needs just a range check. For another group the index
// goes first to the composition index, then to that node's place in the column group. A level that
// has no place there, such as a peg, gives a negative result, so callers must test the sign before
// using it.
int DS_DopeSheetViewImpl::LineOf(const AS_COVisIdx& index)
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    if (!order || index.GetIndex() < 0)
        return -1;
    if (index.GetGroup() == AS_COVisIdx::kColumnGroup)
        return index.GetIndex() < LineCount() ? index.GetIndex() : -1;
    const int node = order->GetIdxFromVisIdx(index);
    return node < 0 ? -1 : order->GetVisIdxFromIdx(AS_COVisIdx::kColumnGroup, node).GetIndex();
}

// Building -------------------------------------------------------------------

void DS_DopeSheetViewImpl::CreateDopeSheetView()
{
    // Needs the view and runs once: an existing grid means the window is already built, and a
    // second pass would put a new splitter in as the central widget.
    if (!m_view || m_grid)
        return;
    m_verticalSplitter = new QSplitter(Qt::Vertical, m_view);
    m_verticalSplitter->setObjectName(QStringLiteral("verticalSplitter"));
    m_view->setCentralWidget(m_verticalSplitter);

    m_horizontalSplitter = new QSplitter(Qt::Horizontal, m_verticalSplitter);
    m_horizontalSplitter->setObjectName(QStringLiteral("horizontalSplitter"));
    m_horizontalSplitter->setFrameShape(QFrame::NoFrame);
    m_verticalSplitter->addWidget(m_horizontalSplitter);
    m_verticalSplitter->setCollapsible(0, false);

    // A starting length that agrees with UpdateGrid for an empty scene. With a step of 60, an
    // open-ended scene starts at 61 frames, one needed frame plus the step, and a fixed-length one
    // at 60. Register below calls UpdateGrid, which works the length out again.
    const int frames = dsvConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing)
        + (dsvConfigFlag(UT_ConfigKey::kFixedLengthScenes) ? 0 : 1);
    m_grid = new DS_DopeSheetGrid(frames, 1, m_thumbnails.get(), m_horizontalSplitter, "DopeSheetGrid");
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // Media links are switched off for template sheets. With no set open the sheet counts as an
    // ordinary one.
    m_grid->EnableMediaLink(!set || !set->IsCurrDSaTemplate());
    m_horizontalSplitter->addWidget(m_grid);
    m_horizontalSplitter->setCollapsible(0, false);
    m_grid->show();

    m_elementList = new CQYRListBox(m_grid, m_horizontalSplitter);
    m_horizontalSplitter->addWidget(m_elementList);
    // Stretch factors, collapse flags and sizes go by position in the splitter: the grid is 0 and
    // the list 1, as added above. Extra width goes to the grid, while the list keeps its own.
    // Swapping the addWidget calls would swap these roles.
    m_horizontalSplitter->setStretchFactor(0, 1);
    m_horizontalSplitter->setStretchFactor(1, 0);
    m_horizontalSplitter->setCollapsible(1, false);
    m_elementList->setVisible(m_showElementList);
    // TODO(DopeSheet): the static light table strip under the grid, 114
    // pixels plus its scroll bar high, shown by the light-table switch.

    m_horizontalSplitter->setSizes(
        {std::max(0, m_view->width() - CQYRListBox::kInitialWidth), CQYRListBox::kInitialWidth});

    // Register fills the grid and list before this object starts to observe them, so the filling
    // does not come back as if the user had made a selection. The thumbnail manager gets the grid
    // first, because Register also rebuilds the refresh queue and may start the timer.
    m_thumbnails->Initialize(m_grid);
    Register();
    m_grid->AddObserver(this);
    m_elementList->AddObserver(this);
    m_grid->SetShowNotes(m_showNotes);
}

// Qt does not take ownership of a widget's style, so the caller must keep it alive for as long as
// the grid uses it.
void DS_DopeSheetViewImpl::setGridStyle(QStyle* style)
{
    if (m_grid && style)
        m_grid->setStyle(style);
}

// Subscribes to scene, iterator and colour notices, loads the stored display switches and then
// brings the widgets up to date. The flag makes a repeated call do nothing, which prevents double
// subscriptions.
void DS_DopeSheetViewImpl::Register()
{
    if (m_registered)
        return;
    m_registered = true;
    // Remembered because CAnimationSetObj::s_pAS may point to another set by the time UnRegister
    // runs. The observer must be removed from the very proxy it was added to.
    m_registeredSet = CAnimationSetObj::s_pAS;
    if (m_registeredSet)
        m_registeredSet->GetDopeSheetNotifProxy().AddObserver(this);
    AS_GlobalCellIteratorObservable().AddObserver(this);
    CM_GlobalColorEditorObservable::Instance().AddObserver(this);
    if (const PR_UserColorSettings* settings = dsvColumnSettings()) {
        m_showTimingAsBar = settings->m_showTimingAsBar;
        m_showLevelName = settings->m_showLevelName;
        m_showNotes = settings->m_showNotes;
        m_showThumbnails = settings->m_showThumbnail;
    }
    if (m_grid) {
        // The grid's signals are blocked while stored values are put in, since loading a
        // preference is not a change made by the user.
        const QSignalBlocker quiet(m_grid);
        m_grid->SetShowTimingAsBar(m_showTimingAsBar);
        m_grid->SetShowLevelName(m_showLevelName);
        m_grid->SetShowNotes(m_showNotes);
        m_grid->SetShowThumbnail(m_showThumbnails);
    }
    // The order matters. InternalUpdate gives the grid its lines and frames, and UpdateSelection
    // can then select cells that exist. The timer comes last and starts only if the switch loaded
    // above asks for thumbnails.
    InternalUpdate();
    UpdateSelection(false);
    ReloadListBox();
    SetEnableRefreshThumb(true);
}

// Undoes the three subscriptions made by Register. A second call returns at the flag, so the
// destructor can call this whether or not the view is still registered.
void DS_DopeSheetViewImpl::UnRegister()
{
    if (!m_registered)
        return;
    m_registered = false;
    CM_GlobalColorEditorObservable::Instance().RemoveObserver(this);
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
    if (m_registeredSet)
        m_registeredSet->GetDopeSheetNotifProxy().RemoveObserver(this);
    m_registeredSet = nullptr;
}

// Refreshing -----------------------------------------------------------------

void DS_DopeSheetViewImpl::RepaintGrid()
{
    if (m_grid)
        m_grid->viewport()->update();
}

void DS_DopeSheetViewImpl::InternalUpdate()
{
    // Full resynchronisation of the grid with the scene: number of lines, number of frames,
    // repaint of each visible level, then a new refresh queue. It does not touch the highlighted
    // selection, so callers that add or remove levels follow it with UpdateSelection.
    if (!m_grid)
        return;
    // Works on a copy, so resizing the grid and walking the levels below leave the shared iterator
    // where it was.
    const AS_CellIterator copy(AS_GlobalCellIteratorObservable());
    const int lines = LineCount();
    if (lines != m_grid->numLevels()) {
        // Lines are changed with signals blocked and painting off. The current cell is put back
        // before painting resumes, so no half-changed state is shown or reported. A current level
        // without a line leaves the grid's current cell as the resize left it.
        const QSignalBlocker quiet(m_grid);
        m_grid->setUpdatesEnabled(false);
        m_grid->setNumLevels(lines);
        const int line = LineOf(copy.GetCurrentVisIdx());
        if (line >= 0)
            m_grid->setCurrentCell(copy.GetCurrentFrame(), line);
        m_grid->setUpdatesEnabled(true);
    }
    UpdateGrid();
    AS_CellIterator walk(copy);
    if (walk.BeginVisibleFullIteration(true))
        UpdateAllElement(walk);
    UpdateRefreshList(kRefreshModelChanged, CM_ColorId_t(0));
}

// Sets the number of frame columns. A fixed-length scene takes the configured length and ignores
// its content. Otherwise the grid covers the last used frame plus a reserve of one step: with last
// 99 and a step of 60, 100 frames are needed and 160 are set.
void DS_DopeSheetViewImpl::UpdateGrid()
{
    if (!m_grid)
        return;
    const QSignalBlocker quiet(m_grid);
    if (dsvConfigFlag(UT_ConfigKey::kFixedLengthScenes)) {
        m_grid->setNumFrames(dsvConfigNumber(UT_ConfigKey::kFramesPerScene));
        m_grid->AdjustAllRows();
        return;
    }
    // In this mode the grid keeps a length that is already sufficient. With a step of 60 and 160
    // frames, a need of 80 changes nothing, as 160 is at least 140. A need of 120 calls for 180,
    // so the grid grows. Outside this mode the length follows the content in both directions.
    const bool growOnly = s_dsvPhaseQuery && s_dsvPhaseQuery() == 3;
    const AS_SPCompositionOrder* order = CurrentOrder();
    int last = 0;
    if (growOnly)
        last = order ? order->CalculateCellRange() : 0;
    else
        last = DS_BkgAutoExtention::GetInstance()->GetMaxFrame(nullptr);
    // `last` is a frame index counted from 0, so one more gives the number of frames. A scene
    // without an order has last 0 and still gets one frame plus the step.
    const int needed = last + 1;
    const int step = dsvConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing);
    if (growOnly && needed < m_grid->numFrames() && m_grid->numFrames() >= needed + step)
        return;
    m_grid->setNumFrames(needed + step);
    m_grid->AdjustAllRows();
}

// Adds one step on top of the present length, whatever the content needs. OnUpdateCellIterator
// calls it when the current frame has run past the grid; a fixed-length setting is not consulted
// here.
void DS_DopeSheetViewImpl::AddMissingFrames()
{
    if (!m_grid)
        return;
    const QSignalBlocker quiet(m_grid);
    m_grid->setNumFrames(m_grid->numFrames() + dsvConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing));
    m_grid->AdjustAllRows();
}

// Repaints the lines of the levels in the iterator's selection. The walk uses a copy, so the
// caller's iterator keeps its place.
void DS_DopeSheetViewImpl::UpdateAllElement(const AS_CellIterator& iterator)
{
    AS_CellIterator walk(iterator);
    if (!walk.TopLeft())
        return;
    // The test comes after the body because TopLeft already stands on the first level; calling
    // NextLevel first would leave that level out.
    do
        UpdateOneElement(walk.GetCurrentLevelPtr());
    while (walk.NextLevel());
}

void DS_DopeSheetViewImpl::UpdateOneElement(AS_DopeSheetLevelObj* level)
{
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable().GetCompositionOrder();
    if (!level || !order || !m_grid)
        return;
    const int line = order->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, level->GetLevelId()).GetIndex();
    // The composition order can be ahead of the grid, for instance when a level has been added and
    // the lines are not yet counted again. A line the grid does not have is skipped.
    if (line < 0 || line >= m_grid->numLevels())
        return;
    // The grid's columns are frames, so a level's stored width has no
    // column of its own here; the stored widths stay for the views that
    // show levels as columns. The line is painted afresh.
    const QRect row
        = m_grid->frameCellGeometry(0, line).united(m_grid->frameCellGeometry(m_grid->numFrames() - 1, line));
    // Cell geometry is in content coordinates, but the viewport's update wants its own.
    // Subtracting the scroll origin converts them: a line at y 300 with the view scrolled down by
    // 120 is repainted at y 180. The united rectangle of the first and last frame covers the whole
    // line.
    m_grid->viewport()->update(row.translated(-m_grid->visibleContents().topLeft()));
}

void DS_DopeSheetViewImpl::ReloadListBox()
{
    if (!m_elementList)
        return;
    // Clearing the list loses its scroll position, so the value is saved here and set again after
    // refilling. If the list has become shorter, the scroll bar limits the value to its new range.
    const int scroll = m_elementList->verticalScrollBar()->value();
    m_elementList->Clear();
    if (const AS_SPCompositionOrder* order = CurrentOrder()) {
        // Levels go in from the highest composition index down, and each entry carries that index,
        // not a line. Hidden levels stay in the list with their visibility flag, so they can be
        // switched on again; levels of a kind the column group cannot show are left out.
        for (int i = order->GetSize() - 1; i >= 0; --i) {
            const DopeSheetLevelId id = order->GetLevelId(i);
            if (!order->IsSupportVisible(AS_COVisIdx::kColumnGroup, id))
                continue;
            const AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
            m_elementList->AddLevel(i, level ? level->GetDecoratedLevelName() : UT_String(), order->IsLevelVisible(i));
        }
    }
    m_elementList->verticalScrollBar()->setValue(scroll);
}

std::vector<DS_DopeSheetViewImpl::RefreshCell> DS_DopeSheetViewImpl::RefreshOrder(
    int firstFrame, int firstPosition, int lastFrame, int lastPosition, int frame, int position)
{
    std::vector<RefreshCell> cells;
    // A range whose first value lies after its last is a normal case, for example when the
    // selection is scrolled out of view, and gives an empty list.
    if (firstFrame > lastFrame || firstPosition > lastPosition)
        return cells;
    // A start outside the rectangle, including the line -1 of a level that has no line, is
    // replaced by the first frame of the first line.
    const bool startInside
        = frame >= firstFrame && frame <= lastFrame && position >= firstPosition && position <= lastPosition;
    const int b = startInside ? frame : firstFrame;
    const int p = startInside ? position : firstPosition;
    // Enough steps to reach the farther end from the start. For frames 0 to 9 and start 7 this is
    // max(2, 7) + 1 = 8. The nearer side runs out sooner, and its surplus frames are dropped by
    // the range test in addLine.
    const int n = std::max(lastFrame - b, b - firstFrame) + 1;
    cells.reserve(std::size_t(lastFrame - firstFrame + 1) * std::size_t(lastPosition - firstPosition + 1));
    cells.push_back({p, b});
    const auto addLine = [&](int line) {
        if (line < firstPosition || line > lastPosition)
            return;
        for (int k = 0; k < n; ++k) {
            // Step k gives one frame at or after the start and one before it: 0 and -1, then +1
            // and -2, then +2 and -3. The start cell was already put at the head of the list, so
            // it is skipped here to keep it from appearing twice.
            for (const int f : {b + k, b - k - 1}) {
                if (f < firstFrame || f > lastFrame || (line == p && f == b))
                    continue;
                cells.push_back({line, f});
            }
        }
    };
    // Pairs of offsets 0 -1, +1 +2, -2 -3, +3 +4, ...: each pair carries on
    // outwards on the side the previous one ended, then the side turns.
    const int pairs = lastPosition - firstPosition + 1;
    // As many pairs as there are lines is enough even when the start is on the first or last line,
    // where the other side contributes nothing. Lines outside the range are refused by addLine.
    for (int i = 0; i < pairs; ++i) {
        if (i == 0) {
            addLine(p);
            addLine(p - 1);
        } else if (i % 2 == 1) {
            addLine(p + i);
            addLine(p + i + 1);
        } else {
            addLine(p - i);
            addLine(p - i - 1);
        }
    }
    return cells;
}

namespace {

// The vector content of a drawing level's cell; null for bitmap levels,
// empty cells and drawings without content.
GR_VectorDrawingObj* dsvVectorContent(AS_DopeSheetLevelObj* level, long frame, AS_DopeSheetDrawingObj** drawingOut)
{
    // Cleared before the first return, so a caller that passes a pointer gets a defined value on
    // each path.
    if (drawingOut)
        *drawingOut = nullptr;
    if (!level || level->GetLevelType() != kVectorDrawingLevel || frame < 0)
        return nullptr;
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    AS_DopeSheetDrawingObj* drawing = drawings ? drawings->GetDrawing(unsigned(frame)) : nullptr;
    // Handed out before the content is looked at. A drawing without vector content therefore still
    // reaches the caller, although the function itself returns null.
    if (drawingOut)
        *drawingOut = drawing;
    return drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
}

// Turns a grid line into its level, or null for a negative line or when no scene is open. It looks
// the order up at each call, so the result belongs to the scene that is current now.
AS_DopeSheetLevelObj* dsvLineLevel(int position)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    const AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    return order && position >= 0 ? order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, position) : nullptr;
}

// A wait cursor for the guard's lifetime, however the work ends.
class DsvWaitCursor
{
public:
    DsvWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~DsvWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copied guard
    // would restore twice and take away a cursor that someone else had set.
    DsvWaitCursor(const DsvWaitCursor&) = delete;
    DsvWaitCursor& operator=(const DsvWaitCursor&) = delete;
};

// Looked up at the moment of rendering, so that pictures use the palettes of the set that is
// current then.
const CM_PaletteList* dsvPalettes()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetCurrentPaletteList() : nullptr;
}

} // namespace

// Starts a tick of one second. Asking for it while thumbnails are switched off stops the timer
// instead, so m_showThumbnails must have its new value before this is called.
void DS_DopeSheetViewImpl::SetEnableRefreshThumb(bool on)
{
    if (on && m_showThumbnails)
        m_refreshTimer->start(1000);
    else
        m_refreshTimer->stop();
}

void DS_DopeSheetViewImpl::RepaintCell(int frame, int position)
{
    if (!m_grid)
        return;
    // A null rectangle stands for a cell with no place in the grid, and nothing is repainted. The
    // shift by the scroll origin turns content coordinates into viewport coordinates.
    const QRect cell = m_grid->frameCellGeometry(frame, position);
    if (!cell.isNull())
        m_grid->viewport()->update(cell.translated(-m_grid->visibleContents().topLeft()));
}

// Rebuilds the queue of cells whose thumbnails need attention, from the visible part of the grid
// cut down to the selection. After a colour change it also walks the rest of the grid and marks
// the cells that use the colour. Nothing is rendered here; UpdateRandomThumbnail and the
// refresh-all command do that.
void DS_DopeSheetViewImpl::UpdateRefreshList(refreshThumbType type, CM_ColorId_t colour)
{
    if (!m_grid || !m_showThumbnails)
        return;
    m_refresh->ResetCurrent();
    int firstFrame = 0;
    int firstPosition = 0;
    // The last values start at -1, so if the grid reports no range the rectangle is empty and no
    // cell is queued from it.
    int lastFrame = -1;
    int lastPosition = -1;
    m_grid->GetVisibleFrameCellRange(firstFrame, firstPosition, lastFrame, lastPosition);
    AS_CellIterator cursor(AS_GlobalCellIteratorObservable());
    if (!cursor.IsEmptySelection()) {
        // Visible range and selection are intersected. With frames 10 to 40 in view and 20 to 60
        // selected, 20 to 40 remain. A selection wholly out of view leaves first greater than
        // last, which RefreshOrder answers with an empty list.
        firstFrame = std::max(firstFrame, cursor.GetTopFrame());
        lastFrame = std::min(lastFrame, cursor.GetBottomFrame());
        const int left = LineOf(cursor.GetLeftIdx());
        const int right = LineOf(cursor.GetRightIdx());
        // A selection edge on a level that has no line in the grid cannot limit the range, so the
        // visible edge stays.
        if (left >= 0)
            firstPosition = std::max(firstPosition, left);
        if (right >= 0)
            lastPosition = std::min(lastPosition, right);
    }
    const int current = LineOf(cursor.GetCurrentVisIdx());
    // The list is complete before the loop body first runs. That matters because
    // AddToRefreshListTail moves `cursor`, whose current frame is one of the arguments of
    // RefreshOrder.
    for (const RefreshCell& cell :
        RefreshOrder(firstFrame, firstPosition, lastFrame, lastPosition, cursor.GetCurrentFrame(), current))
        AddToRefreshListTail(
            AS_COVisIdx(AS_COVisIdx::kColumnGroup, cell.m_position), cell.m_frame, &cursor, type, colour);
    if (type != kRefreshColourChanged)
        return;
    // Cells outside the area that use the colour become stale, for the
    // refresh-all command.
    for (int position = 0; position < m_grid->numLevels(); ++position) {
        AS_DopeSheetLevelObj* level = dsvLineLevel(position);
        if (!level || level->GetLevelType() != kVectorDrawingLevel)
            continue;
        for (int frame = 0; frame < m_grid->numFrames(); ++frame) {
            // The cells inside the rectangle were handled by the loop above; this pass takes the
            // ones around it.
            if (frame >= firstFrame && frame <= lastFrame && position >= firstPosition && position <= lastPosition)
                continue;
            const GR_VectorDrawingObj* content = dsvVectorContent(level, frame, nullptr);
            if (content && content->IsColorUsed(colour))
                m_refresh->UpdateGlobal(level->GetLevelId(), frame, false);
        }
    }
}

// Queues one cell if it has vector content; bitmap cells and empty cells drop out at the content
// test. The caller's cursor is left standing on the cell, so callers must not rely on its earlier
// position.
void DS_DopeSheetViewImpl::AddToRefreshListTail(
    const AS_COVisIdx& position, long frame, AS_CellIterator* cursor, refreshThumbType type, CM_ColorId_t colour)
{
    if (!cursor)
        return;
    cursor->SetCurrentPos(int32_t(frame), position);
    AS_DopeSheetLevelObj* level = cursor->GetCurrentLevelPtr();
    const GR_VectorDrawingObj* content = dsvVectorContent(level, frame, nullptr);
    if (!content)
        return;
    // True just for a colour change that touches this drawing. Its negation is passed on, so in
    // such a case the queue gets false where an ordinary refresh passes true.
    const bool again = type == kRefreshColourChanged && content->IsColorUsed(colour);
    // Level needs no null test of its own: dsvVectorContent returns content only when the level
    // exists.
    m_refresh->UpdateCurrent(level->GetLevelId(), frame, !again, false);
}

// One small portion of thumbnail work, short enough to repeat while the user goes on editing. The
// current cell comes first and is rendered only if its picture is out of date. Then at most one
// queued cell is handled, which keeps a long queue from holding up the window.
void DS_DopeSheetViewImpl::UpdateRandomThumbnail()
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    UpdateCurrentThumbnail(LineOf(global.GetCurrentVisIdx()), global.GetCurrentFrame(), false);
    const AS_SPCompositionOrder* order = CurrentOrder();
    DS_RefreshThumbSys::ColRow cell;
    while (m_refresh->GetCurrent(&cell)) {
        const int position
            = order ? order->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, cell.m_levelId).GetIndex() : -1;
        if (position < 0) {
            // The cell's level has no line now, for example because it was hidden or deleted after
            // the cell was queued. It is skipped so that the loop can go on to a cell that can be
            // shown.
            m_refresh->SkipCurrent(cell);
            continue;
        }
        UpdateCurrentThumbnail(position, int(cell.m_row), true);
        break;
    }
}

// Brings the picture of one cell up to date and takes the cell off the queue. `forceStale` is true
// for cells that come from the queue: their cached picture is first marked out of date, so it is
// rendered again. With false, a picture that is still valid is left as it is.
void DS_DopeSheetViewImpl::UpdateCurrentThumbnail(int levelPosition, int frame, bool forceStale)
{
    AS_DopeSheetLevelObj* level = dsvLineLevel(levelPosition);
    CDopeSheetObj* scene = CurrentScene();
    if (!level || !scene || frame < 0)
        return;
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    AS_DopeSheetDrawingObj* drawing = drawings ? drawings->GetDrawing(unsigned(frame)) : nullptr;
    const AS_CommonLevelId common = level->GetCommonLevelId();
    if (forceStale && drawing)
        m_thumbnails->UnSynchronizeThumbnail(scene->GetId(), common, drawing);
    // A drawing without content has nothing to render: its cache entry
    // stays stale for good and would be rendered blank at every tick.
    if (!drawing || !drawing->GetDrawingObj()
        || m_thumbnails->IsSynchronizedThumbnail(scene->GetId(), common, drawing)) {
        // A queued cell with nothing to render (its drawing gone, or never
        // pictured) leaves the queue, or the timer and refresh all would
        // meet it forever.
        if (forceStale)
            m_refresh->RemoveCurrent(level->GetLevelId(), frame);
        return;
    }
    // With thumbnails switched off nothing is rendered, but the cell still leaves the queue below.
    if (m_showThumbnails)
        m_thumbnails->UpdateThumbnail(scene->GetId(), common, drawing, dsvPalettes());
    m_refresh->RemoveCurrent(level->GetLevelId(), frame);
    RepaintCell(frame, levelPosition);
    // The other cells of the exposure show the same picture.
    for (int before = frame - 1; before >= 0 && drawings->GetDrawing(unsigned(before)) == drawing; --before) {
        m_refresh->RemoveCurrent(level->GetLevelId(), before);
        RepaintCell(before, levelPosition);
    }
    const int frames = m_grid ? m_grid->numFrames() : 0;
    for (int after = frame + 1; after < frames && drawings->GetDrawing(unsigned(after)) == drawing; ++after) {
        m_refresh->RemoveCurrent(level->GetLevelId(), after);
        RepaintCell(after, levelPosition);
    }
}

// Refreshes everything that is out of date in one go, the cells marked outside the visible area
// included. MakeAllunSynchCurrent moves those into the queue, and the loop then works until it is
// empty. The timer is stopped for this time and started again at the end if thumbnails are shown.
void DS_DopeSheetViewImpl::UpdateAllunSynchronizedThumbnails()
{
    const DsvWaitCursor waiting;
    m_refreshTimer->stop();
    m_refresh->MakeAllunSynchCurrent();
    const AS_SPCompositionOrder* order = CurrentOrder();
    DS_RefreshThumbSys::ColRow cell;
    while (m_refresh->GetCurrent(&cell)) {
        const int position
            = order ? order->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, cell.m_levelId).GetIndex() : -1;
        if (position < 0) {
            m_refresh->SkipCurrent(cell);
            continue;
        }
        UpdateCurrentThumbnail(position, int(cell.m_row), true);
        DS_RefreshThumbSys::ColRow next;
        // Whatever a refresh leaves queued still goes: the loop must end.
        if (m_refresh->GetCurrent(&next) && next == cell)
            m_refresh->RemoveCurrent(cell.m_levelId, cell.m_row);
    }
    m_refresh->ClearAll();
    SetEnableRefreshThumb(true);
}

// Throws away the stored pictures of one line's level and renders them anew. With thumbnails
// switched off it stops after the first half, which makes it a way to clear a level too.
void DS_DopeSheetViewImpl::ResetThumbnails(int levelPosition)
{
    AS_DopeSheetLevelObj* level = dsvLineLevel(levelPosition);
    CDopeSheetObj* scene = CurrentScene();
    if (!level || !scene)
        return;
    m_thumbnails->DestroyThumbnailsForLevel(scene->GetId(), level->GetCommonLevelId());
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    if (!drawings || !m_showThumbnails)
        return;
    const int frames = m_grid ? m_grid->numFrames() : 0;
    AS_DopeSheetDrawingObj* previous = nullptr;
    for (int frame = 0; frame < frames; ++frame) {
        AS_DopeSheetDrawingObj* drawing = drawings->GetDrawing(unsigned(frame));
        // The rest of an exposure shows the picture just made.
        if (drawing && drawing != previous)
            m_thumbnails->UpdateThumbnail(scene->GetId(), level->GetCommonLevelId(), drawing, dsvPalettes());
        // Only neighbouring frames are compared, and an empty cell also resets the memory. Frames
        // holding A, A, B, A therefore lead to three rendering calls: A, B and A again.
        previous = drawing;
    }
}

// Selection ------------------------------------------------------------------

void DS_DopeSheetViewImpl::UpdateSelection(bool scrollIntoView)
{
    if (!m_grid)
        return;
    // Carries the selection from the global iterator to the grid; SelectionChange goes the other
    // way. Signals are blocked because a selection reported back from here would be taken for a
    // new one by the user.
    const QSignalBlocker quiet(m_grid);
    const AS_CellIterator copy(AS_GlobalCellIteratorObservable());
    int first = -1;
    int last = -1;
    for (int32_t index : copy.GetAbsoluteSelection().GetLevels()) {
        const int line = LineOf(AS_COVisIdx(copy.GetSelectionGroup(), index));
        if (line < 0)
            continue;
        first = first < 0 ? line : std::min(first, line);
        last = std::max(last, line);
    }
    if (first < 0) {
        m_grid->clearSelection();
    } else if (copy.IsWholeLevelsSelection()) {
        // Whole levels are shown over the grid's full length, which may be longer than the scene's
        // content.
        m_grid->selectCells(0, first, m_grid->numFrames() - 1, last);
    } else {
        m_grid->selectCells(copy.GetTopFrame(), first, copy.GetBottomFrame(), last);
    }
    const int current = LineOf(copy.GetCurrentVisIdx());
    if (current < 0) {
        // The current level has no line, so the grid is told that it has no current cell, and
        // there is nothing to scroll to.
        m_grid->setCurrentCell(-1, -1);
    } else {
        m_grid->setCurrentCell(copy.GetCurrentFrame(), current);
        if (scrollIntoView)
            m_grid->ensureCellVisible(copy.GetCurrentFrame(), current);
    }
    RepaintGrid();
}

// Carries the grid's selection to the global iterator and then informs its observers. The grid can
// report -1 for an unset cell, so frames are raised to 0 and lines are limited to the existing
// ones before use.
void DS_DopeSheetViewImpl::SelectionChange()
{
    if (!m_grid)
        return;
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    const AS_SPCompositionOrder* order = global.GetCompositionOrder();
    const int lines = LineCount();
    int topFrame = 0;
    int left = 0;
    int bottomFrame = 0;
    int right = 0;
    m_grid->GetCellRange(topFrame, left, bottomFrame, right);
    int frame = m_grid->currentFrame();
    int current = m_grid->currentLevel();
    if (lines == 0 || !order) {
        // Without a line there is no level to select.
        global.SetEmptySelection();
    } else {
        const auto line = [lines](int position) { return std::clamp(position, 0, lines - 1); };
        topFrame = std::max(topFrame, 0);
        bottomFrame = std::max(bottomFrame, 0);
        frame = std::max(frame, 0);
        left = line(left);
        right = line(right);
        current = line(current);
        // The first selected line decides whether the block counts as whole levels. If so, the
        // levels are passed one by one without frames; otherwise the block is given by its frame
        // and line corners.
        if (m_grid->isLevelSelected(left, true)) {
            AS_COVisIdxCol levels;
            for (int position = left; position <= right; ++position)
                levels.emplace_back(AS_COVisIdx::kColumnGroup, position);
            global.SetSelection(levels);
        } else {
            global.SetSelection(AS_COVisIdx::kColumnGroup, topFrame, left, bottomFrame, right);
        }
        // The current position is kept in the numbering of the group of all levels, so the line
        // goes through the composition index first. LineOf makes the way back when the grid is
        // updated.
        const int node = order->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, current);
        global.SetCurrentPos(frame, order->GetVisIdxFromIdx(AS_COVisIdx::kAllGroup, node));
    }
    AS_CellIteratorObserverData notice;
    notice.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    notice.m_value = -1;
    global.UpdateAllObserver(this, notice);
}

// Takes a composition index, as the element list stores it, and not a line. A level that is hidden
// or has no line in the grid cannot be scrolled to and is ignored.
void DS_DopeSheetViewImpl::ScrollToLevel(int compositionIndex)
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    if (!order || !m_grid || compositionIndex < 0 || compositionIndex >= order->GetSize())
        return;
    const int line = order->GetVisIdxFromIdx(AS_COVisIdx::kColumnGroup, compositionIndex).GetIndex();
    if (line < 0 || line >= m_grid->numLevels())
        return;
    // The frame stays the same while the level changes; without a current cell frame 0 is used.
    // Signals are not blocked here, unlike in UpdateSelection, because this is a move of the
    // current cell that others may need to hear about.
    const int frame = std::max(m_grid->currentFrame(), 0);
    m_grid->clearSelection();
    m_grid->setCurrentCell(frame, line);
    m_grid->ensureCellVisible(frame, line);
}

// Notices --------------------------------------------------------------------

void DS_DopeSheetViewImpl::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    using D = AS_DopeSheetUpdateData;
    // A notice sent before the scene changes is dropped, since the current scene is still the old
    // one; the notice after the change does the work.
    if (data.m_kind == D::kBeforeCurrentSceneChanged || !m_grid)
        return;
    switch (data.m_category) {
    case D::kSceneCategory:
        if (data.m_kind == D::kCurrentSceneChanged) {
            // Queued cells belong to the scene just left, so they go before the new scene fills
            // the queue. Lines are then counted before the selection is set on them.
            m_refresh->ClearAll();
            InternalUpdate();
            ReloadListBox();
            UpdateSelection(false);
        }
        if (CAnimationSetObj* set = CAnimationSetObj::s_pAS)
            m_grid->EnableMediaLink(!set->IsCurrDSaTemplate());
        break;
    case D::kLevelCategory:
        // Levels of a scene that is not on show do not concern this grid. A notice that names no
        // scene is taken to mean the current one.
        if (data.m_dopeSheet && data.m_dopeSheet != CurrentScene())
            return;
        switch (data.m_kind) {
        case D::kLevelRemoved:
            ReloadListBox();
            InternalUpdate();
            UpdateSelection(false);
            break;
        case D::kLevelRenamed:
            UpdateOneElement(data.m_level);
            ReloadListBox();
            break;
        case D::kElementNoteChanged:
        case D::kLipSyncChanged:
            UpdateOneElement(data.m_level);
            break;
        case D::kLevelsAdded:
        case D::kLevelCreated:
            InternalUpdate();
            UpdateSelection(true);
            ReloadListBox();
            break;
        // Shrinks the grid by the listed levels that the order still gives a line. If three levels
        // go and one of them is a peg, two lines are taken off. The list is just emptied here; a
        // branch that calls ReloadListBox fills it again.
        case D::kLevelsRemoved: {
            // Pegs, cameras and effects going have no line to take away.
            const AS_SPCompositionOrder* order = CurrentOrder();
            int lines = 0;
            for (const DopeSheetLevelId& id : data.m_levelIds)
                if (order && order->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, id).GetIndex() >= 0)
                    ++lines;
            const QSignalBlocker quiet(m_grid);
            m_grid->setNumLevels(std::max(0, m_grid->numLevels() - lines));
            if (m_elementList)
                m_elementList->Clear();
            break;
        }
        default:
            break;
        }
        break;
    case D::kDrawingCategory:
        switch (data.m_kind) {
        case D::kDrawingAboutToBeDeleted:
        case D::kDrawingsDeleted:
        case D::kDrawingContentSet:
        case D::kDrawingAboutToBeRemoved:
            // These kinds leave without any refresh, the common repaint at the end included.
            return;
        default:
            UpdateRefreshList(kRefreshModelChanged, CM_ColorId_t(0));
            UpdateSelection(false);
            RepaintGrid();
            return;
        }
    case D::kTimingCategory:
        if (data.m_kind == D::kCellsRemoved) {
            UpdateGrid();
            UpdateAllElement(data.m_iterator);
            UpdateSelection(false);
        } else if (data.m_kind == D::kCellsChanged) {
            // The length is adjusted before the current cell is set, because the change may have
            // put that cell beyond the grid's old end.
            UpdateGrid();
            const int line = LineOf(data.m_iterator.GetCurrentVisIdx());
            if (line >= 0) {
                const QSignalBlocker quiet(m_grid);
                m_grid->setCurrentCell(data.m_iterator.GetCurrentFrame(), line);
            }
            UpdateAllElement(data.m_iterator);
            UpdateSelection(false);
        } else if (data.m_kind == D::kCellNoteChanged) {
            UpdateSelection(false);
        }
        break;
    case D::kCompositionOrderCategory:
        InternalUpdate();
        ReloadListBox();
        // The view is asked to bring the selection up to date later, after this notice has been
        // dealt with.
        if (m_view)
            m_view->UpdateSelection_deferred(true);
        break;
    case D::kAnimSettingsCategory:
    case D::kPreferencesCategory:
        InternalUpdate();
        break;
    default:
        break;
    }
    RepaintGrid();
}

void DS_DopeSheetViewImpl::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    using K = AS_CellIteratorObserverData;
    if (!m_grid)
        return;
    // A moved cell causes a full resynchronisation and then goes on to the deferred selection
    // update further down.
    if (data.m_kind == K::kCurrentCellMoved)
        InternalUpdate();
    if (data.m_kind == K::kPlaybackJumped) {
        // A jump is shown at once and ends here. It skips the growth test below, and no deferred
        // update is requested.
        UpdateSelection(false);
        RepaintGrid();
        return;
    }
    if (data.m_kind == K::kPlaybackStopped) {
        UpdateSelection(false);
        const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        const int line = LineOf(global.GetCurrentVisIdx());
        const QSignalBlocker quiet(m_grid);
        if (line >= 0)
            m_grid->setCurrentCell(global.GetCurrentFrame(), line);
        RepaintGrid();
    }
    // A moved current cell is followed too: other views move it with this
    // notice when whole levels stay selected.
    if (data.m_kind != K::kPlaybackAdvanced && m_view)
        m_view->UpdateSelection_deferred(false);
    // Frames count from 0, so in a grid of 160 frames the last is 159. Reaching 160 adds one step
    // of frames.
    if (AS_GlobalCellIteratorObservable().GetCurrentFrame() >= m_grid->numFrames())
        AddMissingFrames();
    if (data.m_kind != K::kPlaybackAdvanced)
        RepaintGrid();
}

void DS_DopeSheetViewImpl::OnUpdateWebQuibGrid(const DS_WebQuibGridUpdateData& data)
{
    using G = DS_WebQuibGridUpdateData;
    // Dispatches what the grid and the list report. The meaning of the number fields depends on
    // the code: scrolling, visibility and reordering carry composition indices, while a size
    // change carries a line. Mixing them up goes unnoticed until a scene has hidden levels or
    // pegs.
    switch (data.m_code) {
    case G::kSelectionChange:
        SelectionChange();
        break;
    case G::kRefreshList:
        UpdateRefreshList(kRefreshGridAsked, CM_ColorId_t(0));
        break;
    case G::kGiveGridFocus:
        if (m_grid)
            m_grid->setFocus(Qt::OtherFocusReason);
        break;
    case G::kScrollToLevel:
        ScrollToLevel(data.m_a);
        break;
    case G::kLevelVisible:
    case G::kLevelHide:
        if (const AS_SPCompositionOrder* order = CurrentOrder()) {
            const bool show = data.m_code == G::kLevelVisible;
            const AS_DopeSheetLevelObj* level
                = data.m_a >= 0 && data.m_a < order->GetSize() ? order->GetLevelPtr(data.m_a) : nullptr;
            if (level)
                HideShowColumn({level->GetLevelId()}, show, dsvLabel(show ? "IDS_SHOW_ELEMENT" : "IDS_HIDE_ELEMENT"));
        }
        break;
    case G::kChangeColumnSize:
        // Both values become unsigned in the call. A negative one would turn into a huge number,
        // so it is refused first.
        if (data.m_s.GetIndex() >= 0 && data.m_value >= 0)
            ChangeColWidth(static_cast<unsigned>(data.m_s.GetIndex()), static_cast<unsigned>(data.m_value));
        break;
    case G::kRenameCell:
        RenameCell(data.m_text, data.m_renameExposure);
        break;
    case G::kUpdateDragExposure:
        DragExposureCallBack(data.m_r.GetIndex(), data.m_firstFrame, data.m_s.GetIndex(), data.m_value);
        break;
    case G::kGridReOrder:
        // DopeSheetGridReorder names this object as the sender of the change, so the list is
        // reloaded by hand afterwards.
        DopeSheetGridReorder("IDS_REORDER_ELEMENT", data.m_a, data.m_b);
        ReloadListBox();
        break;
    case G::kListReOrder:
        DopeSheetListReorder(data.m_a, data.m_b);
        break;
    default:
        // TODO(DopeSheet): drags, drops and sound imports.
        break;
    }
}

// Marks the current drawing's thumbnail as out of date if the drawing uses the changed colour,
// then lets UpdateRefreshList look after the other cells. Content that is not null also proves
// that level and drawing are there, which the call below relies on.
void DS_DopeSheetViewImpl::OnUpdateColorEditor(const CM_ColorUpdateData& data)
{
    if (!m_showThumbnails)
        return;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_DopeSheetDrawingObj* drawing = nullptr;
    AS_DopeSheetLevelObj* level = global.GetCurrentLevelPtr();
    const GR_VectorDrawingObj* content = dsvVectorContent(level, global.GetCurrentFrame(), &drawing);
    CDopeSheetObj* scene = CurrentScene();
    if (content && scene && content->IsColorUsed(data.m_colorId))
        m_thumbnails->UnSynchronizeThumbnail(scene->GetId(), level->GetCommonLevelId(), drawing);
    UpdateRefreshList(kRefreshColourChanged, data.m_colorId);
}

// Receives the colour chosen in the picker that ChangeColorUI opened. It applies to the level that
// is current now, which can be another one than at opening time. The level's settings are read
// first and just red, green and blue are replaced, so its width survives and the picked alpha is
// not used.
void DS_DopeSheetViewImpl::OnColorPickerChange(const CM_SingleVersionColor& colour)
{
    PR_UserColorSettings* settings = dsvColumnSettings();
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!settings || !level)
        return;
    PR_UserColorSettings::ColumnSettings column = settings->GetSettingForLevelObj(*level);
    const CM_Rgba picked = colour.GetColor().GetColor(colour.GetStyle());
    column.m_red = picked.m_red;
    column.m_green = picked.m_green;
    column.m_blue = picked.m_blue;
    settings->SetSettingForLevelObj(*level, column);
    if (CAnimationSetObj* set = CAnimationSetObj::s_pAS)
        set->GetDopeSheetNotifProxy().NotifyPreferences(this);
    RepaintGrid();
}

// Display switches -----------------------------------------------------------

void DS_DopeSheetViewImpl::StoreDisplaySwitches()
{
    // Writes the three switches that this view can toggle and marks the settings as modified. The
    // notes switch is read in Register but is not written here.
    PR_UserColorSettings* settings = dsvColumnSettings();
    if (!settings)
        return;
    settings->m_showLevelName = m_showLevelName;
    settings->m_showTimingAsBar = m_showTimingAsBar;
    settings->m_showThumbnail = m_showThumbnails;
    settings->m_modified = true;
}

// Toggles, stores, passes the value to the grid and then updates. The update comes last because it
// repaints with the new value.
void DS_DopeSheetViewImpl::DopeSheetShowLevelName()
{
    m_showLevelName = !m_showLevelName;
    StoreDisplaySwitches();
    if (m_grid)
        m_grid->SetShowLevelName(m_showLevelName);
    InternalUpdate();
}

void DS_DopeSheetViewImpl::DopeSheetExposureWithText()
{
    m_showTimingAsBar = !m_showTimingAsBar;
    StoreDisplaySwitches();
    if (m_grid)
        m_grid->SetShowTimingAsBar(m_showTimingAsBar);
    InternalUpdate();
}

// The user's switch: it turns thumbnails over and stores the choice. The overload with an argument
// applies a value and leaves the stored settings alone.
void DS_DopeSheetViewImpl::DopeSheetShowBmp()
{
    DopeSheetShowBmp(!m_showThumbnails);
    StoreDisplaySwitches();
}

// Sets the member first, because SetEnableRefreshThumb, ResetThumbnails and UpdateRefreshList read
// it further down. Switching on computes the sound waveforms and renders the drawings, which can
// take a while; switching off frees the pictures.
void DS_DopeSheetViewImpl::DopeSheetShowBmp(bool show)
{
    m_showThumbnails = show;
    if (m_grid) {
        const QSignalBlocker quiet(m_grid);
        m_grid->SetShowThumbnail(show);
        m_grid->AdjustAllRows();
    }
    if (show) {
        GUT_ProgressWnd progress(m_view, "ComputeThumbnails", false);
        progress.setCaption(UT_LoadString(UT_String("IDS_DS_COMPUTE_THUMBNAILS"), "DS_Strings"));
        MMX_SoundBuffer::ComputeAllWaveForm(&progress);
    } else {
        m_thumbnails->DestroyAllThumbnails();
    }
    SetEnableRefreshThumb(show);
    if (m_grid) {
        const DsvWaitCursor waiting;
        AS_CellIterator walk(AS_GlobalCellIteratorObservable());
        if (walk.BeginVisibleFullIteration(true)) {
            do {
                const AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
                if (!level || level->GetLevelType() == kSoundLevel || level->GetLevelType() == kMediaLinkLevel)
                    continue;
                ResetThumbnails(LineOf(walk.GetCurrentVisIdx()));
            } while (walk.NextTopLevel());
        }
    }
    InternalUpdate();
    // InternalUpdate has already queued the cells as a model change; this call builds the queue
    // again with the switch given as its reason.
    UpdateRefreshList(kRefreshSwitched, CM_ColorId_t(0));
}

// Queries --------------------------------------------------------------------

bool DS_DopeSheetViewImpl::OnlyOneCellSelected() const
{
    return AS_GlobalCellIteratorObservable().IsOneCellSelection();
}

bool DS_DopeSheetViewImpl::IsCellLevelColumn() const
{
    return AS_GlobalCellIteratorObservable().GetCurrentBaseLevelElementPtr() != nullptr;
}

bool DS_DopeSheetViewImpl::IsVectorColumn() const
{
    return dsvCurrentLevelIs(kVectorDrawingLevel);
}

bool DS_DopeSheetViewImpl::IsBitmapColumn() const
{
    return dsvCurrentLevelIs(kBitmapDrawingLevel);
}

bool DS_DopeSheetViewImpl::IsSoundColumn() const
{
    return dsvCurrentLevelIs(kSoundLevel);
}

bool DS_DopeSheetViewImpl::IsMediaColumn() const
{
    return dsvCurrentLevelIs(kMediaLinkLevel);
}

// A dynamic cast of a null pointer gives null, so a missing level and a level of a kind that
// cannot be cloned both answer false.
bool DS_DopeSheetViewImpl::IsClonable() const
{
    const auto* level = dynamic_cast<const AS_ClonableLevel*>(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr());
    return level && level->IsClonable();
}

// With 5 lines the last is 4. A current level without a line reports a negative index, so the
// answer is false as long as the sheet has lines. In an empty sheet -1 is compared with -1 and the
// answer is true.
bool DS_DopeSheetViewImpl::IsLastElement() const
{
    const int line = AS_GlobalCellIteratorObservable().GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup).GetIndex();
    return line >= GetVisibleNumber() - 1;
}

int DS_DopeSheetViewImpl::GetVisibleNumber() const
{
    return LineCount();
}

// Counts every level of the composition, those hidden or without a line included, so it can be
// larger than GetVisibleNumber.
int DS_DopeSheetViewImpl::GetNumberOfElements() const
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    return order ? order->GetSize() : 0;
}

bool DS_DopeSheetViewImpl::SelectionWithCells() const
{
    return AS_DopeSheetCellIterator(AS_GlobalCellIteratorObservable()).SelectionWithCells();
}

bool DS_DopeSheetViewImpl::HasDrawing() const
{
    return AS_GlobalCellIteratorObservable().GetDrawing() != nullptr;
}

// Tests each selected level over the selection's common frame range, and an empty selection counts
// as editable. SelectionIsEditable asks the same question with each level's own range.
bool DS_DopeSheetViewImpl::IsEditable() const
{
    return dsvEverySelectedLevel(
        [](AS_DopeSheetLevelObj& level, int32_t top, int32_t bottom) { return level.IsEditable(top, bottom); },
        dsvGlobalFrames);
}

bool DS_DopeSheetViewImpl::SelectionIsEditable() const
{
    const AS_LevelsSelection& selection = AS_GlobalCellIteratorObservable().GetAbsoluteSelection();
    return dsvEverySelectedLevel(
        [](AS_DopeSheetLevelObj& level, int32_t top, int32_t bottom) { return level.IsEditable(top, bottom); },
        [&selection](std::size_t k, int32_t& top, int32_t& bottom) {
            // Frame ranges and levels are parallel lists, so entry k of one belongs to entry k of
            // the other. With one level selected over frames 2 to 4 and another over 8 to 9, each
            // is tested for its own frames.
            const AS_FramesSelection& frames = selection.GetFrameRanges()[k];
            top = frames.GetMinFrame();
            bottom = frames.GetMaxFrame();
        });
}

// True when each selected level is empty over the common range, and so also when nothing is
// selected.
bool DS_DopeSheetViewImpl::IsEmpty() const
{
    return dsvEverySelectedLevel(
        [](AS_DopeSheetLevelObj& level, int32_t top, int32_t bottom) { return level.IsEmpty(top, bottom); },
        dsvGlobalFrames);
}

// Cell edits ---------------------------------------------------------------

void DS_DopeSheetViewImpl::Copy()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    // Copying changes nothing in the scene, so the history stays as it is.
    DC_CopyCommand copy(set, true, AS_GlobalCellIteratorObservable(), DD_DropMode::GetClipBoardDefault(), dsvSceneId());
    // Execute returns an object that the caller owns. As the copy is not recorded, the object is
    // released at once; deleting a null pointer has no effect.
    delete copy.Execute();
}

// Goes through the undo manager, in contrast to Copy, because it takes cells out of the scene.
void DS_DopeSheetViewImpl::Cut()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    DC_CutCommand cut(set, true, AS_GlobalCellIteratorObservable(), DD_DropMode(), dsvSceneId());
    dsvRecord(cut, dsvLabel("IDS_EDIT_CUT"));
}

bool DS_DopeSheetViewImpl::Paste(bool asNewObject)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return false;
    DD_DropMode mode;
    mode.m_writeKind = DD_DropMode::kOverwriteCells;
    mode.m_drawingMode = asNewObject ? 0 : DD_DropMode::kNewDrawings;
    // Filled in by the paste with the size of the pasted block; this caller has no use for them.
    unsigned height = 0;
    unsigned width = 0;
    return DC_ClipBoardInfo::PasteFromClipboard(set, AS_GlobalCellIteratorObservable(), mode, true, height, width);
}

void DS_DopeSheetViewImpl::DopeSheetDeleteCell(bool fromSelection, const DD_DropMode& mode)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    // The drag source is kept by the drag and drop code; until a drag hands
    // one over, the selection is what a drag moves.
    (void)fromSelection;
    AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    // The caller's mode is copied, so forcing the key frame flag for this removal does not change
    // the mode it holds.
    DD_DropMode removal(mode);
    removal.m_createKeyFrame = true;
    DC_RemoveCellsCommand remove(set, true, cells, removal, dsvSceneId(), -1);
    dsvRecord(remove, dsvLabel("IDS_DELETE_CELLS"));
}

void DS_DopeSheetViewImpl::DopeSheetClearDrawing()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    DC_ClearDrawingCommand clear(set, true, AS_GlobalCellIteratorObservable(), dsvSceneId());
    dsvRecord(clear, dsvLabel("IDS_CLEAR_DRAWING"));
}

void DS_DopeSheetViewImpl::DopeSheetAddFrame(unsigned count, int frame, bool flag)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const int lines = LineCount();
    if (!set || lines <= 0 || frame < 0)
        return;
    AS_CellIterator across(AS_GlobalCellIteratorObservable());
    across.SetSelection(
        frame, AS_COVisIdx(AS_COVisIdx::kColumnGroup, 0), frame, AS_COVisIdx(AS_COVisIdx::kColumnGroup, lines - 1));
    across.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::kColumnGroup, 0));
    DC_AddFramesCommand add(set, true, count, unsigned(frame), across, flag, DD_DropMode(), dsvSceneId());
    dsvRecord(add, dsvLabel("IDS_ADD_EMPTY_CELL"));
}

// Creates `count` cells at the current position, or on the next frame when `atCurrent` is false.
// The step is made on a copy of the iterator. The fourth argument of the command, true here and
// false in DopeSheetAddEmptyCell, is what tells named cells from empty ones.
void DS_DopeSheetViewImpl::DopeSheetCreateNamedCell(const DD_DropMode& mode, unsigned count, bool atCurrent)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || count == 0)
        return;
    AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    if (!atCurrent) {
        cells.NextFrameUnbounded();
        cells.SetSelectionToCurrentPos();
    }
    DC_CreateCellsCommand create(set, true, count, true, cells, mode, dsvSceneId());
    dsvRecord(create, dsvLabel("IDS_CREATE_NAMED_CELL"));
}

void DS_DopeSheetViewImpl::DopeSheetAddEmptyCell(const DD_DropMode& mode, unsigned count, bool atCurrent)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || count == 0)
        return;
    AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    if (!atCurrent) {
        // The cells go in at the current frame and the undo takes them out
        // from the selection's top: both move on, or the undo would take
        // away the cell the new ones were put before.
        const int32_t top = cells.GetTopFrame() + 1;
        const int32_t bottom = cells.GetBottomFrame() + 1;
        const AS_COVisIdx left = cells.GetLeftIdx();
        const AS_COVisIdx right = cells.GetRightIdx();
        cells.SetCurrentPos(top, cells.GetCurrentVisIdx());
        cells.SetSelection(top, left, bottom, right);
    }
    DC_CreateCellsCommand create(set, true, count, false, cells, mode, dsvSceneId());
    dsvRecord(create, dsvLabel("IDS_ADD_EMPTY_CELL"));
}

// Cell names and notes -----------------------------------------------------------

void DS_DopeSheetViewImpl::DopeSheetRenameCell()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_DrawingLevelObj* level = global.GetCurrentDrawingLevelPtr();
    const AS_DopeSheetDrawingObj* drawing = global.GetDrawing();
    if (!set || !level || !drawing)
        return;
    // Name and id are taken before the dialog opens. The command later finds the drawing by its
    // id, not through this pointer.
    const UT_String old = drawing->GetNameSuffix();
    const DopeSheetDrawingId drawingId = drawing->GetDrawingId();
    CRenameCellDlg dialog(!IsBitmapColumn(), m_view);
    dialog.SetName(old);
    if (dialog.Exec() != 1)
        return;
    const UT_String name = dialog.GetName();
    if (name == old)
        return;
    // A drawing's name is unique within its level, so a name already in use there is refused with
    // a message and nothing is recorded.
    if (level->GetDrawing(name)) {
        UT_MessageBox(UT_MessageHandler::kInformation, dsvLabel("IDS_RENAME_DRAWING"),
            UT_FormatMessage(dsvLabel("IDS_CONTAIN_DRAWING"), old), UT_String(), UT_String(), UT_String());
        return;
    }
    const CDopeSheetObj* drawingScene = global.GetDopeSheet();
    DC_RenameDrawingCommand rename(set, true, drawingScene ? drawingScene->GetId() : dsvSceneId(), level->GetLevelId(),
        drawingId, name, global, dsvSceneId());
    dsvRecord(rename, dsvLabel("IDS_RENAME_DRAWING"));
}

// Takes a line and a frame. Drawing and media levels can carry cell notes; another kind of level,
// or a line out of range, gives an empty text.
UT_String DS_DopeSheetViewImpl::GetCellAnnotation(int levelPosition, int frame) const
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    AS_DopeSheetLevelObj* level = order && levelPosition >= 0 && levelPosition < LineCount()
        ? order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, levelPosition)
        : nullptr;
    if (auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level))
        return drawings->GetCellAnnotation(frame);
    if (auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(level))
        return media->GetMediaAnnotation(frame);
    return UT_String();
}

void DS_DopeSheetViewImpl::InsertCellAnnotation()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    if (!set)
        return;
    // A copy made before the dialog runs. The note thus goes to the cell the dialog was opened
    // for, even if the global iterator moves in the meantime.
    const AS_CellIterator cell(global);
    DS_AnnotationDlg dialog(m_view);
    dialog.SetAnnotation(GetCellAnnotation(LineOf(global.GetCurrentVisIdx()), global.GetCurrentFrame()));
    if (dialog.Exec() != 1)
        return;
    DC_ModifyCellNoteCommand note(set, dialog.GetAnnotation(), cell, dsvSceneId());
    dsvRecord(note, dsvLabel("IDS_DS_MOD_CELL_NOTE"));
}

// Drawings of a frame ---------------------------------------------------------------

void DS_DopeSheetViewImpl::FrameDeepCopy()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    if (!set || !global.GetDrawing())
        return;
    // Collects the lines of the selected levels for the command, walking on a copy so that the
    // selection stays as it was. If there is no first cell to stand on, the list stays empty.
    AS_CellIterator walk(global);
    AS_COVisIdxCol positions;
    if (walk.TopLeft()) {
        do {
            positions.push_back(walk.GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup));
        } while (walk.NextLevel());
    }
    DC_FrameDeepCopyCmd copy(set, true, global, dsvSceneId(), positions);
    dsvRecord(copy, UT_LoadString(UT_String("IDS_LOCALIZABLE_FRAME_DEEP_COPY"), "Localizable"));
}

// Needs a filled current cell with a drawing and the configuration switch. Where background
// extension is available, the frame must also lie between its first and last frame, both included:
// with 5 and 9, frames 5 to 9 qualify.
bool DS_DopeSheetViewImpl::IsFrameDeepCopyEnabled() const
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_DopeSheetLevelObj* level = global.GetCurrentLevelPtr();
    const int32_t frame = global.GetCurrentFrame();
    if (!level || level->IsEmpty(frame, frame) || !global.GetDrawing() || !dsvConfigFlag(UT_ConfigKey::kDeepCopyFrames))
        return false;
    DS_BkgAutoExtention* backgrounds = DS_BkgAutoExtention::GetInstance();
    CDopeSheetObj* scene = CurrentScene();
    return !backgrounds || (frame >= backgrounds->GetFirstFrame(scene) && frame <= backgrounds->GetLastFrame(scene));
}

// Exposures ------------------------------------------------------------------

int DS_DopeSheetViewImpl::GetCurrentExposure()
{
    // Returns the length of the run at the top left of the selection, or 0 for a level without
    // named cells. It has a side effect that callers build on: the global iterator itself is moved
    // to that cell. Code that copies the iterator afterwards therefore starts from there.
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_DopeSheetLevelObj* level = global.GetCurrentLevelPtr();
    global.TopLeft();
    auto* named = dynamic_cast<AS_NamedCellLevelInterface*>(level);
    if (!named)
        return 0;
    // A local variable, because the level's method takes the frame by reference and may set it to
    // the start of the run.
    int frame = global.GetCurrentFrame();
    return named->GetCurrentExposure(frame);
}

// Returns the run's length and, through `firstFrame`, where the run starts. The level comes from
// the global iterator, so the first argument plays no part. Without named cells the length is 0
// and `firstFrame` stays equal to `frame`.
int DS_DopeSheetViewImpl::GetCurrentExposure(int, int frame, int& firstFrame)
{
    auto* named = AS_GlobalCellIteratorObservable().GetNamedCellLevel();
    firstFrame = frame;
    return named ? named->GetCurrentExposure(firstFrame) : 0;
}

namespace {

// One more or one less frame on the exposure under the current cell.
void dsvStepExposure(DS_DopeSheetViewImpl& impl, int step, const char* labelId)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || !impl.IsCellLevelColumn() || !impl.SelectionWithCells())
        return;
    const int length = impl.GetCurrentExposure();
    // A run keeps at least one frame. Taking one from a run of length 1 would give 0, so nothing
    // happens and no undo step is recorded.
    if (length + step < 1)
        return;
    // Copied after GetCurrentExposure has moved the global iterator to the top left cell, so the
    // command acts on the very run that was measured.
    AS_CellIterator cell(AS_GlobalCellIteratorObservable());
    cell.SetSelectionToCurrentPos();
    auto* named = cell.GetNamedCellLevel();
    if (!named)
        return;
    std::vector<int> timing;
    const int frame = cell.GetCurrentFrame();
    named->GetRangeTiming(frame, frame, timing);
    if (timing.empty())
        return;
    // The new length goes in together with the timing read before the change. A run of 4 with step
    // 1 is set to 5, and the old timing is what brings the 4 back on undo.
    DC_RestoreTimingCommand change(set, true, false, length + step, timing, 1, cell, dsvSceneId());
    dsvRecord(change, dsvLabel(labelId));
}

} // namespace

void DS_DopeSheetViewImpl::AddExposure()
{
    dsvStepExposure(*this, 1, "IDS_ADD_EXPOSURE");
}

void DS_DopeSheetViewImpl::RemoveExposure()
{
    dsvStepExposure(*this, -1, "IDS_REMOVE_EXPOSURE");
}

namespace {

// The runs from `frame` on, as the timing command's undo puts them back.
std::vector<int> dsvTimingAt(AS_NamedCellLevelInterface& level, int frame)
{
    std::vector<int> timing;
    level.GetRangeTiming(frame, frame, timing);
    return timing;
}

} // namespace

void DS_DopeSheetViewImpl::DopeSheetAddExposure(int frames)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    // Called before the other reads because it moves the global iterator to the top left cell. Its
    // result serves as the value offered in the dialog.
    const int current = GetCurrentExposure();
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_NamedCellLevelInterface* named = global.GetNamedCellLevel();
    if (!named)
        return;
    // A negative number asks the user for the length. Zero is not a question but a length that
    // cannot be, and is refused below.
    if (frames < 0) {
        CExposureDialog dialog(m_view);
        dialog.SetFrames(current);
        if (dialog.Exec() != 1)
            return;
        frames = dialog.GetFrames();
    }
    std::vector<int> timing = dsvTimingAt(*named, global.GetCurrentFrame());
    if (timing.empty() || frames < 1)
        return;
    // The number of selected frames, at least 1: a selection of frames 3 to 6 gives 4.
    const unsigned count = unsigned(std::max(1, global.GetBottomFrame() - global.GetTopFrame() + 1));
    DC_RestoreTimingCommand change(set, true, false, frames, timing, count, global, dsvSceneId());
    dsvRecord(change, dsvLabel("IDS_CHANGE_EXPOSURE"));
}

void DS_DopeSheetViewImpl::UpdateSetExposureTo(bool& enabled, bool& withDialog) const
{
    enabled = withDialog = false;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_DopeSheetLevelObj* level = global.GetCurrentLevelPtr();
    if (!level || !global.GetNamedCellLevel())
        return;
    const int32_t top = global.GetTopFrame();
    // Something must lie at or before the top of the selection, because an empty selection extends
    // the last drawing before it. The dialog is meant for one filled cell. With the last drawing
    // on frame 7 and frame 10 selected, the command is enabled and opens no dialog. SetExposureTo
    // has to follow the same rules.
    enabled = top >= 0 && !level->IsEmpty(0, top);
    withDialog = enabled && !level->IsEmpty(top, top) && global.IsOneCellSelection();
}

void DS_DopeSheetViewImpl::SetExposureTo()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    if (!set)
        return;
    // Moves the global iterator itself, not a copy; the local `run` taken next is what gets
    // reshaped below.
    global.TopLeft();
    AS_CellIterator run(global);
    AS_DopeSheetLevelObj* level = run.GetCurrentLevelPtr();
    AS_NamedCellLevelInterface* named = run.GetNamedCellLevel();
    if (!level || !named)
        return;
    int start = run.GetTopFrame();
    const bool withCells = SelectionWithCells();
    const bool withDialog = withCells && run.IsOneCellSelection();
    if (!withCells) {
        // An empty selection extends the last drawing before it.
        while (start >= 0 && level->IsEmpty(start, start))
            --start;
        if (start < 0)
            return;
    }
    int last = run.GetBottomFrame();
    // Called for its effect on `start`, which it moves back to the run's first frame; the length
    // is not needed. For a drawing on frames 3 to 5 with the empty frames 8 to 10 selected, the
    // search stops at 5, this makes it 3, and the new length is 10 - 3 + 1 = 8.
    named->GetCurrentExposure(start);
    if (withDialog) {
        DS_ExtendExposureDlg dialog(start, m_view);
        // The dialog counts frames from 1 and the code from 0. A last frame of 11 is offered as
        // 12, and an answer of 20 comes back as 19.
        dialog.SetFrame(last + 1);
        if (dialog.Exec() != 1)
            return;
        last = dialog.GetFrame() - 1;
    }
    const int length = last - start + 1;
    // The user may name a frame before the run's start, which leaves no length to set.
    if (length <= 0)
        return;
    const AS_COVisIdx line = run.GetCurrentVisIdx();
    // The local iterator is narrowed to the run on one line, so that the command changes this
    // level alone.
    run.SetSelection(start, line, last, line);
    run.SetCurrentPos(start, line);
    std::vector<int> timing = dsvTimingAt(*named, start);
    if (timing.empty())
        return;
    DC_RestoreTimingCommand change(set, true, true, length, timing, 1, run, dsvSceneId());
    dsvRecord(change, dsvLabel("IDS_CHANGE_EXPOSURE"));
}

void DS_DopeSheetViewImpl::CreateCycle(int count)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || !IsCellLevelColumn() || !SelectionWithCells())
        return;
    DC_CycleCommand cycle(set, AS_GlobalCellIteratorObservable(), dsvSceneId(), count);
    dsvRecord(cycle, dsvLabel("IDS_DS_CREATE_CYCLE"));
}

bool DS_DopeSheetViewImpl::CanExtendMedia() const
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const AS_MediaLinkLevelObj* media = global.GetCurrentMediaLinkLevelPtr();
    const int32_t top = global.GetTopFrame();
    // The sum is done in 64 bits, so that a wide selection cannot overflow. Both ends count:
    // frames 10 to 20 give a length of 11.
    return media && media->GetMediaSequenceUnderSeq(top, int64_t(global.GetBottomFrame()) - top + 1);
}

void DS_DopeSheetViewImpl::MediaExtend()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_MediaLinkLevelObj* media = global.GetCurrentMediaLinkLevelPtr();
    if (!set || !media || !set->GetUndoRedoManager())
        return;
    // Built first: it keeps the sequences as they are before the change.
    auto restore = std::make_unique<DC_MediaCommand>(set, true, global, dsvSceneId());
    const int32_t top = global.GetTopFrame();
    // The extension changes the level directly and does not pass through dsvRecord. If it reports
    // failure, `restore` is freed on return and no undo step appears.
    if (!media->ExtendSequenceUnderSeq(top, global.GetBottomFrame() - top + 1))
        return;
    set->GetUndoRedoManager()->AddUndo(std::move(restore), dsvLabel("IDS_DS_RESET_MEDIA"));
    // No command was executed, so the views must be told from here. Null as the sender means that
    // this view is not named as the source, and it needs the notice as well.
    set->GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, AS_CellIterator(global));
}

// Showing and hiding levels ---------------------------------------------------

void DS_DopeSheetViewImpl::HideShowColumn(
    const std::vector<DopeSheetLevelId>& levels, bool show, const UT_String& label)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // An empty list ends here, so that showing all when nothing is hidden leaves no empty step in
    // the undo history.
    if (!set || levels.empty())
        return;
    DC_ShowLevelCommand command(set, true, levels, show, AS_GlobalCellIteratorObservable(), dsvSceneId());
    dsvRecord(command, label);
}

void DS_DopeSheetViewImpl::HideCurrent()
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (level)
        HideShowColumn({level->GetLevelId()}, false, dsvLabel("IDS_HIDE_ELEMENT"));
}

void DS_DopeSheetViewImpl::ShowAll()
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    if (!order)
        return;
    std::vector<DopeSheetLevelId> hidden;
    // Goes by composition index, since a hidden level has no line by which it could be found.
    for (int i = 0; i < order->GetSize(); ++i)
        if (!order->IsLevelVisible(i) && order->GetLevelPtr(i))
            hidden.push_back(order->GetLevelPtr(i)->GetLevelId());
    HideShowColumn(hidden, true, dsvLabel("IDS_SHOW_ALL_ELEMENT"));
}

void DS_DopeSheetViewImpl::HideAllOthers()
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    const AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!order || !current)
        return;
    std::vector<DopeSheetLevelId> others;
    // Walks the lines, so levels that are already hidden and those without a line are not
    // included. One command takes the whole list, which makes it a single undo step.
    for (int p = 0; p < LineCount(); ++p) {
        const AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, p);
        if (level && level != current)
            others.push_back(level->GetLevelId());
    }
    HideShowColumn(others, false, dsvLabel("IDS_DS_HIDE_ALL_OTHERS"));
}

void DS_DopeSheetViewImpl::DragExposureCallBack(int levelPosition, long firstFrame, int, long lastFrame)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_SPCompositionOrder* order = CurrentOrder();
    if (!set || !order || !(IsVectorColumn() || IsBitmapColumn()) || !SelectionWithCells())
        return;
    auto* named = dynamic_cast<AS_NamedCellLevelInterface*>(
        order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, levelPosition));
    if (!named)
        return;
    int start = static_cast<int>(firstFrame);
    // `firstFrame` may be a frame within the run. The call sets `start` to the run's first frame,
    // and the new length is counted from there.
    const int length = named->GetCurrentExposure(start);
    AS_CellIterator cell(AS_GlobalCellIteratorObservable());
    cell.SetCurrentPos(start, AS_COVisIdx(AS_COVisIdx::kColumnGroup, levelPosition));
    cell.SetSelectionToCurrentPos();
    if (!cell.IsOneCellSelection())
        return;
    // Dragged back before the run's first frame, the run keeps one frame.
    const int wanted = lastFrame < start ? 1 : static_cast<int>(lastFrame) - start + 1;
    if (wanted == length)
        return;
    std::vector<int> timing;
    named->GetRangeTiming(start, start, timing);
    if (timing.empty())
        return;
    DC_RestoreTimingCommand change(set, true, false, wanted, timing, 1, cell, dsvSceneId());
    dsvRecord(change, dsvLabel("IDS_CHANGE_EXPOSURE"));
}

// Names and locks ---------------------------------------------------------------

void DS_DopeSheetViewImpl::RenameCell(const UT_String& text, bool wholeExposure)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    if (!set)
        return;
    // Sound levels come first and leave early, because their cells hold mouth labels and no
    // drawings. An empty text is passed on for them, whereas for drawings it is ignored below.
    if (AS_SoundLevel* sound = global.GetCurrentSoundLevelPtr()) {
        UT_String old;
        sound->GetLipSyncName(global.GetCurrentFrame(), old);
        DC_SetLipSyncNameCommand relabel(set, true, global, old, text, dsvSceneId());
        dsvRecord(relabel, dsvLabel("IDS_DS_CHANGE_CELL_LABEL"));
        return;
    }
    const AS_DopeSheetDrawingObj* drawing = global.GetDrawing();
    const UT_String old = drawing ? drawing->GetNameSuffix() : UT_String();
    // A name that differs from the old one in case alone counts as unchanged, so it records
    // nothing.
    if (text.empty() || !global.GetCurrentLevelPtr() || text.compare_nocase(old) == 0)
        return;
    AS_CellIterator cell(global);
    cell.SetSelectionToCurrentPos();
    DC_ReLabelCellCommand relabel(set, true, cell, text, dsvSceneId(), wholeExposure);
    dsvRecord(relabel, dsvLabel("IDS_DS_CHANGE_CELL_LABEL"));
}

// Returns whether all drawings in the selection share one lock state and gives the state of the
// first one found in `locked`. Cells without a drawing do not count. A selection with no drawings
// gives true and unlocked. Both loops end as soon as a second state turns up.
bool DS_DopeSheetViewImpl::CheckLockSelection(bool& locked) const
{
    locked = false;
    bool met = false;
    bool same = true;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const AS_SPCompositionOrder* order = global.GetCompositionOrder();
    const auto& levels = global.GetAbsoluteSelection().GetLevels();
    for (std::size_t k = 0; order && same && k < levels.size(); ++k) {
        auto* level
            = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(global.GetSelectionGroup(), levels[k]));
        if (!level)
            continue;
        // Starts at 0 at the least, because the frame is converted to unsigned for GetDrawing and
        // a negative one would become a huge number.
        for (int32_t frame = std::max(0, global.GetTopFrame()); same && frame <= global.GetBottomFrame(); ++frame) {
            const AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
            if (!drawing)
                continue;
            if (!met) {
                met = true;
                locked = drawing->IsDrawingLocked();
            } else if (drawing->IsDrawingLocked() != locked) {
                same = false;
            }
        }
    }
    return same;
}

void DS_DopeSheetViewImpl::LockDrawing()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    bool locked = false;
    // The return value is not needed: a mixed selection follows the first drawing found. If that
    // one is locked, the whole selection is unlocked, otherwise all of it is locked, and the label
    // matches.
    CheckLockSelection(locked);
    DC_LockDrawingCommand lock(set, true, !locked, AS_GlobalCellIteratorObservable(), dsvSceneId());
    dsvRecord(lock, dsvLabel(locked ? "IDS_DS_UNLOCK" : "IDS_DS_LOCK"));
}

// Whole levels ------------------------------------------------------------------

void DS_DopeSheetViewImpl::DopeSheetDeleteElement()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = CurrentScene();
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!set || !scene || !level)
        return;
    const std::vector<DopeSheetLevelId> ids {level->GetLevelId()};
    // A scene keeps at least one level that shows cells; the refusal is silent.
    if (!scene->CanDeleteLevelList(ids))
        return;
    DC_RemoveLevelCommand remove(set, true, scene->GetId(), ids);
    dsvRecord(remove, dsvLabel("IDS_DELETE_ELEMENT"));
}

void DS_DopeSheetViewImpl::CloneColumn()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const AS_DopeSheetLevelObj* level = global.GetCurrentLevelPtr();
    if (!set || !level)
        return;
    DC_CloneLevelCommand clone(set, true, global, dsvSceneId(), level->GetLevelId());
    dsvRecord(clone, dsvLabel("IDS_DS_CLONE_ELEMENT"));
}

// Stores the width for the level on this line. Nothing is repainted, because the grid's own
// columns are frames.
void DS_DopeSheetViewImpl::ChangeColWidth(unsigned position, unsigned width)
{
    PR_UserColorSettings* settings = dsvColumnSettings();
    const AS_SPCompositionOrder* order = CurrentOrder();
    const AS_DopeSheetLevelObj* level = order && position < static_cast<unsigned>(LineCount())
        ? order->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, static_cast<int>(position))
        : nullptr;
    if (settings && level)
        settings->SetColumnWidth(*level, static_cast<int32_t>(width));
}

void DS_DopeSheetViewImpl::ResetWidth()
{
    if (PR_UserColorSettings* settings = dsvColumnSettings())
        settings->ResetColumnWidth();
    if (m_grid)
        m_grid->AdjustAllCols();
}

void DS_DopeSheetViewImpl::DefaultElementColor()
{
    PR_UserColorSettings* settings = dsvColumnSettings();
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!settings || !level)
        return;
    // Without an entry of its own a level shows its kind's colour at width
    // 100; that is what gets stored.
    settings->ResetSettingForLevelObj(*level);
    // The reset has to come first. Otherwise the read would return the very entry that is to be
    // replaced.
    settings->SetSettingForLevelObj(*level, settings->GetSettingForLevelObj(*level));
    UpdateOneElement(level);
    if (CAnimationSetObj* set = CAnimationSetObj::s_pAS)
        set->GetDopeSheetNotifProxy().NotifyPreferences(this);
}

void DS_DopeSheetViewImpl::ChangeColorUI()
{
    PR_UserColorSettings* settings = dsvColumnSettings();
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!settings || !level)
        return;
    const PR_UserColorSettings::ColumnSettings column = settings->GetSettingForLevelObj(*level);
    CM_SingleVersionColor colour(UT_String(), CM_Color::kSolid, -1, false);
    // The picker works on a full colour object, so the column's colour is wrapped as a solid
    // colour with one marker at 0.0 and full opacity.
    colour.GetColor().AddColorMarker(
        colour.GetStyle(), CM_GradientData(0.0, CM_Rgba(column.m_red, column.m_green, column.m_blue, 255)));
    CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance();
    // From here on picks arrive at OnColorPickerChange. This object stays the listener until
    // another takes over or the destructor clears it.
    picker->SetListener(this, colour, false);
    picker->Show();
}

// Creating, renaming and noting levels --------------------------------------------

void DS_DopeSheetViewImpl::DopeSheetAddLevel(unsigned count, const UT_String& name, int kind, int extra)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || count == 0)
        return;
    // The current position is handed over as the place for the new levels, and the command reads
    // nothing else from the iterator here.
    const AS_COVisIdx place = AS_GlobalCellIteratorObservable().GetCurrentVisIdx();
    DC_CreateLevelCommand create(
        set, true, count, name, static_cast<AS_DopeSheetLevelType>(kind), place, extra, dsvSceneId());
    dsvRecord(create, dsvLabel("IDS_ADD_ELEMENT"));
    // Pegs, cameras and effects get no line in the sheet: say where they went.
    if (kind == kPegLevel || kind == kCameraLevel || kind == kEffectLevel)
        DS_DialogWarning(UT_String("IDS_NEW_ELEM_WARN"));
}

// Effects get no line in the sheet, so the user is told each time, while DopeSheetAddLevel does so
// for certain kinds. The last argument has no influence.
void DS_DopeSheetViewImpl::DopeSheetAddFxLevel(unsigned count, const UT_String& name, int effectKind, int)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || count == 0)
        return;
    DC_CreateEffectCommand create(
        set, true, name, int(count), effectKind, AS_COVisIdx(AS_COVisIdx::kColumnGroup, 0), dsvSceneId());
    dsvRecord(create, dsvLabel("IDS_DS_CREATE_EFFECT"));
    DS_DialogWarning(UT_String("IDS_NEW_ELEM_WARN"));
}

// Suggests a level name that is unique in the scene, built on the animation set's name. Without a
// set or a scene `name` keeps what the caller put in.
void DS_DopeSheetViewImpl::BuildNextLevelName(UT_String& name) const
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = CurrentScene();
    if (set && scene)
        name = scene->UniqLevelName(set->Get_AnimationSet_Name());
}

void DS_DopeSheetViewImpl::DopeSheetRenameLevel()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = CurrentScene();
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!set || !scene || !level)
        return;
    // The title names the kind of level and later serves as the undo label too. For a kind not
    // listed here both are empty.
    const char* titleId = nullptr;
    switch (level->GetLevelType()) {
    case kVectorDrawingLevel:
        titleId = "IDS_RENAME_DRAWING_ELEMENT";
        break;
    case kBitmapDrawingLevel:
        titleId = "IDS_RENAME_IMAGE_ELEMENT";
        break;
    case kSoundLevel:
        titleId = "IDS_RENAME_SOUND_ELEMENT";
        break;
    case kMediaLinkLevel:
        titleId = "IDS_RENAME_MEDIA_ELEMENT";
        break;
    default:
        break;
    }
    UT_String title = titleId ? dsvLabel(titleId) : UT_String();
    // Name and id are copied before the dialog runs. The command works with the id, so it does not
    // depend on the level pointer afterwards.
    const UT_String old = level->GetLevelName();
    const DopeSheetLevelId id = level->GetLevelId();
    CRenameDlg dialog(title, m_view);
    dialog.SetName(old);
    dialog.Attach(scene);
    if (dialog.Exec() != 1)
        return;
    const UT_String name = dialog.GetName();
    if (name == old)
        return;
    DC_RenameLevelCommand rename(set, true, id, name, dsvSceneId());
    dsvRecord(rename, title);
}

UT_String DS_DopeSheetViewImpl::GetLevelAnnotation() const
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    return level ? level->GetAnnotation() : UT_String();
}

void DS_DopeSheetViewImpl::InsertLevelAnnotation()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!set || !level)
        return;
    // Fixed before the dialog opens, so the note reaches the level it was written for even if the
    // current level changes meanwhile.
    const DopeSheetLevelId id = level->GetLevelId();
    DS_AnnotationDlg dialog(m_view);
    dialog.SetAnnotation(level->GetAnnotation());
    if (dialog.Exec() != 1)
        return;
    DC_ModifyElementNoteCommand note(set, dialog.GetAnnotation(), id, dsvSceneId());
    dsvRecord(note, dsvLabel("IDS_DS_MOD_ELEMENT_NOTE"));
}

// Order of levels -------------------------------------------------------------------

namespace {

// The level at composition index `from` moved to `to`, told to everyone
// but `sender`.
void dsvSwitchLevel(const UT_String& label, int from, int to, AS_DopeSheetObserverInterface* sender)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // Both numbers are composition indices and must exist in the order. Moving a level to its own
    // place is refused here as well, which keeps empty steps out of the undo history.
    if (!order || from == to || from < 0 || to < 0 || from >= order->GetSize() || to >= order->GetSize())
        return;
    const AS_DopeSheetLevelObj* level = order->GetLevelPtr(from);
    if (!level)
        return;
    std::vector<DopeSheetLevelId> levels {level->GetLevelId()};
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    DC_SwitchLevelCommand move(set, true, global, levels, from, to, sender, scene->GetId());
    dsvRecord(move, label);
}

} // namespace

// Names this view as the sender, so it gets no notice of the change and its callers refresh the
// widgets themselves.
void DS_DopeSheetViewImpl::DopeSheetGridReorder(const char* labelId, int from, int to)
{
    dsvSwitchLevel(dsvLabel(labelId), from, to, this);
}

// Has no sender, so this view is notified like the others and updates its grid in that way. The
// list is reloaded here in addition.
void DS_DopeSheetViewImpl::DopeSheetListReorder(int from, int to)
{
    dsvSwitchLevel(dsvLabel("IDS_REORDER_ELEMENT"), from, to, nullptr);
    ReloadListBox();
}

void DS_DopeSheetViewImpl::ElementSendTo(const char* labelId, int from, int to)
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    const int lines = LineCount();
    if (!order || from < 0 || to < 0 || from >= lines || to >= lines)
        return;
    DopeSheetGridReorder(labelId, order->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, from),
        order->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, to));
    InternalUpdate();
    ReloadListBox();
    UpdateSelection(false);
}

namespace {

// Negative when the current level has no line; ElementSendTo then refuses the move.
int dsvCurrentLine()
{
    return AS_GlobalCellIteratorObservable().GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup).GetIndex();
}

} // namespace

// Moves the level one line further. On the last line the target equals the number of lines, and
// the range test in ElementSendTo turns it down.
void DS_DopeSheetViewImpl::ElementSendBackward()
{
    const int line = dsvCurrentLine();
    ElementSendTo("IDS_DS_ARRANGE_SEND_FORWARD", line, line + 1);
}

void DS_DopeSheetViewImpl::ElementBringForward()
{
    const int line = dsvCurrentLine();
    ElementSendTo("IDS_DS_ARRANGE_SEND_BACKWARD", line, line - 1);
}

// The target is the last line. In an empty sheet that is -1 and nothing happens; for a level
// already there the widgets are refreshed but no step is recorded.
void DS_DopeSheetViewImpl::ElementSendToBack()
{
    ElementSendTo("IDS_DS_ARRANGE_SEND_TO_FRONT", dsvCurrentLine(), LineCount() - 1);
}

void DS_DopeSheetViewImpl::ElementBringToFront()
{
    ElementSendTo("IDS_DS_ARRANGE_SEND_TO_BACK", dsvCurrentLine(), 0);
}

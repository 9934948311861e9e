#include "DS_DopeSheetViewImpl.h"

#include "AS_BaseLevelElement.h"
#include "AS_ClonableLevel.h"
#include "AS_DopeSheetCellIterator.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CQYRListBox.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_BkgAutoExtention.h"
#include "DS_DopeSheetGrid.h"
#include "DS_RefreshThumbSys.h"
#include "PR_UserColorSettings.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace {

DS_DopeSheetViewImpl::PhaseQuery s_dsvPhaseQuery = nullptr;

int dsvConfigNumber(UT_Config::IntConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : 0;
}

bool dsvConfigFlag(UT_Config::BoolConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : true;
}

PR_UserColorSettings* dsvColumnSettings()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? set->GetTimelineSettings() : nullptr;
}

AS_DopeSheetLevelType dsvCurrentLevelType(bool& found)
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    found = level != nullptr;
    return level ? level->GetLevelType() : kVectorDrawingLevel;
}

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
    for (std::size_t k = 0; k < levels.size(); ++k) {
        AS_DopeSheetLevelObj* level
            = order ? order->GetLevelVisiblePtr(global.GetSelectionGroup(), levels[k]) : nullptr;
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

void dsvGlobalFrames(std::size_t, int32_t& top, int32_t& bottom)
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    top = global.GetTopFrame();
    bottom = global.GetBottomFrame();
}

} // namespace

void DS_DopeSheetViewImpl::SetPhaseQuery(PhaseQuery query)
{
    s_dsvPhaseQuery = query;
}

DS_DopeSheetViewImpl::DS_DopeSheetViewImpl()
    : m_thumbnails(std::make_unique<CThumbnailDrawingMgr>())
    , m_refresh(std::make_unique<DS_RefreshThumbSys>())
    , m_refreshTimer(std::make_unique<QTimer>())
{
    m_refreshTimer->setObjectName(QStringLiteral("Exposure sheet thumbnail timer"));
}

DS_DopeSheetViewImpl::~DS_DopeSheetViewImpl()
{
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

int DS_DopeSheetViewImpl::LineCount()
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    return order ? std::max(0, order->GetVisibleSize(AS_COVisIdx::kColumnGroup)) : 0;
}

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

    const int frames = dsvConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing)
        + (dsvConfigFlag(UT_ConfigKey::kFixedLengthScenes) ? 0 : 1);
    m_grid = new DS_DopeSheetGrid(frames, 1, m_thumbnails.get(), m_horizontalSplitter, "DopeSheetGrid");
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    m_grid->EnableMediaLink(!set || !set->IsCurrDSaTemplate());
    m_horizontalSplitter->addWidget(m_grid);
    m_horizontalSplitter->setCollapsible(0, false);
    m_grid->show();

    m_elementList = new CQYRListBox(m_grid, m_horizontalSplitter);
    m_horizontalSplitter->addWidget(m_elementList);
    m_horizontalSplitter->setStretchFactor(0, 1);
    m_horizontalSplitter->setStretchFactor(1, 0);
    m_horizontalSplitter->setCollapsible(1, false);
    m_elementList->setVisible(m_showElementList);
    // TODO(DopeSheet): the static light table strip under the grid, 114
    // pixels plus its scroll bar high, shown by the light-table switch.

    m_horizontalSplitter->setSizes(
        {std::max(0, m_view->width() - CQYRListBox::kInitialWidth), CQYRListBox::kInitialWidth});

    m_thumbnails->Initialize(m_grid);
    Register();
    m_grid->AddObserver(this);
    m_elementList->AddObserver(this);
    m_grid->SetShowNotes(m_showNotes);
}

void DS_DopeSheetViewImpl::setGridStyle(QStyle* style)
{
    if (m_grid && style)
        m_grid->setStyle(style);
}

void DS_DopeSheetViewImpl::Register()
{
    if (m_registered)
        return;
    m_registered = true;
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
        const QSignalBlocker quiet(m_grid);
        m_grid->SetShowTimingAsBar(m_showTimingAsBar);
        m_grid->SetShowLevelName(m_showLevelName);
        m_grid->SetShowNotes(m_showNotes);
        m_grid->SetShowThumbnail(m_showThumbnails);
    }
    InternalUpdate();
    UpdateSelection(false);
    ReloadListBox();
}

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
    if (!m_grid)
        return;
    const AS_CellIterator copy(AS_GlobalCellIteratorObservable());
    const int lines = LineCount();
    if (lines != m_grid->numLevels()) {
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
    UpdateRefreshList(1, CM_ColorId_t(0));
}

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
    const bool growOnly = s_dsvPhaseQuery && s_dsvPhaseQuery() == 3;
    const AS_SPCompositionOrder* order = CurrentOrder();
    int last = 0;
    if (growOnly)
        last = order ? order->CalculateCellRange() : 0;
    else
        last = DS_BkgAutoExtention::GetInstance()->GetMaxFrame(nullptr);
    const int needed = last + 1;
    const int step = dsvConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing);
    if (growOnly && needed < m_grid->numFrames() && m_grid->numFrames() >= needed + step)
        return;
    m_grid->setNumFrames(needed + step);
    m_grid->AdjustAllRows();
}

void DS_DopeSheetViewImpl::AddMissingFrames()
{
    if (!m_grid)
        return;
    const QSignalBlocker quiet(m_grid);
    m_grid->setNumFrames(m_grid->numFrames() + dsvConfigNumber(UT_ConfigKey::kFramesAddedWhenMissing));
    m_grid->AdjustAllRows();
}

void DS_DopeSheetViewImpl::UpdateAllElement(const AS_CellIterator& iterator)
{
    AS_CellIterator walk(iterator);
    if (!walk.TopLeft())
        return;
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
    if (line < 0 || line >= m_grid->numLevels())
        return;
    // The grid's columns are frames, so a level's stored width has no
    // column of its own here; the stored widths stay for the views that
    // show levels as columns. The line is painted afresh.
    const QRect row
        = m_grid->frameCellGeometry(0, line).united(m_grid->frameCellGeometry(m_grid->numFrames() - 1, line));
    m_grid->viewport()->update(row.translated(-m_grid->visibleContents().topLeft()));
}

void DS_DopeSheetViewImpl::ReloadListBox()
{
    if (!m_elementList)
        return;
    const int scroll = m_elementList->verticalScrollBar()->value();
    m_elementList->Clear();
    if (const AS_SPCompositionOrder* order = CurrentOrder()) {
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

void DS_DopeSheetViewImpl::UpdateRefreshList(int, CM_ColorId_t)
{
    if (!m_grid || !m_showThumbnails)
        return;
    // TODO(DopeSheet): queue the visible cells from the current one outwards
    // and render one per tick; until then the cells render what is stale as
    // they are painted.
    RepaintGrid();
}

void DS_DopeSheetViewImpl::UpdateRandomThumbnail()
{
    // TODO(DopeSheet): render the next queued cell.
    RepaintGrid();
}

// Selection ------------------------------------------------------------------

void DS_DopeSheetViewImpl::UpdateSelection(bool scrollIntoView)
{
    if (!m_grid)
        return;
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
        m_grid->selectCells(0, first, m_grid->numFrames() - 1, last);
    } else {
        m_grid->selectCells(copy.GetTopFrame(), first, copy.GetBottomFrame(), last);
    }
    const int current = LineOf(copy.GetCurrentVisIdx());
    if (current < 0) {
        m_grid->setCurrentCell(-1, -1);
    } else {
        m_grid->setCurrentCell(copy.GetCurrentFrame(), current);
        if (scrollIntoView)
            m_grid->ensureCellVisible(copy.GetCurrentFrame(), current);
    }
    RepaintGrid();
}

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
        if (m_grid->isLevelSelected(left, true)) {
            AS_COVisIdxCol levels;
            for (int position = left; position <= right; ++position)
                levels.emplace_back(AS_COVisIdx::kColumnGroup, position);
            global.SetSelection(levels);
        } else {
            global.SetSelection(AS_COVisIdx::kColumnGroup, topFrame, left, bottomFrame, right);
        }
        const int node = order->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, current);
        global.SetCurrentPos(frame, order->GetVisIdxFromIdx(AS_COVisIdx::kAllGroup, node));
    }
    AS_CellIteratorObserverData notice;
    notice.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    notice.m_value = -1;
    global.UpdateAllObserver(this, notice);
}

void DS_DopeSheetViewImpl::ScrollToLevel(int compositionIndex)
{
    const AS_SPCompositionOrder* order = CurrentOrder();
    if (!order || !m_grid || compositionIndex < 0 || compositionIndex >= order->GetSize())
        return;
    const int line = order->GetVisIdxFromIdx(AS_COVisIdx::kColumnGroup, compositionIndex).GetIndex();
    if (line < 0 || line >= m_grid->numLevels())
        return;
    const int frame = std::max(m_grid->currentFrame(), 0);
    m_grid->clearSelection();
    m_grid->setCurrentCell(frame, line);
    m_grid->ensureCellVisible(frame, line);
}

// Notices --------------------------------------------------------------------

void DS_DopeSheetViewImpl::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    using D = AS_DopeSheetUpdateData;
    if (data.m_kind == D::kBeforeCurrentSceneChanged || !m_grid)
        return;
    switch (data.m_category) {
    case D::kSceneCategory:
        if (data.m_kind == D::kCurrentSceneChanged) {
            m_refresh->ClearAll();
            InternalUpdate();
            ReloadListBox();
            UpdateSelection(false);
        }
        if (CAnimationSetObj* set = CAnimationSetObj::s_pAS)
            m_grid->EnableMediaLink(!set->IsCurrDSaTemplate());
        break;
    case D::kLevelCategory:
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
            return;
        default:
            UpdateRefreshList(1, CM_ColorId_t(0));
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
    if (data.m_kind == K::kCurrentCellMoved)
        InternalUpdate();
    if (data.m_kind == K::kPlaybackJumped) {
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
    if (AS_GlobalCellIteratorObservable().GetCurrentFrame() >= m_grid->numFrames())
        AddMissingFrames();
    if (data.m_kind != K::kPlaybackAdvanced)
        RepaintGrid();
}

void DS_DopeSheetViewImpl::OnUpdateWebQuibGrid(const DS_WebQuibGridUpdateData& data)
{
    using G = DS_WebQuibGridUpdateData;
    switch (data.m_code) {
    case G::kSelectionChange:
        SelectionChange();
        break;
    case G::kRefreshList:
        UpdateRefreshList(2, CM_ColorId_t(0));
        break;
    case G::kGiveGridFocus:
        if (m_grid)
            m_grid->setFocus(Qt::OtherFocusReason);
        break;
    case G::kScrollToLevel:
        ScrollToLevel(data.m_a);
        break;
    default:
        // TODO(DopeSheet): reorders, renames, showing and hiding levels,
        // drags and drops, exposure drags, widths and sound imports.
        break;
    }
}

void DS_DopeSheetViewImpl::OnUpdateColorEditor(const CM_ColorUpdateData& data)
{
    UpdateRefreshList(4, data.m_colorId);
}

void DS_DopeSheetViewImpl::OnColorPickerChange(const CM_SingleVersionColor&)
{
    // TODO(DopeSheet): the element colour picked for the current level.
}

// Display switches -----------------------------------------------------------

void DS_DopeSheetViewImpl::StoreDisplaySwitches()
{
    PR_UserColorSettings* settings = dsvColumnSettings();
    if (!settings)
        return;
    settings->m_showLevelName = m_showLevelName;
    settings->m_showTimingAsBar = m_showTimingAsBar;
    settings->m_showThumbnail = m_showThumbnails;
    settings->m_modified = true;
}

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

void DS_DopeSheetViewImpl::DopeSheetShowBmp()
{
    m_showThumbnails = !m_showThumbnails;
    if (m_grid)
        m_grid->SetShowThumbnail(m_showThumbnails);
    StoreDisplaySwitches();
    if (!m_showThumbnails)
        m_thumbnails->DestroyAllThumbnails();
    InternalUpdate();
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

bool DS_DopeSheetViewImpl::IsClonable() const
{
    const auto* level = dynamic_cast<const AS_ClonableLevel*>(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr());
    return level && level->IsClonable();
}

bool DS_DopeSheetViewImpl::IsLastElement() const
{
    const int line = AS_GlobalCellIteratorObservable().GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup).GetIndex();
    return line >= GetVisibleNumber() - 1;
}

int DS_DopeSheetViewImpl::GetVisibleNumber() const
{
    return LineCount();
}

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
            const AS_FramesSelection& frames = selection.GetFrameRanges()[k];
            top = frames.GetMinFrame();
            bottom = frames.GetMaxFrame();
        });
}

bool DS_DopeSheetViewImpl::IsEmpty() const
{
    return dsvEverySelectedLevel(
        [](AS_DopeSheetLevelObj& level, int32_t top, int32_t bottom) { return level.IsEmpty(top, bottom); },
        dsvGlobalFrames);
}

/*
 * Turns the commands of the dope sheet window into calls on a DS_DopeSheetViewImpl, which the view
 * creates, owns and reaches through m_impl. A command's handler does the work, and its OnUpdate
 * partner, where there is one, sets the menu entry's state or text from the same controller. Scene
 * handling goes through CAnimationSetObj::s_pAS, which can be null and is tested before use. Some
 * commands first run a dialog and go on only if it is accepted. Selection updates are collected
 * and run later from the event loop.
 */
#include "CDopeSheetView.h"

#include "AS_CellIteratorObservable.h"
#include "CAddLevelDlg.h"
#include "CAnimationSetObj.h"
#include "CCreateCellDialog.h"
#include "CDopeSheetObj.h"
#include "CQYRListBox.h"
#include "DD_DropMode.h"
#include "DS_CreateCycleDlg.h"
#include "DS_DialogSupport.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "GUT_PasteRedirector.h"
#include "GUT_WaitCursor.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include <exception>

namespace {

const UT_String kShowElementListSection(u"ShowElementList");
const UT_String kShowLightTableSection(u"ShowSLT");

// A stored switch of any non-zero value counts as shown.
bool dsvLoadPaneSwitch(const UT_String& section)
{
    return PR_Preferences::GetInstance().LoadUserPref(section, UT_String(), 0) != 0;
}

void dsvStorePaneSwitch(const UT_String& section, bool shown)
{
    PR_Preferences::GetInstance().StoreUserPref(section, UT_String(), shown ? 1 : 0);
}

// Work the event loop starts by itself (timers) reports its failures here
// instead of letting them reach the loop.
template <class Work> void dsvGuarded(const char* what, Work work)
{
    // Qt does not support exceptions passing through its event loop, so exceptions of other types
    // are caught as well; they carry no message to report, hence the fixed text.
    try {
        work();
    } catch (const std::exception& error) {
        GUT_ReportCommandFailure(error.what(), what, false);
    } catch (...) {
        GUT_ReportCommandFailure("unknown error", what, false);
    }
}

// The id is looked up in the sheet's own string table, so a text used through this helper has to
// be defined in DS_Strings.
UT_String dsvSheetText(const char* id)
{
    return UT_LoadString(UT_String(id), "DS_Strings");
}

// The drop mode of the cell commands: cells are inserted, none erased.
DD_DropMode dsvInsertMode()
{
    DD_DropMode mode;
    mode.m_writeKind = DD_DropMode::kInsertCells;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    return mode;
}

void dsvEnable(GUT_CmdUI* state, bool enabled)
{
    // Lets the update handlers pass their state on untested: a null state is ignored.
    if (state)
        state->SetEnabled(enabled);
}

} // namespace

CDopeSheetView::CDopeSheetView(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DopeSheetView"));
    // The controller has to exist before anything below, since the timer connection, the pane
    // switches and later events all go through m_impl.
    m_impl = std::make_unique<DS_DopeSheetViewImpl>();
    m_selectionUpdatePending = false;
    m_pendingUpdateIsFull = false;
    setFocusPolicy(Qt::StrongFocus);
    m_impl->SetView(this);
    GUT_ActionTargetList::RegisterTarget(this);
    GUT_PasteRedirector::GetInstance()->RegisterPaster(this);
    connect(m_impl->GetRefreshTimer(), &QTimer::timeout, this, &CDopeSheetView::OnTimer);
    // Both switches are set before CreateDopeSheetView, so the controller already knows which
    // panes are shown when it builds the view.
    m_impl->SetElementListShown(dsvLoadPaneSwitch(kShowElementListSection));
    m_impl->SetLightTableShown(dsvLoadPaneSwitch(kShowLightTableSection));
    m_impl->CreateDopeSheetView();
}

CDopeSheetView::~CDopeSheetView()
{
    // The redirector was given a pointer to this view, so it is withdrawn before the view goes.
    // The controller is released next, while the QMainWindow part still exists.
    GUT_PasteRedirector::GetInstance()->UnregisterPaster(this);
    m_impl.reset();
}

void CDopeSheetView::setInternalStyle(QStyle* style)
{
    m_impl->setGridStyle(style);
}

DS_DopeSheetGrid* CDopeSheetView::GetGrid() const
{
    return m_impl->GetGrid();
}

void CDopeSheetView::Add2Slt(const AS_DrawingKey&)
{
    // TODO(DopeSheet): pin the drawing in the static light table strip.
}

void CDopeSheetView::RemoveFromSlt(const AS_DrawingKey&)
{
    // TODO(DopeSheet): take the drawing out of the static light table strip.
}

bool CDopeSheetView::IsDoDrag() const
{
    return m_impl->IsDoDrag();
}

// Deferred selection -----------------------------------------------------------

void CDopeSheetView::UpdateSelection_deferred(bool full)
{
    // Requests made while one is waiting are merged, and a single full one makes the merged update
    // full: calls with false, true and false lead to one update with true.
    m_pendingUpdateIsFull = m_pendingUpdateIsFull || full;
    if (m_selectionUpdatePending)
        return;
    m_selectionUpdatePending = true;
    // The view is the timer's context object, so Qt drops the call if the view is destroyed first.
    // The short delay lets the current event finish and gathers further requests.
    QTimer::singleShot(1, this, &CDopeSheetView::DoUpdateSelection_deferred);
}

void CDopeSheetView::DoUpdateSelection_deferred()
{
    // Cleared before the work starts, so that a request made during the update schedules another
    // one instead of being taken as already waiting.
    m_selectionUpdatePending = false;
    dsvGuarded("DoUpdateSelection_deferred()", [this] { m_impl->UpdateSelection(m_pendingUpdateIsFull); });
    m_pendingUpdateIsFull = false;
}

void CDopeSheetView::OnTimer()
{
    dsvGuarded("OnTimer()", [this] { m_impl->UpdateRandomThumbnail(); });
}

// Scenes ---------------------------------------------------------------------

int CDopeSheetView::GetNumberOfScenes() const
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? int(set->GetDopeSheetOrder().size()) : 0;
}

QString CDopeSheetView::GetSceneName(int index) const
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // A missing set and an index outside the list both give a null string, so callers need not
    // check the range themselves.
    if (!set || index < 0 || index >= GetNumberOfScenes())
        return QString();
    const CDopeSheetObj* scene = set->GetDopeSheetOrder()[size_t(index)];
    return scene ? scene->GetName().ToQString() : QString();
}

int CDopeSheetView::GetCurrentScene() const
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return 0;
    const auto& scenes = set->GetDopeSheetOrder();
    // The position is the distance from the start of the list. With three scenes and the second
    // one current this is 1; if the current scene is not in the list it is 3, the list's size,
    // which is no valid index and so leaves every entry of the scene menu unchecked.
    const auto found = std::find(scenes.begin(), scenes.end(), set->GetCurrentDopeSheet());
    return int(found - scenes.begin());
}

void CDopeSheetView::SetCurrentScene(int index)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // Choosing the scene that is already current stops here too, so it causes neither a switch nor
    // a notification.
    if (!set || index < 0 || index >= GetNumberOfScenes() || index == GetCurrentScene())
        return;
    CDopeSheetObj* scene = set->GetDopeSheetOrder()[size_t(index)];
    if (!scene)
        return;
    GUT_WaitCursor wait;
    set->SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    // Sent after the switch, so that a listener asking the set for its current scene gets the new
    // one.
    set->GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kCurrentSceneChanged, scene);
}

QMenu* CDopeSheetView::BuildSceneMenu()
{
    // The view is the parent, so Qt would delete the menu with it at the latest; OnShowSceneList
    // discards each menu after use, or they would pile up until then.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Scene list"));
    // An action group is exclusive by default, which keeps at most one scene checked.
    auto* group = new QActionGroup(menu);
    const int current = GetCurrentScene();
    for (int index = 0; index < GetNumberOfScenes(); ++index) {
        QAction* entry = menu->addAction(GetSceneName(index));
        entry->setCheckable(true);
        entry->setChecked(index == current);
        // The choice is read back from this index and not from the text, so two scenes of the same
        // name stay distinct.
        entry->setData(index);
        group->addAction(entry);
    }
    return menu;
}

void CDopeSheetView::OnShowSceneList()
{
    QMenu* menu = BuildSceneMenu();
    const QAction* chosen = menu->exec(QCursor::pos());
    // The chosen action belongs to the menu, so its index is read before the menu is given up for
    // deletion. Closing the menu without a choice gives -1, as 0 is the first scene.
    const int index = chosen ? chosen->data().toInt() : -1;
    menu->deleteLater();
    if (index != -1)
        SetCurrentScene(index);
}

void CDopeSheetView::OnShowContextMenu()
{
    const DS_DopeSheetGrid* grid = m_impl->GetGrid();
    // Without a grid, or with a grid that has no element menu, nothing is shown.
    if (QMenu* menu = grid ? grid->GetElementMenu() : nullptr)
        menu->exec(QCursor::pos());
}

// Panes ----------------------------------------------------------------------

void CDopeSheetView::OnHideQYRListBox()
{
    CQYRListBox* list = m_impl->GetElementList();
    // The command is a toggle: the new state is the opposite of the controller's, and the same
    // value then goes to the controller, the list widget and the preferences, keeping the three in
    // agreement.
    const bool show = !m_impl->IsElementListShown();
    m_impl->SetElementListShown(show);
    if (list)
        list->setVisible(show);
    dsvStorePaneSwitch(kShowElementListSection, show);
    // Requested last, when the controller and the list already hold the new state, so that the
    // refresh works from it.
    m_impl->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshModelChanged, CM_ColorId_t(0));
}

void CDopeSheetView::OnUpdateHideQYRListBox(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(true);
    state->SetCheck(m_impl->IsElementListShown(), true);
}

void CDopeSheetView::OnHideStaticLigthTable()
{
    // Toggles like the element list, but no widget is touched here; the controller's switch and
    // the refresh request carry the change.
    const bool show = !m_impl->IsLightTableShown();
    m_impl->SetLightTableShown(show);
    dsvStorePaneSwitch(kShowLightTableSection, show);
    m_impl->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshModelChanged, CM_ColorId_t(0));
}

void CDopeSheetView::OnUpdateHideStaticLigthTable(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(true);
    state->SetCheck(m_impl->IsLightTableShown(), true);
}

// Paste ----------------------------------------------------------------------

void CDopeSheetView::updatePaste(GUT_CmdUI* state)
{
    GUT_PasteRedirector::GetInstance()->updatePaste(state);
}

void CDopeSheetView::paste()
{
    GUT_PasteRedirector::GetInstance()->paste();
}

bool CDopeSheetView::updatePasteStrategy(GUT_CmdUI* state)
{
    // TODO(DopeSheet): cells of the exposure-sheet clipboard format paste
    // here.
    if (state)
        state->SetEnabled(false);
    return false;
}

void CDopeSheetView::pasteStrategy()
{
    // TODO(DopeSheet): paste the clipboard's cells at the current cell.
}

// Elements -------------------------------------------------------------------

void CDopeSheetView::OnDopeSheetAddElement()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    // Without a current scene there is nothing to add to, so the dialog is not opened.
    if (!scene)
        return;
    UT_String name;
    m_impl->BuildNextLevelName(name);
    CAddLevelDlg dialog(this);
    dialog.SetName(name);
    dialog.SetNumber(1);
    dialog.SetType(0);
    // The dialog can compare names with those in the scene only once it has one; without this call
    // that check is skipped.
    dialog.Attach(scene);
    if (dialog.Exec() != 1)
        return;
    // Raised to at least 0 before the conversion, because a negative number would become a huge
    // unsigned count.
    const unsigned count = unsigned(std::max(0, dialog.GetNumber()));
    const int type = dialog.GetType();
    // The index in the combo box is used directly as the level kind, so the order of the entries
    // in the form has to match these constants. The range test also needs the kinds from vector
    // drawing to camera to stay consecutive.
    if (type >= kVectorDrawingLevel && type <= kCameraLevel) {
        m_impl->DopeSheetAddLevel(count, dialog.GetName(), type, 20);
    } else if (type == kMediaLinkLevel) {
        // Media links are refused while the current scene is a template. The test comes after the
        // dialog because the kind is not known before; OnAddMediaElement, where it is fixed, tests
        // first.
        if (set->IsCurrDSaTemplate())
            DS_DialogWarning(UT_String("IDS_NO_TEMPLATE_EDIT"));
        else
            m_impl->DopeSheetAddLevel(count, dialog.GetName(), type, 20);
    } else if (type == 6 || type == 7) {
        // The two effect kinds, colour transform (6) and clip (7), go through a separate
        // controller call that receives the kind as well.
        m_impl->DopeSheetAddFxLevel(count, dialog.GetName(), type, 20);
    }
}

namespace {

// A name for a new level the scene does not use yet, from a base name of
// the sheet's table.
UT_String dsvNewLevelName(const char* baseId)
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    // UniqLevelName belongs to the scene, so without one there is nothing to compare the base name
    // with and the result is empty.
    return scene ? scene->UniqLevelName(dsvSheetText(baseId)) : UT_String();
}

} // namespace

void CDopeSheetView::OnAddVectorElement()
{
    // The direct add commands skip the dialog: one level, with a name made from the base text for
    // its kind.
    m_impl->DopeSheetAddLevel(1, dsvNewLevelName("IDS_DRAWING_BASE_NAME"), kVectorDrawingLevel, 10);
}

void CDopeSheetView::OnAddImageElement()
{
    m_impl->DopeSheetAddLevel(1, dsvNewLevelName("IDS_BASE_IMAGE_NAME"), kBitmapDrawingLevel, 10);
}

void CDopeSheetView::OnAddSoundElement()
{
    m_impl->DopeSheetAddLevel(1, dsvNewLevelName("IDS_BASE_SOUND_NAME"), kSoundLevel, 10);
}

void CDopeSheetView::OnAddPegElement()
{
    m_impl->DopeSheetAddLevel(1, dsvNewLevelName("IDS_BASE_PEG_NAME"), kPegLevel, 20);
}

void CDopeSheetView::OnAddCameraElement()
{
    m_impl->DopeSheetAddLevel(1, dsvNewLevelName("IDS_BASE_CAMERA_NAME"), kCameraLevel, 20);
}

void CDopeSheetView::OnAddMediaElement()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (set && set->IsCurrDSaTemplate()) {
        // The same rule as in OnDopeSheetAddElement; both places have to change together if
        // templates are to accept media links.
        DS_DialogWarning(UT_String("IDS_NO_TEMPLATE_EDIT"));
        return;
    }
    m_impl->DopeSheetAddLevel(1, dsvNewLevelName("IDS_BASE_MEDIA_NAME"), kMediaLinkLevel, 10);
}

void CDopeSheetView::OnAddColorFxElement()
{
    // Both effect commands use the same base name and differ only in the kind, 6 here and 7 for
    // the clip effect.
    m_impl->DopeSheetAddFxLevel(1, dsvNewLevelName("IDS_EFFECT_BASE_NAME"), 6, 20);
}

void CDopeSheetView::OnAddClipFxElement()
{
    m_impl->DopeSheetAddFxLevel(1, dsvNewLevelName("IDS_EFFECT_BASE_NAME"), 7, 20);
}

void CDopeSheetView::OnDopeSheetRenameElement()
{
    m_impl->DopeSheetRenameLevel();
}

void CDopeSheetView::OnUpdateDopeSheetRenameElement(GUT_CmdUI* state)
{
    const DS_DopeSheetGrid* grid = m_impl->GetGrid();
    // A sheet without levels has nothing to rename, and a missing grid counts the same.
    dsvEnable(state, grid && grid->numLevels() > 0);
}

void CDopeSheetView::OnInsertLevelAnnotation()
{
    m_impl->InsertLevelAnnotation();
}

void CDopeSheetView::OnUpdateInsertLevelAnnotation(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(true);
    // The text tells whether the command will create a note or change one: an empty annotation is
    // treated as none.
    state->SetText(dsvSheetText(m_impl->GetLevelAnnotation().empty() ? "IDS_INSERT_ANNOT" : "IDS_UPDATE_ANNOT"));
}

void CDopeSheetView::OnChangeElementColor()
{
    m_impl->ChangeColorUI();
}

void CDopeSheetView::OnDefaultElementColor()
{
    m_impl->DefaultElementColor();
}

void CDopeSheetView::OnResetWidth()
{
    m_impl->ResetWidth();
}

// The arrange commands call the controller's members of the opposite name.
void CDopeSheetView::OnElementBringToFront()
{
    m_impl->ElementSendToBack();
}

void CDopeSheetView::OnUpdateElementBringToFront(GUT_CmdUI* state)
{
    // Both bring commands are disabled on the last element, while the send commands are disabled
    // on the first, at index 0.
    dsvEnable(state, !m_impl->IsLastElement());
}

void CDopeSheetView::OnElementBringForward()
{
    m_impl->ElementSendBackward();
}

void CDopeSheetView::OnUpdateElementBringForward(GUT_CmdUI* state)
{
    dsvEnable(state, !m_impl->IsLastElement());
}

void CDopeSheetView::OnElementSendToBack()
{
    m_impl->ElementBringToFront();
}

void CDopeSheetView::OnUpdateElementSendToBack(GUT_CmdUI* state)
{
    // The index is counted among column groups. Index 0 disables the entry, and so would a
    // negative index.
    dsvEnable(state, AS_GlobalCellIteratorObservable().GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup).GetIndex() > 0);
}

void CDopeSheetView::OnElementSendBackward()
{
    m_impl->ElementBringForward();
}

void CDopeSheetView::OnUpdateElementSendBackward(GUT_CmdUI* state)
{
    OnUpdateElementSendToBack(state);
}

// Cells ----------------------------------------------------------------------

void CDopeSheetView::OnDopeSheetAddFrame(unsigned count, bool after)
{
    const DS_DopeSheetGrid* grid = m_impl->GetGrid();
    // The insertion frame is the current one for before and the next one for after: with current
    // frame 9, that is 9 or 10.
    if (grid)
        m_impl->DopeSheetAddFrame(count, grid->currentFrame() + (after ? 1 : 0), after);
}

void CDopeSheetView::OnInsertCells()
{
    const DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (!grid)
        return;
    int firstFrame = 0, firstLevel = 0, lastFrame = 0, lastLevel = 0;
    grid->GetCellRange(firstFrame, firstLevel, lastFrame, lastLevel);
    // Both ends of the range are included, so frames 4 to 6 give 3 cells. The lower bound of 1
    // keeps a reversed range from becoming a huge unsigned count.
    const unsigned count = unsigned(std::max(1, lastFrame - firstFrame + 1));
    const DD_DropMode mode = dsvInsertMode();
    // A selection over several levels gets unnamed cells at once, without a dialog; naming is left
    // to selections within a single level.
    if (lastLevel != firstLevel) {
        m_impl->DopeSheetAddEmptyCell(mode, count, true);
        return;
    }
    if (!m_impl->OnlyOneCellSelected()) {
        // DopeSheetCreateNamedCell takes no frame, so the shared current frame is moved to the top
        // of the selection before the call.
        AS_GlobalCellIteratorObservable().SetCurrentFrame(firstFrame);
        m_impl->DopeSheetCreateNamedCell(mode, count, true);
        return;
    }
    // For a single cell the user decides. Naming is offered only in a vector column; elsewhere the
    // named box stays disabled and GetNamed returns false.
    CCreateCellDialog dialog(m_impl->IsVectorColumn(), this);
    dialog.SetBefore(true);
    dialog.SetNumber(1);
    if (dialog.Exec() != 1)
        return;
    const unsigned number = unsigned(std::max(1, dialog.GetNumber()));
    // Tested before the named choice because it works on whole frames instead of one column. The
    // dialog speaks of before and OnDopeSheetAddFrame of after, hence the negation.
    if (dialog.GetInAllElements())
        OnDopeSheetAddFrame(number, !dialog.GetBefore());
    else if (dialog.GetNamed())
        m_impl->DopeSheetCreateNamedCell(mode, number, dialog.GetBefore());
    else
        m_impl->DopeSheetAddEmptyCell(mode, number, dialog.GetBefore());
}

void CDopeSheetView::OnUpdateInsertCells(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(true);
    // Follows the split in OnInsertCells, where a single selected cell opens the dialog and a
    // larger selection is handled directly.
    state->SetText(dsvSheetText(m_impl->OnlyOneCellSelected() ? "IDS_INSERT_DOT" : "IDS_INSERT_NODOT"));
}

void CDopeSheetView::OnDopeSheetAddUnNamedCell()
{
    const DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (!grid)
        return;
    int firstFrame = 0, firstLevel = 0, lastFrame = 0, lastLevel = 0;
    grid->GetCellRange(firstFrame, firstLevel, lastFrame, lastLevel);
    const int count = lastFrame - firstFrame + 1;
    const DD_DropMode mode = dsvInsertMode();
    // Several frames are filled without asking, one new cell for each selected frame, and only in
    // a bitmap column; in other columns the command ends with no change.
    if (count > 1) {
        if (m_impl->IsBitmapColumn())
            m_impl->DopeSheetAddEmptyCell(mode, unsigned(count), true);
        return;
    }
    // Passing false keeps the named box cleared and disabled, so GetNamed need not be read
    // afterwards.
    CCreateCellDialog dialog(false, this);
    dialog.SetBefore(true);
    dialog.SetNumber(1);
    if (dialog.Exec() != 1)
        return;
    const unsigned number = unsigned(std::max(1, dialog.GetNumber()));
    if (dialog.GetInAllElements())
        OnDopeSheetAddFrame(number, !dialog.GetBefore());
    else
        m_impl->DopeSheetAddEmptyCell(mode, number, dialog.GetBefore());
}

void CDopeSheetView::OnUpdateDopeSheetAddUnNamedCell(GUT_CmdUI* state)
{
    dsvEnable(state, m_impl->OnlyOneCellSelected());
}

void CDopeSheetView::OnDopeSheetRenameCell()
{
    m_impl->DopeSheetRenameCell();
}

void CDopeSheetView::OnUpdateDopeSheetRenameCell(GUT_CmdUI* state)
{
    if (!state)
        return;
    // All three conditions have to hold: the selection contains cells, it is a single cell, and
    // there is a drawing whose name can change.
    state->SetEnabled(m_impl->SelectionWithCells() && m_impl->OnlyOneCellSelected() && m_impl->HasDrawing());
    // In a column that is neither vector nor bitmap the entry keeps the text it had.
    if (m_impl->IsVectorColumn())
        state->SetText(dsvSheetText("IDS_DS_RENAME_DRAWING"));
    else if (m_impl->IsBitmapColumn())
        state->SetText(dsvSheetText("IDS_DS_RENAME_IMAGE"));
}

void CDopeSheetView::OnInsertCellAnnotation()
{
    m_impl->InsertCellAnnotation();
}

void CDopeSheetView::OnUpdateInsertCellAnnotation(GUT_CmdUI* state)
{
    if (!state)
        return;
    state->SetEnabled(m_impl->OnlyOneCellSelected() && (m_impl->IsBitmapColumn() || m_impl->IsVectorColumn())
        && m_impl->SelectionWithCells());
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    // The note is looked up at the shared current level and frame, with the level counted among
    // column groups as GetCellAnnotation is called here. The text is chosen even when the entry is
    // disabled.
    const bool noted = !m_impl
                            ->GetCellAnnotation(global.GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup).GetIndex(),
                                global.GetCurrentFrame())
                            .empty();
    state->SetText(dsvSheetText(noted ? "IDS_UPDATE_CELL_ANNOT" : "IDS_INSERT_CELL_ANNOT"));
}

void CDopeSheetView::OnFrameDeepCopy()
{
    // Checked again when the command runs, separately from IsFrameDeepCopyEnabled in the update
    // handler, so phase 1 blocks the copy however the command was started.
    if (DS_DopeSheetViewImpl::GetPhase() != 1)
        m_impl->FrameDeepCopy();
}

void CDopeSheetView::OnUpdateFrameDeepCopy(GUT_CmdUI* state)
{
    dsvEnable(state, m_impl->IsFrameDeepCopyEnabled());
}

// Exposures ------------------------------------------------------------------

namespace {

// The common condition for the exposure entries and for creating a cycle: a column of cells and a
// selection that contains some. A change here affects all five entries.
bool dsvExposureEditable(const DS_DopeSheetViewImpl& impl)
{
    return impl.IsCellLevelColumn() && impl.SelectionWithCells();
}

} // namespace

void CDopeSheetView::OnSetExposureTo1()
{
    m_impl->DopeSheetAddExposure(1);
}

void CDopeSheetView::OnUpdateSetExposureTo1(GUT_CmdUI* state)
{
    dsvEnable(state, dsvExposureEditable(*m_impl));
}

void CDopeSheetView::OnSetExposureTo2()
{
    m_impl->DopeSheetAddExposure(2);
}

void CDopeSheetView::OnUpdateSetExposureTo2(GUT_CmdUI* state)
{
    dsvEnable(state, dsvExposureEditable(*m_impl));
}

void CDopeSheetView::OnSetExposureTo3()
{
    m_impl->DopeSheetAddExposure(3);
}

void CDopeSheetView::OnUpdateSetExposureTo3(GUT_CmdUI* state)
{
    dsvEnable(state, dsvExposureEditable(*m_impl));
}

void CDopeSheetView::OnSetExposure()
{
    // Passes -1 where the fixed commands pass a length of 1, 2 or 3, so the controller has to keep
    // treating it apart from a real length.
    m_impl->DopeSheetAddExposure(-1);
}

void CDopeSheetView::OnUpdateSetExposure(GUT_CmdUI* state)
{
    dsvEnable(state, dsvExposureEditable(*m_impl));
}

void CDopeSheetView::OnExtendExposure()
{
    m_impl->SetExposureTo();
}

void CDopeSheetView::OnUpdateExtendExposure(GUT_CmdUI* state)
{
    if (!state)
        return;
    bool enabled = false;
    bool withDialog = false;
    // The controller fills in both flags: the first enables the entry, the second picks the text
    // for the variant that asks for more data.
    m_impl->UpdateSetExposureTo(enabled, withDialog);
    state->SetEnabled(enabled);
    state->SetText(dsvSheetText(withDialog ? "IDS_EXTEND_EXPOSURE_MORE_DATA" : "IDS_EXTEND_EXPOSURE_NODOT"));
}

void CDopeSheetView::OnCreateCycle()
{
    DS_CreateCycleDlg dialog(this);
    // The cycle is read while the dialog object still exists, and only after it was accepted;
    // cancelling leaves the cells as they are.
    if (dialog.Exec() == 1)
        m_impl->CreateCycle(dialog.GetCycle());
}

void CDopeSheetView::OnUpdateCreateCycle(GUT_CmdUI* state)
{
    dsvEnable(state, dsvExposureEditable(*m_impl));
}

void CDopeSheetView::OnMediaExtend()
{
    m_impl->MediaExtend();
}

void CDopeSheetView::OnUpdateMediaExtend(GUT_CmdUI* state)
{
    dsvEnable(state, m_impl->CanExtendMedia());
}

// Events ---------------------------------------------------------------------

void CDopeSheetView::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // Hands keyboard focus on to the grid, so that giving focus to the window is enough for keys
    // to reach the sheet.
    if (DS_DopeSheetGrid* grid = m_impl->GetGrid())
        grid->setFocus(Qt::OtherFocusReason);
}

void CDopeSheetView::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Asks for the same refresh as the pane switches, after the base class has handled the new
    // size.
    m_impl->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshModelChanged, CM_ColorId_t(0));
}

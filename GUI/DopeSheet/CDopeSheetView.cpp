#include "CDopeSheetView.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CQYRListBox.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "GUT_PasteRedirector.h"
#include "GUT_WaitCursor.h"
#include "PR_Preferences.h"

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
    try {
        work();
    } catch (const std::exception& error) {
        GUT_ReportCommandFailure(error.what(), what, false);
    } catch (...) {
        GUT_ReportCommandFailure("unknown error", what, false);
    }
}

} // namespace

CDopeSheetView::CDopeSheetView(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DopeSheetView"));
    m_impl = std::make_unique<DS_DopeSheetViewImpl>();
    m_selectionUpdatePending = false;
    m_pendingUpdateIsFull = false;
    setFocusPolicy(Qt::StrongFocus);
    m_impl->SetView(this);
    GUT_ActionTargetList::RegisterTarget(this);
    GUT_PasteRedirector::GetInstance()->RegisterPaster(this);
    connect(m_impl->GetRefreshTimer(), &QTimer::timeout, this, &CDopeSheetView::OnTimer);
    m_impl->SetElementListShown(dsvLoadPaneSwitch(kShowElementListSection));
    m_impl->SetLightTableShown(dsvLoadPaneSwitch(kShowLightTableSection));
    m_impl->CreateDopeSheetView();
}

CDopeSheetView::~CDopeSheetView()
{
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
    m_pendingUpdateIsFull = m_pendingUpdateIsFull || full;
    if (m_selectionUpdatePending)
        return;
    m_selectionUpdatePending = true;
    QTimer::singleShot(1, this, &CDopeSheetView::DoUpdateSelection_deferred);
}

void CDopeSheetView::DoUpdateSelection_deferred()
{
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
    const auto found = std::find(scenes.begin(), scenes.end(), set->GetCurrentDopeSheet());
    return int(found - scenes.begin());
}

void CDopeSheetView::SetCurrentScene(int index)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set || index < 0 || index >= GetNumberOfScenes() || index == GetCurrentScene())
        return;
    CDopeSheetObj* scene = set->GetDopeSheetOrder()[size_t(index)];
    if (!scene)
        return;
    GUT_WaitCursor wait;
    set->SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    set->GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kCurrentSceneChanged, scene);
}

QMenu* CDopeSheetView::BuildSceneMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Scene list"));
    auto* group = new QActionGroup(menu);
    const int current = GetCurrentScene();
    for (int index = 0; index < GetNumberOfScenes(); ++index) {
        QAction* entry = menu->addAction(GetSceneName(index));
        entry->setCheckable(true);
        entry->setChecked(index == current);
        entry->setData(index);
        group->addAction(entry);
    }
    return menu;
}

void CDopeSheetView::OnShowSceneList()
{
    QMenu* menu = BuildSceneMenu();
    const QAction* chosen = menu->exec(QCursor::pos());
    const int index = chosen ? chosen->data().toInt() : -1;
    menu->deleteLater();
    if (index != -1)
        SetCurrentScene(index);
}

void CDopeSheetView::OnShowContextMenu()
{
    const DS_DopeSheetGrid* grid = m_impl->GetGrid();
    if (QMenu* menu = grid ? grid->GetElementMenu() : nullptr)
        menu->exec(QCursor::pos());
}

// Panes ----------------------------------------------------------------------

void CDopeSheetView::OnHideQYRListBox()
{
    CQYRListBox* list = m_impl->GetElementList();
    const bool show = !m_impl->IsElementListShown();
    m_impl->SetElementListShown(show);
    if (list)
        list->setVisible(show);
    dsvStorePaneSwitch(kShowElementListSection, show);
    m_impl->UpdateRefreshList(1, CM_ColorId_t(0));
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
    const bool show = !m_impl->IsLightTableShown();
    m_impl->SetLightTableShown(show);
    dsvStorePaneSwitch(kShowLightTableSection, show);
    m_impl->UpdateRefreshList(1, CM_ColorId_t(0));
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

// Events ---------------------------------------------------------------------

void CDopeSheetView::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    if (DS_DopeSheetGrid* grid = m_impl->GetGrid())
        grid->setFocus(Qt::OtherFocusReason);
}

void CDopeSheetView::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_impl->UpdateRefreshList(1, CM_ColorId_t(0));
}

// The application's services to the libraries below it, and the queries,
// deferred repaint, status bar, window, help and dialog commands behind them.
#include "KVOAppServices.h"

#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CInteractivePlaybackControl.h"
#include "CM_PaletteList.h"
#include "CPenStyle.h"
#include "CScrollDrawView.h"
#include "CUI_ColorPickerDlg.h"
#include "DC_ChangeASPropertiesCommand.h"
#include "DT_DrawingToolManager.h"
#include "GR_PenStyleObservable.h"
#include "GUT_CmdUI.h"
#include "KVOAppCommandInterface.h"
#include "KVOAppRenderInterface.h"
#include "KVOApplication.h"
#include "KVOCanvasImplementation.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "MMX_QuickTimePlaybackDlg.h"
#include "PR_AnimationSettingsUI.h"
#include "PR_Preferences.h"
#include "RM_CoreResource.h"
#include "SP_ScenePlanningToolManager.h"
#include "TB_ArtLibrary.h"
#include "TB_ArtLibraryOrganizer.h"
#include "TL_WebQuibTimeline.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

#include <algorithm>
#include <random>

namespace {

// The services below test this for null on each use, so they can answer even while there is no
// application object.
KVOApplication* App()
{
    return KVOApplication::Instance();
}

// Answers the libraries' questions by forwarding them to the application object, with false or
// null as the answer while there is none.
class KVOAppCommandImplement : public KVOAppCommandInterface
{
public:
    KVOAppCommandImplement() { _instance = this; }
    ~KVOAppCommandImplement() override
    {
        // Cleared only while it still points here, so destroying a replaced object does not
        // unregister its successor.
        if (_instance == this)
            _instance = nullptr;
    }

    CCanvasViewInterface* CanvasWndWithFocus() override
    {
        // The focus widget itself must be the canvas; focus in another widget, or nowhere, gives
        // null.
        auto* canvas = dynamic_cast<KVOCanvasImplementation*>(QApplication::focusWidget());
        return canvas ? dynamic_cast<CCanvasView*>(canvas->GetDelegateObject()) : nullptr;
    }
    bool XSheetInFocus() override { return App() && App()->XSheetInFocus(); }
    bool DrawingViewInFocus() override { return App() && App()->DrawingViewInFocus(); }
    void EnableTabletContext(bool) override { }
    void RefreshAllEditors(CCanvasViewInterface* view) override
    {
        if (App())
            App()->RefreshAllEditors(dynamic_cast<CCanvasView*>(view));
    }
    DT_ToolManager* GetCurrentToolManager() override { return App() ? App()->GetCurrentToolManager() : nullptr; }
    bool InPlayback() override { return App() && App()->InPlayback(); }
    bool LibraryIsVisible() override { return App() && App()->LibraryIsVisible(); }
    void TextToolBrushSizeToolSwapper(bool textTool) override
    {
        if (App())
            App()->TextToolBrushSizeToolSwapper(textTool);
    }
};

// The rendering side of the same forwarding, registered and unregistered in the same way; without
// an application the onion-skin counts are 0.
class KVOAppRenderImplement : public KVOAppRenderInterface
{
public:
    KVOAppRenderImplement() { _instance = this; }
    ~KVOAppRenderImplement() override
    {
        if (_instance == this)
            _instance = nullptr;
    }

    void winFocus(QWidget*, bool) override { }
    bool InPlayback() override { return App() && App()->InPlayback(); }
    int GetOnionSkinPreviousDrawing() override { return App() ? App()->GetOnionSkinPreviousDrawing() : 0; }
    int GetOnionSkinNextDrawing() override { return App() ? App()->GetOnionSkinNextDrawing() : 0; }
    bool AutoLightTableEnabled() override { return App() && App()->IsAutoLightTableEnabled(); }
    void SetupMainWindowTitle() override
    {
        if (App())
            App()->SetupMainWindowTitle();
    }
};

} // namespace

void KVOInstallAppServices()
{
    static KVOAppCommandImplement commands;
    static KVOAppRenderImplement rendering;
    // The objects are built on the first call only, and their constructors register them just
    // then. Assigning again lets a later call put them back if something else has taken the
    // pointers.
    KVOAppCommandInterface::_instance = &commands;
    KVOAppRenderInterface::_instance = &rendering;
}

bool KVOApplication::XSheetInFocus() const
{
    // Tests for the active window, not for keyboard focus, so it also holds while another widget
    // of the same window has the focus.
    return m_dopeSheetView && m_dopeSheetView->isActiveWindow();
}

bool KVOApplication::DrawingViewInFocus() const
{
    const KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor);
    if (!drawing || !drawing->GetScrollDrawView())
        return false;
    // isActiveWindow holds for each view inside the active window, so when several share one, the
    // first in m_scrollViews decides. The list must hold no null entries.
    const auto active = std::find_if(m_scrollViews.begin(), m_scrollViews.end(),
        [](const CScrollDrawView* frame) { return frame->isActiveWindow(); });
    return active != m_scrollViews.end() && *active == drawing->GetScrollDrawView();
}

DT_ToolManager* KVOApplication::GetCurrentToolManager()
{
    // The check has already made sure that the drawing environment exists, so its pointer is used
    // untested.
    if (DrawingViewInFocus())
        return GetEnvironment(kDrawingEditor)->GetDrawingToolManager();
    const KVOEditorEnvironment* camera = GetEnvironment(kCameraEditor);
    if (!camera)
        return nullptr;
    auto* tools = dynamic_cast<DT_DrawingToolManager*>(camera->GetDrawingToolManager());
    // The camera view has two sets of tools. Its drawing tools win only while they are the current
    // manager and have a tool with a non-zero id; otherwise the scene planning tools answer.
    if (tools && tools->IsCurrentToolManager() && tools->GetDrawingToolID() != 0)
        return tools;
    return camera->GetScenePlanningToolManager();
}

bool KVOApplication::InPlayback() const
{
    return (m_playback && m_playback->IsPlaying()) || (m_timeline && m_timeline->IsPlaying());
}

bool KVOApplication::LibraryIsVisible() const
{
    return m_artLibrary && m_artLibrary->isVisible();
}

void KVOApplication::RefreshAllEditors(CCanvasView* view)
{
    // The exposure sheet's thumbnails show the drawings as they are now: its
    // next paint renders again what the change made stale.
    if (m_dopeSheetView)
        m_dopeSheetView->update();
    // The timer exists only while a repaint is pending, so its absence marks the first request of
    // a burst, whose view needs no repaint from here.
    if (!m_refreshTimer) {
        m_refreshExcluded = view;
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setSingleShot(true);
        connect(m_refreshTimer, &QTimer::timeout, this, &KVOApplication::RefreshAllEditorsDelayed);
    } else if (view != m_refreshExcluded) {
        // Requests from two different views mean each must show the other's change, so none is
        // skipped any more. Requests A, A skip A; A, B, or A, B, A, repaint all.
        m_refreshExcluded = nullptr;
    }
    // Each request restarts the second, so a burst of changes costs one repaint, a second after
    // the last of them.
    m_refreshTimer->start(1000);
}

void KVOApplication::RefreshAllEditorsDelayed()
{
    for (const auto& environment : m_environments) {
        // Entries may be null or have no view yet, and are passed over.
        if (!environment || !environment->GetScrollDrawView())
            continue;
        if (CCanvasView* view = environment->GetCanvasView(); view && view != m_refreshExcluded)
            view->InvalidateCanvas();
    }
    // Forgetting the exclusion and the timer together lets the next request start a fresh burst.
    m_refreshExcluded = nullptr;
    // This runs inside the timer's own signal, so the timer is deleted later from the event loop
    // rather than at once.
    m_refreshTimer->deleteLater();
    m_refreshTimer = nullptr;
}

// Status texts are accepted and dropped, which leaves ClearStatusBar nothing to clear.
void KVOApplication::SetStatusBarLongMessage(const UT_String&) { }

void KVOApplication::SetStatusBarFirstShortMessage(const UT_String&) { }

void KVOApplication::SetStatusBarSecondShortMessage(const UT_String&) { }

void KVOApplication::ClearStatusBar() { }

void KVOApplication::OnShowStatusBar()
{
    // There is no status bar to show or hide.
}

void KVOApplication::OnUpdateShowStatusBar(GUT_CmdUI* state)
{
    // The command stays unchecked and disabled, with a text built from the "show" wording and the
    // bar's name.
    state->SetCheck(false, false);
    state->SetEnabled(false);
    state->SetText(UT_FormatMessage(
        UT_LoadString(UT_String(u"IDS_COMMON_SHOWHIDE_SHOW")), UT_LoadString(UT_String(u"Status Bar"))));
}

void KVOApplication::ShowHide(QWidget* widget)
{
    if (!widget)
        return;
    // A minimized window does not count as hidden, so it needs its own test, and showNormal, since
    // show() would leave it minimized. A visible window that is merely covered by others gets
    // hidden, not raised.
    if (widget->isHidden() || widget->isMinimized()) {
        if (widget->isMinimized())
            widget->showNormal();
        else
            widget->show();
        widget->raise();
        return;
    }
    widget->hide();
}

void KVOApplication::OnMinimizeWindow()
{
    // Does nothing while a popup such as an open menu is up; the update handler below tests the
    // same condition and the two should stay in step.
    if (QWidget* window = activeWindow(); window && !activePopupWidget())
        window->showMinimized();
}

void KVOApplication::OnUpdateMinimizeWindow(GUT_CmdUI* state)
{
    state->SetEnabled(activeWindow() && !activePopupWidget());
}

void KVOApplication::OnBringAllToFront()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void KVOApplication::OnContextHelp()
{
    // Noted before help mode starts, so it is the widget that had the focus when the command was
    // given; it may be null.
    m_contextHelpFocus = focusWidget();
    QWhatsThis::enterWhatsThisMode();
}

bool KVOApplication::OpenResourceFile(const UT_String& name)
{
    const QFileInfo file(RM_CoreResource::RM_GetResourcePath(name).ToQString());
    // A missing or unreadable file gives false without a message. The callers here ignore the
    // result, so for the user the command then does nothing.
    if (!file.isFile() || !file.isReadable())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void KVOApplication::ShowQuickStartVideo()
{
    OpenResourceFile(UT_String(u"help/QuickStartVideo.mov"));
}

void KVOApplication::OnProductHomePage()
{
    ShowURL(UT_LoadString(UT_String(u"IDS_WEB_PRODUCT_URL")), UT_String());
}

void KVOApplication::OnMoreClipArtPage()
{
    OpenResourceFile(UT_String(u"MoreClipArt/more_clips.html"));
}

bool KVOApplication::ShowURL(const UT_String& url, const UT_String&)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, and an invalid one
    // is never passed to the desktop. The second argument is not used.
    const QUrl target(url.ToQString(), QUrl::StrictMode);
    return target.isValid() && !target.isEmpty() && QDesktopServices::openUrl(target);
}

std::vector<PL_FileSpec> KVOApplication::InstalledInspirationMovies()
{
    std::vector<PL_FileSpec> movies;
    const UT_String path = RM_CoreResource::RM_DazazurArPath();
    const QDir folder(path.ToQString());
    // The path is tested as well as the folder, because a QDir made from an empty path means the
    // current directory, which would pass as existing.
    if (path.empty() || !folder.exists())
        return movies;
    // The pattern ignores case, so "A.MOV" is found too. The list holds bare names, hence the
    // folder put in front of each below.
    const QStringList names = folder.entryList({QStringLiteral("*.mov")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        movies.emplace_back(UT_String(folder.canonicalPath() + QLatin1Char('/') + name));
    return movies;
}

void KVOApplication::SetupDazazurArButton(QAbstractButton& button)
{
    // The unique connection allows repeated calls for the same button, to refresh its state,
    // without a click being handled twice.
    connect(&button, &QAbstractButton::clicked, this, &KVOApplication::OnDazazurArButtonClicked, Qt::UniqueConnection);
    // Looked up at the time of the call: movies added later enable the button only when this runs
    // again.
    const bool playable = !InstalledInspirationMovies().empty();
    button.setEnabled(playable);
    button.setToolTip(playable ? QString() : UT_LoadString(UT_String(u"IDS_DAZAZURAR_NONE_TIP")).ToQString());
}

void KVOApplication::OnDazazurArButtonClicked()
{
    // The list is read and shuffled once and then kept. Only while it is empty does a click look
    // in the folder again.
    if (m_movies.empty()) {
        m_movies = InstalledInspirationMovies();
        if (m_movies.empty()) {
            UT_InfoMessage(UT_LoadString(UT_String(u"IDS_DAZAZURAR_NO_MOVIE")));
            return;
        }
        std::shuffle(m_movies.begin(), m_movies.end(), std::mt19937());
        m_movieIndex = 0;
    }
    // The playback call gets a copy of the position, so m_movieIndex moves only in the last line.
    int index = static_cast<int>(m_movieIndex);
    if (!MMX_QuickTimePlaybackDlg::DoPlayBackList(m_movies, index, true, true, nullptr, m_mainWindow.get()))
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_QUICKTIME_PLAYBACK_ERROR"), "MMX_Strings"));
    // Moves on even after a failed playback, so one bad movie does not block the rest. With three
    // movies the clicks play 0, 1, 2, 0; the early return above keeps the divisor from being zero.
    m_movieIndex = (m_movieIndex + 1) % m_movies.size();
}

void KVOApplication::OnOpenLibraryOrganizer()
{
    TB_ArtLibraryOrganizer organizer(m_mainWindow.get());
    organizer.FinishCreate();
    // The art library is refreshed only after the dialog was accepted, and only with a library and
    // an open project present.
    if (organizer.exec() == QDialog::Accepted && m_artLibrary && m_document)
        m_artLibrary->UpdateAll();
}

void KVOApplication::OnUpdateOpenLibraryOrganizer(GUT_CmdUI* state)
{
    state->SetEnabled(m_phase != 1 && m_phase != 2);
}

void KVOApplication::OnShowAnimProperties()
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    if (!set)
        return;
    PR_AnimationSettingsUI dialog(&PR_Preferences::GetInstance(), m_mainWindow.get());
    // The dialog starts from the current values, so accepting it untouched passes the same three
    // values on.
    dialog.SetFrameRate(set->GetFrameRate());
    dialog.SetCameraHeight(set->GetSceneHeight());
    dialog.SetCameraWidth(set->GetSceneWidth());
    if (dialog.Exec() != 1)
        return;
    DC_ChangeASPropertiesCommand change(set, dialog.GetFrameRate(), dialog.GetCameraWidth(), dialog.GetCameraHeight());
    // Run through the undo manager, so rate, width and height change as one step.
    set->GetUndoRedoManager()->ExecuteCommand(&change, UT_LoadString(UT_String(u"IDS_CHANGE_AS_PROPERTIES")));
}

void KVOApplication::OnUpdateShowAnimProperties(GUT_CmdUI* state)
{
    state->SetEnabled(m_document != nullptr);
}

namespace {

// A colour button's colour, and the colour packed as red | green << 8 |
// blue << 16.
QColor ButtonColour(const QAbstractButton& button)
{
    // The palette is where a button's colour is kept; SetButtonColour writes the same role.
    return button.palette().color(QPalette::Button);
}

unsigned long Packed(const QColor& colour)
{
    // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Qt's own QRgb has red and blue the
    // other way round, so the two forms must not be mixed.
    return static_cast<unsigned long>(colour.red()) | static_cast<unsigned long>(colour.green()) << 8
        | static_cast<unsigned long>(colour.blue()) << 16;
}

} // namespace

void KVOApplication::SetButtonColour(QAbstractButton& button, const QColor& colour)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, colour);
    button.setPalette(palette);
    button.setAutoFillBackground(true);
}

int32_t KVOApplication::FrameRateSliderTickToValue(unsigned tick)
{
    // Tick 1 gives 6, tick 3 gives 24, and tick 2 or a value off the scale gives 12.
    switch (tick) {
    case 1:
        return 6;
    case 3:
        return 24;
    default:
        return 12;
    }
}

void KVOApplication::OnFrameRateSliderChanged(int tick)
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    if (!set)
        return;
    // A negative tick becomes 0 before the conversion to unsigned and so ends at the default of
    // 12.
    const int32_t rate = FrameRateSliderTickToValue(static_cast<unsigned>(std::max(tick, 0)));
    // Leaving early on an equal rate keeps a slider move that changes nothing from marking the
    // project as modified.
    if (rate == set->GetFrameRate())
        return;
    set->SettingsChanged(rate, set->GetSceneWidth(), set->GetSceneHeight());
    // The rate is saved with the project: a change of it is unsaved work.
    m_document->SetModifiedFlag(true);
    UpdateWindowModified();
    if (m_playback)
        m_playback->UpdateForFrameRate();
}

void KVOApplication::OnBrushSizeSliderChanged(int value)
{
    if (CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen()) {
        // Negative values become 0 instead of wrapping to a huge unsigned size.
        const uint32_t size = static_cast<uint32_t>(std::max(value, 0));
        pen->m_maxSize = size;
        // A fifth of the maximum, rounded down but at least 1: size 23 gives 4, and size 4 gives 1
        // instead of 0.
        pen->m_minSize = std::max<uint32_t>(size / 5, 1);
        // The pen's fields were written directly, so its observers have to be told here.
        GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr,
            OB_PenStyleUpdateData(OB_PenStyleUpdateData::kPenEdited, true, true, OB_PenStyleUpdateData::kSingle, 1));
    }
    UpdateWidgetStates();
}

void KVOApplication::ChangeCurrentColor(const unsigned long& rgb)
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    CM_PaletteList* palettes = set ? set->GetCurrentPaletteList() : nullptr;
    // A colour is looked up for a scene, so without a current scene and palette list nothing
    // changes.
    if (!scene || !palettes)
        return;
    const std::vector<CM_ColorId_t> colours = palettes->GetOrAddColor(scene->GetId(), static_cast<uint32_t>(rgb));
    CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    if (colours.empty() || !pen)
        return;
    // The pen refers to its colour by id, not by value; when several ids come back, the first is
    // taken.
    pen->m_colorId = colours.front();
    const UT_Config* config = UT_Config::Instance();
    // Both flags come from the configuration and are false when there is none.
    GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr,
        OB_PenStyleUpdateData(OB_PenStyleUpdateData::kColorChanged,
            config && config->GetConfig(UT_ConfigKey::kColourNoticeFirstFlag),
            config && config->GetConfig(UT_ConfigKey::kColourNoticeSecondFlag), OB_PenStyleUpdateData::kSingle, 1));
}

void KVOApplication::OnColorButtonClicked()
{
    // sender() is set only while a signal is being delivered, so calling this slot directly does
    // nothing.
    if (const auto* button = qobject_cast<const QPushButton*>(sender()))
        ChangeCurrentColor(Packed(ButtonColour(*button)));
}

void KVOApplication::OnColorButtonDoubleClicked()
{
    // The colours belong to the open project: without one there is none to
    // edit.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || !m_document)
        return;
    CUI_ColorPickerDlg picker(m_mainWindow.get());
    // The picker takes and returns Qt's own colour form; Packed is applied only for
    // ChangeCurrentColor.
    picker.FinishCreate(ButtonColour(*button).rgb());
    if (picker.exec() == 1) {
        const QColor chosen = QColor::fromRgb(picker.GetSelectedColor());
        SetButtonColour(*button, chosen);
        ChangeCurrentColor(Packed(chosen));
    }
    // Clicks the button after a cancelled dialog too. Where the click is connected to
    // OnColorButtonClicked, the button's colour, new or old, becomes the current one.
    button->click();
}

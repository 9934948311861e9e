#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetId.h"
#include "AS_DopeSheetUpdateData.h"
#include "CDopeSheetView.h"
#include "FUI_FontTabDlg.h"
#include "KVODocument.h"
#include "PL_FilePath.h"
#include "RM_GuiResource.h"
#include "SPO_SettingsMgr.h"
#include "UI_Accelerators.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class CAnimationSetObj;
class EX_ExportDialogInterface;
class EX_ExporterBase;
class GUT_LanguageMenuHandler;
class GUT_SkinMenuHandler;
class GUT_TutorialsMenuHandler;
class SU_IntroductionDlg;
class CCanvasView;
class CInteractivePlaybackControl;
class CScrollDrawView;
class DT_DrawingToolManager;
class QTimer;
class DT_ToolManager;
class GUT_CmdUI;
class KVOEditorEnvironment;
class QAbstractButton;
class QColor;
class SP_ScenePlanningToolManager;
class KVOMainWindow;
class TB_ArtLibrary;
class TL_DockWindow;
class TL_QTDockWnd;
class TL_TimelineCommandHandlerQT;
class TL_WebQuibTimeline;
class KVO_AcceleratorHandler;
class KVO_RecentFileList;
class QMenu;
class QSessionManager;
class QStyle;
class QSplashScreen;

// A start-up failure whose reason the user has already been shown.
class KVOStartUpFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one application object: it starts the program step by step in its
// constructor, owns the menu bar, main window, action table, shortcut
// handler and recent-file list for the whole run and the working document
// while one is open, and refuses to quit over unsaved work.
class KVOApplication : public QApplication,
                       public AS_DopeSheetObserverInterface,
                       public AS_CellIteratorObserverInterface
{
    Q_OBJECT

public:
    // 0 while no user level is chosen (welcome screen), 1 to 3 the levels.
    using Phase = int;

    // The toolkit takes the options it knows from the command line first;
    // of what it leaves, a second argument "layout" starts edit-layout mode,
    // any argument starting with "-style" asks for the style-sheet editor,
    // the first other argument not starting with "-" is the file to open,
    // and the rest is ignored. Throws KVOStartUpFailure, after telling the
    // user why, when the program cannot start.
    KVOApplication(int& argc, char** argv);
    ~KVOApplication() override;

    // The running application object, or null.
    static KVOApplication* Instance();

    bool eventFilter(QObject* object, QEvent* event) override;

    virtual void InitFor(const PL_FileSpec& file);
    virtual void SetPhase(Phase phase);
    Phase GetPhase() const { return m_phase; }
    virtual void TextToolBrushSizeToolSwapper(bool textTool);
    // The product's export dialog for these exporters; the caller owns it.
    virtual EX_ExportDialogInterface* CreateExportDialog(
        const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* set, QWidget* parent)
        = 0;
    virtual QWidget* CreateWelcomeScreen(QWidget* parent);
    virtual void CreateProjectFromWelcomeScreen();
    virtual bool SaveColorPots(const UT_String& path);
    virtual bool RestoreColorPots(const UT_String& path);

    // True while keyboard shortcuts must not run: a text field has the focus,
    // a modal window, a file dialog or a popup is open.
    bool GetPreventShortcuts() const;

    // Reads the action definition file into the action table and creates the
    // shortcut handler.
    void LoadActions(const UT_String& file);
    // Fills the menu bar from the menu definition file of the current state
    // (no document: the welcome screen's; else the phase's), in the fixed
    // menu order.
    void BuildMenus();
    // The nine menus in the order they always take.
    static const std::vector<UT_String>& MenuOrder();

    // Closes the working document, asking first whether to save unsaved
    // changes when `ask` is set; false when the user cancelled or the save
    // failed, and the document stays open.
    bool CloseWorkingDoc(bool ask);
    // A request from the system to open files: the first one opens (at once
    // once started, else as the first action). Dropped while a modal or popup
    // window is open.
    void DoOpenDocument(const std::vector<PL_FileSpec>& files);
    // The first action of the run on a 0 ms timer: the launch file when there
    // is one, else by the start-up preference (0 project wizard, 1 last
    // project, 2 open dialog, 3 new-project wizard, 4 new project then the
    // introduction; other values nothing). True when that action makes a
    // document, which builds its own menus.
    bool ScheduleFirstAction(int startup);

    // What the program takes from the command line the toolkit left
    // (the program's name first).
    struct CommandLine
    {
        bool editLayout = false;
        bool styleSheetEditor = false;
        // Absolute; empty when no file was named.
        QString file;
    };
    static CommandLine ParseCommandLine(const QStringList& arguments);

    // The language chosen among the program's localisations: the first of
    // the user's languages that the program has, else its first
    // localisation; empty when it has none.
    static UT_String ChooseLanguage(const QStringList& userLanguages, const QStringList& localisations);

    // The document's GUI: built once the document's animation set exists,
    // torn down when the document goes.
    void OnNewDocument();
    void OnCloseDocument();
    enum EditorKind
    {
        kDrawingEditor = 0,
        kCameraEditor,
        kTopEditor,
        kSideEditor
    };
    KVOEditorEnvironment* GetEnvironment(EditorKind kind) const;
    const std::vector<CScrollDrawView*>& GetScrollDrawViews() const { return m_scrollViews; }
    void CreateEditorsView(KVOEditorEnvironment* environment);
    void DeleteEditorsView(KVOEditorEnvironment* environment);
    void CreateTimelineView();
    void DeleteTimelineView();
    void CreateDopeSheetView();
    void CreateFontDialog();
    void CreateArtLibrary();
    void DeleteArtLibrary();
    virtual void SetupWidgetStates();
    virtual void SetupColorUI();
    void UpdateWidgetStates();
    void UpdateGUI();
    // The application's name, and the project's after it; marked while the
    // project has unsaved changes.
    void SetupMainWindowTitle();
    // Marks the window while the working document has unsaved changes.
    void UpdateWindowModified();
    // The frame rate of a frame-rate slider tick: 6, 12 or 24, else 12.
    static int32_t FrameRateSliderTickToValue(unsigned tick);
    // Makes the colour (red | green << 8 | blue << 16) the current pen's,
    // adding it to the project's palette when no colour of it is there.
    void ChangeCurrentColor(const unsigned long& rgb);
    static void SetButtonColour(QAbstractButton& button, const QColor& colour);
    // The central frame the layout was built in; null without a document.
    QWidget* GetLayoutRoot() const { return m_layoutRoot; }
    TL_WebQuibTimeline* GetTimeline() const { return m_timeline; }
    // The dock window holding the timeline; null without a project.
    TL_QTDockWnd* GetTimelineDock() const;
    CDopeSheetView* GetDopeSheetView() const { return m_dopeSheetView; }
    FUI_FontTabDlg* GetFontPanel() const { return m_fontPanel; }
    SPO_SettingsMgr* GetSceneSettings() const { return m_sceneSettings; }
    TB_ArtLibrary* GetTemplateBrowser() const { return m_artLibrary; }
    // The open document's playback control; null without a document.
    CInteractivePlaybackControl* GetInteractivePlaybackControl() const { return m_playback; }

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    // What the tools and drawing code ask of the application.
    bool XSheetInFocus() const;
    bool DrawingViewInFocus() const;
    DT_ToolManager* GetCurrentToolManager();
    bool InPlayback() const;
    bool LibraryIsVisible() const;
    bool IsAutoLightTableEnabled() const { return m_autoLightTable; }
    // What the renderers show of the onion skin: the counts while it is on,
    // 0 while it is off.
    int GetOnionSkinPreviousDrawing() const { return m_onionSkin ? m_onionPrevious : 0; }
    int GetOnionSkinNextDrawing() const { return m_onionSkin ? m_onionNext : 0; }
    bool IsOnionSkinOn() const { return m_onionSkin; }
    bool IsStaticLightTableOn() const { return m_staticLightTable; }
    // Takes the onion skin's state and counts from the rendering
    // preferences and redraws the editors when it shows.
    void UpdateOnionSkinSettings();
    // Hands the canvas slot (toolkit form, "1OnResetCanvasZoom()") to the
    // first shown editor's canvas view that has it; false when none took
    // it.
    bool SendSlotToEditor(const char* slot);
    // The playback control's calls as playback starts and stops.
    void OnInteractivePlaybackStart();
    void OnInteractivePlaybackStop();
    bool DoScrollDrawViewHaveToolBar() const { return false; }
    // Repaints every shown editor but `view` once no request came for a
    // second; a request from another view repaints them all.
    void RefreshAllEditors(CCanvasView* view);
    // The pending repaint's timer; null while none is pending.
    QTimer* GetRefreshTimer() const { return m_refreshTimer; }
    // This product has no status bar: the messages go nowhere.
    void SetStatusBarLongMessage(const UT_String& text);
    void SetStatusBarFirstShortMessage(const UT_String& text);
    void SetStatusBarSecondShortMessage(const UT_String& text);
    void ClearStatusBar();
    // Shows a hidden or minimised widget in front, hides a visible one.
    static void ShowHide(QWidget* widget);
    // Opens the URL with the desktop's default application.
    bool ShowURL(const UT_String& url, const UT_String& unused);

    UI_Accelerators& GetAccelerators() { return m_accelerators; }
    KVOMainWindow* GetMainWindow() const { return m_mainWindow.get(); }
    QMenuBar* GetMenuBar() const { return m_menuBar; }
    KVO_RecentFileList* GetRecentFileList() const { return m_recentFiles; }
    KVODocument* GetWorkingDocument() const { return m_document; }
    const PL_FileSpec& GetLaunchFile() const { return m_launchFile; }
    const UT_String& GetLanguageName() const { return m_languageName; }
    bool IsEditLayoutMode() const { return m_editLayout; }
    bool IsStyleSheetEditorAsked() const { return m_styleSheetEditor; }
    bool IsStartUpFinished() const { return m_startUpFinished; }
    // The introduction dialog made last, while it lives.
    SU_IntroductionDlg* GetIntroductionDlg() const;

public Q_SLOTS:
    // The quit command and the system's quit request: refused while a modal
    // or popup window is open or when closing the document is refused.
    void OnQuit();
    virtual void OnHelp();
    void OnAppAbout();
    void OnShowPreferences();
    void OnShowStatusBar();
    void OnUpdateShowStatusBar(GUT_CmdUI* state);
    void OnMinimizeWindow();
    void OnUpdateMinimizeWindow(GUT_CmdUI* state);
    void OnBringAllToFront();
    void OnContextHelp();
    virtual void ShowQuickStartVideo();
    void OnProductHomePage();
    void OnMoreClipArtPage();
    void OnDazazurArButtonClicked();
    void OnOpenLibraryOrganizer();
    void OnUpdateOpenLibraryOrganizer(GUT_CmdUI* state);
    void OnShowAnimProperties();
    void OnUpdateShowAnimProperties(GUT_CmdUI* state);
    void OnFrameRateSliderChanged(int value);
    void OnBrushSizeSliderChanged(int value);
    void OnColorButtonClicked();
    void OnColorButtonDoubleClicked();
    void OnBkgImageImport();
    void OnUpdateBkgImageImport(GUT_CmdUI* state);
    void OnShowHideBkg();
    void OnUpdateShowHideBkg(GUT_CmdUI* state);
    virtual void OnAppExport();
    void OnUpdateAppExport(GUT_CmdUI* state);
    void OnPdfDrawingExport();
    void OnUpdatePdfDrawingExport(GUT_CmdUI* state);
    void OnPrintCurrentFrame();
    void OnUpdatePrintCurrentFrame(GUT_CmdUI* state);
    void OnQuickFlashExport();
    void OnUpdateQuickFlashExport(GUT_CmdUI* state);

    // Stepping through the scene, the tool managers' zoom and grabber
    // tools, the canvas zoom, the next user level and a few view
    // preferences (KVOViewCommands.cpp).
    void OnGlobalNextFrame();
    void OnUpdateGlobalNextFrame(GUT_CmdUI* state);
    void OnGlobalPrevFrame();
    void OnUpdateGlobalPrevFrame(GUT_CmdUI* state);
    void OnGlobalNextDrawing();
    void OnGlobalPrevDrawing();
    void OnGlobalNextLevel();
    void OnGlobalPrevLevel();
    void OnGlobalNextDopeSheetLevel();
    void OnGlobalPrevDopeSheetLevel();
    void OnGoToNextLevel();
    void OnUpdateGoToNextLevel(GUT_CmdUI* state);
    void OnFlipLoopPlayStop();
    void OnUpdateFlipLoopPlayStop(GUT_CmdUI* state);
    void OnPlayMovie();
    void OnUpdatePlayMovie(GUT_CmdUI* state);
    void OnSPPlayScene();
    void OnUpdateSPPlayScene(GUT_CmdUI* state);
    void OnDMPlaySceneAll();
    void OnUpdateDMPlaySceneAll(GUT_CmdUI* state);
    void OnDMPlaySceneSelection();
    void OnUpdateDMPlaySceneSelection(GUT_CmdUI* state);
    void OnZoomTool();
    void OnUpdateZoomTool(GUT_CmdUI* state);
    void OnGrabberTool();
    void OnUpdateGrabberTool(GUT_CmdUI* state);
    void OnCycleZoom();
    void OnResetCanvasTransform();
    void OnResetCanvasZoom();
    void OnCanvasZoomOut();
    void OnCanvasZoomIn();
    void OnShowOutlineOnSelection();
    void OnUpdateShowOutlineOnSelection(GUT_CmdUI* state);
    void OnSnapLastKeyFrame();
    void OnUpdateSnapLastKeyFrame(GUT_CmdUI* state);
    void OnEditVelocity();
    void OnUpdateEditVelocity(GUT_CmdUI* state);
    void OnTracing();
    void OnUpdateTracing(GUT_CmdUI* state);
    virtual void OnEditCurrentColor();

    // The onion skin and the light tables (KVOOnionSkinCommands.cpp).
    void OnTurnOnOffOnion();
    void OnUpdateTurnOnOffOnion(GUT_CmdUI* state);
    void OnTurnOnOffOnionMenu();
    void OnUpdateTurnOnOffOnionMenu(GUT_CmdUI* state);
    void OnAutoLightTable();
    void OnUpdateAutoLightTable(GUT_CmdUI* state);
    void OnAutoLightTableMenu();
    void OnUpdateAutoLightTableMenu(GUT_CmdUI* state);
    void OnSltOnOff();
    void OnUpdateSltOnOff(GUT_CmdUI* state);
    void OnNextDrawingNone();
    void OnUpdateNextDrawingNone(GUT_CmdUI* state);
    void OnNextDrawingOne();
    void OnUpdateNextDrawingOne(GUT_CmdUI* state);
    void OnNextDrawingTwo();
    void OnUpdateNextDrawingTwo(GUT_CmdUI* state);
    void OnNextDrawingThree();
    void OnUpdateNextDrawingThree(GUT_CmdUI* state);
    void OnPreviousDrawingNone();
    void OnUpdatePreviousDrawingNone(GUT_CmdUI* state);
    void OnPreviousDrawingOne();
    void OnUpdatePreviousDrawingOne(GUT_CmdUI* state);
    void OnPreviousDrawingTwo();
    void OnUpdatePreviousDrawingTwo(GUT_CmdUI* state);
    void OnPreviousDrawingThree();
    void OnUpdatePreviousDrawingThree(GUT_CmdUI* state);
    void OnNextDrawingCycle();
    void OnUpdateNextDrawingCycle(GUT_CmdUI* state);
    void OnPreviousDrawingCycle();
    void OnUpdatePreviousDrawingCycle(GUT_CmdUI* state);
    void OnShowOutlineOnOnionSkin();
    void OnUpdateShowOutlineOnOnionSkin(GUT_CmdUI* state);

    // The project file commands that start-up and the menus reach.
    void OnFileNew();
    void OnFileNewIndirect();
    void OnFileOpen();
    void OnFileOpenIndirect();
    void OnFileOpenRegistered();
    void OpenLastDocuement();
    void OnFileNewWizard();
    void OnFileNewWizardIndirect();
    void OnOpenProjectWizard();
    void OnFileClose();
    void ReloadCurrentDocument();
    void OnReloadProject();
    void ShowIntroductionDlg();
    void OpenRecent(int index);
    // Both turn the introduction at start-up off when it is on and on when
    // it is off; the menus show whichever of the two states they name.
    void OnToggleDontShowIntroductionDlg();
    void OnUpdateToggleDontShowIntroductionDlg(GUT_CmdUI* state);
    void OnToggleShowIntroductionDlg();
    void OnUpdateToggleShowIntroductionDlg(GUT_CmdUI* state);
    // The welcome screen's signals; this product has no welcome screen.
    void OnCreateNewProject();
    void OnOpenExistingFile();
    // Commands of the product family that this product leaves empty.
    void OnSaveGlobalTemplates();
    void OnUpdateSaveGlobalTemplates(GUT_CmdUI* state);
    void OnFileImportMovieClip();
    void OnUpdateFileImportMovieClip(GUT_CmdUI* state);
    void OnSwitchFileFormat();
    void OnReloadKVOTemplates();

public:
    // Opens a project file (a ".pld" folder opens the project inside it);
    // a failure falls back to a new project or the empty window.
    void fileOpen(const PL_FileSpec& file);
    // Reopens a temporary save.
    void fileOpen(const KVODocument::TemporarySavedDocumentInfo& info);
    // Opens the file with the desktop's default application.
    static void OpenExternFile(const UT_String& path);
    // The project file a ".pld" folder stands for; other files as they are.
    static PL_FileSpec ResolveProjectFile(const PL_FileSpec& file);
    const KVODocument::TemporarySavedDocumentInfo& GetTemporarySave() const { return m_temporarySave; }

    // The background image: imported into the current scene, taken out
    // around every save and put back after it.
    bool ImportBkgImage();
    void RevertBkgImport();
    void RepeatBkgImport();
    bool IsBackgroundShown() const { return m_backgroundShown; }
    // Plays an exported movie; a failure is shown to the user.
    void ShowQuickTimePlayback(const PL_FileSpec& movie, const UT_String* message);
    // Gives the export library its dialog, progress window and browser.
    void InstallExportServices();

protected:
    // The current tool manager when it is the drawing tool manager, else
    // null (also before the application's command services are installed).
    static DT_DrawingToolManager* CurrentDrawingToolManager();

    Phase m_phase = 0;

private Q_SLOTS:
    void RefreshAllEditorsDelayed();

private:
    // Opens a file of the resources with the desktop's default application
    // when it can be read.
    static bool OpenResourceFile(const UT_String& name);
    // The inspiration movies installed ("*.mov" files of their folder), in
    // name order; empty without the folder.
    static std::vector<PL_FileSpec> InstalledInspirationMovies();
    // Connects the layout's inspiration button; with no movie to play it is
    // greyed out with a tool tip that says why.
    void SetupDazazurArButton(QAbstractButton& button);
    void Start(int argc, char** argv);
    void ReadCommandLine(int argc, char** argv);
    void ChooseLanguage();
    void CheckMedia();
    void LoadPreferences();
    void AddApplicationFonts();
    void CreateMainWindow();
    void StartDrawingBackEnd();
    void SetUpCaches();
    void OnCommitDataRequest(QSessionManager& manager);
    void DeleteMenus();
    // Hands the "Goodies", "Language" and "Skin" menus to their handlers.
    void ConnectDropDownMenus();
    // Gives the scene views' models the current camera and the tools their
    // views.
    void ConnectSceneViews(SP_ScenePlanningToolManager& tools);
    // Drops the half-made document of a failed open and falls back.
    void OpenFailed();
    void ShowProjectWizard();
    void OpenRecentEntry(int index);
    // Posts a slot of this object (plain signature, "OnFileNew()") on a 0 ms
    // timer.
    void Post(const char* slot);

    UI_Accelerators m_accelerators;
    std::unique_ptr<KVOMainWindow> m_mainWindow;
    QPointer<QMenuBar> m_menuBar;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> m_menus;
    // The handlers of the menus filled as they open, replaced with the menus.
    std::unique_ptr<GUT_TutorialsMenuHandler> m_tutorialsMenuHandler;
    std::unique_ptr<GUT_LanguageMenuHandler> m_languageMenuHandler;
    std::unique_ptr<GUT_SkinMenuHandler> m_skinMenuHandler;
    QPointer<SU_IntroductionDlg> m_introductionDlg;
    KVO_AcceleratorHandler* m_acceleratorHandler = nullptr;
    KVO_RecentFileList* m_recentFiles = nullptr;
    QPointer<KVODocument> m_document;
    PL_FileSpec m_launchFile;
    KVODocument::TemporarySavedDocumentInfo m_temporarySave;
    UT_String m_languageName;
    bool m_startUpFinished = false;
    bool m_editLayout = false;
    bool m_styleSheetEditor = false;
    bool m_firstMenuLoad = true;
    bool m_quitting = false;
    bool m_askingToQuit = false;

    // The document's GUI. The scene-planning settings outlive the tool
    // managers that watch them.
    QPointer<QWidget> m_layoutRoot;
    // The open document's scene-planning settings.
    SPO_SettingsMgr* m_sceneSettings = nullptr;
    std::unique_ptr<SPO_SettingsMgr> m_ownSceneSettings;
    CInteractivePlaybackControl* m_playback = nullptr;
    std::array<std::unique_ptr<KVOEditorEnvironment>, 4> m_environments;
    std::vector<CScrollDrawView*> m_scrollViews;
    QPointer<CDopeSheetView> m_dopeSheetView;
    // The skin's style of the exposure sheet, kept until the sheet goes.
    std::unique_ptr<QStyle> m_dopeSheetStyle;
    QPointer<FUI_FontTabDlg> m_fontPanel;
    TB_ArtLibrary* m_artLibrary = nullptr;
    TL_TimelineCommandHandlerQT* m_timelineHandler = nullptr;
    TL_WebQuibTimeline* m_timeline = nullptr;
    TL_DockWindow* m_timelineDockWindow = nullptr;
    QPointer<QWidget> m_penPreview;
    bool m_observing = false;
    bool m_autoLightTable = false;
    // The onion skin and the static light table; the static light table's
    // flag outlives the documents.
    bool m_onionSkin = false;
    int m_onionPrevious = 0;
    int m_onionNext = 0;
    bool m_staticLightTable = true;

    // The background import in the scene (its reverse is the marker), the
    // level it made, and what a save took out of the scene.
    std::unique_ptr<UT_Command> m_pendingImportReverse;
    std::unique_ptr<UT_Command> m_pendingRepeat;
    DopeSheetLevelId m_backgroundLevel {-1};
    AS_DopeSheetId m_backgroundScene;
    AS_CellIterator m_savedCellIterator;
    bool m_backgroundShown = false;
    bool m_quickExportRunning = false;

    // The deferred repaint of the editors.
    QTimer* m_refreshTimer = nullptr;
    CCanvasView* m_refreshExcluded = nullptr;
    // Where the focus goes back to when context help ends; a widget deleted
    // meanwhile is simply forgotten.
    QPointer<QWidget> m_contextHelpFocus;
    // The inspiration movies, shuffled, and the next one to play.
    std::vector<PL_FileSpec> m_movies;
    size_t m_movieIndex = 0;
};

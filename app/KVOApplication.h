#pragma once

#include "KVODocument.h"
#include "PL_FilePath.h"
#include "RM_GuiResource.h"
#include "UI_Accelerators.h"
#include "UT_String.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class DT_DrawingToolManager;
class KVOMainWindow;
class KVO_AcceleratorHandler;
class KVO_RecentFileList;
class QMenu;
class QSessionManager;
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
class KVOApplication : public QApplication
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
    virtual QWidget* CreateWelcomeScreen(QWidget* parent);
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

public Q_SLOTS:
    // The quit command and the system's quit request: refused while a modal
    // or popup window is open or when closing the document is refused.
    void OnQuit();
    virtual void OnHelp();
    void OnAppAbout();
    void OnShowPreferences();

    // The project file commands that start-up and the menus reach.
    void OnFileNew();
    void OnFileOpen();
    void OnFileOpenRegistered();
    void OpenLastDocuement();
    void OnFileNewWizard();
    void OnOpenProjectWizard();
    void ShowIntroductionDlg();
    void OpenRecent(int index);

protected:
    // The current tool manager when it is the drawing tool manager, else
    // null (also before the application's command services are installed).
    static DT_DrawingToolManager* CurrentDrawingToolManager();

    Phase m_phase = 0;

private:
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
    // Posts a slot of this object (plain signature, "OnFileNew()") on a 0 ms
    // timer.
    void Post(const char* slot);

    UI_Accelerators m_accelerators;
    std::unique_ptr<KVOMainWindow> m_mainWindow;
    QPointer<QMenuBar> m_menuBar;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> m_menus;
    KVO_AcceleratorHandler* m_acceleratorHandler = nullptr;
    KVO_RecentFileList* m_recentFiles = nullptr;
    QPointer<KVODocument> m_document;
    PL_FileSpec m_launchFile;
    UT_String m_languageName;
    bool m_startUpFinished = false;
    bool m_editLayout = false;
    bool m_styleSheetEditor = false;
    bool m_firstMenuLoad = true;
    bool m_quitting = false;
    bool m_askingToQuit = false;
};

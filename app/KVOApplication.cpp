#include "KVOApplication.h"

#include "AS_SceneModelHooks.h"
#include "BM_CacheableBitmapBuffer.h"
#include "BM_System.h"
#include "CAnimationSetObj.h"
#include "CPenStyleEditorDlg.h"
#include "CScrollDrawView.h"
#include "CUI_ColorPickerCtrl.h"
#include "CUI_ColorPreviewBuilder.h"
#include "CUI_ColorSamplingBuilder.h"
#include "CUI_FavoriteColorBuilder.h"
#include "DD_FileDragAdapter.h"
#include "DS_BkgAutoExtention.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWidget.h"
#include "DT_ToolsLinks.h"
#include "FXUI_PanelSupport.h"
#include "GR_CacheableCGImageRef.h"
#include "GUI_StyleSheetEditor.h"
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "GUT_FileDialog.h"
#include "GUT_KeyPressValidator.h"
#include "GUT_NullTarget.h"
#include "GUT_PopupMenu.h"
#include "GUT_SkinMenuHandler.h"
#include "GUT_TutorialsMenuHandler.h"
#include "KUI_ViewParser.h"
#include "KVOAppCommandInterface.h"
#include "KVOAppServices.h"
#include "KVOCanvasGL.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMacMenuTranslator.h"
#include "KVOMainWindow.h"
#include "KVO_AcceleratorHandler.h"
#include "KVO_RecentFileList.h"
#include "PR_Preferences.h"
#include "PR_PreferencesDlg.h"
#include "PR_PrefsGUI.h"
#include "PR_PrefsRend.h"
#include "QT_Init.h"
#include "RM_CoreResource.h"
#include "RM_CursorManager.h"
#include "RM_RenderResource.h"
#include "SP_RenderingImpl.h"
#include "SP_SelectionManager.h"
#include "SUI_TabSupport.h"
#include "SU_AboutDlg.h"
#include "SU_IntroductionDlg.h"
#include "SU_NewProjectWidget.h"
#include "TB_ArtLibrary.h"
#include "TB_SceneModelAccess.h"
#include "UI_WidgetFactory.h"
#include "UT_CacheablePtr.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_SimpleCacheMgr.h"
#include "UT_SkinsManager.h"
#include "UT_TimeUnits.h"
#include "VS_BackEnds.h"
#include "VS_Framework.h"
#include "VS_Shader.h"
#include "VYX_BuilderFactory.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSessionManager>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Start-up and the file commands tell the developer log what they do (off
// unless "pellar.app.debug" is enabled).
Q_LOGGING_CATEGORY(lcApp, "pellar.app", QtInfoMsg)

// Cache types of the memory cache and the budget each starts with.
constexpr int kBitmapBuffers = 1;
constexpr int kShaders = 2;
constexpr int kPainterImages = 3;
constexpr int64_t kStartBudget = 1000;

// Renderer preference values.
constexpr int32_t kPainterRenderer = 13;
constexpr int32_t kSoftwareRenderer = 15;

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id));
}

// The program's localisations: English, the language of its base tables,
// then every language folder of the resources that holds string tables.
QStringList Localisations()
{
    QStringList names {QStringLiteral("English")};
    const QDir root(QString::fromStdString(UT_ResourcesFolder()));
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        if (!QFileInfo::exists(root.filePath(folder + QStringLiteral("/Strings"))))
            continue;
        const QLocale::Language language = QLocale::codeToLanguage(folder);
        const QString name = QLocale::languageToString(language);
        if (language != QLocale::AnyLanguage && !names.contains(name))
            names << name;
    }
    return names;
}

// The user's preferences document when it is there but cannot be read: it
// is put aside (".bad") and the user is told once; the run goes on with
// the defaults.
void SetAsideUnreadablePreferences()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Pellar/preferences.json");
    QFile file(path);
    if (!file.exists())
        return;
    bool readable = false;
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        readable = error.error == QJsonParseError::NoError && document.isObject();
        file.close();
    }
    if (readable)
        return;
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    QFile::rename(path, aside);
    UT_WarningMessage(UT_FormatMessage(Text(u"IDS_APP_PREFERENCES_UNREADABLE"), UT_String(aside)));
}

// The libraries below the application reach the scene model, the tools,
// the services and the windows through hooks. Every one is installed here,
// once, before a preference is read or a window or project exists.
void InstallLibraryHooks()
{
    KVOInstallAppServices();
    // Storage, colour model, scene planning and columns, and the classes of
    // drag, clipboard and undo payloads.
    AS_InstallSceneModelHooks();
    // The template library reads and drops templates through the scene
    // model and the exposure-sheet drop code.
    TB_InstallSceneModelAccess();
    DD_InstallTemplateDrop();
    DT_InstallToolsLinks();
    // Bands, lassos and the text caret are drawn on a window over the canvas.
    DT_InstallOverlayWidget();
    // The scene views' selection follows the scene model's notices.
    SP_InstallGlobalSelectionManager();
    DS_InstallBkgAutoExtention();
    // The scene views' cameras, pegs and picking, drawn by the scene tools.
    Sg_InitSP();
    VS_InstallBackEnds();
}

} // namespace

KVOApplication::KVOApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    try {
        Start(argc, argv);
    } catch (const KVOStartUpFailure&) {
        KUI_ViewParser::SetActionTable(nullptr);
        throw;
    } catch (const std::exception& error) {
        // A damaged resource file or the like: the user hears of it here,
        // while there is still an application to show a message.
        KUI_ViewParser::SetActionTable(nullptr);
        UT_MessageBox(UT_MessageHandler::kError, UT_String(),
            UT_FormatMessage(Text(u"IDS_APP_START_FAILED"), UT_String(error.what())), UT_String(), UT_String(),
            UT_String());
        throw KVOStartUpFailure(error.what());
    }
}

KVOApplication* KVOApplication::Instance()
{
    return qobject_cast<KVOApplication*>(QCoreApplication::instance());
}

void KVOApplication::Start(int argc, char** argv)
{
    UI_WidgetFactory::AddWidgetFactory();
    ReadCommandLine(argc, argv);
    ChooseLanguage();

    // The splash screen stays up while the program starts.
    std::unique_ptr<QSplashScreen> splash;
    const QImage splashImage = RM_RenderResource::RM_LoadImage(UT_String(u"kvo_splash.png"));
    if (!splashImage.isNull()) {
        splash = std::make_unique<QSplashScreen>(QPixmap::fromImage(splashImage));
        splash->show();
    }

    CheckMedia();
    InstallLibraryHooks();
    LoadPreferences();
    // Before anything holds a bitmap, a shader or an image.
    SetUpCaches();
    AddApplicationFonts();
    // What's This texts travel with the actions themselves (QWhatsThis);
    // there is no help page factory to register.
    CreateMainWindow();
    // The pen panel's widgets are named by forms that load from here on.
    CPenStyleEditorDlg::RegisterFormClasses();
    SU_NewProjectWidget::RegisterFormClass();
    // No window of this product hosts the scene-planning tabs or the effect
    // panels; a form that names them still gets them.
    SUI_TabSupport::RegisterFormClasses();
    FXUI_PanelSupport::RegisterFormClasses();
    // The one cursor manager: long commands show the wait cursor through it.
    RM_CursorManager::GetInstance();
    if (m_styleSheetEditor)
        (new GUI_StyleSheetEditor(m_mainWindow.get(), ""))->show();
    StartDrawingBackEnd();
    UT_TimeUnits::GetInstance()->SetNumberingSystem(PR_Preferences::GetInstance().m_timeMeasurementUnit == 2
            ? UT_TimeUnits::kSixteenFramesPerUnit
            : UT_TimeUnits::kDecimal);

    m_recentFiles = new KVO_RecentFileList(UT_String(u"Recent Files List"), UT_String(u"File%d"), 10, this);
    m_recentFiles->ReadList();
    connect(m_recentFiles, &KVO_RecentFileList::FileSelected, this, &KVOApplication::OpenRecent);

    LoadActions(UT_String(u"actions.xml"));
    // A tool chosen by key updates the commands' states at once.
    DT_DrawingToolManager::SetCommandValidator([] { GUT_KeyPressValidator::GetInstance()->OnValidate(); });
    m_accelerators.LoadSettings();
    SUI_TabSupport::SetActionTable(&m_accelerators);
    installEventFilter(this);

    VYX_BuilderFactory::setActions(m_accelerators.GetSimpleActionMap());
    VYX_BuilderFactory::registerBuilders();
    KUI_ViewParser::SetActionTable(&m_accelerators);
    CUI_ColorSamplingBuilder::registerBuilder();
    CUI_ColorPreviewBuilder::registerBuilder();
    CUI_FavoriteColorBuilder::registerBuilder();

    // Start-up preference 0 asks for the welcome screen, which this product
    // does not have (CreateWelcomeScreen gives none): the project wizard of
    // the first action stands in for it.
    if (PR_Preferences::GetInstance().PreferredStartup() == 0)
        CreateWelcomeScreen(m_mainWindow.get());
    const bool makesDocument = ScheduleFirstAction(PR_Preferences::GetInstance().PreferredStartup());

    m_startUpFinished = true;
    connect(this, &QCoreApplication::aboutToQuit, this, &KVOApplication::OnQuit);
    connect(this, &QGuiApplication::commitDataRequest, this, &KVOApplication::OnCommitDataRequest);
    // Without a first document the window shows the welcome screen's menus;
    // a document builds its own right away.
    if (!makesDocument)
        BuildMenus();
    m_mainWindow->show();
    if (splash)
        splash->finish(m_mainWindow.get());
}

KVOApplication::CommandLine KVOApplication::ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 1 && argument == QLatin1String("layout"))
            line.editLayout = true;
        else if (argument.startsWith(QLatin1String("-style")))
            line.styleSheetEditor = true;
        else if (line.file.isEmpty() && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            line.file = QFileInfo(argument).absoluteFilePath();
    }
    return line;
}

void KVOApplication::ReadCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    m_editLayout = line.editLayout;
    m_styleSheetEditor = line.styleSheetEditor;
    // A file that is missing or no project still becomes the launch file:
    // opening it fails and takes the open command's fallback.
    std::vector<PL_FileSpec> files;
    PL_FileSpec file;
    if (!line.file.isEmpty() && file.IFileSpec(UT_String(line.file)) == 0)
        files.push_back(file);
    DoOpenDocument(files);
}

UT_String KVOApplication::ChooseLanguage(const QStringList& userLanguages, const QStringList& localisations)
{
    for (const QString& code : userLanguages) {
        const QString name = QLocale::languageToString(QLocale(code).language());
        if (localisations.contains(name))
            return UT_String(name);
    }
    return localisations.isEmpty() ? UT_String() : UT_String(localisations.front());
}

void KVOApplication::ChooseLanguage()
{
    m_languageName = ChooseLanguage(QLocale::system().uiLanguages(), Localisations());
    if (!m_languageName.empty() && m_languageName != UT_String(u"English"))
        installTranslator(new KVOMacMenuTranslator(this));
}

void KVOApplication::CheckMedia()
{
    const auto fail = [](const char16_t* id) {
        UT_MessageBox(UT_MessageHandler::kError, UT_String(), Text(id), UT_String(), UT_String(), UT_String());
        throw KVOStartUpFailure("no quicktime");
    };
    if (QT_Init::InitQTML() != 0)
        fail(u"ID_QUICKTIME_NOT_INSTALLED");
    if (!QT_Init::CheckForImageCompresionMgr() || !BM_System::Initialize())
        fail(u"ID_QUICKTIME_NOT_FULL");
}

void KVOApplication::LoadPreferences()
{
    SetAsideUnreadablePreferences();
    RM_GuiResource::RM_InstallGuiResources();
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    preferences.LoadAllPreferences();
    UT_SkinsManager::GetInstance()->SetCurrentLocale(preferences.GetPreferredSkin(), m_languageName);
    PR_PrefsGUI::GetInstance()->LoadAllPreferences();
    PR_PrefsRend::GetInstance().LoadAllPreferences();
    PR_PrefsGUI::GetInstance()->SetEditLayoutMode(m_editLayout);
}

void KVOApplication::AddApplicationFonts()
{
    QDir folder(QFileInfo(RM_CoreResource::RM_StyleSheetPath().ToQString()).absoluteFilePath());
    if (!folder.cdUp() || !folder.cd(QStringLiteral("Fonts")))
        return;
    const QStringList fonts = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString& font : fonts)
        QFontDatabase::addApplicationFont(folder.filePath(font));
}

void KVOApplication::CreateMainWindow()
{
    GUT_NullTarget::Init();
    m_mainWindow = std::make_unique<KVOMainWindow>();
    // Linux has no application menu bar: the menu bar lives in the main
    // window, which deletes it.
    m_menuBar = new QMenuBar(m_mainWindow.get());
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    m_mainWindow->setMenuBar(m_menuBar);
    // A document's layout replaces it while the document is open.
    auto* central = new QWidget(m_mainWindow.get());
    central->setObjectName(QStringLiteral("CentralFrame"));
    m_mainWindow->setCentralWidget(central);
    m_mainWindow->RestoreState();
    m_mainWindow->show();
}

void KVOApplication::StartDrawingBackEnd()
{
    const int32_t type = PR_Preferences::GetInstance().RendererType();
    if (type == kPainterRenderer || type == kSoftwareRenderer) {
        CScrollDrawView::s_useOpenGL = false;
        if (type == kPainterRenderer ? VS_Framework::CreateCoreGraphicsFramework() : VS_Framework::CreateAGGFramework())
            return;
    }
    // A platform that cannot compose OpenGL widgets (offscreen, VNC, the
    // frame buffer) draws with QPainter, even where an X display would give
    // it a context.
    const bool glWidgets = KVOCanvasGL::IsSupportedByPlatform();
    // The canvases share one context, made now with the anti-aliasing the
    // preferences ask for, before the first canvas exists.
    if (glWidgets && VS_Framework::CreateOpenGLFramework() && KVOCanvasGL::CommonContextGLCreate()) {
        CScrollDrawView::s_useOpenGL = true;
        return;
    }
    if (glWidgets)
        qCWarning(lcApp) << "OpenGL is not available; drawing with QPainter";
    else
        qCDebug(lcApp) << "The platform" << QGuiApplication::platformName() << "draws with QPainter";
    CScrollDrawView::s_useOpenGL = false;
    VS_Framework::CreateCoreGraphicsFramework();
}

void KVOApplication::SetUpCaches()
{
    UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = kBitmapBuffers;
    UT_CacheablePtr<VS_Shader>::s_type = kShaders;
    UT_CacheablePtr<GR_CacheableCGImageRef>::s_type = kPainterImages;
    UT_SimpleCacheMgr* caches = UT_SimpleCacheMgr::Instance();
    for (const int type : {kBitmapBuffers, kShaders, kPainterImages})
        caches->SetMaximumMemoryUsage(type, kStartBudget);
    caches->SetMaximumTotalMemoryUsage(PR_Preferences::GetInstance().GetMaximumBitmapMemory());
}

void KVOApplication::Post(const char* slot)
{
    const QByteArray name(slot, static_cast<qsizetype>(qstrlen(slot) - 2));
    QTimer::singleShot(0, this, [this, name] { QMetaObject::invokeMethod(this, name.constData()); });
}

bool KVOApplication::ScheduleFirstAction(int startup)
{
    if (m_launchFile.IsValid()) {
        Post("OnFileOpenRegistered()");
        return true;
    }
    switch (startup) {
    case 0:
        Post("OnOpenProjectWizard()");
        return false;
    case 1:
        Post("OpenLastDocuement()");
        return false;
    case 2:
        Post("OnFileOpen()");
        return false;
    case 3:
        Post("OnFileNewWizard()");
        return false;
    case 4:
        Post("OnFileNew()");
        Post("ShowIntroductionDlg()");
        return true;
    default:
        return false;
    }
}

void KVOApplication::DoOpenDocument(const std::vector<PL_FileSpec>& files)
{
    if (files.empty() || activeModalWidget() || activePopupWidget())
        return;
    InitFor(files.front());
    m_launchFile = files.front();
    if (m_startUpFinished)
        Post("OnFileOpenRegistered()");
}

KVOApplication::~KVOApplication()
{
    PR_Preferences::GetInstance().StoreAllPreferences();
    PR_PrefsGUI::GetInstance()->StoreAllPreferences();
    PR_PrefsRend::GetInstance().StoreAllPreferences();
    m_accelerators.SaveSettings();
    if (m_recentFiles)
        m_recentFiles->WriteList();
    // The document takes its GUI with it.
    delete m_document;
    CUI_ColorPickerCtrl::Destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeleteMenus();
    delete m_menuBar;
    if (m_mainWindow) {
        m_mainWindow->SaveState();
        m_mainWindow.reset();
    }
    KVOCanvasGL::CommonContextGLDestroy();
    KUI_ViewParser::SetActionTable(nullptr);
    VYX_BuilderFactory::setActions({});
}

bool KVOApplication::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The system's request to quit (or the last window closing) goes
    // through the save question, which may refuse it.
    if (object == this && (type == QEvent::Quit || type == QEvent::Close) && !m_quitting) {
        if (m_mainWindow && m_mainWindow->isVisible()) {
            m_mainWindow->raise();
            m_mainWindow->activateWindow();
        }
        QTimer::singleShot(1, this, &KVOApplication::OnQuit);
        return true;
    }
    // The help balloon closed: the focus goes back where it was, unless
    // that widget went meanwhile.
    if (type == QEvent::LeaveWhatsThisMode && m_contextHelpFocus) {
        QPointer<QWidget> focus = m_contextHelpFocus;
        m_contextHelpFocus = nullptr;
        focus->setFocus();
    }
    return QApplication::eventFilter(object, event);
}

void KVOApplication::InitFor(const PL_FileSpec&) { }

void KVOApplication::SetPhase(Phase phase)
{
    m_phase = phase;
}

void KVOApplication::TextToolBrushSizeToolSwapper(bool) { }

QWidget* KVOApplication::CreateWelcomeScreen(QWidget*)
{
    return nullptr;
}

void KVOApplication::CreateProjectFromWelcomeScreen() { }

bool KVOApplication::SaveColorPots(const UT_String&)
{
    return false;
}

bool KVOApplication::RestoreColorPots(const UT_String&)
{
    return false;
}

DT_DrawingToolManager* KVOApplication::CurrentDrawingToolManager()
{
    KVOAppCommandInterface* services = KVOAppCommandInterface::_instance;
    return services ? dynamic_cast<DT_DrawingToolManager*>(services->GetCurrentToolManager()) : nullptr;
}

bool KVOApplication::GetPreventShortcuts() const
{
    // The text tool typing into the drawing holds the keyboard.
    if (const DT_DrawingToolManager* tools = CurrentDrawingToolManager(); tools && tools->isGrabbingKeyBoard())
        return true;
    if (const QWidget* focus = focusWidget()) {
        for (const char* typing : {"QLineEdit", "QAbstractSpinBox", "QTextEdit", "QPlainTextEdit"}) {
            if (focus->inherits(typing))
                return true;
        }
    }
    return activeModalWidget() || GUT_FileDialog::g_inFileDialog || activePopupWidget();
}

void KVOApplication::LoadActions(const UT_String& file)
{
    RM_GuiResource::RM_LoadActions(file, m_accelerators, m_menuBar);
    if (!m_acceleratorHandler)
        m_acceleratorHandler = new KVO_AcceleratorHandler(m_menuBar, this);
}

const std::vector<UT_String>& KVOApplication::MenuOrder()
{
    static const std::vector<UT_String> order {UT_String(u"File"), UT_String(u"Edit"), UT_String(u"View"),
        UT_String(u"Tools"), UT_String(u"Library"), UT_String(u"Play"), UT_String(u"Pages"), UT_String(u"Goodies"),
        UT_String(u"Help")};
    return order;
}

void KVOApplication::DeleteMenus()
{
    for (auto& [name, element] : m_menus)
        delete element.m_menu;
    m_menus.clear();
}

void KVOApplication::BuildMenus()
{
    if (!m_menuBar)
        return;
    // Menus are rebuilt from their own commands: the old ones go once the
    // command that asked has returned.
    for (auto& [name, element] : m_menus) {
        if (element.m_menu)
            element.m_menu->deleteLater();
    }
    m_menus.clear();
    m_menuBar->clear();

    const char16_t* file = u"menuBarLevelWelcomeScreen.xml";
    if (m_document)
        file = m_phase == 1 ? u"menuBarLevelOne.xml" : m_phase == 2 ? u"menuBarLevelTwo.xml" : u"menuBarLevelThree.xml";
    RM_GuiResource::RM_LoadMenus(UT_String(file), m_accelerators, m_menuBar, &m_menus);
    m_menuBar->clear();

    // A menu is named in its definition file by its string id
    // ("IDS_MENU_FILE") or by its plain name.
    QMenu* last = nullptr;
    const std::vector<UT_String>& order = MenuOrder();
    for (size_t position = 0; position < order.size(); ++position) {
        const UT_String id = UT_String(u"IDS_MENU_") + UT_String(order[position].ToQString().toUpper());
        auto found = m_menus.find(id);
        if (found == m_menus.end())
            found = m_menus.find(order[position]);
        if (found == m_menus.end() || !found->second.m_menu)
            continue;
        QMenu* menu = found->second.m_menu;
        const QList<QAction*> items = m_menuBar->actions();
        QAction* before
            = static_cast<qsizetype>(position) < items.size() ? items[static_cast<qsizetype>(position)] : nullptr;
        m_menuBar->insertMenu(before, menu);
        found->second.m_itemId = static_cast<int>(m_menuBar->actions().indexOf(menu->menuAction()));
        last = menu;
    }

    // The recent projects' submenu, looked for among the live menus (the
    // replaced ones may still wait for their deletion).
    if (!m_menuBar->actions().isEmpty()) {
        const QString recentTitle = Text(u"IDS_MENU_RECENT_FILES").ToQString();
        for (const auto& [name, element] : m_menus) {
            QObject* found = element.m_menu && element.m_menu->title() == recentTitle
                ? element.m_menu
                : GUT_PopupMenu::FindItem(element.m_menu, recentTitle);
            if (auto* recent = qobject_cast<QMenu*>(found)) {
                m_recentFiles->ConnectToMenu(recent);
                break;
            }
        }
    }

    // Linux has no application menu: About (and Preferences, when the
    // product has them) go to the last menu, once per run.
    if (m_firstMenuLoad && last) {
        m_firstMenuLoad = false;
        const UT_Config* config = UT_Config::Instance();
        if (config && config->GetConfig(UT_ConfigKey::kPreferencesDialog)) {
            if (GUT_Action* preferences = m_accelerators.GetAction(QStringLiteral("showPreferences")))
                if (!last->actions().contains(preferences->GetQAction()))
                    last->addAction(preferences->GetQAction());
        }
        if (GUT_Action* about = m_accelerators.GetAction(QStringLiteral("appAbout")))
            if (!last->actions().contains(about->GetQAction()))
                last->addAction(about->GetQAction());
    }
    ConnectDropDownMenus();
}

void KVOApplication::ConnectDropDownMenus()
{
    m_tutorialsMenuHandler.reset();
    m_languageMenuHandler.reset();
    m_skinMenuHandler.reset();
    const auto plain = [](QString title) { return title.remove(u'&'); };
    const auto find = [this, &plain](const char16_t* id) -> QMenu* {
        const QString title = plain(Text(id).ToQString());
        for (const auto& [name, element] : m_menus) {
            if (!element.m_menu)
                continue;
            if (plain(element.m_menu->title()) == title)
                return element.m_menu;
            if (auto* found = qobject_cast<QMenu*>(GUT_PopupMenu::FindItem(element.m_menu, title)))
                return found;
        }
        return nullptr;
    };
    if (QMenu* menu = find(u"IDS_MENU_GOODIES")) {
        m_tutorialsMenuHandler = std::make_unique<GUT_TutorialsMenuHandler>(this);
        m_tutorialsMenuHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::kTutorialsMenu, menu);
    }
    if (QMenu* menu = find(u"IDS_MENU_LANGUAGE")) {
        m_languageMenuHandler = std::make_unique<GUT_LanguageMenuHandler>(this);
        m_languageMenuHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::kLanguageMenu, menu);
    }
    if (QMenu* menu = find(u"IDS_MENU_SKIN")) {
        m_skinMenuHandler = std::make_unique<GUT_SkinMenuHandler>(this);
        m_skinMenuHandler->ConnectToDropDownMenu(GUT_DropDownButtonHandler::kSkinMenu, menu);
    }
}

bool KVOApplication::CloseWorkingDoc(bool ask)
{
    if (!m_document)
        return true;
    if (ask && !m_document->CanCloseDocument(m_askingToQuit))
        return false;
    if (m_artLibrary && UT_Config::Instance()
        && UT_Config::Instance()->GetConfig(UT_ConfigKey::kSaveLibraryTemplatesOnClose))
        m_artLibrary->SaveTemplates();
    // The document tears its GUI down as it goes.
    delete m_document;
    m_document = nullptr;
    m_layoutRoot = nullptr;
    SetupMainWindowTitle();
    return true;
}

void KVOApplication::OnQuit()
{
    if (activeModalWidget() || activePopupWidget())
        return;
    m_askingToQuit = true;
    const bool closed = CloseWorkingDoc(true);
    m_askingToQuit = false;
    if (!closed)
        return;
    disconnect(this, &QCoreApplication::aboutToQuit, this, &KVOApplication::OnQuit);
    m_quitting = true;
    QCoreApplication::exit(0);
}

void KVOApplication::OnCommitDataRequest(QSessionManager& manager)
{
    // The desktop is logging out: ask about unsaved work, and refuse the
    // log-out when the user cancels or the save fails.
    if (!m_document || !m_document->IsModified())
        return;
    // Without leave to ask, the log-out cannot be held up either.
    if (!manager.allowsInteraction() && !manager.allowsErrorInteraction())
        return;
    m_askingToQuit = true;
    const bool closed = CloseWorkingDoc(true);
    m_askingToQuit = false;
    manager.release();
    if (!closed)
        manager.cancel();
}

void KVOApplication::OnHelp() { }

void KVOApplication::OnAppAbout()
{
    if (activeModalWidget() || activePopupWidget())
        return;
    SU_AboutDlg about(nullptr, "aboutDlg", true,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    about.exec();
}

void KVOApplication::OnShowPreferences()
{
    // This product has no preferences dialog (configuration key 39 is off).
    const UT_Config* config = UT_Config::Instance();
    if (!config || !config->GetConfig(UT_ConfigKey::kPreferencesDialog))
        return;
    if (activeModalWidget() || activePopupWidget())
        return;
    PR_PreferencesDlg dialog(&PR_Preferences::GetInstance(), &PR_PrefsRend::GetInstance(), PR_PrefsGUI::GetInstance(),
        &m_accelerators, m_mainWindow.get(), "preferencesDlg");
    if (dialog.Exec() != 1)
        return;
    UT_TimeUnits::GetInstance()->SetNumberingSystem(PR_Preferences::GetInstance().m_timeMeasurementUnit == 2
            ? UT_TimeUnits::kSixteenFramesPerUnit
            : UT_TimeUnits::kDecimal);
    if (m_document && m_document->GetAnimationSet()) {
        UpdateGUI();
        m_document->GetAnimationSet()->GetDopeSheetNotifProxy().NotifyPreferences(nullptr);
    }
    UpdateOnionSkinSettings();
}

void KVOApplication::OnFileNew()
{
    qCDebug(lcApp) << "file command OnFileNew()";
    Post("OnFileNewIndirect()");
}

void KVOApplication::OnFileNewIndirect()
{
    // Without a welcome screen, New works in every state: it is the way
    // out of the empty window that closing a project leaves.
    if (!CloseWorkingDoc(true))
        return;
    m_document = new KVODocument(this);
    m_document->InitDocument();
    BuildMenus();
}

void KVOApplication::OnFileOpen()
{
    qCDebug(lcApp) << "file command OnFileOpen()";
    Post("OnFileOpenIndirect()");
}

void KVOApplication::OnFileOpenIndirect()
{
    const UT_Config* config = UT_Config::Instance();
    const UT_String pattern = config ? config->GetConfig(UT_ConfigKey::kProjectFilePattern) : UT_String(u"*.plp");
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(false, documents,
        UT_FormatMessage(Text(u"IDS_KVO_DOCUMENT_FILTER"), pattern), m_mainWindow.get(), "OpenSaveDoc", UT_String());
    if (files.empty())
        return;
    if (m_phase == 0)
        InitFor(files.front());
    m_launchFile = files.front();
    if (m_mainWindow)
        m_mainWindow->setCursor(Qt::WaitCursor);
    Post("OnFileOpenRegistered()");
}

void KVOApplication::OnFileOpenRegistered()
{
    qCDebug(lcApp) << "file command OnFileOpenRegistered()";
    const PL_FileSpec file = m_launchFile;
    m_launchFile = PL_FileSpec();
    fileOpen(file);
}

void KVOApplication::OpenLastDocuement()
{
    qCDebug(lcApp) << "file command OpenLastDocuement()";
    OpenRecentEntry(0);
}

void KVOApplication::OnFileNewWizard()
{
    qCDebug(lcApp) << "file command OnFileNewWizard()";
    Post("OnFileNewWizardIndirect()");
}

void KVOApplication::OnFileNewWizardIndirect()
{
    if (activeModalWidget() || activePopupWidget() || !CloseWorkingDoc(true))
        return;
    ShowProjectWizard();
}

void KVOApplication::OnOpenProjectWizard()
{
    qCDebug(lcApp) << "file command OnOpenProjectWizard()";
    ShowProjectWizard();
}

void KVOApplication::ShowProjectWizard()
{
    // This product has no welcome screen: the window stays empty at the
    // user's level, with the menu bar where New and Open work.
    BuildMenus();
    SetupMainWindowTitle();
}

void KVOApplication::OnFileClose()
{
    if (CloseWorkingDoc(true))
        Post("OnOpenProjectWizard()");
}

void KVOApplication::ReloadCurrentDocument()
{
    if (!m_document || !m_document->SaveToTmpFolder(m_temporarySave))
        return;
    delete m_document;
    m_document = nullptr;
    m_layoutRoot = nullptr;
    SetupMainWindowTitle();
    Post("OnReloadProject()");
}

void KVOApplication::OnReloadProject()
{
    fileOpen(m_temporarySave);
}

PL_FileSpec KVOApplication::ResolveProjectFile(const PL_FileSpec& file)
{
    const UT_Config* config = UT_Config::Instance();
    const UT_String folderExtension
        = config ? config->GetConfig(UT_ConfigKey::kProjectFolderExtension) : UT_String(u"pld");
    const UT_String extension = config ? config->GetConfig(UT_ConfigKey::kProjectExtension) : UT_String(u"plp");
    if (!file.IsValid() || !file.IsFolder() || !file.HasExtension(folderExtension))
        return file;
    PL_FileSpec inner = file;
    inner.Add(file.GetName(false) + u"." + extension);
    if (inner.IsFile())
        return inner;
    const QDir folder(file.GetFilePath().ToQString());
    const QFileInfoList entries = folder.entryInfoList(
        {QStringLiteral("*.") + extension.ToQString()}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    return entries.isEmpty() ? file : PL_FileSpec(UT_String(entries.front().absoluteFilePath()));
}

void KVOApplication::fileOpen(const PL_FileSpec& file)
{
    if (CloseWorkingDoc(true)) {
        m_document = new KVODocument(this);
        const PL_FileSpec resolved = ResolveProjectFile(file);
        try {
            m_document->InitDocument(resolved);
            if (m_recentFiles)
                m_recentFiles->Add(resolved);
            BuildMenus();
        } catch (const std::exception&) {
            if (m_recentFiles) {
                const int index = m_recentFiles->GetFileSpecIndex(file);
                if (index >= 0)
                    m_recentFiles->Remove(index);
            }
            OpenFailed();
        }
    }
    if (m_mainWindow)
        m_mainWindow->unsetCursor();
}

void KVOApplication::fileOpen(const KVODocument::TemporarySavedDocumentInfo& info)
{
    if (CloseWorkingDoc(true)) {
        m_document = new KVODocument(this);
        KVODocument::TemporarySavedDocumentInfo resolved = info;
        resolved.projectPath = ResolveProjectFile(PL_FileSpec(info.projectPath)).GetFilePath();
        try {
            m_document->InitDocument(resolved);
            BuildMenus();
        } catch (const std::exception&) {
            OpenFailed();
        }
    }
    if (m_mainWindow)
        m_mainWindow->unsetCursor();
}

void KVOApplication::OpenFailed()
{
    delete m_document;
    m_document = nullptr;
    m_layoutRoot = nullptr;
    SetupMainWindowTitle();
    if (PR_Preferences::GetInstance().PreferredStartup() == 4)
        Post("OnFileNew()");
    else
        Post("OnOpenProjectWizard()");
}

void KVOApplication::OpenExternFile(const UT_String& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path.ToQString()));
}

void KVOApplication::ShowIntroductionDlg()
{
    qCDebug(lcApp) << "file command ShowIntroductionDlg()";
    if (!m_mainWindow || !PR_Preferences::GetInstance().ShowIntroductionDlg())
        return;
    if (m_introductionDlg)
        m_introductionDlg->deleteLater();
    QPointer<SU_IntroductionDlg> dialog = new SU_IntroductionDlg(m_mainWindow.get());
    m_introductionDlg = dialog;
    const UT_String layout(u"Styles/IntroDlgLayout.xml");
    KUI_ViewParser parser(dialog, dialog);
    if (!parser.parse(RM_CoreResource::RM_GetResourcePath(layout).ToQString())) {
        // Without its buttons the dialog could only be closed.
        qCWarning(lcApp) << "the layout" << layout.ToQString() << "could not be read";
        delete dialog;
        return;
    }
    dialog->FinishCreate();
    dialog->setWindowFlags(SU_IntroductionDlg::IntroWindowFlags());
    dialog->setModal(true);
    const int result = dialog->exec();
    if (result != SU_IntroductionDlg::kOpenSampleProject || !m_mainWindow)
        return;
    const UT_Config* config = UT_Config::Instance();
    const UT_String extension = config ? config->GetConfig(UT_ConfigKey::kProjectExtension) : UT_String();
    const UT_String sample = RM_CoreResource::RM_GetResourcePath(UT_String(u"Bouncing_ball_sample.") + extension);
    if (sample.empty() || !QFileInfo(sample.ToQString()).isFile()) {
        qCWarning(lcApp) << "the sample project is missing";
        return;
    }
    m_launchFile = PL_FileSpec(sample);
    m_mainWindow->setCursor(Qt::WaitCursor);
    Post("OnFileOpenRegistered()");
}

SU_IntroductionDlg* KVOApplication::GetIntroductionDlg() const
{
    return m_introductionDlg;
}

void KVOApplication::OpenRecent(int index)
{
    qCDebug(lcApp) << "file command OpenRecent()" << index;
    OpenRecentEntry(index);
}

void KVOApplication::OpenRecentEntry(int index)
{
    if (!m_recentFiles || index < 0 || index >= m_recentFiles->GetCount())
        return;
    const PL_FileSpec file = m_recentFiles->GetFileSpec(index);
    // A project that is gone stays listed, without a word.
    if (!file.IsValid() || !(file.IsFile() || file.IsFolder()) || !CloseWorkingDoc(true))
        return;
    m_launchFile = file;
    if (m_mainWindow)
        m_mainWindow->setCursor(Qt::WaitCursor);
    Post("OnFileOpenRegistered()");
}

void KVOApplication::OnToggleDontShowIntroductionDlg()
{
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    preferences.SetShowIntroductionDlg(!preferences.ShowIntroductionDlg());
    // The choice is for the next start: it must not wait for a clean quit.
    preferences.StoreAllPreferences();
}

void KVOApplication::OnUpdateToggleDontShowIntroductionDlg(GUT_CmdUI* state)
{
    state->SetEnabled(true);
    state->SetCheck(!PR_Preferences::GetInstance().ShowIntroductionDlg(), true);
}

void KVOApplication::OnToggleShowIntroductionDlg()
{
    OnToggleDontShowIntroductionDlg();
}

void KVOApplication::OnUpdateToggleShowIntroductionDlg(GUT_CmdUI* state)
{
    state->SetEnabled(true);
    state->SetCheck(PR_Preferences::GetInstance().ShowIntroductionDlg(), true);
}

void KVOApplication::OnCreateNewProject()
{
    CreateProjectFromWelcomeScreen();
}

// Only a welcome screen has a selected entry to open (CreateWelcomeScreen
// gives none in this product), so there is nothing to open here.
void KVOApplication::OnOpenExistingFile() { }

void KVOApplication::OnSaveGlobalTemplates() { }

// The state is left as the chain of command found it.
void KVOApplication::OnUpdateSaveGlobalTemplates(GUT_CmdUI*) { }

void KVOApplication::OnFileImportMovieClip() { }

void KVOApplication::OnUpdateFileImportMovieClip(GUT_CmdUI*) { }

void KVOApplication::OnSwitchFileFormat() { }

// TODO(TemplateBrowserLib): the template-library frame reloads the built-in
// templates; until the library has that frame there is none to ask.
void KVOApplication::OnReloadKVOTemplates() { }

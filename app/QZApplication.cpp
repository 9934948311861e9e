/*
 * Ties the application to its main window: the colour pots, the stacked side and bottom panels,
 * and the help pages. Panels and the colour frame are looked up by object name at each call, so
 * the names here must match those in the window's layout. The pots reach back to the application
 * through a link that the constructor registers and the destructor withdraws. Storing, loading and
 * editing pots work only once SetupColorUI has made their manager.
 */
#include "QZApplication.h"

#include "CUI_ApplicationLink.h"
#include "CUI_FavoriteColor.h"
#include "CUI_MainColorPickerMgr.h"
#include "DT_DrawingToolManager.h"
#include "EX_PagerowExportDialog.h"
#include "GUT_CmdUI.h"
#include "KUI_Localizer.h"
#include "KVODocument.h"
#include "KVOMainWindow.h"
#include "RM_CoreResource.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "VYX_Localizer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QStackedWidget>
#include <QUrl>

namespace {

// Opens a file of the program's resources with the desktop's application
// for it; says so when the file is missing.
void OpenHelpFile(const UT_String& path)
{
    // isFile is false for a folder, so a path that names one also ends in the warning.
    if (path.empty() || !QFileInfo(path.ToQString()).isFile()) {
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_APP_HELP_MISSING")));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path.ToQString()));
}

} // namespace

// The colour pots' way to the pen and the main window.
class QZApplication::ColorLink : public CUI_ApplicationLink
{
public:
    // Holds a plain reference; the application owns the link through m_colorLink, so the link does
    // not outlive it.
    explicit ColorLink(QZApplication& application)
        : m_application(application)
    { }
    void ChangeCurrentColor(const unsigned long& rgb) override { m_application.ChangeCurrentColor(rgb); }
    QWidget* GetMainWidget() override { return m_application.GetMainWindow(); }
    int GetUserLevel() const override { return m_application.GetPhase(); }

private:
    QZApplication& m_application;
};

QZApplication::QZApplication(int& argc, char** argv)
    : KVOApplication(argc, argv)
    , m_colorLink(std::make_unique<ColorLink>(*this))
{
    // Level 2 is what the project check in QZConfig then sees: one scene of any frame count, but
    // at most one level.
    m_phase = 2;
    VYX_Localizer::Register(new KUI_Localizer);
    CUI_SetApplicationLink(m_colorLink.get());
}

QZApplication::~QZApplication()
{
    // Withdrawn only if it is still the registered one, so a link set by someone else stays.
    // Without this the global pointer would dangle once m_colorLink is destroyed.
    if (CUI_GetApplicationLink() == m_colorLink.get())
        CUI_SetApplicationLink(nullptr);
}

void QZApplication::SetupColorUI()
{
    // The document's own layout: the one of a closed project may still wait
    // for its deletion in the same window.
    QWidget* root = GetLayoutRoot();
    auto* frame = root ? root->findChild<QFrame*>(QStringLiteral("colorFrame")) : nullptr;
    if (!frame)
        return;
    // The QPointer turns null when the manager is destroyed elsewhere, for instance with its
    // window, so this never deletes twice. The early return above leaves an existing manager in
    // place.
    delete m_colorPots;
    m_colorPots = new CUI_MainColorPickerMgr(frame, root->findChildren<CUI_FavoriteColor*>());
    m_colorPots->FinishCreate();
    UT_String path;
    // Without a working document the path stays empty and is still passed on to the manager's
    // Load.
    if (const KVODocument* document = GetWorkingDocument())
        document->GetProjectFile().GetFile(UT_String(u"colors"), path);
    RestoreColorPots(path);
}

EX_ExportDialogInterface* QZApplication::CreateExportDialog(
    const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* set, QWidget* parent)
{
    return new EX_PagerowExportDialog(exporters, set, parent);
}

bool QZApplication::SaveColorPots(const UT_String& path)
{
    // False also when no manager exists yet; the null test must come first.
    return m_colorPots && m_colorPots->Store(path);
}

bool QZApplication::RestoreColorPots(const UT_String& path)
{
    return m_colorPots && m_colorPots->Load(path);
}

void QZApplication::OnEditCurrentColor()
{
    if (m_colorPots)
        m_colorPots->EditSelectedColor();
}

bool QZApplication::IsPageShown(const char* stack, const char* page) const
{
    const KVOMainWindow* window = GetMainWindow();
    const auto* pages = window ? window->findChild<QStackedWidget*>(QLatin1String(stack)) : nullptr;
    const auto* frame = pages ? pages->findChild<QFrame*>(QLatin1String(page)) : nullptr;
    // The lookup searches all descendants of the stack, so the frame must also be the stack's
    // current widget itself to count as shown.
    return frame && pages->currentWidget() == frame;
}

bool QZApplication::ShowPage(const char* stack, const char* page)
{
    KVOMainWindow* window = GetMainWindow();
    auto* pages = window ? window->findChild<QStackedWidget*>(QLatin1String(stack)) : nullptr;
    auto* frame = pages ? pages->findChild<QFrame*>(QLatin1String(page)) : nullptr;
    // Each lookup passes a null on, so this one test covers a missing window, stack or page.
    if (!frame)
        return false;
    if (pages->currentWidget() != frame)
        pages->setCurrentWidget(frame);
    // True means the page was found, including when it was already current.
    return true;
}

void QZApplication::TextToolBrushSizeToolSwapper(bool textTool)
{
    ShowPage("BottomLeftPanelStack", textTool ? "fontFrame" : "brushToolFrame");
}

void QZApplication::OnHelp()
{
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration the command ends silently, whereas a missing help file is reported
    // by OpenHelpFile.
    if (!config)
        return;
    OpenHelpFile(RM_CoreResource::RM_GetResourcePath(config->GetConfig(UT_ConfigKey::kFullHelpPage)));
}

void QZApplication::ShowQuickStartVideo()
{
    // Order is preference: the first file that exists is opened and the loop ends, so the page is
    // reached only when the video is absent.
    for (const char16_t* name : {u"help/QuickStartVideo.mov", u"help/quickstart.html"}) {
        const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(name));
        if (!path.empty() && QFileInfo(path.ToQString()).isFile()) {
            OpenHelpFile(path);
            return;
        }
    }
    // Neither is installed: the user hears that the help pages are missing.
    OpenHelpFile(UT_String());
}

// Opens the page directly instead of through OpenHelpFile, so a missing or unreadable file gives
// no message.
void QZApplication::OnHelpTakeATour()
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(u"help/full/help.html"));
    if (!path.empty() && QFileInfo(path.ToQString()).isReadable())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path.ToQString()));
}

void QZApplication::OnShowDrawingTools()
{
    ShowPage("SidePanelStack", "DrawingToolsFrame");
}

void QZApplication::OnShowArtLibrary()
{
    ShowPage("SidePanelStack", "ArtLibraryFrame");
    // The select tool is current while the library shows.
    if (DT_DrawingToolManager* tools = CurrentDrawingToolManager())
        tools->OnSelectTool();
}

// Whenever the library is not the current page, be it another page or no panel at all, the switch
// goes to the library.
void QZApplication::OnSwitchBetweenArtLibAndTools()
{
    if (IsPageShown("SidePanelStack", "ArtLibraryFrame"))
        OnShowDrawingTools();
    else
        OnShowArtLibrary();
}

void QZApplication::OnUpdateSwitchBetweenArtLibAndTools(GUT_CmdUI* state)
{
    if (!state)
        return;
    const bool library = IsPageShown("SidePanelStack", "ArtLibraryFrame");
    state->SetEnabled(GetWorkingDocument() != nullptr);
    state->SetCheck(library, true);
    // The text names the page the command would switch to, while the check mark tells the present
    // state: with the library shown it is checked and offers the drawing tools.
    state->SetText(UT_LoadString(UT_String(library ? u"IDS_SHOW_DRAWING_TOOLS" : u"IDS_SHOW_LIBRARY")));
}

#include "QZApplication.h"

#include "DT_DrawingToolManager.h"
#include "GUT_CmdUI.h"
#include "KUI_Localizer.h"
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
    if (path.empty() || !QFileInfo(path.ToQString()).isFile()) {
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_APP_HELP_MISSING")));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path.ToQString()));
}

} // namespace

QZApplication::QZApplication(int& argc, char** argv)
    : KVOApplication(argc, argv)
{
    m_phase = 2;
    VYX_Localizer::Register(new KUI_Localizer);
}

bool QZApplication::IsPageShown(const char* stack, const char* page) const
{
    const KVOMainWindow* window = GetMainWindow();
    const auto* pages = window ? window->findChild<QStackedWidget*>(QLatin1String(stack)) : nullptr;
    const auto* frame = pages ? pages->findChild<QFrame*>(QLatin1String(page)) : nullptr;
    return frame && pages->currentWidget() == frame;
}

bool QZApplication::ShowPage(const char* stack, const char* page)
{
    KVOMainWindow* window = GetMainWindow();
    auto* pages = window ? window->findChild<QStackedWidget*>(QLatin1String(stack)) : nullptr;
    auto* frame = pages ? pages->findChild<QFrame*>(QLatin1String(page)) : nullptr;
    if (!frame)
        return false;
    if (pages->currentWidget() != frame)
        pages->setCurrentWidget(frame);
    return true;
}

void QZApplication::TextToolBrushSizeToolSwapper(bool textTool)
{
    ShowPage("BottomLeftPanelStack", textTool ? "fontFrame" : "brushToolFrame");
}

void QZApplication::OnHelp()
{
    const UT_Config* config = UT_Config::Instance();
    if (!config)
        return;
    OpenHelpFile(RM_CoreResource::RM_GetResourcePath(config->GetConfig(UT_ConfigKey::kFullHelpPage)));
}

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
    state->SetText(UT_LoadString(UT_String(library ? u"IDS_SHOW_DRAWING_TOOLS" : u"IDS_SHOW_LIBRARY")));
}

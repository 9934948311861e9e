// The action, menu and tool-bar definition files and a skin's "info.xml" are
// resources a packager or a user may edit by hand. Each input is read by all
// four loaders: as the action file into a fresh table, as a menu file into a
// menu bar and as the tool-bar file into a tool bar (both against a small
// fixed action table), and as a skin description. A loader may answer with
// its error or with a result; a crash, a hang or a leak is a finding.
#include "GUT_NullTarget.h"
#include "RM_GuiResource.h"
#include "UI_Accelerators.h"
#include "UI_CarbonToolBar.h"
#include "UT_SkinsManager.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

bool WriteFile(const QString& path, const char* data, std::size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
}

struct Setup
{
    QTemporaryDir folder;
    QMenuBar* owner = nullptr;
    UI_Accelerators table;
    Setup()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_definition_files";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        qInstallMessageHandler(Quiet);
        GUT_NullTarget::Init();
        setenv("PELLAR_RESOURCES", folder.path().toLocal8Bit().constData(), 1);
        static const char kActions[] = "<action-def><mode id='global'><category text='c'>"
                                       "<action id='a' text='A' slot='OnA()'/><action id='b' text='B' slot='OnB()' "
                                       "toggle='true'/></category></mode></action-def>";
        WriteFile(folder.filePath(QStringLiteral("fixed.xml")), kActions, sizeof kActions - 1);
        owner = new QMenuBar;
        RM_GuiResource::RM_LoadActions(UT_String(u"fixed.xml"), table, owner);
    }
};

template <class Load> void Try(Load load)
{
    try {
        load();
    } catch (const std::runtime_error&) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (!WriteFile(setup.folder.filePath(QStringLiteral("input.xml")), reinterpret_cast<const char*>(data), size))
        return 0;
    const UT_String input(u"input.xml");
    {
        QObject parent;
        UI_Accelerators table;
        Try([&] { RM_GuiResource::RM_LoadActions(input, table, &parent); });
    }
    {
        QMenuBar bar;
        std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
        Try([&] { RM_GuiResource::RM_LoadMenus(input, setup.table, &bar, &menus); });
        Try([&] { RM_GuiResource::RM_LoadMenus(input, setup.table, nullptr, nullptr); });
    }
    {
        UI_CarbonToolBar bar(nullptr, "fuzz");
        Try([&] { RM_GuiResource::RM_LoadToolBars(&bar, input, setup.table); });
    }
    LocaleSkinsInfo info;
    UT_SkinsManager::LoadSkinInfo(UT_String(setup.folder.filePath(QStringLiteral("input.xml"))), info);
    return 0;
}

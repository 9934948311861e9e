/*
 * Loads the program's own resource files through the real loaders and checks that actions, menus,
 * tool bar, icons, skin and cursors come out usable. The fixture points the resources variable at
 * the source folder, installs the resources and loads "actions.xml" into one table. That table is
 * then handed to the menu and tool bar loaders, which look up their entries in it, so the actions
 * have to be loaded first. The last test puts the tool bar into a real window and can save a
 * picture of it.
 */
#include "CameraListWidgetMac.h"
#include "GUT_Action.h"
#include "GUT_PopupMenu.h"
#include "RM_CursorManager.h"
#include "RM_GuiResource.h"
#include "RM_TestSupport.h"
#include "UI_Accelerators.h"
#include "UI_CarbonToolBar.h"
#include "UT_SkinsManager.h"

#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace {

// The program's own resource files, as installed.
class ResourceFiles : public ::testing::Test
{
protected:
    // The application object comes first because a QMenuBar cannot be made without one, and the
    // variable is set before the calls that load resources.
    void SetUp() override
    {
        rmtest::Application();
        setenv("PELLAR_RESOURCES", RM_SOURCE_RESOURCES, 1);
        RM_GuiResource::RM_InstallGuiResources();
        m_bar = std::make_unique<QMenuBar>();
        RM_GuiResource::RM_LoadActions(UT_String(u"actions.xml"), m_table, m_bar.get());
    }
    // The environment belongs to the whole process, so the variable is removed before another
    // fixture runs.
    void TearDown() override { unsetenv("PELLAR_RESOURCES"); }

    // Declared before the menu bar, so it is destroyed after it.
    UI_Accelerators m_table;
    std::unique_ptr<QMenuBar> m_bar;
};

// Every loader here takes the same action table, so a broken action file shows up in this test
// first.
TEST_F(ResourceFiles, ActionsMenusAndToolBarLoad)
{
    // The first entry spells out std::pair so that the element type can be deduced; the bare
    // braces after it are converted to that type.
    for (const auto& [id, keys] : {std::pair {"fileNew", "Ctrl+N"}, {"fileOpen", "Ctrl+O"}, {"fileSave", "Ctrl+S"},
             {"editUndo", "Ctrl+Z"}, {"editRedo", "Ctrl+Shift+Z"}, {"appHelp", "F1"}}) {
        GUT_Action* action = m_table.GetAction(QString::fromLatin1(id));
        // An assertion rather than an expectation, because the next line uses the pointer.
        ASSERT_TRUE(action) << id;
        EXPECT_EQ(action->accel(), QKeySequence(QString::fromLatin1(keys))) << id;
    }
    // These are only looked up; no shortcut is expected of them here.
    for (const char* id : {"showPreferences", "appAbout", "brushTool", "clear"})
        EXPECT_TRUE(m_table.GetAction(QString::fromLatin1(id))) << id;
    // The loop above has already stopped the test if "fileNew" is missing, so the pointer can be
    // used directly.
    EXPECT_FALSE(m_table.GetAction(QStringLiteral("fileNew"))->GetQAction()->icon().isNull());

    for (const char16_t* file :
        {u"menuBarLevelWelcomeScreen.xml", u"menuBarLevelOne.xml", u"menuBarLevelTwo.xml", u"menuBarLevelThree.xml"}) {
        // The bar and the map are new for each file, so an item found in one menu bar cannot hide
        // its absence from the next.
        QMenuBar bar;
        std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
        EXPECT_NO_THROW(RM_GuiResource::RM_LoadMenus(UT_String(file), m_table, &bar, &menus));
        EXPECT_TRUE(GUT_PopupMenu::FindItem(&bar, QStringLiteral("File")));
        EXPECT_TRUE(GUT_PopupMenu::FindItem(&bar, QStringLiteral("Recent Files")));
    }
    QWidget window;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> popups;
    RM_GuiResource::RM_LoadMenus(UT_String(u"canvas_popup_menus.xml"), m_table, &window, &popups);
    // Indexing the map adds an entry when the name is missing, so the check has to be on the menu
    // pointer and not on the entry.
    EXPECT_TRUE(popups[UT_String(u"drawing")].m_menu);
    EXPECT_TRUE(popups[UT_String(u"camera")].m_menu);

    UI_CarbonToolBar bar(nullptr, "drawing carbon toolbar");
    RM_GuiResource::RM_LoadToolBars(&bar, UT_String(u"default_tool_bar.xml"), m_table);
    ASSERT_TRUE(bar.GetToolBar());
    EXPECT_TRUE(bar.GetToolBar()->findChild<QToolButton*>(QStringLiteral("visibility")));
}

TEST_F(ResourceFiles, DrawnIconsAreReadableOnTheirGrid)
{
    const QDir folder(QStringLiteral(RM_SOURCE_RESOURCES "/icons"));
    const QStringList drawings = folder.entryList({QStringLiteral("*.svg")}, QDir::Files);
    // A wrong folder gives an empty list, and the loop below would then pass without checking
    // anything; the lower limit catches that.
    EXPECT_GE(drawings.size(), 40);
    for (const QString& name : drawings) {
        QSvgRenderer renderer(folder.filePath(name));
        EXPECT_TRUE(renderer.isValid()) << name.toStdString();
        // The comparison is exact: a drawing on a 32 by 32 grid, or one whose box starts at 1,
        // fails even if it renders.
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24)) << name.toStdString();
    }
}

TEST_F(ResourceFiles, EveryActionThatNamesAnIconShowsIt)
{
    for (const auto& [id, shown] : m_table.GetSimpleActionMap()) {
        const GUT_Action* action = m_table.GetAction(id);
        // An action may have no icon at all; only one that gives a name must also have loaded a
        // picture.
        if (!action->GetIconName().empty())
            EXPECT_FALSE(action->GetQAction()->icon().isNull()) << id.toStdString() << " names a missing icon";
    }
}

TEST_F(ResourceFiles, SkinAndCursorsAreInstalled)
{
    // The skins are scanned again here, so that the numbers asked for next come from the folder
    // set up by this fixture.
    UT_SkinsManager::GetInstance()->GetLocalizedSkins();
    EXPECT_EQ(UT_SkinsManager::GetInstance()->GetSkinName(1), UT_String(u"Classic.skin"));
    RM_CursorManager* cursors = RM_CursorManager::GetInstance();
    for (int number = 1; number <= 68; ++number) {
        const QCursor* cursor = cursors->GetCursor(RM_CursorManagerInterface::Cursor(number));
        // Number 10 is the one number in 1 to 68 that must give no cursor. It is skipped before
        // the assertion below, which would end the test.
        if (number == 10) {
            EXPECT_FALSE(cursor);
            continue;
        }
        ASSERT_TRUE(cursor) << number;
        // Standard shapes carry no pixmap, so the size is checked only for cursors made from an
        // image.
        if (cursor->shape() == Qt::BitmapCursor)
            EXPECT_EQ(cursor->pixmap().size(), QSize(16, 16)) << number;
    }
}

// Run under xvfb-run with RM_TOOLBAR_SHOT set to a file name to look at the
// tool bar; without it the window is only shown and used.
TEST_F(ResourceFiles, ToolBarWindow)
{
    CameraListWidgetMac cameras;
    cameras.insertItem(UT_String(u"Camera 1"));
    cameras.insertItem(UT_String(u"Camera 2"));
    cameras.setCurrentItem(0);
    QMainWindow window;
    // The window takes ownership of the central widget, so nothing here deletes it.
    window.setCentralWidget(new QWidget);
    window.resize(760, 200);
    UI_CarbonToolBar bar(nullptr, "drawing carbon toolbar");
    RM_GuiResource::RM_LoadToolBars(&bar, UT_String(u"default_tool_bar.xml"), m_table);
    bar.AddToWindow(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar.validate();
    // Runs the event loop for a moment, so that pending layout and paint events are handled before
    // the picture is taken.
    QTest::qWait(50);
    if (const char* shot = std::getenv("RM_TOOLBAR_SHOT"))
        EXPECT_TRUE(window.grab().save(QString::fromLocal8Bit(shot)));
    // A widget counts as visible only if its parents are shown too, so this also proves that the
    // bar ended up in the window.
    EXPECT_TRUE(bar.GetToolBar()->isVisible());
}

} // namespace

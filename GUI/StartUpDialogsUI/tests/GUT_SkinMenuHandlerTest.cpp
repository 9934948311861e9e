/*
 * Drives the skin menu with real popups and mouse clicks, against skin folders written to a
 * temporary resources folder. The suite writes the skins once, and each test then resets the
 * preferred and the current skin, because both live in singletons that outlast a test. A recording
 * message handler shows whether a pick gave the user a message. One test follows the list, the
 * check mark and the effects of a pick; the other checks that a handler ignores menu kinds and ids
 * that are not its own.
 */
#include "GUT_SkinMenuHandler.h"
#include "GUT_TestApp.h"
#include "PR_Preferences.h"
#include "PR_PrefsGUI.h"
#include "SU_TestSupport.h"
#include "TestTempDir.h"
#include "UT_SkinsManager.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Only the language and the shown name vary; the folder value is the same for each skin. The text
// comes back closed, so a caller that wants a second "local" element has to take "</def-skin>" off
// first, as "Classic" does.
QByteArray SkinInfo(const char* lang, const char* name)
{
    return QByteArray("<def-skin><local><lang value=\"") + lang + "\"/><folder value=\"English.lproj\"/>"
        + "<localized value=\"" + name + "\"/></local></def-skin>";
}

// Three skins, read once for the whole suite: "Classic" (English and
// French names), "Plain" (a French name only) and "Night" with two
// background pictures.
class SkinMenuTest : public guttest::GuiTest
{
protected:
    static void SetUpTestSuite()
    {
        GuiTest::SetUpTestSuite();
        s_folder = std::make_unique<pellar::test::TestTempDir>();
        const QString styles = sutest::UsePrivateResources(s_folder->path()) + QStringLiteral("/Styles/");
        sutest::WriteFile(styles + QStringLiteral("Classic.skin/info.xml"),
            SkinInfo("en", "Classic").replace("</def-skin>", "")
                + "<local><lang value=\"fr\"/><folder value=\"French.lproj\"/><localized value=\"Classique\"/>"
                  "</local></def-skin>");
        sutest::WriteFile(styles + QStringLiteral("Plain.skin/info.xml"), SkinInfo("fr", "Simple"));
        sutest::WriteFile(styles + QStringLiteral("Night.skin/info.xml"), SkinInfo("en", "Night"));
        // Written before a.png on purpose of order: the test expects a.png, so the order of
        // writing cannot be what picks the picture.
        sutest::WriteImage(styles + QStringLiteral("Night.skin/backgrounds/b.png"), 4, 4);
        sutest::WriteImage(styles + QStringLiteral("Night.skin/backgrounds/a.png"), 4, 4);
        s_styles = styles;
        UT_SkinsManager::InstallAsSkinResolver();
    }
    static void TearDownTestSuite() { s_folder.reset(); }
    void SetUp() override
    {
        GuiTest::SetUp();
        // Preference and current skin are set together, so that each test starts from "Classic" in
        // English whatever the one before it picked.
        PR_Preferences::GetInstance().setPreferredSkin(UT_String(u"Classic.skin"));
        UT_SkinsManager::GetInstance()->SetCurrentLocale(UT_String(u"Classic.skin"), UT_String(u"en"));
    }

    // Opens the menu as a user does and answers its items, checked ones
    // marked with "*".
    static QStringList Open(QMenu& menu)
    {
        // Unlike exec(), popup() returns at once, so the test itself can go on to read and click
        // the items.
        menu.popup(QPoint(20, 20));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QStringList items;
        for (const QAction* item : menu.actions())
            items << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
        return items;
    }
    static void Click(QMenu& menu, int index)
    {
        // The click goes to the middle of the item's rectangle, which needs the menu to be open
        // and laid out: call Open first.
        QTest::mouseClick(
            &menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(menu.actions().at(index)).center());
        // Lets events that the click has queued run before the caller checks the result.
        QApplication::processEvents();
    }

    static std::unique_ptr<pellar::test::TestTempDir> s_folder;
    static QString s_styles;
    guttest::RecordingHandler m_messages;
    // Declared after the handler it points at, so it is built later and destroyed earlier.
    UT_MsgHandlerSetter m_setter {&m_messages};
};

std::unique_ptr<pellar::test::TestTempDir> SkinMenuTest::s_folder;
QString SkinMenuTest::s_styles;

// Walks through one session: open twice, pick the current skin, pick another, then pick that one
// again. Only the real change may store a skin and give a message.
TEST_F(SkinMenuTest, ListsTheSkinsOnceEachOpeningAndSwitchesToThePickedOne)
{
    QMenu menu;
    GUT_SkinMenuHandler handler(nullptr);
    handler.ConnectToDropDownMenu(GUT_DropDownButtonHandler::kSkinMenu, &menu);
    // A second connection of the same menu changes nothing.
    handler.ConnectToDropDownMenu(GUT_DropDownButtonHandler::kSkinMenu, &menu);

    // "Plain" has only a French name and so is absent from the English list. The second opening
    // below would show doubled items if the menu were filled without being emptied.
    EXPECT_EQ(Open(menu), (QStringList {QStringLiteral("Classic*"), QStringLiteral("Night")}));
    menu.hide();
    EXPECT_EQ(Open(menu), (QStringList {QStringLiteral("Classic*"), QStringLiteral("Night")}));

    // The current skin: nothing happens.
    Click(menu, 0);
    EXPECT_TRUE(m_messages.m_texts.empty());
    EXPECT_EQ(PR_Preferences::GetInstance().GetPreferredSkin(), UT_String(u"Classic.skin"));

    EXPECT_EQ(Open(menu).size(), 2);
    Click(menu, 1);
    EXPECT_EQ(PR_Preferences::GetInstance().GetPreferredSkin(), UT_String(u"Night.skin"));
    EXPECT_EQ(UT_SkinsManager::GetInstance()->GetCurrentSkin().m_folderName, UT_String(u"Night.skin"));
    // Canonical paths are compared because the same file can be spelled differently, for instance
    // through a symbolic link to the temporary folder.
    EXPECT_EQ(QFileInfo(PR_PrefsGUI::GetInstance()->BackgroundPicture().GetFilePath().ToQString()).canonicalFilePath(),
        QFileInfo(s_styles + QStringLiteral("Night.skin/backgrounds/a.png")).canonicalFilePath());
    EXPECT_EQ(m_messages.m_texts.size(), 1u);

    EXPECT_EQ(Open(menu), (QStringList {QStringLiteral("Classic"), QStringLiteral("Night*")}));
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        menu.grab().save(QString::fromUtf8(folder) + QStringLiteral("/skin_menu.png"));
    Click(menu, 1);
    // Still the one message of the switch: picking "Night" while it is current adds none.
    EXPECT_EQ(m_messages.m_texts.size(), 1u);
}

TEST_F(SkinMenuTest, HandlersLeaveOtherKindsAlone)
{
    QMenu menu;
    menu.addAction(QStringLiteral("kept"));
    GUT_SkinMenuHandler skins(nullptr);
    GUT_LanguageMenuHandler languages(nullptr);
    languages.ConnectToDropDownMenu(GUT_DropDownButtonHandler::kLanguageMenu, &menu);
    // The skin handler is asked directly to fill a menu of the language kind; had it acted, "kept"
    // would not be the only item left.
    skins.PopulateDropDownMenu(GUT_DropDownButtonHandler::kLanguageMenu, &menu);
    EXPECT_EQ(Open(menu), QStringList {QStringLiteral("kept")});
    // An id that is no skin's stores nothing.
    skins.OnDropDownMenuActivated(GUT_DropDownButtonHandler::kSkinMenu, 99);
    EXPECT_EQ(PR_Preferences::GetInstance().GetPreferredSkin(), UT_String(u"Classic.skin"));
    EXPECT_TRUE(m_messages.m_texts.empty());
}

} // namespace

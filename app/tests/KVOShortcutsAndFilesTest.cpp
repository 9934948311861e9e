/*
 * Checks keyboard shortcuts, menu text translation, the stored window placement and the recent
 * file list. Stateless parts are called directly with tables of values, while the AppTest cases
 * start the application, call Settle() and then send real key and mouse events to its widgets. The
 * shortcut test watches a single undo step move between the undo and redo lists to tell whether a
 * key reached the document. The recent file tests work on real files, so deleting one at a chosen
 * moment shows when the list looks at the disk.
 */
#include "CAnimationSetObj.h"
#include "KVOAppTestSupport.h"
#include "KVODocument.h"
#include "KVOMacMenuTranslator.h"
#include "KVOMainWindow.h"
#include "KVO_AcceleratorHandler.h"
#include "KVO_RecentFileList.h"
#include "PR_Preferences.h"
#include "UT_Command.h"
#include "UT_UndoRedoManager.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <fstream>

namespace {

using kvotest::AppTest;
using kvotest::Settle;

// An undo step that stands for any edit: its reverse is itself.
class Edit : public UT_Command
{
public:
    // Each call hands out a fresh object, so one entry can travel between the undo and redo lists
    // as often as a test needs.
    UT_Command* Execute() override { return new Edit; }
};

// A focus widget that keeps the keys it gets.
class KeyRecorder : public QWidget
{
public:
    // The parent owns the recorder, so the test makes it with new and does not delete it.
    explicit KeyRecorder(QWidget* parent)
        : QWidget(parent)
    {
        // A plain QWidget has the policy NoFocus; StrongFocus accepts focus by both Tab and click.
        setFocusPolicy(Qt::StrongFocus);
    }
    // Key and modifiers in order of arrival, so back() is the latest press.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> m_keys;

protected:
    // The base handler is left out on purpose of the event's flow: it would ignore the event and
    // pass it on to the parent, whereas here the press ends.
    void keyPressEvent(QKeyEvent* event) override { m_keys.emplace_back(event->key(), event->modifiers()); }
};

TEST(KVOAcceleratorHandler, SequenceFromTheEventsOwnModifiers)
{
    // Key events need the application's keyboard device.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "the application needs a process of its own";
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these locals
    // must be declared before it and outlive it.
    int argc = 1;
    char name[] = "PellarApp_tests";
    // The array ends with a null pointer as main()'s does, while argc counts the name alone.
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* sequence;
    } cases[] = {
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, "Ctrl+Alt+Meta+S"},
        {Qt::Key_F1, Qt::NoModifier, "F1"},
        {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
        {Qt::Key_Control, Qt::ControlModifier, ""},
    };
    for (const auto& c : cases) {
        // The modifiers are given in the event itself, so the result does not depend on which keys
        // are held down at the time.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // Portable text reads the same on every platform, and comparing QKeySequence objects
        // avoids differences in how a sequence is spelled.
        EXPECT_EQ(KVO_AcceleratorHandler::SequenceOf(event),
            QKeySequence::fromString(QString::fromLatin1(c.sequence), QKeySequence::PortableText))
            << c.sequence;
    }
}

TEST_F(AppTest, ShortcutKeysRunTheirActionUnlessTyping)
{
    KVOApplication& app = Start();
    Settle();
    // The level is set before the project is made, so the new project opens in it.
    app.SetPhase(3);
    app.OnFileNew();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    // The open strip's history, with one step to undo.
    UT_UndoRedoManager& history = *app.GetWorkingDocument()->GetAnimationSet()->GetUndoRedoManager();
    // The unique_ptr passes ownership of the step to the history.
    history.AddUndo(std::make_unique<Edit>(), UT_String(u"Step"));
    // Both lists are tested because the one step must sit in exactly one of them; if it were lost,
    // undone() and redone() would both be false.
    const auto undone = [&history] { return history.IsUndoListEmpty() && !history.IsRedoListEmpty(); };
    const auto redone = [&history] { return !history.IsUndoListEmpty() && history.IsRedoListEmpty(); };
    QWidget* central = app.GetMainWindow()->centralWidget();
    auto* recorder = new KeyRecorder(central);
    auto* lineEdit = new QLineEdit(central);
    // Both children start at the parent's origin, so the line edit is moved down to keep it off
    // the recorder.
    lineEdit->move(0, 40);
    // Children added to a parent that is already visible stay hidden until they are shown, and a
    // hidden widget cannot hold the focus.
    recorder->show();
    lineEdit->show();
    // The window has to be active first, since QApplication reports no focus widget for an
    // inactive one.
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    recorder->setFocus();
    Settle();
    // Stops here if the focus went elsewhere, because the key checks below would then prove
    // nothing.
    ASSERT_EQ(QApplication::focusWidget(), recorder);

    // The keys reach the document's undo and redo along the chain of
    // command from the focus widget.
    QTest::keyClick(recorder, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(undone());
    QTest::keyClick(recorder, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(redone());
    // The modifier keys went on to the focus widget (QTest presses them one
    // by one), the shortcut keys did not.
    const auto keys = [recorder](int key) {
        // Counts presses by key alone, whatever modifiers came with them.
        return std::count_if(
            recorder->m_keys.begin(), recorder->m_keys.end(), [key](const auto& press) { return press.first == key; });
    };
    EXPECT_EQ(keys(Qt::Key_Z), 0);

    // Shift alone reaches the focus widget unchanged and runs nothing.
    const auto shifts = keys(Qt::Key_Shift);
    QTest::keyClick(recorder, Qt::Key_Shift);
    EXPECT_EQ(keys(Qt::Key_Shift), shifts + 1);
    // The click passes no modifier, but QKeyEvent::modifiers() reports the state after the event,
    // so a press of Shift reads back with ShiftModifier.
    EXPECT_EQ(recorder->m_keys.back(), std::make_pair(int(Qt::Key_Shift), Qt::KeyboardModifiers(Qt::ShiftModifier)));
    EXPECT_TRUE(redone());

    // In a line edit the keys are the line edit's.
    lineEdit->setFocus();
    Settle();
    QTest::keyClicks(lineEdit, QStringLiteral("ab"));
    QTest::keyClick(lineEdit, Qt::Key_Z, Qt::ControlModifier);
    // Had the shortcut run, the document's step would have moved to the redo list and redone()
    // would be false.
    EXPECT_TRUE(redone());
    QTest::keyClick(lineEdit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The line edit undid and redid its typing itself.
    EXPECT_EQ(lineEdit->text(), QStringLiteral("ab"));
    // Both typed characters go in one undo, so a single key press takes the text from "ab" to
    // nothing.
    QTest::keyClick(lineEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(lineEdit->text().isEmpty());
    EXPECT_TRUE(redone());

    // Under a modal dialog no shortcut runs.
    recorder->setFocus();
    // The dialog lives on the stack and is destroyed at the end of the test body, before the main
    // window that is its parent.
    QDialog dialog(app.GetMainWindow());
    dialog.setModal(true);
    ASSERT_TRUE(kvotest::ShowActive(dialog));
    QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(redone());
    dialog.hide();
}

TEST(KVOMacMenuTranslator, ToolkitMenuTexts)
{
    kvotest::ScriptedHandler handler;
    KVOMacMenuTranslator translator(nullptr);
    // The answer depends on the context and the source text together. The ampersand that marks a
    // mnemonic is dropped, as in "&Next >" becoming "Next >", and the %1 placeholder is kept for
    // the caller to fill.
    const struct
    {
        const char* context;
        const char* source;
        const char* result;
    } cases[] = {
        {"QMenuBar", "About %1", "About %1"},
        {"QMenuBar", "Exit", "Quit"},
        {"QMenuBar", "Preference", "Preferences"},
        {"QWizard", "&Next >", "Next >"},
        {"Q3Wizard", "< &Back", "< Back"},
        {"QWizard", "&Finish", "Finish"},
        {"QMenuBar", "&Next >", ""},
        {"QDialog", "About", ""},
        {"QMenuBar", "about", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.translate(c.context, c.source).toStdString(), c.result) << c.context << c.source;
    // A QTranslator without a loaded file counts as empty by default, and installTranslator()
    // returns false for an empty one.
    EXPECT_FALSE(translator.isEmpty());
}

TEST(KVOMainWindowState, StoredBytesAndDefaultPlacement)
{
    const KVOMainWindow::Placement placement {QSize(900, 600), QPoint(-20, 35)};
    const QByteArray bytes = KVOMainWindow::EncodeState(placement);
    // Four big-endian 32-bit integers: 0x384 is 900, 0x258 is 600, 0xffffffec is -20 in two's
    // complement and 0x23 is 35.
    EXPECT_EQ(bytes.toHex().toStdString(), "0000038400000258ffffffec00000023");
    const auto back = KVOMainWindow::DecodeState(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size, placement.size);
    EXPECT_EQ(back->position, placement.position);

    // Rejected are lengths other than 16 bytes (0, 12 and 17 here), a width of zero, and a
    // negative width, 0xffffff84 being -124.
    for (const QByteArray& garbled :
        {QByteArray(), bytes.left(12), bytes + '\0', QByteArray::fromHex("0000000000000258ffffffec00000023"),
            QByteArray::fromHex("ffffff84000002580000000000000023")})
        EXPECT_FALSE(KVOMainWindow::DecodeState(garbled)) << garbled.toHex().toStdString();

    // The left edge is (1280 - 1015) / 2 = 132 with the half dropped, and the top is (800 - 670) /
    // 2 = 65.
    const auto centred = KVOMainWindow::DefaultPlacement(QRect(0, 0, 1280, 800), QMargins());
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->size, QSize(1015, 670));
    EXPECT_EQ(centred->position, QPoint(132, 65));
    // A screen of 800 by 600 cannot hold 1015 by 670, so there is no placement. In the next case
    // the side margins of 8 and 8 make the width 1031, just over the 1030 available.
    EXPECT_FALSE(KVOMainWindow::DefaultPlacement(QRect(0, 0, 800, 600), QMargins()));
    // The frame counts: 1015 plus the frame must stay below the width.
    EXPECT_FALSE(KVOMainWindow::DefaultPlacement(QRect(0, 0, 1030, 800), QMargins(8, 30, 8, 8)));
}

TEST_F(AppTest, WindowPlaceRoundTripsAndOffScreenFallsBack)
{
    KVOApplication& app = Start();
    Settle();
    // A project's layout has a least size of its own.
    app.CloseWorkingDoc(false);
    Settle();
    KVOMainWindow& window = *app.GetMainWindow();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Clears a maximised state first, so that the size and position set next are the ones the
    // window really has.
    window.setWindowState(Qt::WindowNoState);
    window.resize(500, 300);
    window.move(screen.topLeft() + QPoint(40, 30));
    window.SaveState();

    // A second window reads what the first one stored, so nothing but the saved state can carry
    // the size and position over.
    KVOMainWindow restored;
    restored.RestoreState();
    EXPECT_EQ(restored.size(), QSize(500, 300));
    EXPECT_EQ(restored.pos(), screen.topLeft() + QPoint(40, 30));

    // A monitor that was unplugged: the default place (maximised on the
    // small offscreen screen, centred on a large one).
    window.move(screen.right() + 5000, screen.bottom() + 5000);
    window.SaveState();
    KVOMainWindow moved;
    moved.RestoreState();
    // The expected place comes from the same function and the real screen, so the test holds on
    // any screen size; an empty result means that the screen is too small and the window is
    // maximised.
    const auto fallback = KVOMainWindow::DefaultPlacement(screen, QMargins());
    if (fallback)
        EXPECT_EQ(moved.pos(), fallback->position);
    else
        EXPECT_TRUE(moved.windowState() & Qt::WindowMaximized);
}

class RecentFilesTest : public AppTest
{
protected:
    // Writes the project file for a number and returns its path. Calling it again with the same
    // number gives an equal spec but also creates the file anew, so it must not be called for a
    // strip that a test has deleted.
    PL_FileSpec Project(int number)
    {
        const std::filesystem::path folder = m_folder.path() / ("Strip " + std::to_string(number) + ".pld");
        std::filesystem::create_directories(folder);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its spec is made.
        std::ofstream(folder / "project.plp") << number;
        return PL_FileSpec(UT_String(QString::fromStdString((folder / "project.plp").string())));
    }
    // Turns the menu into comparable text: "-" for a separator and a trailing "*" for a disabled
    // item.
    static QStringList Items(QMenu& menu)
    {
        QStringList items;
        for (const QAction* action : menu.actions())
            items << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text() + (action->isEnabled() ? QString() : QStringLiteral("*")));
        return items;
    }
    // Opens the menu as a user would and closes it again.
    static void OpenMenu(QMenu& menu)
    {
        // popup() returns at once, unlike exec(), and the menu is still open when the helper
        // returns, so that the caller can click in it.
        menu.popup(QPoint(20, 20));
        Settle();
    }
};

TEST_F(RecentFilesTest, MostRecentFirstBoundedAndCleared)
{
    KVOApplication& app = Start();
    Settle();
    KVO_RecentFileList list(UT_String(u"Recent Files List"), UT_String(u"File%d"), 10, nullptr);
    for (int i = 1; i <= 3; ++i)
        list.Add(Project(i));
    // Adding a known file moves it to the front without a second entry: 3, 2, 1 becomes 1, 3, 2.
    list.Add(Project(1));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFileSpec(0), Project(1));
    EXPECT_EQ(list.GetFileSpec(1), Project(3));
    EXPECT_EQ(list.GetFileSpecIndex(Project(2)), 2);
    // An index past the end answers with a default spec.
    EXPECT_EQ(list.GetFileSpec(3), PL_FileSpec());

    // Eight more files make eleven, one over the limit of ten, so Strip 2 at the tail drops out
    // and the order is 11 down to 4, then 1, 3.
    for (int i = 4; i <= 11; ++i)
        list.Add(Project(i));
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetFileSpec(0), Project(11));
    EXPECT_EQ(list.GetFileSpecIndex(Project(2)), -1);

    // Kept in the preferences; a file that went away is not read back.
    list.WriteList();
    // Deleted after WriteList(), so the stored list still names this file and ReadList() has to
    // leave it out: ten entries become nine.
    std::filesystem::remove_all(m_folder.path() / "Strip 11.pld");
    KVO_RecentFileList reread(UT_String(u"Recent Files List"), UT_String(u"File%d"), 10, nullptr);
    reread.ReadList();
    EXPECT_EQ(reread.GetCount(), 9);
    EXPECT_EQ(reread.GetFileSpec(0), Project(10));

    // The menu: the projects by their folder's name, a separator, Clear.
    QMenu menu(app.GetMainWindow());
    reread.ConnectToMenu(&menu);
    // Deleted after the list was read and connected, so its absence below shows that files are
    // checked again when the menu opens.
    std::filesystem::remove_all(m_folder.path() / "Strip 5.pld");
    OpenMenu(menu);
    QStringList expected {QStringLiteral("Strip 10"), QStringLiteral("Strip 9"), QStringLiteral("Strip 8"),
        QStringLiteral("Strip 7"), QStringLiteral("Strip 6"), QStringLiteral("Strip 4"), QStringLiteral("Strip 1"),
        QStringLiteral("Strip 3"), QStringLiteral("-"), QStringLiteral("Clear Menu")};
    EXPECT_EQ(Items(menu), expected);

    std::vector<int> chosen;
    QObject::connect(&reread, &KVO_RecentFileList::FileSelected, [&](int index) { chosen.push_back(index); });
    // The second item is Strip 9, which has index 1 in the list. The menu must be open for its
    // item geometry to be valid.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions()[1]).center());
    Settle();
    EXPECT_EQ(chosen, std::vector<int> {1});

    OpenMenu(menu);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions().last()).center());
    Settle();
    EXPECT_EQ(reread.GetCount(), 0);
    // With nothing to list, the separator goes too and Clear Menu is left disabled.
    OpenMenu(menu);
    EXPECT_EQ(Items(menu), QStringList {QStringLiteral("Clear Menu*")});
    menu.close();
}

TEST_F(RecentFilesTest, EntriesAreNamedByTheirProjectAndTheFolderTellsLikeNamesApart)
{
    KVOApplication& app = Start();
    Settle();
    const auto file = [this](const std::string& path) {
        const std::filesystem::path full = m_folder.path() / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << path;
        return PL_FileSpec(UT_String(QString::fromStdString(full.string())));
    };
    // The two Walk files differ by their folder's name, but both Run files lie in a folder called
    // Strips and need the full path. Jump takes its name from the .pld folder, and the ampersand
    // must be doubled because a menu takes a single one as a mnemonic.
    const PL_FileSpec entries[] = {file("Documents/Walk.plp"), file("Resources/Bounce.plp"), file("Other/Walk.plp"),
        file("Jump.pld/project.plp"), file("a/Strips/Run.plp"), file("b/Strips/Run.plp"), file("Tom & Jerry.plp")};
    KVO_RecentFileList list(UT_String(u"Recent Files List"), UT_String(u"File%d"), 10, nullptr);
    // Added from last to first, since the latest addition leads the list; the menu then reads in
    // the order of the array.
    for (auto entry = std::rbegin(entries); entry != std::rend(entries); ++entry)
        list.Add(*entry);
    QMenu menu(app.GetMainWindow());
    list.ConnectToMenu(&menu);
    OpenMenu(menu);
    const QString folder = QString::fromStdString(m_folder.path().string());
    const QStringList expected {QStringLiteral("Walk (Documents)"), QStringLiteral("Bounce"),
        QStringLiteral("Walk (Other)"), QStringLiteral("Jump"), QStringLiteral("Run (%1/a/Strips)").arg(folder),
        QStringLiteral("Run (%1/b/Strips)").arg(folder), QStringLiteral("Tom && Jerry"), QStringLiteral("-"),
        QStringLiteral("Clear Menu")};
    EXPECT_EQ(Items(menu), expected);
    menu.close();
}

} // namespace

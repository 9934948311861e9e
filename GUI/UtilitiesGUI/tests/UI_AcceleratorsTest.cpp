/*
 * Checks the shortcut table and the button that captures a shortcut. Two tests fill a Table with
 * their own actions: one sends shortcuts from the user preferences to the actions and back, then
 * through a key sequence map, and the other looks actions up. The button test sends mouse and key
 * events to a real window, so it needs that window active before any key is sent. The two tests
 * outside the GuiTest fixture call static functions and need no table or window.
 */
#include "UI_Accelerators.h"
#include "GUT_Action.h"
#include "GUT_TestApp.h"
#include "PR_Preferences.h"
#include "UI_HotKeyButton.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using guttest::GuiTest;

namespace {

// A table over actions made for the test, which it owns.
struct Table
{
    // Is handed plain pointers to the actions; the vector below owns them.
    UI_Accelerators accelerators;
    // Growing the vector moves the unique_ptrs and not the actions, so pointers returned by
    // earlier Add calls stay valid.
    std::vector<std::unique_ptr<GUT_Action>> actions;

    // Makes an action and enters it in the table under the same id. The shortcut passed here also
    // counts as the action's default, which LoadFromDefaults gives back later.
    GUT_Action* Add(const char* id, QKeySequence accel, UI_Accelerators::Mode mode = UI_Accelerators::kGlobal,
        const char* category = "Edit")
    {
        actions.push_back(std::make_unique<GUT_Action>(QString::fromLatin1(id), accel, nullptr, id));
        // The description is built from the id, so a test can predict it: "zoom" gives "Does
        // zoom".
        accelerators.Add(QString::fromLatin1(id), mode, QString::fromLatin1(category),
            QStringLiteral("Does ") + QString::fromLatin1(id), actions.back().get());
        return actions.back().get();
    }
};

// Reads the raw preference text. The fallback "<absent>" tells an entry that was not written from
// one stored as an empty string, which the checks on emptied shortcuts depend on.
UT_String Stored(const char* id)
{
    return PR_Preferences::GetInstance().LoadUserPref(u"Shortcut", UT_String(id), UT_String(u"<absent>"));
}

void Store(const char* id, const char16_t* text)
{
    PR_Preferences::GetInstance().StoreUserPref(u"Shortcut", UT_String(id), UT_String(text));
}

} // namespace

// Walks one set of actions through load, save and reset. The actions are added first with their
// defaults, then raw texts are stored, and LoadSettings has to decide for each action whether the
// text or the default wins.
TEST_F(GuiTest, ShortcutsAreStoredAndLoadedWithCommaEmptyAbsentAndUnreadableValues)
{
    Table table;
    GUT_Action* comma = table.Add("lsComma", QKeySequence(Qt::Key_Comma));
    GUT_Action* emptied = table.Add("lsEmptied", QKeySequence(Qt::CTRL | Qt::Key_E));
    GUT_Action* absent = table.Add("lsAbsent", QKeySequence(Qt::CTRL | Qt::Key_A));
    GUT_Action* unreadable = table.Add("lsUnreadable", QKeySequence(Qt::CTRL | Qt::Key_B));
    GUT_Action* moved = table.Add("lsMoved", QKeySequence(Qt::CTRL | Qt::Key_M));
    GUT_Action* none = table.Add("lsNone", QKeySequence());

    // In Qt's key texts a comma also separates the keys of a sequence, so the comma key itself is
    // stored doubled.
    Store("lsComma", u",,");
    // An empty entry means the shortcut was removed, so Ctrl+E must go. An entry that does not
    // exist, as for lsAbsent, leaves the default Ctrl+A.
    Store("lsEmptied", u"");
    // A text that names no key must leave the default, here Ctrl+B, and not clear the shortcut.
    Store("lsUnreadable", u"Ctrl+Frobnicate");
    Store("lsMoved", u"Meta+Alt+Shift+F7");
    table.accelerators.LoadSettings();
    EXPECT_EQ(comma->accel(), QKeySequence(Qt::Key_Comma));
    EXPECT_TRUE(emptied->accel().isEmpty());
    EXPECT_EQ(absent->accel(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(unreadable->accel(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(moved->accel(), QKeySequence(Qt::META | Qt::ALT | Qt::SHIFT | Qt::Key_F7));
    EXPECT_TRUE(none->accel().isEmpty());

    // Every action is written, in the portable form, a lone comma doubled.
    table.accelerators.SaveSettings();
    EXPECT_EQ(Stored("lsComma"), UT_String(u",,"));
    EXPECT_EQ(Stored("lsEmptied"), UT_String(u""));
    EXPECT_EQ(Stored("lsAbsent"), UT_String(u"Ctrl+A"));
    // Saving writes the shortcut in force, so the unreadable text is replaced by Ctrl+B.
    EXPECT_EQ(Stored("lsUnreadable"), UT_String(u"Ctrl+B"));
    EXPECT_EQ(Stored("lsMoved"), UT_String(u"Meta+Alt+Shift+F7"));
    EXPECT_EQ(Stored("lsNone"), UT_String(u""));

    // Reset to the defaults gives the emptied action its shortcut back.
    UI_Accelerators::KeySequenceMap map;
    // The map holds the shortcuts in force, not the defaults: lsEmptied is still empty in it.
    table.accelerators.GetKeySequenceMap(map);
    EXPECT_TRUE(map[QStringLiteral("lsEmptied")].first.isEmpty());
    // An id the table does not know must pass through both calls below: it stays in the map, and
    // loading the map makes no action for it.
    map[QStringLiteral("unknownId")] = {QKeySequence(Qt::Key_F2), UI_Accelerators::kOther};
    table.accelerators.LoadFromDefaults(map);
    EXPECT_EQ(map[QStringLiteral("lsEmptied")].first, QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(map[QStringLiteral("lsMoved")].first, QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(map.count(QStringLiteral("unknownId")), 1u);
    // The defaults were written into the map; this step carries them to the actions, so lsEmptied
    // has Ctrl+E again.
    table.accelerators.LoadFromKeySequenceMap(map);
    EXPECT_EQ(emptied->accel(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(table.accelerators.GetAction(QStringLiteral("unknownId")), nullptr);
}

// Brush and camera share the key B in different modes, and about has no shortcut, so the lookups
// must cope with a duplicate and with an empty sequence.
TEST_F(GuiTest, TheTableFindsActionsByIdModeCategoryAndShortcut)
{
    Table table;
    GUT_Action* zoom = table.Add("zoom", QKeySequence(Qt::Key_Z), UI_Accelerators::kDrawingMode, "View");
    GUT_Action* brush = table.Add("brush", QKeySequence(Qt::Key_B), UI_Accelerators::kDrawingMode, "Tools");
    table.Add("camera", QKeySequence(Qt::Key_B), UI_Accelerators::kScenePlanningMode, "Tools");
    table.Add("about", QKeySequence(), UI_Accelerators::kGlobal, "Help");

    EXPECT_EQ(table.accelerators.GetAction(QStringLiteral("zoom")), zoom);
    // Two actions match B; "brush" sorts before "camera", so brush is the one returned.
    EXPECT_EQ(table.accelerators.GetActionInfo(QKeySequence(Qt::Key_B))->m_action, brush) << "ids in order";
    EXPECT_EQ(table.accelerators.GetActionInfo(QKeySequence(Qt::Key_Q)), nullptr);
    // An empty sequence must find nothing, although the action "about" has an empty shortcut.
    EXPECT_EQ(table.accelerators.GetActionInfo(QKeySequence()), nullptr);

    UI_Accelerators::Mode mode = UI_Accelerators::kGlobal;
    EXPECT_TRUE(table.accelerators.GetActionMode(QStringLiteral("camera"), mode));
    EXPECT_EQ(mode, UI_Accelerators::kScenePlanningMode);
    EXPECT_FALSE(table.accelerators.GetActionMode(QStringLiteral("missing"), mode));
    QString description;
    EXPECT_TRUE(table.accelerators.GetActionDescription(QStringLiteral("zoom"), description));
    EXPECT_EQ(description, QStringLiteral("Does zoom"));

    // The stale entry shows that the call replaces the contents of the set and does not add to
    // them.
    std::set<QString> found {QStringLiteral("stale")};
    table.accelerators.GetCategories(UI_Accelerators::kDrawingMode, found);
    EXPECT_EQ(found, (std::set<QString> {QStringLiteral("Tools"), QStringLiteral("View")}));
    // Mode and category must both match: camera is in Tools too, but in another mode, so brush
    // alone is left.
    table.accelerators.GetActionIds(UI_Accelerators::kDrawingMode, QStringLiteral("Tools"), found);
    EXPECT_EQ(found, (std::set<QString> {QStringLiteral("brush")}));

    const auto simple = table.accelerators.GetSimpleActionMap();
    // About is counted as well, so an action without a shortcut is still in the map.
    ASSERT_EQ(simple.size(), 4u);
    EXPECT_EQ(simple.at(QStringLiteral("zoom")), zoom->GetQAction());
}

// A sequence is judged with its modifiers: Up alone is prohibited while Shift+Up is allowed, and
// Ctrl+Q is prohibited while Q and Meta+Q are allowed.
TEST(UIAccelerators, ProhibitedShortcuts)
{
    const struct
    {
        QKeySequence sequence;
        bool prohibited;
    } cases[] = {
        {QKeySequence(Qt::Key_Up), true},
        {QKeySequence(Qt::Key_Down), true},
        {QKeySequence(Qt::Key_Left), true},
        {QKeySequence(Qt::Key_Right), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), true},
        {QKeySequence(Qt::SHIFT | Qt::Key_Up), false},
        {QKeySequence(Qt::Key_Q), false},
        {QKeySequence(Qt::META | Qt::Key_Q), false},
        {QKeySequence(Qt::Key_Comma), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI_Accelerators::IsProhibited(c.sequence), c.prohibited) << c.sequence.toString().toStdString();
}

// Each round clicks the button to start a capture, presses Shift alone, then presses the real key
// and checks that the capture ended with one signal.
TEST_F(GuiTest, TheHotKeyButtonCapturesOneKeyAsTyped)
{
    QWidget window;
    auto* button = new UI_HotKeyButton(&window, "hotKey");
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(button);
    layout->addWidget(other);
    // A shortcut of the window must not fire while a key is captured.
    auto* shortcut = new QAction(&window);
    // Ctrl+K is also one of the captured cases below, so the spy would count a trigger if the
    // window took the key before the button.
    shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(shortcut);
    QSignalSpy fired(shortcut, &QAction::triggered);
    QSignalSpy changed(button, &UI_HotKeyButton::valueChanged);
    ASSERT_TRUE(guttest::ShowActive(window));
    EXPECT_FALSE(button->isDefault());
    EXPECT_EQ(button->objectName(), QStringLiteral("hotKey"));

    // Shift is dropped when the key is already a shifted character: Shift+! becomes "!" and
    // Alt+Shift+{ becomes Alt+{. Letters and function keys keep it, as in Shift+A.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QKeySequence expected;
    } cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, QKeySequence(Qt::Key_Exclam)},
        {Qt::Key_A, Qt::ShiftModifier, QKeySequence(Qt::SHIFT | Qt::Key_A)},
        {Qt::Key_K, Qt::ControlModifier, QKeySequence(Qt::CTRL | Qt::Key_K)},
        {Qt::Key_BraceLeft, Qt::ShiftModifier | Qt::AltModifier, QKeySequence(Qt::ALT | Qt::Key_BraceLeft)},
        {Qt::Key_F3, Qt::MetaModifier | Qt::ShiftModifier, QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_F3)},
    };
    for (const auto& c : cases) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(button->isChecked());
        QTest::keyClick(button, Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_TRUE(button->isChecked()) << "a modifier alone is not a key";
        const int before = changed.count();
        QTest::keyClick(button, Qt::Key(c.key), c.modifiers);
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(changed.count(), before + 1);
        EXPECT_EQ(button->KeySequence(), c.expected) << c.expected.toString().toStdString();
        EXPECT_EQ(button->text(), c.expected.toString(QKeySequence::NativeText));
    }
    EXPECT_EQ(fired.count(), 0);
    // The signal carries a pointer, read here after the signal has returned, so the sequence it
    // points to must still exist.
    EXPECT_EQ(*changed.back().front().value<const QKeySequence*>(), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_F3));

    // Leaving the button while it waits keeps the sequence.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isChecked());
    // Moving the focus ends the capture without a key, and the last sequence, Meta+Shift+F3, must
    // survive.
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->KeySequence(), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_F3));

    // Set from the program: shown, not signalled; empty shows "None".
    const int before = changed.count();
    button->SetKeySequence(QKeySequence());
    EXPECT_EQ(button->text(), QStringLiteral("None"));
    EXPECT_EQ(changed.count(), before);
    QTest::keyClick(other, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired.count(), 1) << "the shortcut works again once nothing is captured";
}

// The samples sit at the edges of the ASCII ranges: 64 "@" counts and 65 "A" does not, 90 "Z" does
// not and 91 "[" does. Digits count too, as 49 "1" shows. Backtab is the key Qt reports for
// Shift+Tab.
TEST(UIHotKeyButton, ShiftKeysAreTheShiftedCharacters)
{
    for (int key : {int(Qt::Key_Backtab), 33, 49, 64, 91, 96, 123, 126})
        EXPECT_TRUE(UI_HotKeyButton::IsShiftKey(key)) << key;
    for (int key : {32, 65, 90, 97, 122, 127, int(Qt::Key_F1), int(Qt::Key_Tab)})
        EXPECT_FALSE(UI_HotKeyButton::IsShiftKey(key)) << key;
}

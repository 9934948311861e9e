/*
 * Drives the preferences dialog and the animation settings dialog with simulated clicks and key
 * presses, then checks what reaches the stored preferences and the live command table. The fixture
 * registers a product configuration and builds a small command table; Open() then creates a dialog
 * over that table and the preference singletons. A typical test sets stored values, opens the
 * dialog, works its widgets by object name, and closes it with btnOK or btnCancel. The checks
 * separate three states: what a widget shows, what the dialog holds as pending, and what is stored
 * once it closes.
 */
#include "AppTestSupport.h"

#include "CAnimationSetObj.h"
#include "GUT_Action.h"
#include "PR_AnimationSettingsUI.h"
#include "PR_Preferences.h"
#include "PR_PreferencesDlg.h"
#include "PR_PrefsGUI.h"
#include "PR_PrefsRend.h"
#include "RM_CoreResource.h"
#include "TestTempDir.h"
#include "UI_Accelerators.h"
#include "UI_ColorLabel.h"
#include "UI_HotKeyButton.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// A product with the onion-skin counts fixed at 2 before and 1 after, or not.
class OnionConfig : public UT_Config
{
public:
    explicit OnionConfig(bool fixed)
        : m_fixed(fixed)
    { }
    UT_String BuildProductName() const override { return UT_String(u"Pellar"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Pellar"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(); }
    UT_String Build_DD_MineType() const override { return UT_String(); }

protected:
    void OverwriteConfigs() override
    {
        // Both counts are set whichever way the flag goes, so m_fixed alone decides whether they
        // override the user's own. Tests can therefore tell the product's 2 from a stored 3.
        SetConfig(UT_ConfigKey::kFixedOnionSkinCounts, m_fixed);
        SetConfig(UT_ConfigKey::kOnionSkinPrevDefault, 2);
        SetConfig(UT_ConfigKey::kOnionSkinNextDefault, 1);
        CheckConfigs();
    }

private:
    bool m_fixed;
};

// Four commands: Undo (global, Ctrl+Z), Save (global, Ctrl+S), Brush
// (drawing mode, B) and Camera (scene-planning mode, C).
class PreferencesDlgTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        UT_Config::Register(new OnionConfig(false));
        Add("undo", UI_Accelerators::kGlobal, "Edit", "&Undo", "Ctrl+Z", "Undo the last change");
        Add("save", UI_Accelerators::kGlobal, "File", "&Save", "Ctrl+S", "Save the project");
        Add("brush", UI_Accelerators::kDrawingMode, "Tools", "&Brush", "B", "Draw with the brush");
        // The empty description is deliberate: it makes the dialog fall back to the command's text
        // when it names the holder of a key.
        Add("camera", UI_Accelerators::kScenePlanningMode, "Tools", "&Camera", "C", "");
    }
    void TearDown() override
    {
        // The dialog goes first because it was built with a pointer to m_accelerators and opened
        // under the configuration and resolver that are withdrawn next.
        m_dialog.reset();
        // A test may install a resolver that answers with its own temporary folder, which is gone
        // once the test body ends. Clearing it here keeps that folder out of the next test.
        RM_CoreResource::SetSkinResolver(nullptr);
        UT_Config::Register(nullptr);
        GuiTest::TearDown();
    }
    void Add(const char* id, UI_Accelerators::Mode mode, const char* category, const char* text, const char* key,
        const char* description)
    {
        auto* action = new GUT_Action(QString::fromUtf8(text), QKeySequence(QString::fromLatin1(key)), &m_menuBar, id);
        m_accelerators.Add(
            QString::fromLatin1(id), mode, QString::fromLatin1(category), QString::fromUtf8(description), action);
    }
    void Open()
    {
        // On a second Open() in the same test, the new dialog is constructed before the assignment
        // destroys the old one. Widget pointers taken from the earlier dialog dangle afterwards
        // and must be fetched again.
        m_dialog = std::make_unique<PR_PreferencesDlg>(&PR_Preferences::GetInstance(), &PR_PrefsRend::GetInstance(),
            PR_PrefsGUI::GetInstance(), &m_accelerators, nullptr, "preferences");
        ASSERT_TRUE(guttest::ShowActive(*m_dialog->Dialog()));
    }
    template <class T> T* Child(const char* name) const
    {
        // The search covers all descendants, so widgets on tab pages that are not showing are
        // found too. A missing or wrongly typed widget records a failure with its name and returns
        // null; ASSERT_TRUE cannot be used in a function that returns a value.
        T* child = m_dialog->Dialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    void ShowPage(int index)
    {
        // Clicks the tab itself rather than setting the index. Pages count from 0: page 1 holds
        // the shortcuts, 2 the onion skin counts and 3 the FSAA box.
        QTabBar* bar = Child<QTabWidget>("m_tabWidget")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }
    void SelectCommand(const char* text)
    {
        auto* list = Child<QListWidget>("m_commandListBox");
        const auto found = list->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // visualItemRect() is in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found[0]).center());
    }
    // The click comes first so that the button is waiting for a key when one is sent. The key
    // applies to the command selected in the list, so call SelectCommand() before this.
    void PressNewKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto* button = Child<UI_HotKeyButton>("m_newShortcutButton");
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, key, modifiers);
    }
    void Click(const char* pairButton) { QTest::mouseClick(Child<QPushButton>(pairButton), Qt::LeftButton); }
    // Reads the key from the action itself, which is the live state. WorkingShortcuts() gives the
    // dialog's pending state, and the two differ until btnOK is clicked.
    QKeySequence Shortcut(const char* id) const { return m_accelerators.GetAction(QString::fromLatin1(id))->accel(); }
    QString AssignedTo() { return Child<QPlainTextEdit>("m_currentlyAssignedToTextEdit")->toPlainText(); }

    // The order of these three matters: members are destroyed in reverse, so the dialog goes
    // before the table it points to, and the table before the object the actions were created
    // with.
    QObject m_menuBar;
    UI_Accelerators m_accelerators;
    std::unique_ptr<PR_PreferencesDlg> m_dialog;
};

} // namespace

TEST_F(PreferencesDlgTest, ShortcutsRefuseProhibitedAndClashingKeys)
{
    Open();
    ShowPage(1);
    auto* list = Child<QListWidget>("m_commandListBox");
    ASSERT_EQ(list->count(), 4);
    // Brush was added third yet is listed first, so the list does not follow the order of
    // addition. The "&" that marks the mnemonic is dropped from the text.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Brush"));
    EXPECT_EQ(Child<QLabel>("m_descriptionLabel")->text(), QStringLiteral("Draw with the brush"));
    apptest::ExpectLooksLike(*m_dialog->Dialog(), "preferences_shortcuts", 0.03);

    SelectCommand("Undo");
    EXPECT_EQ(Child<QLabel>("m_currentKeyLabel")->text(),
        QKeySequence(QStringLiteral("Ctrl+Z")).toString(QKeySequence::NativeText));
    // None of the four commands uses Ctrl+Q, so the refusal comes from the key being prohibited
    // and not from a clash.
    PressNewKey(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(AssignedTo(), QStringLiteral("This key cannot be given to a command."));
    // A refused key leaves the pending entry as it was.
    EXPECT_EQ(m_dialog->WorkingShortcuts().at(QStringLiteral("undo")).first, QKeySequence(QStringLiteral("Ctrl+Z")));

    // A command without a description is named by its text.
    SelectCommand("Undo");
    PressNewKey(Qt::Key_C);
    EXPECT_EQ(AssignedTo(), QStringLiteral("Camera"));

    // The drawing-mode key B goes to a scene-planning command...
    SelectCommand("Camera");
    EXPECT_TRUE(AssignedTo().isEmpty());
    PressNewKey(Qt::Key_B);
    EXPECT_TRUE(AssignedTo().isEmpty());
    EXPECT_EQ(m_dialog->WorkingShortcuts().at(QStringLiteral("camera")).first, QKeySequence(QStringLiteral("B")));
    // ...but not to a global one: a global key clashes with every mode.
    SelectCommand("Save");
    // Brush and Camera both hold B in the pending table by now, yet the message names only Brush.
    PressNewKey(Qt::Key_B);
    EXPECT_EQ(AssignedTo(), QStringLiteral("Draw with the brush"));
    EXPECT_EQ(m_dialog->WorkingShortcuts().at(QStringLiteral("save")).first, QKeySequence(QStringLiteral("Ctrl+S")));

    Click("btnOK");
    EXPECT_FALSE(m_dialog->Dialog()->isVisible());
    // Only after btnOK do the actions change. Camera and Brush end up sharing B, which is allowed
    // because their modes differ.
    EXPECT_EQ(Shortcut("camera"), QKeySequence(QStringLiteral("B")));
    EXPECT_EQ(Shortcut("brush"), QKeySequence(QStringLiteral("B")));
    EXPECT_EQ(Shortcut("undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
}

// Runs three rounds on one command table: a removal that is cancelled, the same removal accepted,
// and a reset of everything. Each round starts from the live keys the previous one left.
TEST_F(PreferencesDlgTest, RemoveThenCancelKeepsTheTableAndResetAllRestoresDefaults)
{
    Open();
    ShowPage(1);
    SelectCommand("Undo");
    Click("m_removeButton");
    EXPECT_TRUE(m_dialog->WorkingShortcuts().at(QStringLiteral("undo")).first.isEmpty());
    // Both widgets show the same text for "no key". Comparing them with each other avoids tying
    // the test to its wording.
    EXPECT_EQ(Child<QLabel>("m_currentKeyLabel")->text(), Child<UI_HotKeyButton>("m_newShortcutButton")->text());
    EXPECT_TRUE(Child<UI_HotKeyButton>("m_newShortcutButton")->KeySequence().isEmpty());
    Click("btnCancel");
    EXPECT_EQ(m_dialog->Result(), 0);
    EXPECT_EQ(Shortcut("undo"), QKeySequence(QStringLiteral("Ctrl+Z")));

    Open();
    ShowPage(1);
    SelectCommand("Undo");
    Click("m_removeButton");
    Click("btnOK");
    EXPECT_TRUE(Shortcut("undo").isEmpty());

    // Changes the live key behind the dialog's back. With Undo still empty from the round before,
    // the reset has to restore one removed key and one changed key, so it cannot be taking its
    // defaults from the live keys.
    m_accelerators.GetAction(QStringLiteral("save"))->setAccel(QKeySequence(QStringLiteral("F5")));
    Open();
    ShowPage(1);
    Click("m_resetAllButton");
    Click("btnOK");
    EXPECT_EQ(Shortcut("undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(Shortcut("save"), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Shortcut("brush"), QKeySequence(QStringLiteral("B")));
}

TEST_F(PreferencesDlgTest, BackgroundListsThePicturesAndWhite)
{
    pellar::test::TestTempDir folder;
    const QString path = QString::fromStdString(folder.path().string()) + QLatin1Char('/');
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path + QStringLiteral("a.png")));
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path + QStringLiteral("b.png")));
    QFile text(path + QStringLiteral("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Answers with the temporary folder whatever name is asked for. The path is captured by value
    // and ends in a slash, so file names can be appended directly.
    RM_CoreResource::SetSkinResolver([path](const UT_String&) { return UT_String(path); });

    PR_PrefsGUI* gui = PR_PrefsGUI::GetInstance();
    gui->SetUseBackgroundPicture(true);
    gui->SetBackgroundPicture(PL_FileSpec(UT_String(path + QStringLiteral("b.png"))));
    Open();
    auto* combo = Child<QComboBox>("_backgroundCombo");
    // Three entries: a.png at 0, b.png at 1 and white at 2. The text file in the same folder is
    // left out.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemData(0).toString(), path + QStringLiteral("a.png"));
    EXPECT_EQ(combo->itemData(2).toInt(), 0xFFFFFF);
    EXPECT_EQ(combo->currentIndex(), 1);
    apptest::ExpectLooksLike(*m_dialog->Dialog(), "preferences_general", 0.03);

    combo->setFocus();
    // End moves to the last entry, which is white. Accepting it must both switch the picture off
    // and store the colour.
    QTest::keyClick(combo, Qt::Key_End);
    Click("btnOK");
    EXPECT_FALSE(gui->UseBackgroundPicture());
    EXPECT_EQ(gui->BackgroundColour(), 0xFFFFFF);

    // Back to a picture, which the interface keeps by its path.
    Open();
    // The earlier combo box was destroyed with its dialog when Open() replaced it, so it is looked
    // up again.
    combo = Child<QComboBox>("_backgroundCombo");
    EXPECT_EQ(combo->currentIndex(), 2);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    Click("btnOK");
    EXPECT_TRUE(gui->UseBackgroundPicture());
    EXPECT_EQ(gui->BackgroundPicture().GetFilePath().ToQString(), path + QStringLiteral("a.png"));
}

TEST_F(PreferencesDlgTest, DisplayPageRendererFSAAAndPackedColours)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    apptest::Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    struct Case
    {
        int32_t stored;
        int index;
    };
    // Only 14 selects entry 1; 13, 15 and -3 all show entry 0. Cancelling must leave even an
    // unlisted number stored exactly as it was.
    for (const Case c : {Case {13, 0}, {14, 1}, {15, 0}, {-3, 0}}) {
        prefs.SetRendererType(c.stored);
        Open();
        EXPECT_EQ(Child<QComboBox>("rendererType")->currentIndex(), c.index) << c.stored;
        Click("btnCancel");
        EXPECT_EQ(prefs.RendererType(), c.stored);
    }

    // Colours keep their 24 bits of red, green and blue.
    prefs.m_colorBefore = 0xAB123456;
    prefs.m_colorAfter = 0x00FF00;
    prefs.m_bitmapRAMPercent = 30;
    Open();
    // Red sits in the lowest byte: 0xAB123456 gives red 0x56, green 0x34 and blue 0x12. The top
    // byte 0xAB is not part of the colour.
    EXPECT_EQ(Child<UI_ColorLabel>("m_previousDrawingColorPixmap")->GetColor(), QColor(0x56, 0x34, 0x12));
    EXPECT_FALSE(Child<QCheckBox>("m_d3dDisableHardwareAcceleration")->isVisible());
    EXPECT_EQ(Child<QSlider>("m_bitmapMemoryUsageSlider")->value(), 30);
    ShowPage(3);
    auto* fsaa = Child<QCheckBox>("m_useFSAACheckBox");
    // The starting state is read rather than assumed, so the test holds whichever way the
    // preference is set.
    const bool fsaaBefore = fsaa->isChecked();
    // Aims near the left edge, where the box is drawn, because the middle of a wide check box can
    // lie beyond its label.
    QTest::mouseClick(fsaa, Qt::LeftButton, Qt::NoModifier, QPoint(8, fsaa->height() / 2));
    // Waits past the double-click interval so that the next click counts as a separate one.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(fsaa, Qt::LeftButton, Qt::NoModifier, QPoint(8, fsaa->height() / 2));
    EXPECT_EQ(fsaa->isChecked(), fsaaBefore);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(fsaa, Qt::LeftButton, Qt::NoModifier, QPoint(8, fsaa->height() / 2));
    EXPECT_NE(fsaa->isChecked(), fsaaBefore);
    // Three clicks changed the box three times, but only one message was given.
    ASSERT_EQ(messages.m_texts.size(), 1u);
    EXPECT_EQ(messages.m_types[0], UT_MessageHandler::kInformation);
    EXPECT_EQ(messages.m_texts[0], "The change takes effect the next time you start Pellar.");
    auto* renderer = Child<QComboBox>("rendererType");
    renderer->setFocus();
    QTest::keyClick(renderer, Qt::Key_End);
    auto* slider = Child<QSlider>("m_bitmapMemoryUsageSlider");
    slider->setFocus();
    // One step to the right takes the slider from 30 to 31, the value expected after btnOK.
    QTest::keyClick(slider, Qt::Key_Right);
    Click("btnOK");
    // The stored 0xAB123456 comes back as 0x123456: accepting the dialog drops the top byte.
    EXPECT_EQ(prefs.m_colorBefore, 0x123456u);
    EXPECT_EQ(prefs.m_colorAfter, 0x00FF00u);
    EXPECT_EQ(prefs.RendererType(), PR_PreferencesDlg::kOpenGLRenderer);
    EXPECT_EQ(prefs.m_openGLFSAA, !fsaaBefore);
    EXPECT_EQ(prefs.GetMaximumBitmapMemoryPercent(), 31);
}

TEST_F(PreferencesDlgTest, OnionSkinCountsAreFixedByTheProduct)
{
    PR_PrefsRend& rendering = PR_PrefsRend::GetInstance();
    rendering.m_onionSkinPrev = 3;
    rendering.m_onionSkinNext = 0;
    Open();
    ShowPage(2);
    auto* next = Child<QComboBox>("m_onionSkinNext");
    // The entry index equals the count, so a stored 3 shows as index 3.
    EXPECT_EQ(Child<QComboBox>("m_onionSkinPrev")->currentIndex(), 3);
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Down);
    Click("btnOK");
    EXPECT_EQ(rendering.m_onionSkinPrev, 3);
    EXPECT_EQ(rendering.m_onionSkinNext, 1);

    UT_Config::Register(new OnionConfig(true));
    Open();
    ShowPage(2);
    auto* previous = Child<QComboBox>("m_onionSkinPrev");
    // The product's 2 is shown in place of the stored 3.
    EXPECT_EQ(previous->currentIndex(), 2);
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_FALSE(Child<QComboBox>("m_onionSkinNext")->isEnabled());
    Click("btnOK");
    // Accepting the dialog with fixed counts must not overwrite the user's own. The first count is
    // the telling one, 3 against the product's 2; the second is 1 either way.
    EXPECT_EQ(rendering.m_onionSkinPrev, 3);
    EXPECT_EQ(rendering.m_onionSkinNext, 1);
}

TEST_F(PreferencesDlgTest, AnimationSettingsSetAsDefaultIsWhatNewProjectsAndTheNextRunStartFrom)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.SetAnimFrameRate(12);
    prefs.m_cameraWidth = 640;
    prefs.m_cameraHeight = 480;
    PR_AnimationSettingsUI settings(&prefs, nullptr);
    settings.SetFrameRate(12);
    settings.SetCameraWidth(640);
    settings.SetCameraHeight(480);
    ASSERT_TRUE(guttest::ShowActive(*settings.Dialog()));
    EXPECT_EQ(settings.Dialog()->windowTitle(), QStringLiteral("Animation Settings"));
    auto* rate = settings.Dialog()->findChild<QLineEdit*>(QStringLiteral("m_frameRateEdit"));
    auto* width = settings.Dialog()->findChild<QLineEdit*>(QStringLiteral("m_cameraWidthEdit"));
    auto* height = settings.Dialog()->findChild<QLineEdit*>(QStringLiteral("m_cameraHeightEdit"));
    auto* button = settings.Dialog()->findChild<QPushButton*>(QStringLiteral("m_setAsDefaultButton"));
    ASSERT_TRUE(rate && width && height && button);
    // Sends real key presses so that the field can refuse characters, which setText() would let
    // past. Clearing first means that an empty text simply empties the field.
    auto type = [](QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };

    type(rate, "25");
    type(width, "99999");
    // "9999" could still become valid as the user types; it reads as the
    // largest width.
    EXPECT_EQ(width->text(), QStringLiteral("9999"));
    // The field still shows 9999, but the getter limits it to 2048, and that is the value the
    // button stores.
    EXPECT_EQ(settings.GetCameraWidth(), 2048);
    QTest::mouseClick(button, Qt::LeftButton);
    // A new project picks up the defaults straight after the button is clicked, while the dialog
    // is still open. The height was not edited and stays 480.
    CAnimationSetObj project;
    project.InitializeEmptyAnim(UT_String(u"Strip"));
    EXPECT_EQ(project.GetFrameRate(), 25);
    EXPECT_EQ(project.GetSceneWidth(), 2048);
    EXPECT_EQ(project.GetSceneHeight(), 480);
    // The slider's fixed default is not the user's.
    EXPECT_EQ(prefs.m_defaultFrameRate, 12);

    // Written with the other preferences when the program ends, read back
    // at the next start.
    prefs.StoreAllPreferences();
    // Puts other values in memory after storing, so 25 and 2048 can only come back through
    // LoadAnimSettings().
    prefs.SetAnimFrameRate(12);
    prefs.m_cameraWidth = 640;
    prefs.LoadAnimSettings();
    EXPECT_EQ(prefs.GetAnimFrameRate(), 25);
    EXPECT_EQ(prefs.GetAnimCameraWidth(), 2048);

    // A rate of 0 becomes 1; an emptied size keeps the one set before.
    type(rate, "0");
    type(height, "");
    // The dialog reports an empty height as 0, but setting the defaults does not store that 0: the
    // earlier 480 stays.
    EXPECT_EQ(settings.GetCameraHeight(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prefs.GetAnimFrameRate(), 1);
    EXPECT_EQ(prefs.GetAnimCameraHeight(), 480);

    type(rate, "abc");
    EXPECT_EQ(settings.GetFrameRate(), 0);
    // Puts ordinary values back so that the picture comparison does not depend on the odd input
    // typed above.
    type(rate, "12");
    type(width, "640");
    type(height, "480");
    apptest::ExpectLooksLike(*settings.Dialog(), "animation_settings", 0.05);
}

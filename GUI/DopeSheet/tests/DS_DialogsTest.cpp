// The exposure sheet's small dialogs, run modally and answered by real clicks.
#include "CAddLevelDlg.h"
#include "CCreateCellDialog.h"
#include "CExposureDialog.h"
#include "CRenameCellDlg.h"
#include "CRenameDlg.h"
#include "DS_AnnotationDlg.h"
#include "DS_CreateCycleDlg.h"
#include "DS_DialogSupport.h"
#include "DS_ExtendExposureDlg.h"
#include "DS_GridTestWorld.h"
#include "GUT_TestSupport.h"
#include "UI_OKCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for dialogs that need no scene. The handler is in place before a test body builds its
// dialogs, so messages raised while a form loads are recorded too.
class DSDialogs : public guttest::GuiTest
{
protected:
    // Looks a spin box up by its object name. findChild gives null for an unknown name, so a test
    // that takes the name from a table asserts the result before using it.
    static QSpinBox* Spin(UI_DialogController& dialog, const char* name)
    {
        return dialog.Dialog()->findChild<QSpinBox*>(QString::fromLatin1(name));
    }
    // Presses the real OK button, so the dialog's own checks run as they would for a user.
    // ASSERT_NE needs a void function and leaves only this helper, not the calling test.
    static void ClickOK(QWidget* modal)
    {
        auto* buttons = modal->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->OKButton(), Qt::LeftButton);
    }
    static void ClickCancel(QWidget* modal)
    {
        auto* buttons = modal->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->CancelButton(), Qt::LeftButton);
    }

    // Declared before the setter, which takes its address: members are destroyed in reverse order,
    // so the setter goes while the handler still exists.
    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
};

TEST_F(DSDialogs, SpinBoxRangesAndNames)
{
    DS_ExtendExposureDlg extend(0, nullptr);
    CExposureDialog exposure(nullptr);
    DS_CreateCycleDlg cycle(nullptr);
    const struct
    {
        UI_DialogController* dialog;
        const char* spin;
        const char* name;
        int minimum, maximum;
    } cases[] = {
        {&extend, "m_frameEdit", "Extend Exposure Dialog", 1, 16000},
        {&exposure, "m_framesEdit", "Set Exposure Dialog", 1, 999},
        {&cycle, "m_cycleEdit", "Create Cycle Dialog", 2, 100},
    };
    // One loop serves three unrelated dialogs through their common controller base. The range is
    // read from the loaded form, and the spin box name in each failure message tells which dialog
    // broke.
    for (const auto& c : cases) {
        QSpinBox* spin = Spin(*c.dialog, c.spin);
        ASSERT_NE(spin, nullptr) << c.spin;
        EXPECT_EQ(spin->minimum(), c.minimum) << c.spin;
        EXPECT_EQ(spin->maximum(), c.maximum) << c.spin;
        EXPECT_EQ(c.dialog->objectName(), QString::fromLatin1(c.name));
    }
    // Nothing has been set on the cycle dialog, so it must start at the lowest value its box
    // allows.
    EXPECT_EQ(cycle.GetCycle(), 2);
    exposure.SetFrames(12);
    EXPECT_EQ(exposure.GetFrames(), 12);
    // The box holds the value within its range without refusing it, so 5000 is read back as the
    // maximum of 999.
    exposure.SetFrames(5000);
    EXPECT_EQ(exposure.GetFrames(), 999);
    EXPECT_TRUE(m_handler.m_messages.empty()) << "every form loads";
}

TEST_F(DSDialogs, ExtendMaximumIsClampedTo1And16000)
{
    DS_ExtendExposureDlg dialog(0, nullptr);
    const struct
    {
        unsigned asked;
        int maximum;
    } cases[] = {{0, 1}, {1, 1}, {250, 250}, {16000, 16000}, {16001, 16000}, {20000, 16000}};
    // The same dialog takes all the values in turn, so the maximum must be able to rise again
    // after a low one: 0 is lifted to 1, then 250 is taken as it is, and 16001 is cut to 16000.
    for (const auto& c : cases) {
        dialog.setMaxValue(c.asked);
        EXPECT_EQ(Spin(dialog, "m_frameEdit")->maximum(), c.maximum) << c.asked;
    }
}

TEST_F(DSDialogs, ExtendRefusesAFrameBeforeTheFirstAllowedAndStaysOpen)
{
    // The first argument is a zero-based frame and the box counts from one, so 3 makes 4 the
    // lowest frame that can be accepted. The 2 set next lies inside the box's range and is refused
    // only when OK is pressed.
    std::unique_ptr<DS_ExtendExposureDlgInterface> dialog = std::make_unique<DS_ExtendExposureDlg>(3, nullptr);
    dialog->SetFrame(2);
    bool stillOpen = false;
    // Must be registered before Exec, which does not return until the dialog closes. The first
    // click is refused, the box is then set to 4, and the second click is accepted; the captured
    // locals outlive Exec.
    WhenModal([&](QWidget* modal) {
        ClickOK(modal);
        stillOpen = modal->isVisible();
        // The interface pointer is cast back to the concrete class to reach the window.
        static_cast<DS_ExtendExposureDlg*>(dialog.get())->Dialog()->findChild<QSpinBox*>()->setValue(4);
        ClickOK(modal);
    });
    EXPECT_EQ(dialog->Exec(), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog->GetFrame(), 4) << "frame 4 (one-based) is the first after zero-based frame 3";
    // Exactly one warning for two clicks: the refused one speaks and the accepted one is silent.
    ASSERT_EQ(m_handler.m_messages.size(), 1u);
    EXPECT_EQ(m_handler.m_messages[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(m_handler.m_messages[0].title, UT_String("Error"));
    EXPECT_EQ(m_handler.m_messages[0].text, UT_String("The exposure can only be extended to frame 4 or later."));

    // Moves the limit past the 4 still in the box, so OK would be refused now. Cancel must close
    // the dialog without that check, which leaves the message count at the one from before.
    dialog->setFirstFrame(9);
    WhenModal([](QWidget* modal) { ClickCancel(modal); });
    EXPECT_EQ(dialog->Exec(), 0) << "cancel needs no valid frame";
    EXPECT_EQ(m_handler.m_messages.size(), 1u);
}

// Tries both sides of each length limit: 1 and 21 characters fail, 2 and 20 pass. A space is
// refused at either end but allowed between letters.
TEST(DSNameValidator, TakesTwoToTwentyCharactersWithoutForbiddenOnesOrOuterSpaces)
{
    QObject owner;
    QValidator* validator = DS_MakeNameValidator(&owner);
    const struct
    {
        const char* text;
        bool acceptable;
    } cases[] = {
        {"a", false},
        {"ab", true},
        {"abcdefghijklmnopqrst", true},
        {"abcdefghijklmnopqrstu", false},
        {"a.b", false},
        {"a*b", false},
        {"a|", false},
        {" ab", false},
        {"ab ", false},
        {"a b", true},
        {"AbC", true},
        {"\xC3\xA9t\xC3\xA9", true},
    };
    // The last case takes five bytes in UTF-8 but is three characters long, so the text must be
    // decoded before its length is judged.
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        int position = 0;
        // Only Acceptable counts as a pass. Intermediate, which a validator may give for text that
        // could still become valid, is treated here like Invalid.
        EXPECT_EQ(validator->validate(text, position) == QValidator::Acceptable, c.acceptable) << c.text;
    }
}

// Dialogs that check names against the scene's elements "Ink", "Sky" and
// "Voice".
class DSNameDialogs : public dstest::GridWorld
{
protected:
    // What one run of a dialog gave: the value returned by Exec and the texts of the messages
    // shown meanwhile, in order.
    struct Outcome
    {
        int result;
        std::vector<UT_String> texts;
    };
    // Clicks OK; a dialog that stays open is then cancelled.
    Outcome ClickOKOn(UI_DialogController& dialog)
    {
        // Drops messages of earlier runs, so that the outcome holds only those of this click even
        // when a dialog is used again.
        m_handler.m_messages.clear();
        // A refused dialog stays visible and would keep Exec from returning, so it is cancelled. A
        // result of 0 therefore means that OK was refused, and 1 that it was accepted.
        WhenModal([](QWidget* modal) {
            auto* buttons = modal->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
            QTest::mouseClick(buttons->OKButton(), Qt::LeftButton);
            if (modal->isVisible())
                QTest::mouseClick(buttons->CancelButton(), Qt::LeftButton);
        });
        Outcome outcome {dialog.Exec(), {}};
        for (const auto& message : m_handler.m_messages) {
            // EXPECT_EQ is used because this function returns a value, which the ASSERT macros do
            // not allow.
            EXPECT_EQ(message.title, UT_String("Error"));
            outcome.texts.push_back(message.text);
        }
        return outcome;
    }
    static QLineEdit* NameEdit(UI_DialogController& dialog)
    {
        return dialog.Dialog()->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
    }

    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
};

// The expected texts are compared whole, so a change to the wording in a dialog has to be made
// here as well.
const char* const kFieldLimit = "At most 99 elements can be added at once.";
const char* const kNoElementName = "An element needs a name.";
const char* const kTaken = "Another element of this scene already has this name. Please choose another name.";
const char* const kBadChar = "A name cannot contain any of these characters: \\ / : * ? \" < > |";
const char* const kEmpty = "A name cannot be empty.";

TEST_F(DSNameDialogs, AddElementChecksNumberNameAndTheScenesNames)
{
    const struct
    {
        int number;
        const char* name;
        const char* message; // null when accepted
        // What GetName must return once the dialog has closed, also after a refusal. Outer spaces
        // are gone by then, so three spaces leave an empty name.
        const char* kept;
    } cases[] = {
        {99, "Fog", nullptr, "Fog"},
        {100, "Fog", kFieldLimit, "Fog"},
        {1, "  Fog  ", nullptr, "Fog"},
        {1, "   ", kNoElementName, ""},
        {1, "ink", kTaken, "ink"},
        {1, "a:b", kBadChar, "a:b"},
    };
    // A new dialog for each case, so no name or number carries over. The case "ink" clashes with
    // the element "Ink", which shows that names are compared without regard to case.
    for (const auto& c : cases) {
        CAddLevelDlg dialog(nullptr);
        dialog.Attach(Scene());
        dialog.SetType(2);
        dialog.SetNumber(c.number);
        dialog.SetName(UT_String(c.name));
        const Outcome outcome = ClickOKOn(dialog);
        EXPECT_EQ(outcome.result, c.message ? 0 : 1) << c.name;
        EXPECT_EQ(outcome.texts, c.message ? std::vector<UT_String> {UT_String(c.message)} : std::vector<UT_String> {})
            << c.name;
        EXPECT_EQ(dialog.GetName(), UT_String(c.kept)) << c.name;
        // The number is not clamped: 100 is refused with a message but still read back as 100,
        // unlike the spin boxes that cut a value to their maximum.
        EXPECT_EQ(dialog.GetNumber(), c.number);
        EXPECT_EQ(dialog.GetType(), 2);
    }
    // This dialog is not attached to a scene, so there are no names to compare with and "Ink", a
    // taken name above, is accepted.
    CAddLevelDlg dialog(nullptr);
    EXPECT_EQ(dialog.Dialog()->findChild<QComboBox*>(QStringLiteral("m_typeComboBox"))->count(), 8);
    dialog.SetName(UT_String("Ink"));
    EXPECT_EQ(ClickOKOn(dialog).result, 1) << "without a scene any name goes";
}

TEST_F(DSNameDialogs, RenameAllowsACaseChangeOfTheSameElementOnly)
{
    const struct
    {
        const char* typed;
        const char* message;
        const char* kept;
    } cases[] = {
        {"INK", nullptr, "INK"},
        {"Sky", kTaken, "Sky"},
        {"voice", kTaken, "voice"},
        {" Fog ", nullptr, "Fog"},
        {"", kEmpty, ""},
        {"a/b", kBadChar, "a/b"},
    };
    // Each case starts from the name "Ink". "INK" matches only the element being renamed and
    // passes, while "voice" matches a different element and is refused despite its other case.
    for (const auto& c : cases) {
        UT_String title("Rename Element");
        CRenameDlg dialog(title, nullptr);
        EXPECT_EQ(dialog.Dialog()->windowTitle(), QStringLiteral("Rename Element"));
        dialog.Attach(Scene());
        dialog.SetName(UT_String("Ink"));
        // The old name comes up selected, so that typing replaces it.
        EXPECT_EQ(NameEdit(dialog)->selectedText(), QStringLiteral("Ink"));
        NameEdit(dialog)->setText(QString::fromUtf8(c.typed));
        const Outcome outcome = ClickOKOn(dialog);
        EXPECT_EQ(outcome.result, c.message ? 0 : 1) << c.typed;
        EXPECT_EQ(outcome.texts, c.message ? std::vector<UT_String> {UT_String(c.message)} : std::vector<UT_String> {})
            << c.typed;
        EXPECT_EQ(dialog.GetName(), UT_String(c.kept)) << c.typed;
    }
}

// The flag given to the constructor picks the wording: true speaks of drawings, false of images.
// Both the window title and the label have to follow it.
TEST_F(DSNameDialogs, RenameCellSpeaksOfImagesForImageLevelsAndChecksTheName)
{
    CRenameCellDlg drawing(true, nullptr);
    CRenameCellDlg image(false, nullptr);
    const auto label = [](CRenameCellDlg& dialog) {
        return dialog.Dialog()->findChild<QLabel*>(QStringLiteral("m_nameLabel"))->text();
    };
    EXPECT_EQ(drawing.Dialog()->windowTitle(), QStringLiteral("Rename Drawing"));
    EXPECT_EQ(label(drawing), QStringLiteral("Drawing name:"));
    EXPECT_EQ(image.Dialog()->windowTitle(), QStringLiteral("Rename Image"));
    EXPECT_EQ(label(image), QStringLiteral("Image name:"));

    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {{" a-2 ", nullptr}, {"  ", kEmpty}, {"x?y", kBadChar}, {"sky", nullptr}};
    // One dialog serves all cases, also after a refusal. "sky" passes although an element has that
    // name, since cell names are not held against the names of elements.
    for (const auto& c : cases) {
        drawing.SetName(UT_String(c.name));
        const Outcome outcome = ClickOKOn(drawing);
        EXPECT_EQ(outcome.result, c.message ? 0 : 1) << c.name;
        EXPECT_EQ(outcome.texts, c.message ? std::vector<UT_String> {UT_String(c.message)} : std::vector<UT_String> {})
            << c.name;
    }
    // The loop ended with "sky" in the dialog, so the spaced name is set again to see what GetName
    // returns after OK.
    drawing.SetName(UT_String(" a-2 "));
    ClickOKOn(drawing);
    EXPECT_EQ(drawing.GetName(), UT_String("a-2"));
}

TEST_F(DSDialogs, CreateCellsInAllElementsSetsTheNamedBoxAsideAndBack)
{
    // Runs the same steps with the named box allowed and not allowed. In the second run the box
    // must stay disabled and unchecked whatever the other box does.
    for (const bool namedAllowed : {true, false}) {
        CCreateCellDialog dialog(namedAllowed, nullptr);
        QDialog* window = dialog.Dialog();
        auto* named = window->findChild<QCheckBox*>(QStringLiteral("m_namedCheckBox"));
        auto* inAll = window->findChild<QCheckBox*>(QStringLiteral("m_inAllElementsCheckBox"));
        auto* after = window->findChild<QRadioButton*>(QStringLiteral("m_afterButton"));
        ASSERT_TRUE(named && inAll && after);
        // Shown without Exec, so the test can go on clicking and read the dialog's state after
        // each click.
        window->show();
        EXPECT_EQ(dialog.GetNumber(), 1);
        EXPECT_TRUE(dialog.GetBefore());
        EXPECT_FALSE(dialog.GetInAllElements());
        EXPECT_EQ(dialog.GetNamed(), namedAllowed);
        EXPECT_EQ(named->isEnabled(), namedAllowed);
        QTest::mouseClick(after, Qt::LeftButton);
        EXPECT_FALSE(dialog.GetBefore());
        if (namedAllowed) {
            // Clicks near the left edge, where the check mark is. The centre of a wide check box
            // can lie beyond its label, where a click has no effect.
            QTest::mouseClick(named, Qt::LeftButton, {}, QPoint(5, named->height() / 2));
            EXPECT_FALSE(dialog.GetNamed());
        }
        // The first click switches the option on and the second off. The named box was unchecked
        // before, so it has to come back unchecked, but enabled again where it is allowed.
        for (const bool on : {true, false}) {
            QTest::mouseClick(inAll, Qt::LeftButton, {}, QPoint(5, inAll->height() / 2));
            EXPECT_EQ(dialog.GetInAllElements(), on);
            EXPECT_FALSE(dialog.GetNamed()) << "unnamed while in all elements, and as it was after";
            EXPECT_EQ(named->isEnabled(), namedAllowed && !on);
        }
        // The same round trip with the named box checked first: GetNamed is false while the option
        // is on, then true again, so the earlier state was kept and not just reset.
        if (namedAllowed) {
            QTest::mouseClick(named, Qt::LeftButton, {}, QPoint(5, named->height() / 2));
            QTest::mouseClick(inAll, Qt::LeftButton, {}, QPoint(5, inAll->height() / 2));
            EXPECT_FALSE(dialog.GetNamed());
            QTest::mouseClick(inAll, Qt::LeftButton, {}, QPoint(5, inAll->height() / 2));
            EXPECT_TRUE(dialog.GetNamed()) << "a checked box comes back checked";
        }
        dialog.SetNumber(1000);
        EXPECT_EQ(dialog.GetNumber(), 999);
        window->hide();
    }
}

TEST_F(DSDialogs, AnnotationKeepsEveryLine)
{
    DS_AnnotationDlg dialog(nullptr);
    // Goes through the dialog's text field and back, so a single-line field or a trimmed line end
    // would show up here.
    dialog.SetAnnotation(UT_String("first line\nsecond line"));
    EXPECT_EQ(dialog.GetAnnotation(), UT_String("first line\nsecond line"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Annotation Dialog"));
}

} // namespace

// The lip-sync mapping dialog, opened modally and answered with real clicks
// and typing.
#include "LipSyncMappingDlg.h"
#include "GUT_TestSupport.h"
#include "UI_OKCancelButtons.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the mapping dialog and answers it from a callback, then checks what it wrote to the
// caller's variables. Exec blocks until the dialog closes, so each test hands its clicks and
// typing to WhenModal first. The chosen element and the drawing names come back through m_chosen
// and m_names, which start with values the dialog would not produce: OK replaces both, Cancel
// leaves both alone. Warnings land in the recording handler, where they can be counted and read.
class LipSyncMapping : public guttest::GuiTest
{
protected:
    static QLineEdit* Edit(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void Click(QWidget* dialog, bool ok)
    {
        auto* buttons = dialog->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(ok ? buttons->OKButton() : buttons->CancelButton(), Qt::LeftButton);
    }
    // Turns the names into standard strings, which the test macros can compare and print on a
    // mismatch.
    static std::vector<std::string> Utf8(const std::vector<UT_String>& names)
    {
        std::vector<std::string> texts;
        for (const UT_String& name : names)
            texts.push_back(name.utf8());
        return texts;
    }

    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
    const std::vector<UT_String> m_levels {UT_String("Head"), UT_String("Mouth")};
    // 77 is neither an index into the two levels nor the all-ones value for no element, so a
    // result that was not written is recognisable.
    uint32_t m_chosen = 77;
    std::vector<UT_String> m_names {UT_String("untouched")};
};

} // namespace

TEST_F(LipSyncMapping, AcceptedAtOnceGivesTheFirstElementAndTheShapeLetters)
{
    LipSyncMappingDlg dialog(UT_String("hello.wav"), m_levels, m_chosen, m_names, nullptr);
    // Proves that the callback ran; the expectations inside it would otherwise be skipped without
    // a failure.
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        shown = true;
        // The name read here on the modal widget is not the one read on the dialog object after
        // Exec.
        EXPECT_EQ(modal->objectName(), Q("LS_MappingDlg"));
        EXPECT_EQ(Edit(modal, "m_soundEdit")->text(), Q("hello.wav"));
        auto* levels = modal->findChild<QComboBox*>(QStringLiteral("m_destinationComboBox"));
        EXPECT_EQ(levels->count(), 2);
        EXPECT_EQ(levels->currentText(), Q("Head"));
        for (const char* name : {"m_soundPixmapLabel", "m_destinationPixmapLabel", "m_aPixmapLabel", "m_xPixmapLabel"})
            EXPECT_FALSE(modal->findChild<QLabel*>(QString::fromLatin1(name))->pixmap().isNull()) << name;
        Click(modal, true);
    });
    EXPECT_EQ(dialog.Exec(), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog.objectName(), Q("LipSync Mapping"));
    EXPECT_EQ(m_chosen, 0u);
    // The order is fixed, one name for each shape: A to G, then X in the eighth place. There is no
    // H.
    EXPECT_EQ(Utf8(m_names), (std::vector<std::string> {"A", "B", "C", "D", "E", "F", "G", "X"}));
    EXPECT_TRUE(m_handler.m_messages.empty());
}

TEST_F(LipSyncMapping, CancelLeavesBothResults)
{
    LipSyncMappingDlg dialog(UT_String("hello.wav"), m_levels, m_chosen, m_names, nullptr);
    WhenModal([&](QWidget* modal) {
        // The edit makes the field differ from its preset, so the test shows that Cancel drops
        // typed text too.
        QTest::keyClicks(Edit(modal, "m_aEdit"), Q("open"));
        Click(modal, false);
    });
    EXPECT_EQ(dialog.Exec(), 0);
    EXPECT_EQ(m_chosen, 77u);
    EXPECT_EQ(Utf8(m_names), std::vector<std::string> {"untouched"});
}

TEST_F(LipSyncMapping, ChosenElementAndTypedNamesIncludingEmptyOnes)
{
    LipSyncMappingDlg dialog(UT_String("hello.wav"), m_levels, m_chosen, m_names, nullptr);
    WhenModal([&](QWidget* modal) {
        auto* levels = modal->findChild<QComboBox*>(QStringLiteral("m_destinationComboBox"));
        levels->setFocus();
        // On a closed combo box the Down key moves the choice by one, here from index 0 to 1.
        QTest::keyClick(levels, Qt::Key_Down);
        QLineEdit* a = Edit(modal, "m_aEdit");
        // Without the selection the typed text would be added to the preset letter instead of
        // replacing it.
        a->selectAll();
        QTest::keyClicks(a, Q("mouth open"));
        QLineEdit* x = Edit(modal, "m_xEdit");
        x->setFocus();
        x->selectAll();
        // Backspace deletes the selected letter and leaves the field empty. The empty name is
        // accepted and keeps its place, so the list still has eight entries.
        QTest::keyClick(x, Qt::Key_Backspace);
        Click(modal, true);
    });
    EXPECT_EQ(dialog.Exec(), 1);
    EXPECT_EQ(m_chosen, 1u);
    EXPECT_EQ(Utf8(m_names), (std::vector<std::string> {"mouth open", "B", "C", "D", "E", "F", "G", ""}));
}

TEST_F(LipSyncMapping, NamesNoDrawingCanTakeAreRefusedWithAWarning)
{
    LipSyncMappingDlg dialog(UT_String("hello.wav"), m_levels, m_chosen, m_names, nullptr);
    bool stayedOpen = false;
    QString focused;
    WhenModal([&](QWidget* modal) {
        QLineEdit* c = Edit(modal, "m_cEdit");
        c->selectAll();
        // The dot is what makes this name invalid; its nine characters are well within the limit
        // of 20.
        QTest::keyClicks(c, Q("smile.png"));
        Click(modal, true);
        // Read straight after the click, while the callback still runs: a refused OK must leave
        // the dialog open and put the focus on the offending field.
        stayedOpen = modal->isVisible();
        focused = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        // The refused OK did not end Exec, so a second answer is needed for it to return.
        Click(modal, false);
    });
    EXPECT_EQ(dialog.Exec(), 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(focused, Q("m_cEdit"));
    // Has to stop the test on failure, because the next lines read element 0.
    ASSERT_EQ(m_handler.m_messages.size(), 1u);
    EXPECT_EQ(m_handler.m_messages[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(m_handler.m_messages[0].text.utf8(),
        "A drawing name can be empty or up to 20 characters long. It cannot begin or end with a space or contain "
        "any of these characters: . * / \\ < > : ? \" |");
    EXPECT_EQ(m_chosen, 77u);
    EXPECT_EQ(Utf8(m_names), std::vector<std::string> {"untouched"});

    const struct
    {
        const char* name;
        bool valid;
    } cases[] = {
        {"", true},
        {"A", true},
        {"closed mouth", true},
        {"12345678901234567890", true},
        {"123456789012345678901", false},
        {" A", false},
        {"A ", false},
        {"a.b", false},
        {"a*b", false},
        {"a/b", false},
        {"a\\b", false},
        {"a<b", false},
        {"a>b", false},
        {"a:b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a|b", false},
    };
    // The check is static and needs no open dialog. The digit strings test the limit from both
    // sides, 20 characters pass and 21 fail; a space is refused at either end but allowed inside,
    // as in "closed mouth".
    for (const auto& c : cases)
        EXPECT_EQ(LipSyncMappingDlg::IsValidDrawingName(Q(c.name)), c.valid) << c.name;
}

TEST_F(LipSyncMapping, WithoutElementsTheChoiceIsAllOnes)
{
    const std::vector<UT_String> none;
    LipSyncMappingDlg dialog(UT_String("hello.wav"), none, m_chosen, m_names, nullptr);
    WhenModal([&](QWidget* modal) { Click(modal, true); });
    EXPECT_EQ(dialog.Exec(), 1);
    // With no levels, 0 would look like a real choice, so a caller must test for this value before
    // using it as an index. The eight names are still delivered.
    EXPECT_EQ(m_chosen, UINT32_MAX);
    EXPECT_EQ(m_names.size(), 8u);
}

/*
 * Drives the modal prompts, the line edit and the spin box with simulated keys and clicks, then
 * checks values, signals and return codes. A prompt call does not return until its dialog is
 * answered, so the prompt tests first leave an answer with AnswerPrompt and only then make the
 * call. The last two tests show their widgets directly.
 */
#include "GUT_ModalDialogs.h"
#include "GUT_LineEdit.h"
#include "GUT_SpinBox.h"

#include "GUT_TestSupport.h"

#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Types `text` over the selected field and ends the prompt: with Return,
// or by clicking the named button.
void AnswerPrompt(const QString& text, const char* button, QStringList* names = nullptr)
{
    // The callback runs after AnswerPrompt has returned, so the text is captured by copy, and the
    // list behind names has to outlive the dialog.
    WhenModal([text, button, names](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("value"));
        ASSERT_NE(field, nullptr);
        if (names) {
            for (auto* b : dialog->findChildren<QPushButton*>())
                *names << b->objectName() + (b->isDefault() ? QStringLiteral("*") : QString());
            *names << field->selectedText();
        }
        // Typing nothing would leave the selected old value in place, so an empty answer deletes
        // the selection instead.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
        if (!button)
            return QTest::keyClick(field, Qt::Key_Return);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromUtf8(button)), Qt::LeftButton);
    });
}

} // namespace

TEST(GUTModalDialogs, AskForOneNumberRaisesTheAnswerToTheLowerBound)
{
    TestApp();
    QIntValidator range(5, 99);
    // Confirming 3 gives 5, the lower bound, by Return or by button, and so does an empty field.
    // Cancel leaves the caller's 17 although 42 was typed.
    const struct
    {
        QString typed;
        const char* button; // null: Return
        bool confirmed;
        int value;
    } cases[] = {
        {Q("42"), nullptr, true, 42},
        {Q("3"), "default", true, 5},
        {Q("3"), nullptr, true, 5},
        {QString(), "default", true, 5},
        {Q("42"), "cancel", false, 17},
    };
    for (const auto& c : cases) {
        int value = 17;
        QStringList names;
        AnswerPrompt(c.typed, c.button, &names);
        EXPECT_EQ(GUT_ModalDialogs::AskForOneNumber(nullptr, u"Frames", u"Length:", value, &range), c.confirmed);
        EXPECT_EQ(value, c.value) << c.typed.toStdString();
        // The star marks the default button. Finding 17 as selected text shows that the old value
        // is preselected, so typing replaces it.
        EXPECT_EQ(names, Texts({"cancel", "default*", "17"}));
    }
}

TEST(GUTModalDialogs, AskForOneStringKeepsTheTextAsTyped)
{
    TestApp();
    UT_String value = u"old";
    AnswerPrompt(QStringLiteral("  two words "), nullptr);
    EXPECT_TRUE(GUT_ModalDialogs::AskForOneString(nullptr, u"Name", u"Palette:", value, nullptr));
    EXPECT_EQ(value, UT_String(u"  two words "));
    AnswerPrompt(QStringLiteral("other"), "cancel");
    EXPECT_FALSE(GUT_ModalDialogs::AskForOneString(nullptr, u"Name", u"Palette:", value, nullptr));
    EXPECT_EQ(value, UT_String(u"  two words "));
}

TEST(GUTLineEdit, ReturnStaysInTheFieldOfAPanel)
{
    TestApp();
    // The plain QLineEdit is the control: it shows that the shortcut and the default button do
    // react to Return when the field does not keep the key.
    for (bool ours : {true, false}) {
        QDialog panel;
        auto* layout = new QVBoxLayout(&panel);
        QLineEdit* field = ours ? new GUT_LineEdit(&panel, QStringLiteral("field")) : new QLineEdit(&panel);
        auto* button = new QPushButton(QStringLiteral("Apply"), &panel);
        button->setDefault(true);
        layout->addWidget(field);
        layout->addWidget(button);
        int clicks = 0, shortcuts = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &panel);
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcuts; });
        panel.show();
        panel.activateWindow();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(shortcuts, ours ? 0 : 1) << ours;
        // While enabled, the shortcut takes Return before a plain field can pass it on. With it
        // off, Return and Enter each click the default button: 2 clicks for the plain field, 0 for
        // ours.
        shortcut->setEnabled(false);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_EQ(clicks, ours ? 0 : 2) << ours;
    }
}

TEST(GUTSpinBox, EachStepCommitsTheValue)
{
    TestApp();
    GUT_SpinBox spin;
    spin.setRange(0, 10);
    spin.show();
    QSignalSpy finished(&spin, &QSpinBox::editingFinished);
    // Where the arrow lies depends on the style, so the click point comes from the style's own
    // geometry.
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &spin);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, up.center());
    QTest::mouseClick(&spin, Qt::LeftButton, {}, up.center());
    // From 0, two clicks give 2 and two signals; the Down key then gives 1 and a third signal, all
    // without Return being pressed.
    EXPECT_EQ(spin.value(), 2);
    EXPECT_EQ(finished.count(), 2);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.value(), 1);
    EXPECT_EQ(finished.count(), 3);
}

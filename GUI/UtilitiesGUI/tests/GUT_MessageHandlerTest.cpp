/*
 * Opens real message boxes and answers them from a callback that runs while they are modal. A test
 * first arranges the answer with AnswerBox or TabThroughButtons, then makes the call that blocks
 * until the box closes, and afterwards compares the result and the recorded contents. This order
 * matters: once the box is open, only the callback can act on it. The cases cover button texts and
 * return values, captions and icons, the save question, the tip box with its check box, and the
 * Tab order under several platform layouts.
 */
#include "GUT_MessageHandler.h"

#include "AnnoyingMessageBox.h"
#include "GUT_TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// What a test does to the box once it is open: click the button with this
// text, or press Escape when the text is empty.
struct BoxAnswer
{
    QString button;
    bool tick = false;
};

// Holds copies of what the box showed, because the checks run after it has closed.
struct SeenBox
{
    QStringList buttons;
    QString title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    Qt::WindowModality modality = Qt::NonModal;
    QString checkBoxText;
};

// Must be called before the box is opened. The answer is captured by value, since callers pass a
// temporary, while `seen` is captured by reference and has to outlive the box.
void AnswerBox(const BoxAnswer& answer, SeenBox& seen)
{
    WhenModal([answer, &seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.icon = box->icon();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.modality = box->windowModality();
        // The check box is handled before any button, as pressing a button closes the box. The
        // click goes near the left edge, where the tick mark is drawn; the widget can be wider
        // than its label.
        if (QCheckBox* check = box->checkBox()) {
            seen.checkBoxText = check->text();
            if (answer.tick)
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        }
        if (answer.button.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer.button)
                return QTest::mouseClick(button, Qt::LeftButton);
        // A missing button is reported as a failure, and the box is still closed, since otherwise
        // the call that opened it would not return.
        ADD_FAILURE() << "no button " << answer.button.toStdString();
        box->reject();
    });
}

} // namespace

TEST(GUTMessageHandler, ButtonsFollowTheGivenTextsAndAnswerOneZeroTwo)
{
    TestApp();
    GUT_MessageHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    // The texts count only up to the first empty one: without a first text there is a single OK,
    // and without a second the third is ignored. The first button answers 1, the second 0 and the
    // third 2; Escape answers 0 where there are two or three buttons.
    const struct
    {
        const char16_t *b1, *b2, *b3;
        const char* press; // empty: Escape
        QStringList buttons;
        int result;
    } cases[] = {
        {u"", u"", u"", "OK", Texts({"OK"}), 1},
        {u"", u"No", u"Later", "OK", Texts({"OK"}), 1},
        {u"Go", u"", u"Later", "Go", Texts({"Go"}), 1},
        {u"Yes", u"No", u"", "No", Texts({"Yes", "No"}), 0},
        {u"Yes", u"No", u"", "Yes", Texts({"Yes", "No"}), 1},
        {u"Yes", u"No", u"", "", Texts({"Yes", "No"}), 0},
        {u"Yes", u"No", u"Later", "Yes", Texts({"Yes", "No", "Later"}), 1},
        {u"Yes", u"No", u"Later", "No", Texts({"Yes", "No", "Later"}), 0},
        {u"Yes", u"No", u"Later", "Later", Texts({"Yes", "No", "Later"}), 2},
        {u"Yes", u"No", u"Later", "", Texts({"Yes", "No", "Later"}), 0},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        AnswerBox({QString::fromUtf8(c.press)}, seen);
        const int result = UT_MessageBox(UT_MessageHandler::kWarning, u"", u"Text", c.b1, c.b2, c.b3);
        const std::string what = UT_String(c.b1).utf8() + "/" + UT_String(c.b2).utf8() + "/" + UT_String(c.b3).utf8()
            + " pressing " + c.press;
        EXPECT_EQ(result, c.result) << what;
        // The box may list its buttons in another order than the texts were given, so sorted
        // copies are compared. c.buttons keeps its order, and its front is the expected default.
        QStringList sorted = seen.buttons, expected = c.buttons;
        sorted.sort();
        expected.sort();
        EXPECT_EQ(sorted, expected) << what;
        EXPECT_EQ(seen.defaultButton, c.buttons.front()) << what;
        EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    }
}

TEST(GUTMessageHandler, CaptionIsTheMainLineAndTheTypeChoosesTheIcon)
{
    TestApp();
    GUT_MessageHandler handler;
    // The numbers are cast to MessageType, so this table also pins the value of each type to its
    // icon.
    const struct
    {
        int type;
        const char16_t* caption;
        QString text, informative;
        QMessageBox::Icon icon;
    } cases[] = {
        {0, u"", Q("Disk full"), QString(), QMessageBox::Critical},
        {1, u"Careful", Q("Disk full"), QString(), QMessageBox::Warning},
        {2, u"Note", Q("<b>not bold</b>"), QString(), QMessageBox::Information},
        {3, u"", Q("Plain"), QString(), QMessageBox::NoIcon},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        AnswerBox({Q("OK")}, seen);
        EXPECT_EQ(handler.HandleMessage(
                      static_cast<UT_MessageHandler::MessageType>(c.type), c.caption, UT_String(c.text), u"", u"", u""),
            1);
        // With a caption, the caption is the main text and the message moves to the informative
        // text. Without one, the message itself is the main text.
        const bool captioned = !UT_String(c.caption).empty();
        EXPECT_EQ(seen.text, captioned ? UT_String(c.caption).ToQString() : c.text);
        if (captioned) {
            QTextDocument shown;
            shown.setHtml(seen.informative);
            // Markup in a message has to appear literally. If Qt would treat the informative text
            // as rich text, it is rendered first and the visible characters are compared;
            // otherwise the string is compared as it is.
            EXPECT_EQ(Qt::mightBeRichText(seen.informative) ? shown.toPlainText() : seen.informative, c.text);
        } else {
            EXPECT_TRUE(seen.informative.isEmpty());
        }
        EXPECT_EQ(seen.icon, c.icon) << c.type;
    }
}

TEST(GUTMessageHandler, SaveQuestionAnswersSaveOneDontSaveTwoCancelZero)
{
    TestApp();
    GUT_MessageHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    // The values match a three-button message box: 1 for the first choice, 0 for cancelling and 2
    // for the alternative. Escape counts as Cancel.
    const struct
    {
        bool quitting;
        const char* press;
        int result;
    } cases[] = {
        {false, "Save", 1},
        {false, "Don't Save", 2},
        {false, "Cancel", 0},
        {true, "Save", 1},
        {true, "Don't Save", 2},
        {true, "", 0},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        AnswerBox({QString::fromUtf8(c.press)}, seen);
        // The detail text is given only when closing, so the quitting cases also show that an
        // empty detail leaves the informative text empty.
        EXPECT_EQ(UT_AskSaveChange(c.quitting, u"Walk cycle", c.quitting ? u"" : u"Changes since 10:00"), c.result)
            << c.press;
        EXPECT_TRUE(seen.text.contains(QStringLiteral("\u201cWalk cycle\u201d"))) << seen.text.toStdString();
        EXPECT_TRUE(seen.text.contains(c.quitting ? QStringLiteral("quitting") : QStringLiteral("closing")));
        EXPECT_EQ(seen.informative, c.quitting ? QString() : QStringLiteral("Changes since 10:00"));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("Save"));
        EXPECT_EQ(seen.buttons.size(), 3);
    }
}

TEST(GUTMessageHandler, TipBoxReportsTheCheckBoxHoweverItCloses)
{
    TestApp();
    GUT_MessageHandler handler;
    const struct
    {
        bool tick;
        const char* press;
    } cases[] = {{true, "OK"}, {false, "OK"}, {true, ""}, {false, ""}};
    for (const auto& c : cases) {
        SeenBox seen;
        AnswerBox({QString::fromUtf8(c.press), c.tick}, seen);
        // Starts as the opposite of the expected value, so the check below fails if the handler
        // leaves the variable alone. With the box ticked it starts as false and must become true,
        // even when Escape closes the box.
        bool dontShowAgain = !c.tick;
        EXPECT_EQ(
            handler.HandleAnnoyingMessage(UT_MessageHandler::kInformation, u"Close gaps with G", dontShowAgain), 1);
        EXPECT_EQ(dontShowAgain, c.tick) << c.press;
        EXPECT_EQ(seen.buttons, Texts({"OK"}));
        EXPECT_EQ(seen.checkBoxText, QStringLiteral("Don't show this message again"));
        EXPECT_EQ(seen.text, QStringLiteral("Close gaps with G"));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
    }
}

namespace {

// Records the buttons of the next box from left to right as shown, then the
// buttons Tab reaches from the leftmost one and those Shift+Tab reaches back
// from where Tab ended (in left-to-right order), and closes the box.
void TabThroughButtons(QStringList& shown, QStringList& tabbed, QStringList& backtabbed)
{
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        QList<QAbstractButton*> buttons = box->buttons();
        // Positions are mapped to the box, because a button's own x is relative to its direct
        // parent.
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        for (QAbstractButton* button : buttons)
            shown << button->text();
        // The box opens on its default button.
        EXPECT_EQ(box->focusWidget(), box->defaultButton());
        // QApplication::focusWidget() reports a widget only in the active window, so the box is
        // made active before the focus is moved.
        QApplication::setActiveWindow(box);
        buttons.front()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            auto* focus = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            // Lost focus adds an empty entry, so the lists differ in the caller's comparison and
            // no key is sent to a null widget.
            tabbed << (focus ? focus->text() : QString());
            // No Tab follows the last button, so the focus stays there for the way back. With
            // three buttons Tab is pressed twice.
            if (i + 1 < buttons.size() && focus)
                QTest::keyClick(focus, Qt::Key_Tab);
        }
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            auto* focus = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            // Prepending turns the backward walk round: Later, No, Yes is stored as Yes, No, Later
            // and can be compared directly with the order shown.
            backtabbed.prepend(focus ? focus->text() : QString());
            if (i + 1 < buttons.size() && focus)
                QTest::keyClick(focus, Qt::Key_Backtab);
        }
        // Closes the box so that the blocked call in the test returns.
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

// The button order of a platform: Windows, macOS, KDE or GNOME.
class ButtonLayoutStyle : public QProxyStyle
{
public:
    // Fusion serves as the base because it is available on every platform, which leaves the button
    // order as the only thing that varies.
    explicit ButtonLayoutStyle(int layout)
        : QProxyStyle(QStringLiteral("Fusion"))
        , m_layout(layout)
    { }
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* answer) const override
    {
        // QDialogButtonBox asks the style for this hint when it arranges its buttons. Other hints
        // go to the base style.
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

private:
    int m_layout;
};

} // namespace

TEST(GUTMessageHandler, TabGoesThroughTheButtonsInTheOrderTheyAreShown)
{
    TestApp();
    GUT_MessageHandler handler;
    // Each entry blocks until its box is closed, so it may only run after TabThroughButtons has
    // been set up. The last one builds the box directly, without the handler.
    const std::function<void()> boxes[] = {
        [&] { handler.HandleMessage(UT_MessageHandler::kWarning, u"", u"Replace it?", u"OK", u"Cancel", u""); },
        [&] { handler.HandleMessage(UT_MessageHandler::kWarning, u"", u"Keep it?", u"Yes", u"No", u"Later"); },
        [&] { handler.AskSaveChange(false, u"Walk cycle", u""); },
        [&] {
            AnnoyingMessageBox box(
                Q("Pellar"), Q("Delete the level?"), QMessageBox::Warning, Q("OK"), Q("Cancel"), QString(), nullptr);
            box.exec();
        },
    };
    // The name is kept and not the pointer, because setStyle deletes the style it replaces.
    const QString before = QApplication::style()->name();
    for (const int layout : {QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout, QDialogButtonBox::KdeLayout,
             QDialogButtonBox::GnomeLayout}) {
        SCOPED_TRACE(layout);
        // The application takes ownership of the new style, so it is not deleted here.
        QApplication::setStyle(new ButtonLayoutStyle(layout));
        for (const auto& open : boxes) {
            QStringList shown, tabbed, backtabbed;
            TabThroughButtons(shown, tabbed, backtabbed);
            open();
            // Two empty lists would be equal, so this also makes sure that the callback ran and
            // saw the buttons.
            ASSERT_GE(shown.size(), 2);
            EXPECT_EQ(tabbed, shown) << shown.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(backtabbed, shown) << shown.join(QLatin1Char(',')).toStdString();
        }
    }
    // The style belongs to the whole application, so tests that run later would otherwise inherit
    // the last layout.
    QApplication::setStyle(before);
}

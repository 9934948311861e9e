/*
 * Drives two File menu commands of the running program with mouse and key events and checks what
 * the user would get: the message texts, or an image on disk. Both tests start the program through
 * the fixture, whose m_handler supplies the answers to message boxes and collects their texts.
 * Answers and timers have to be in place before the click or key press that needs them, because a
 * modal dialog can hold that call until something closes it.
 */
#include "GUT_Action.h"
#include "KVOAppTestSupport.h"
#include "KVOMainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using PrintCommandTest = kvotest::ChoosingAppTest;

// The File menu's Print entry, clicked as a user clicks it: the question,
// then the printout or the reason there is none.
TEST_F(PrintCommandTest, PrintFromTheFileMenuAsksAndThenPrintsOrSaysWhyNot)
{
    KVOApplication& app = Start();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    GUT_Action* print = app.GetAccelerators().GetAction(QStringLiteral("printCurrentFrame"));
    ASSERT_NE(print, nullptr);
    QAction* entry = print->GetQAction();
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QMenu* file = nullptr;
    for (QAction* title : app.GetMenuBar()->actions())
        if (title->menu() && title->menu()->actions().contains(entry))
            file = title->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title().remove(QLatin1Char('&')), QStringLiteral("File"));

    // A machine with a printer answers "No", so nothing is printed on it.
    const bool noPrinter = QPrinterInfo::defaultPrinter().isNull();
    // Without a printer the answer 1 lets the command go on past the question, so the second text,
    // the reason, can be checked. With a printer the answer is 2 and the question must stay the
    // only text.
    m_handler.m_messageAnswers = {noPrinter ? 1 : 2};
    file->popup(app.GetMainWindow()->mapToGlobal(QPoint(20, 20)));
    kvotest::Settle();
    ASSERT_TRUE(entry->isEnabled());
    // Clicking the entry's rectangle in the open popup, instead of calling trigger(), also tests
    // that the menu itself passes the click on.
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(entry).center());
    kvotest::Settle();

    ASSERT_FALSE(m_handler.m_texts.empty()) << "the click reached no command";
    EXPECT_EQ(m_handler.m_texts.front(), "Do you want to print the current panel?");
    if (noPrinter) {
        ASSERT_EQ(m_handler.m_texts.size(), 2u);
        EXPECT_EQ(m_handler.m_texts[1], "No printer is set up on this computer. Nothing was printed.");
    } else {
        EXPECT_EQ(m_handler.m_texts.size(), 1u);
    }
}

// File > Export as a user goes through it: Ctrl+E, the strip-page dialog,
// the save dialog, and the pages on disk.
TEST_F(PrintCommandTest, ExportFromTheMainWindowWritesTheStripPages)
{
    KVOApplication& app = Start();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    const QString target = QString::fromStdString((Home() / "Documents" / "cats").string());
    bool dialogSeen = false;
    int polls = 0;
    // The modal dialogs, one after the other, as they come.
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // QFileDialog is itself a QDialog, so it has to be tested for first.
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && !dialogSeen) {
            dialogSeen = true;
            for (const char* button : {"jpgBtn", "horizontal"}) {
                auto* choice = dialog->findChild<QAbstractButton*>(QLatin1String(button));
                ASSERT_NE(choice, nullptr) << button;
                QTest::mouseClick(choice, Qt::LeftButton);
            }
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("title")), QStringLiteral("Cats"));
            // The next poll is armed before OK is clicked, since that click may not return until
            // the save dialog after it has closed.
            QTimer::singleShot(50, answer);
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("okBtn")), Qt::LeftButton);
            return;
        }
        if (++polls < 200)
            QTimer::singleShot(50, answer);
    };
    QTimer::singleShot(50, answer);
    QTest::keyClick(app.GetMainWindow(), Qt::Key_E, Qt::ControlModifier);
    kvotest::Settle();

    EXPECT_TRUE(dialogSeen);
    // The name was typed without a suffix, so ".jpg" has to come from the export. A missing file
    // gives an invalid size and fails here too.
    EXPECT_EQ(QImageReader(target + QStringLiteral(".jpg")).size(), QSize(1650, 1275));
    EXPECT_TRUE(m_handler.m_texts.empty()) << m_handler.m_texts.front();
}

} // namespace

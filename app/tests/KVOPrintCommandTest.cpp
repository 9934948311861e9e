#include "GUT_Action.h"
#include "KVOAppTestSupport.h"
#include "KVOMainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>

#include <algorithm>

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
    m_handler.m_messageAnswers = {noPrinter ? 1 : 2};
    file->popup(app.GetMainWindow()->mapToGlobal(QPoint(20, 20)));
    kvotest::Settle();
    ASSERT_TRUE(entry->isEnabled());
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

} // namespace

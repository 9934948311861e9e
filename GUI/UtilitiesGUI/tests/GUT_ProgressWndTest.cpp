/*
 * Checks the progress window's counting, cancelling, closing and minimising, and the nesting of
 * wait cursors. Positions are given in the caller's range, while the bar inside counts from 0, so
 * the tests compare the two. The third constructor argument makes the window modal, which also
 * decides whether it stays open at the end.
 */
#include "GUT_ProgressWnd.h"
#include "GUT_WaitCursor.h"

#include "GUT_TestSupport.h"

#include <QCursor>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int Bar(const GUT_ProgressWnd& window)
{
    return window.findChild<QProgressBar*>()->value();
}

} // namespace

TEST(GUTProgressWnd, PositionsCountFromTheLowerBoundInSteps)
{
    TestApp();
    GUT_ProgressWnd window(nullptr, "progress", false);
    window.SetRange(10, 20, 2);
    window.setCaption(u"Importing");
    window.SetMsg(u"walk1.png");
    window.Show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Bar(window), 0);
    window.SetPos(10);
    EXPECT_EQ(Bar(window), 0);
    // Two steps of 2 from position 10 reach 14, which the bar shows as 4 of 10.
    window.NextStep();
    window.NextStep();
    EXPECT_EQ(Bar(window), 4);
    EXPECT_EQ(window.findChild<QProgressBar*>()->maximum(), 10);
    EXPECT_EQ(window.GetLower(), 10u);
    EXPECT_EQ(window.GetUpper(), 20u);
    EXPECT_EQ(window.GetStep(), 2u);
    // Positions just outside 10 to 20 are ignored, not clamped, so the bar stays at 4. Showing the
    // window again does not reset it either.
    window.SetPos(9);
    window.SetPos(21);
    EXPECT_EQ(Bar(window), 4);
    window.Show();
    EXPECT_EQ(Bar(window), 4);
    EXPECT_EQ(window.windowTitle(), Q("Importing"));
    EXPECT_EQ(window.labelText(), Q("walk1.png"));
    EXPECT_EQ(window.objectName(), Q("progress"));

    // With the bounds reversed, the upper one reads back as 20 and position 15 does not move the
    // bar above 0. The check allows less than 0, because a QProgressBar that has not been set can
    // hold a value below its minimum.
    GUT_ProgressWnd upsideDown(nullptr, "progress", false);
    upsideDown.SetRange(20, 10, 1);
    EXPECT_EQ(upsideDown.GetUpper(), 20u);
    upsideDown.SetPos(15);
    EXPECT_LE(Bar(upsideDown), 0);
}

TEST(GUTProgressWnd, CancelButtonEscapeAndClosingCancelUnlessDisallowed)
{
    TestApp();
    enum Way
    {
        kButton,
        kEscape,
        kClose
    };
    for (bool allowed : {true, false}) {
        for (Way way : {kButton, kEscape, kClose}) {
            GUT_ProgressWnd window(nullptr, "progress", true);
            window.SetRange(0, 100, 1);
            if (!allowed)
                window.DisallowCancel();
            window.Show();
            window.SetPos(5);
            QPushButton* cancel = window.findChild<QPushButton*>();
            EXPECT_EQ(cancel != nullptr && cancel->isVisible(), allowed);
            // There is no visible button to click when cancelling is disallowed.
            if (way == kButton && !allowed)
                continue;
            if (way == kButton)
                QTest::mouseClick(cancel, Qt::LeftButton);
            else if (way == kEscape)
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.close();
            EXPECT_EQ(window.Cancelled(), allowed) << allowed << way;
            // If cancelling is allowed, all three ways hide the window. If not, Escape is ignored
            // and the window stays, while close() still closes it without counting as a cancel.
            EXPECT_EQ(window.isVisible(), !allowed && way == kEscape) << allowed << way;
        }
    }
}

TEST(GUTProgressWnd, ModalWindowsStayOpenAtTheEndAndModelessOnesClose)
{
    TestApp();
    for (bool modal : {true, false}) {
        GUT_ProgressWnd window(nullptr, "progress", modal);
        EXPECT_EQ(window.windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal);
        window.SetRange(0, 4, 1);
        window.Show();
        // Four steps of 1 bring the range 0 to 4 exactly to its end.
        for (int i = 0; i < 4; ++i)
            window.NextStep();
        EXPECT_EQ(window.isVisible(), modal);
    }
}

TEST(GUTProgressWnd, MinimisingItMinimisesTheMainWindowAndRestoringGivesItsStateBack)
{
    TestApp();
    QMainWindow main;
    main.show();
    // Maximised first, so that restoring has to bring back this state and not merely a normal
    // window.
    main.setWindowState(Qt::WindowMaximized);
    GUT_ProgressWnd window(&main, "progress", true);
    window.Show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(main.windowState(), Qt::WindowMaximized);
    // The qualified call gets the base class's hint, which the window widens by 64.
    EXPECT_EQ(window.sizeHint().width(), window.QProgressDialog::sizeHint().width() + 64);
}

TEST(GUTWaitCursor, ShowsTheWaitPointerUntilTheLastHolderLetsGo)
{
    TestApp();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // Held by pointer so that the outer holder can go before the inner one.
        auto outer = std::make_unique<GUT_WaitCursor>();
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        GUT_WaitCursor inner;
        // Disabling twice gives up one hold only, so the outer cursor's hold survives. Enabling
        // twice likewise takes one hold, which the end of the block releases in full.
        inner.Disable();
        inner.Disable();
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        outer.reset();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        inner.Enable();
        inner.Enable();
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

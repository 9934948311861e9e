/*
 * Tests scrolling of a pane whose content is larger than its window, from the Qt wheel event and
 * the mouse timer down to the content's coordinates. The pane consists of one scroll control that
 * is sized with the window and gets its events; it shifts points by the scroll position before the
 * content records them. A drag that reaches a band at the pane's edge starts the widget's timer,
 * and its ticks scroll the content. Listeners hear of scrolls made by the user or the timer, but
 * not of positions set by the program, and a counter checks this throughout.
 */
#include "GUT_TestApp.h"
#include "GUT_TestSupport.h"
#include "TL_BasicWindowQT.h"
#include "TL_QTWindowWidget.h"
#include "TL_ScrollBarQT.h"
#include "TL_ScrollVisualControl.h"
#include "TL_TestWindow.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tltest::Call;

// Content larger than the pane that records what reaches it.
class Content : public tltest::RecordingControl
{
public:
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags, TL_VisualControl* capture) override
    {
        m_calls.push_back({"tick", x, y, capture});
    }
    int Count(const std::string& what) const
    {
        int count = 0;
        for (const Call& call : m_calls)
            count += call.what == what;
        return count;
    }
};

// Counts the scrolls the scroll control reports.
class ScrollListener : public TL_Listener
{
public:
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier*) override { ++m_count; }
    int m_count = 0;
};

// A pane that is one scroll control over the content, as the timeline's
// panes are made: sized with the window, events passed on.
class ScrollPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
    // The control takes its new size first, as the scroll ranges depend on both that and the
    // content size. Tests also call this directly after changing the content.
    void OnSizeChanged() override
    {
        m_scroll.SetSize(GetWidth(), GetHeight());
        m_scroll.UpdateFromContentSize();
    }
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& r) override
    {
        m_maskBeforePaint = GetRectangleMask();
        // The rectangle comes with edges, while Draw takes a position followed by a width and a
        // height.
        m_scroll.Draw(toolbox, 0, 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
        m_maskAfterPaint = GetRectangleMask();
    }
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override
    {
        return m_scroll.OnLeftButtonDown(x, y, flags);
    }
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_scroll.OnLeftButtonUp(x, y, flags, capture);
    }
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_scroll.OnMouseMove(x, y, flags, capture);
    }
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_scroll.OnMouseTimer(x, y, flags, capture);
    }

    TL_ScrollVisualControl m_scroll;
    UT_Rect m_maskBeforePaint;
    UT_Rect m_maskAfterPaint;
};

// With content of 1000 by 500 these sizes give scroll ranges of 700 and 380, which many expected
// values below rest on.
constexpr int kPaneWidth = 300;
constexpr int kPaneHeight = 120;

class ScrollTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_content.m_keepsGesture = true;
        m_content.SetSize(1000, 500);
        m_pane.m_scroll.SetReference(&m_content);
        m_pane.m_scroll.AddListener(m_listener);
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(kPaneWidth, kPaneHeight);
        m_implementation = new TL_BasicWindowQT;
        m_pane.SetImplementation(m_implementation);
        m_pane.m_scroll.SetBasicWindow(&m_pane);
        m_implementation->CreateQTWindow(m_frame.get(), 0);
        Widget()->setGeometry(0, 0, kPaneWidth, kPaneHeight);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        QApplication::processEvents();
        // Drops the draws made while the window was being shown.
        m_content.m_calls.clear();
    }
    TL_QTWindowWidget* Widget() { return m_implementation->GetWidget(); }
    TL_PortionVisualControl& Portion() { return m_pane.m_scroll.GetPortion(); }
    // A press on the content, then a move to `to`: the gesture the timer
    // scrolls for.
    void Drag(QPoint to)
    {
        // Starts in the middle of the pane, away from the edge bands, so the press alone starts no
        // scrolling.
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
        ASSERT_EQ(m_implementation->GetCaptureControl(), &m_content);
        // The left button must be reported as held; otherwise the widget would take the move as
        // the end of the gesture.
        QMouseEvent move(
            QEvent::MouseMove, to, Widget()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &move);
    }

    guttest::RecordingHandler m_messages;
    UT_MsgHandlerSetter m_installed {&m_messages};
    // Content and listener are declared before the pane, so they outlive the scroll control that
    // refers to them.
    Content m_content;
    ScrollListener m_listener;
    std::unique_ptr<QWidget> m_frame;
    ScrollPane m_pane;
    TL_BasicWindowQT* m_implementation = nullptr;
};

// Sends one wheel event with the given turn; 120 is one notch in Qt's units, and a negative y
// scrolls down.
void SendWheel(QWidget* widget, QPoint angle)
{
    const QPointF at(50, 50);
    QWheelEvent wheel(
        at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

TEST_F(ScrollTest, BarsAreHiddenAndTakeNoRoom)
{
    // Hidden bars have no thickness, so the visible portion fills the whole pane. The bars still
    // have widgets and ranges.
    EXPECT_EQ(m_pane.m_scroll.GetHorizontalScrollBar().GetOrientedWidth(), 0);
    EXPECT_EQ(Portion().GetWidth(), kPaneWidth);
    EXPECT_EQ(Portion().GetHeight(), kPaneHeight);
    const auto* horizontal = m_implementation->FindScrollBar(false);
    const auto* vertical = m_implementation->FindScrollBar(true);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal->GetWidget(), nullptr) << "made with the pane's widget";
    EXPECT_FALSE(horizontal->GetWidget()->isVisible());
    EXPECT_EQ(horizontal->GetWidget()->orientation(), Qt::Horizontal);
    EXPECT_EQ(vertical->GetWidget()->orientation(), Qt::Vertical);
    EXPECT_EQ(horizontal->GetWidget()->maximum(), 1000 - kPaneWidth);
    EXPECT_EQ(vertical->GetWidget()->maximum(), 500 - kPaneHeight);
}

TEST_F(ScrollTest, PositionBeyondTheRangeStopsAtTheMaximum)
{
    struct Case
    {
        int asked;
        int expected;
    };
    // The range ends at 1000 - 300 = 700, so 5000 becomes 700, -20 becomes 0 and 250 stays. The
    // bar and the portion must agree each time.
    for (const Case c : {Case {5000, 700}, Case {-20, 0}, Case {250, 250}}) {
        m_pane.m_scroll.SetXScrollPosition(c.asked);
        EXPECT_EQ(m_pane.m_scroll.GetXScrollPosition(), c.expected) << c.asked;
        EXPECT_EQ(Portion().GetXPortionPosition(), c.expected) << c.asked;
    }
    EXPECT_EQ(m_listener.m_count, 0) << "positions set by program are not reported";
}

TEST_F(ScrollTest, PortionWidthCountsTheOffsetHeightDoesNot)
{
    EXPECT_EQ(m_pane.m_scroll.GetPortionWidth(), kPaneWidth);
    m_pane.m_scroll.SetXScrollPosition(40);
    m_pane.m_scroll.SetYScrollPosition(25);
    // With offsets of 40 and 25 the width is reported as 340, while the height remains 120.
    EXPECT_EQ(m_pane.m_scroll.GetPortionWidth(), kPaneWidth + 40);
    EXPECT_EQ(m_pane.m_scroll.GetPortionHeight(), kPaneHeight);
}

TEST_F(ScrollTest, VerticalWheelMovesOnePageAndTheListenersFollow)
{
    // One notch and the pane height are both 120 here. The horizontal notch at the end moves by
    // 300, which shows that the step is a page and not the wheel's angle.
    SendWheel(Widget(), QPoint(0, -120));
    EXPECT_EQ(m_pane.m_scroll.GetYScrollPosition(), kPaneHeight);
    EXPECT_EQ(Portion().GetYPortionPosition(), kPaneHeight);
    EXPECT_EQ(Portion().GetXPortionPosition(), 0) << "the horizontal bar stays";
    EXPECT_EQ(m_listener.m_count, 1);
    SendWheel(Widget(), QPoint(0, 120));
    EXPECT_EQ(Portion().GetYPortionPosition(), 0);
    EXPECT_EQ(m_listener.m_count, 2);
    SendWheel(Widget(), QPoint(0, 120));
    EXPECT_EQ(m_listener.m_count, 2) << "at the top the wheel back changes nothing";
    SendWheel(Widget(), QPoint(-120, 0));
    EXPECT_EQ(Portion().GetXPortionPosition(), kPaneWidth) << "a horizontal wheel turns the horizontal bar";
}

TEST_F(ScrollTest, WheelWithoutAScrollBarIsLeftToTheParent)
{
    // This window has a widget but no scroll bars. It is declared before the frame, so the frame
    // is destroyed first.
    TL_BasicWindowQT bare;
    QWidget frame;
    bare.CreateQTWindow(&frame, 0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Starts as accepted, so the false below has to come from the handling of the event.
    wheel.setAccepted(true);
    QApplication::sendEvent(bare.GetWidget(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(ScrollTest, TickInABandScrollsByThirtyWithinTheContent)
{
    struct Case
    {
        QPoint pointer;
        int contentWidth;
        int startX;
        int expectedX;
    };
    // From 10 a step of 30 to the left stops at 0; from 690 a step to the right would give 720 and
    // stops at 700. At either end the position stays, yet the tick must still reach the content.
    const Case cases[] = {
        {{5, 60}, 1000, 0, 0},
        {{5, 60}, 1000, 10, 0},
        {{5, 60}, 1000, 100, 70},
        {{295, 60}, 1000, 0, 30},
        {{295, 60}, 1000, 690, 700},
        {{295, 60}, 1000, 700, 700},
        // Content narrower than the pane never scrolls off its start.
        {{295, 60}, 100, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.pointer.x()) + " from " + std::to_string(c.startX);
        m_content.SetSize(c.contentWidth, 500);
        // Makes the scroll control work out its ranges again for the new content size, before the
        // start position is set within them.
        m_pane.OnSizeChanged();
        m_pane.m_scroll.SetXScrollPosition(c.startX);
        ASSERT_EQ(Portion().GetXPortionPosition(), c.startX) << label;
        Drag(c.pointer);
        ASSERT_TRUE(Widget()->IsTimerRunning()) << label << ": the band starts the timer";
        m_content.m_calls.clear();
        // The listener's count runs on through all cases, so only the difference belongs to this
        // tick.
        const int reported = m_listener.m_count;
        Widget()->OnTimerTick();
        EXPECT_EQ(Portion().GetXPortionPosition(), c.expectedX) << label;
        EXPECT_EQ(m_pane.m_scroll.GetXScrollPosition(), c.expectedX) << label << ": the bar follows";
        EXPECT_EQ(Portion().GetYPortionPosition(), 0) << label;
        // A tick that cannot move the content any further must not be reported.
        EXPECT_EQ(m_listener.m_count - reported, c.expectedX != c.startX ? 1 : 0) << label;
        ASSERT_EQ(m_content.Count("tick"), 1) << label;
        // The offset after the scroll counts: with the pointer at 5 and a scroll from 100 to 70,
        // the content gets x = 75.
        EXPECT_EQ(m_content.m_calls.back().x, c.pointer.x() + c.expectedX) << label << ": in content coordinates";
        EXPECT_FALSE(m_pane.m_scroll.IsInAutomaticScroll());
        // Ends the gesture, so that the next case can begin with a press of its own.
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, c.pointer);
        EXPECT_FALSE(Widget()->IsTimerRunning()) << label << ": the release stops it";
    }
}

TEST_F(ScrollTest, TickInTheInnerAreaStopsTheTimerAndIsNotPassedOn)
{
    Drag(QPoint(10, 60));
    ASSERT_TRUE(Widget()->IsTimerRunning());
    m_content.m_calls.clear();
    // Hands the control a tick for a point in the middle while the timer still runs, as if the
    // pointer had left the band without a move being seen.
    m_pane.m_scroll.OnMouseTimer(150, 60, PL_Keyboard::Flags(false), &m_content);
    EXPECT_FALSE(Widget()->IsTimerRunning());
    EXPECT_EQ(m_content.Count("tick"), 0);
    EXPECT_EQ(Portion().GetXPortionPosition(), 0);

    Drag(QPoint(10, 60));
    ASSERT_TRUE(Widget()->IsTimerRunning());
    // The same return to the middle, this time as a move event; it must stop the timer without
    // waiting for a tick.
    QMouseEvent inward(QEvent::MouseMove, QPoint(150, 60), Widget()->mapToGlobal(QPoint(150, 60)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &inward);
    EXPECT_FALSE(Widget()->IsTimerRunning()) << "moving back inside stops it too";
}

TEST_F(ScrollTest, GestureOfAnotherPaneIsPassedOnOnlyInsideAndStartsNoTimer)
{
    tltest::RecordingControl elsewhere;
    // Starting at 100 leaves room on both sides, so an unwanted scroll would show.
    m_pane.m_scroll.SetXScrollPosition(100);
    const PL_Keyboard::Flags flags(false);
    // The points -5 and 310 lie outside the 300-pixel pane, so the content must not hear of them.
    // The later move at 10 is inside and arrives as 10 + 100 = 110.
    m_pane.m_scroll.OnMouseMove(-5, 60, flags, &elsewhere);
    m_pane.m_scroll.OnMouseMove(310, 60, flags, &elsewhere);
    EXPECT_EQ(m_content.Count("move"), 0);
    EXPECT_FALSE(Widget()->IsTimerRunning());
    m_pane.m_scroll.OnMouseMove(10, 60, flags, &elsewhere);
    ASSERT_EQ(m_content.Count("move"), 1);
    EXPECT_EQ(m_content.m_calls.back().x, 110);
    EXPECT_FALSE(Widget()->IsTimerRunning()) << "a band of this pane, but not its gesture";
    // At this point a tick of the pane's own gesture would scroll from 100 to 70; for a foreign
    // capture the position must stay.
    m_pane.m_scroll.OnMouseTimer(5, 60, flags, &elsewhere);
    EXPECT_EQ(Portion().GetXPortionPosition(), 100);
}

TEST_F(ScrollTest, ContentIsDrawnFromTheOffsetAndTheMaskComesBack)
{
    m_pane.m_scroll.SetXScrollPosition(40);
    m_pane.m_scroll.SetYScrollPosition(25);
    Widget()->repaint();
    // Repainting may draw more than once, so the last draw is the one examined.
    const Call* draw = nullptr;
    for (const Call& call : m_content.m_calls)
        if (call.what == "draw")
            draw = &call;
    ASSERT_NE(draw, nullptr);
    // Content is drawn at the negative scroll position, which brings its point (40, 25) to the
    // pane's corner.
    EXPECT_EQ(draw->x, -40);
    EXPECT_EQ(draw->y, -25);
    EXPECT_EQ(m_pane.m_maskAfterPaint, m_pane.m_maskBeforePaint);
}

TEST_F(ScrollTest, PressesReachTheContentInItsCoordinates)
{
    m_pane.m_scroll.SetXScrollPosition(200);
    m_pane.m_scroll.SetYScrollPosition(30);
    QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    ASSERT_EQ(m_content.Count("down"), 1);
    // The scroll position is added to the press point: 20 + 200 = 220 and 15 + 30 = 45.
    EXPECT_EQ(m_content.m_calls.back().x, 220);
    EXPECT_EQ(m_content.m_calls.back().y, 45);
    QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    // Columns run from 0 to 299, so x = 300 is the first one outside.
    EXPECT_EQ(m_pane.m_scroll.OnLeftButtonDown(kPaneWidth, 10, PL_Keyboard::Flags(false)), nullptr)
        << "outside the portion";
}

TEST_F(ScrollTest, BarSizedBeforeItsWidgetKeepsItsPage)
{
    TL_ScrollBar bar(TL_ScrollBar::kVertical);
    auto* qt = new TL_ScrollBarQT;
    bar.SetImplementation(qt);
    ScrollListener heard;
    bar.AddListener(heard);
    // Range, page and step are set while there is no widget; the bar must keep them and apply them
    // when the widget is created.
    bar.SetRange(500);
    bar.SetBarSize(120);
    bar.SetScrollIncrement(7);
    EXPECT_EQ(bar.GetScrollPosition(), 0) << "no widget yet";
    QWidget parent;
    qt->CreateQTVisualControl(&parent, 0);
    ASSERT_NE(qt->GetWidget(), nullptr);
    EXPECT_EQ(qt->GetWidget()->orientation(), Qt::Vertical);
    EXPECT_EQ(qt->GetWidget()->pageStep(), 120);
    // The maximum is the range less the page: 500 - 120 = 380.
    EXPECT_EQ(qt->GetWidget()->maximum(), 380);
    EXPECT_EQ(qt->GetWidget()->singleStep(), 7);
    bar.SetScrollPosition(1000);
    EXPECT_EQ(bar.GetScrollPosition(), 380);
    EXPECT_EQ(heard.m_count, 0);
    // Two steps back of 7 each lead from 380 to 366, and the listener hears of both, unlike the
    // position set by the program above.
    qt->scrollWidget(-2, true);
    EXPECT_EQ(bar.GetScrollPosition(), 366);
    EXPECT_EQ(heard.m_count, 2) << "each step the user makes is reported";
}

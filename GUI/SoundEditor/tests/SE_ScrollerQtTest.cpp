// The pane host driven with real events offscreen: paint paths, the scroll
// bar, mouse dispatch, the pulse and handlers that must not let a view's
// exception into the event loop.
#include "SE_ScrollerQt.h"
#include "SE_ViewTestSupport.h"

#include "GUT_TestApp.h"
#include "PL_DeviceContext.h"
#include "SE_PlaybackPointerDisplay.h"
#include "SE_Ruler.h"
#include "UT_MessageHandler.h"
#include "UT_Rect.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using setest::ProbeView;

namespace {

// A pane with a pointer drawn over a grey band, as the wave panes do.
class PointerPane : public ProbeView
{
public:
    PointerPane() = default;
    // Tests move the pointer by writing here. The pane learns of it at its next draw, so a Refresh
    // and a Paint have to follow.
    int m_pointerX = 100;

protected:
    // The band is painted on full draws only. On an incremental draw the pointer object alone must
    // put back what the old pointer covered, and that is what the pointer test checks.
    void OnDraw(PL_DeviceContext& dc, bool incremental) override
    {
        ProbeView::OnDraw(dc, incremental);
        if (!incremental) {
            dc.ChangeBrush(0x808080);
            dc.ChangePen(0x808080, 1);
            dc.FillRect(UT_Rect(0, 40, m_imageSize.width, 80));
        }
        // Comes after the band, which would otherwise cover the pointer on a full draw. The line
        // runs over nearly the whole height, so it crosses row 60, where the tests sample.
        m_pointer.DrawPointer(dc, 1, m_viewSize.height - 1, m_pointerX, incremental);
    }

private:
    // Kept as a member because it has to last from one draw to the next: restoring the old strip
    // needs something remembered from the draw before.
    SE_PlaybackPointerDisplay m_pointer {true};
};

// A 600 pixel wide window holds the host above a scroll bar. The host shows a pane with a 2000 x
// 128 image, which carries a ruler and a clip as subviews.
class ScrollerHost : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        // Without margins the host is exactly as wide as the window, and the tests count on that
        // when they expect 800 after a resize to 800.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_host = new SE_ScrollerQt(m_window.get(), "bufferScroller");
        m_bar = new QScrollBar(Qt::Horizontal, m_window.get());
        layout->addWidget(m_host);
        layout->addWidget(m_bar);
        m_window->resize(600, 150);
        m_host->Init(nullptr, m_bar);
        // This connection makes setValue() on the bar scroll the pane. Init alone is given the bar
        // but the test wires the signal itself.
        QObject::connect(m_bar, &QScrollBar::valueChanged, m_host, &SE_ScrollerQt::OnHScroll);

        m_pane = new PointerPane;
        // The 100 x 100 size is only a start. Bound on all four sides, the pane is stretched to
        // the host's size once it is installed.
        m_pane->Init(9, UT_Size(100, 100), UT_Point(0, 0), nullptr, UT_Size(2000, 128));
        m_pane->SetBinding(Bind());
        m_ruler = new SE_Ruler(nullptr);
        m_ruler->SetSuperView(m_pane);
        m_ruler->SetRulerData(0, 100, 0.5f, 0.001f, 3);
        // Covers image x 300 to 499 and y 40 to 79. The mouse tests derive their click positions
        // from these numbers.
        m_clip = new ProbeView(m_pane, UT_Point(300, 40), UT_Size(200, 40));
        m_pane->CreateInit();
        m_host->InstallView(m_pane);
        m_window->show();
        // Paint counts mean nothing until the window is exposed. A fatal failure here makes gtest
        // skip the test body, though TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        Settle();
    }
    void TearDown() override
    {
        m_window.reset();
        // The clicked view is a static, so it would outlive the views destroyed with the window
        // and leak into the next test.
        SE_View::sLastViewClicked = nullptr;
        guttest::GuiTest::TearDown();
    }
    static SE_View::BoolRect Bind()
    {
        SE_View::BoolRect all;
        all.left = all.top = all.right = all.bottom = true;
        return all;
    }
    // Handling one event may post another, such as a layout change followed by a paint, so a
    // single round could stop too early.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The repaint also takes in an update that is already pending, so one action followed by
    // Paint() counts as one draw and not two.
    void Paint()
    {
        m_host->repaint();
        Settle();
    }
    // The fixed 32-bit format lets pixels be compared with qRgb() values and whole images with
    // each other.
    QImage Shot() const { return m_host->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<QWidget> m_window;
    SE_ScrollerQt* m_host = nullptr;
    QScrollBar* m_bar = nullptr;
    PointerPane* m_pane = nullptr;
    SE_Ruler* m_ruler = nullptr;
    ProbeView* m_clip = nullptr;
};

} // namespace

// The bar's range is the image width less the visible width: 2000 - 600 = 1400 at first, then 2000
// - 800 = 1200. The page step is the visible width.
TEST_F(ScrollerHost, InstallsThePaneOverTheWholeWidgetAndTheScrollBarFollowsItsImage)
{
    EXPECT_EQ(m_host->height(), 128);
    EXPECT_EQ(m_host->GetViewId(), -1);
    EXPECT_EQ(m_pane->GetViewSize(), UT_Size(m_host->width(), 128));
    EXPECT_EQ(m_pane->VisibleState(), SE_View::kOn);
    EXPECT_EQ(m_bar->minimum(), 0);
    EXPECT_EQ(m_bar->maximum(), 2000 - m_host->width());
    EXPECT_EQ(m_bar->pageStep(), m_host->width());

    m_window->resize(800, 150);
    Settle();
    EXPECT_EQ(m_pane->GetViewSize().width, 800);
    EXPECT_EQ(m_bar->maximum(), 1200);
    EXPECT_EQ(m_bar->pageStep(), 800);

    // Narrower than the pane: an empty range, not a negative one.
    m_pane->ResizeImageTo(300, 128);
    // The image is now 300 wide in an 800 pixel pane, so the plain difference would be -500.
    EXPECT_EQ(m_bar->minimum(), 0);
    EXPECT_EQ(m_bar->maximum(), 0);
    EXPECT_EQ(m_bar->value(), 0);
}

TEST_F(ScrollerHost, FullPaintsOnlyWhenScrolledResizedOrAsked)
{
    // The first paint took the full path.
    EXPECT_GE(m_pane->m_draws, 1);
    EXPECT_EQ(m_pane->m_incrementalDraws, 0);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool full;
    };
    // The steps run in order on one pane and add up: the bar goes to 120, the pane then scrolls by
    // 5, which gives the 125 checked after the loop.
    const Step steps[] = {
        {"refresh part", [this] { m_host->Refresh(false); }, false},
        {"refresh all", [this] { m_host->Refresh(true); }, true},
        {"scroll bar", [this] { m_bar->setValue(120); }, true},
        {"pane scrolled", [this] { m_pane->ScrollImageBy(5, 0); }, true},
        {"plain update", [this] { m_host->update(); }, false},
    };
    for (const Step& step : steps) {
        const int draws = m_pane->m_draws, incremental = m_pane->m_incrementalDraws;
        step.act();
        Paint();
        EXPECT_EQ(m_pane->m_draws - draws, 1) << step.what;
        // The draw count takes in both kinds of paint, so the incremental count is what tells a
        // partial draw from a full one.
        EXPECT_EQ(m_pane->m_incrementalDraws - incremental, step.full ? 0 : 1) << step.what;
    }
    EXPECT_EQ(m_pane->GetImagePosition().x, 125);

    // The scroll bar at the value it has: nothing happens.
    const int draws = m_pane->m_draws;
    // Called directly, because QScrollBar emits valueChanged only for a new value and
    // setValue(125) would never reach the host.
    m_host->OnHScroll(125);
    Settle();
    EXPECT_EQ(m_pane->m_draws, draws);
}

TEST_F(ScrollerHost, AMovedPointerLeavesThePictureBehindItAsBefore)
{
    const QImage first = Shot();
    EXPECT_EQ(first.pixel(100, 60), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(160, 60), qRgb(128, 128, 128));
    m_pane->m_pointerX = 160;
    m_host->Refresh(false);
    Paint();
    const QImage moved = Shot();
    EXPECT_EQ(moved.pixel(160, 60), qRgb(255, 0, 0));
    // The incremental draw did not repaint the band, so grey here proves that the strip under the
    // old pointer was restored.
    EXPECT_EQ(moved.pixel(100, 60), qRgb(128, 128, 128));
    // With the variable unset nothing is written; the picture is for looking at and no check
    // depends on it.
    const QString shots = qEnvironmentVariable("PELLAR_SHOTS_DIR");
    if (!shots.isEmpty())
        moved.save(shots + QStringLiteral("/sound_pane.png"));

    // Back again without a full paint: every pixel as after the first.
    m_pane->m_pointerX = 100;
    m_host->Refresh(false);
    Paint();
    EXPECT_EQ(Shot(), first);
}

TEST_F(ScrollerHost, LeftClicksReachTheViewUnderThemAndTheReleaseTheSameView)
{
    m_bar->setValue(100);
    Settle();
    // The clip lies at image x 300..499, so at widget x 200..399.
    QTest::mousePress(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(210, 50));
    ASSERT_EQ(m_clip->m_downs.size(), 1u);
    // Widget x 210 plus the scroll of 100 is image x 310, which is 10 into the clip at 300.
    // Likewise y is 50 - 40 = 10.
    EXPECT_EQ(m_clip->m_downs[0], UT_Point(10, 10));
    EXPECT_EQ(SE_View::sClickCount, 1);
    QTest::mouseRelease(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    ASSERT_EQ(m_clip->m_ups.size(), 1u);
    // The release is outside the clip but is still given in its coordinates: 30 + 100 - 300 = -170
    // and 5 - 40 = -35.
    EXPECT_EQ(m_clip->m_ups[0], UT_Point(-170, -35));
    EXPECT_EQ(SE_View::sLastViewClicked, nullptr);

    // Right presses reach nothing; a right double click does, as a double click.
    QTest::mousePress(m_host, Qt::RightButton, Qt::NoModifier, QPoint(210, 50));
    QTest::mouseRelease(m_host, Qt::RightButton, Qt::NoModifier, QPoint(210, 50));
    EXPECT_EQ(m_clip->m_downs.size(), 1u);
    QTest::mouseDClick(m_host, Qt::RightButton, Qt::NoModifier, QPoint(210, 50));
    EXPECT_EQ(m_clip->m_downs.size(), 2u);
    EXPECT_EQ(SE_View::sClickCount, 2);
}

TEST_F(ScrollerHost, AReleaseAfterTheClickedViewIsGoneOrFailedGoesNowhere)
{
    QTest::mousePress(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(310, 50));
    ASSERT_EQ(SE_View::sLastViewClicked, m_clip);
    // Destroyed between press and release, as a view may be while the button is held. The release
    // must neither touch it nor fall through to the pane below.
    delete m_clip;
    m_clip = nullptr;
    QTest::mouseRelease(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(310, 50));
    EXPECT_TRUE(m_pane->m_ups.empty());

    // A release that throws still lets go of the view.
    m_pane->m_throwOnUp = true;
    // The same spot as before now hits the pane, since the clip that covered it is gone.
    QTest::mousePress(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(310, 50));
    ASSERT_EQ(SE_View::sLastViewClicked, m_pane);
    QTest::mouseRelease(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(310, 50));
    EXPECT_EQ(SE_View::sLastViewClicked, nullptr);
    QTest::mouseRelease(m_host, Qt::LeftButton, Qt::NoModifier, QPoint(310, 50));
    // The one entry is the release that threw. The second release found no clicked view and added
    // nothing.
    EXPECT_EQ(m_pane->m_ups.size(), 1u);
}

TEST_F(ScrollerHost, AViewFailingToShowIsReportedInsteadOfEndingTheProgram)
{
    guttest::RecordingHandler handler;
    // Declared after the handler, so it is destroyed before the handler it points to.
    UT_MsgHandlerSetter setter(&handler);
    m_clip->m_throwOnShow = true;
    m_host->hide();
    Settle();
    // The pane is not switched off by hiding the host, only latent, so showing the host again
    // brings it and its clip back and sets off the throw.
    EXPECT_EQ(m_pane->VisibleState(), SE_View::kLatent);
    m_host->show();
    Settle();
    ASSERT_EQ(handler.m_texts.size(), 1u);
    EXPECT_EQ(handler.m_texts[0], "show failed");
}

TEST_F(ScrollerHost, PulsesReachEveryViewAndAViewMayStopItsOwnOrTheNext)
{
    auto* other = new ProbeView(m_pane, UT_Point(0, 0), UT_Size(10, 10));
    // The test takes the view at the lower address to be pulsed first. If the other one came
    // first, it would already have counted a pulse before being stopped, and the check below would
    // fail.
    SE_View* lower = std::min<SE_View*>(m_clip, other);
    ProbeView* first = lower == m_clip ? m_clip : other;
    ProbeView* second = first == m_clip ? other : m_clip;
    first->StartPulse();
    second->StartPulse();
    ASSERT_TRUE(m_host->HasPulse());
    QTest::qWait(60);
    EXPECT_GT(first->m_pulses, 0);
    EXPECT_GT(second->m_pulses, 0);

    first->m_stopOnPulse = true;
    first->m_stopOthersOnPulse = {second};
    const int secondBefore = second->m_pulses;
    // Called by hand, with no event handling since the count was read, so a timer pulse cannot
    // slip in between.
    m_host->Pulse();
    EXPECT_EQ(second->m_pulses, secondBefore);
    EXPECT_FALSE(m_host->HasPulse());
    const int firstAfter = first->m_pulses;
    QTest::qWait(40);
    // Waiting with events running shows that the timer really went quiet once the last view had
    // stopped, beyond HasPulse() saying so.
    EXPECT_EQ(first->m_pulses, firstAfter);
}

// The sound editor's view tree: layout, scrolling, hit tests, states and
// the drawing traversal, on a tree with a widget-less root.
#include "SE_View.h"
#include "SE_ViewTestSupport.h"

#include "PL_DeviceContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using setest::ProbeView;
using setest::TestRoot;

namespace {

// The four flags are positional, in the order left, top, right, bottom, and the case tables below
// rely on it. Since they are all bools, swapped arguments would still compile.
SE_View::BoolRect Bind(bool left, bool top, bool right, bool bottom)
{
    SE_View::BoolRect binding;
    binding.left = left;
    binding.top = top;
    binding.right = right;
    binding.bottom = bottom;
    return binding;
}

} // namespace

// A side bound together with its opposite stretches the sub view, a right or bottom binding alone
// carries it along at its old size, and a left or top binding alone leaves it as it was, just like
// no binding at all.
TEST(SE_View, SubViewsFollowTheirBindingWhenTheSuperViewIsResized)
{
    struct Case
    {
        SE_View::BoolRect binding;
        UT_Point position;
        UT_Size size;
    };
    // The super view grows by 40 x 10; the sub view starts at (10, 20), 100 x 30.
    const Case cases[] = {
        {Bind(true, true, true, true), {10, 20}, {140, 40}},
        {Bind(true, false, true, false), {10, 20}, {140, 30}},
        {Bind(false, false, true, true), {50, 30}, {100, 30}},
        {Bind(true, true, false, false), {10, 20}, {100, 30}},
        {Bind(false, false, false, false), {10, 20}, {100, 30}},
    };
    // A fresh tree for each case, because a resize changes the sub view for good and the next case
    // expects to start from (10, 20).
    for (const Case& c : cases) {
        TestRoot root;
        ProbeView pane(&root, {0, 0}, {300, 100});
        // The pane deletes its sub views, so they come from new. The pane itself may live on the
        // stack because it is declared after the root and so is destroyed, and detached, before
        // it.
        auto* sub = new ProbeView(&pane, {10, 20}, {100, 30});
        sub->SetBinding(c.binding);
        // The pane grows from 300 x 100 to 340 x 110. Bound on all sides, the sub view becomes 140
        // x 40; bound right and bottom, it moves to (50, 30).
        pane.ResizeViewBy(40, 10);
        EXPECT_EQ(sub->GetViewPosition(), c.position);
        EXPECT_EQ(sub->GetViewSize(), c.size);
    }
}

// Positions are kept in image coordinates. To stay still on screen, a bound view must therefore
// move by the scrolled distance, while an unbound one keeps its position and slides with the
// image.
TEST(SE_View, ScrollingMovesOnlyBoundSubViewsAndTellsTheSuperViewOnce)
{
    ProbeView super;
    ProbeView pane(&super, {0, 0}, {200, 100}, {1000, 100});
    auto* unbound = new ProbeView(&pane, {30, 5}, {20, 20});
    auto* pinned = new ProbeView(&pane, {0, 0}, {200, 22});
    pinned->SetBinding(Bind(true, true, true, false));
    // Building the tree may already have sent notices, so counting starts here.
    super.m_notices = 0;

    pane.ScrollImageBy(50, 0);

    EXPECT_EQ(super.m_notices, 1);
    EXPECT_EQ(super.m_lastNotice, &pane);
    EXPECT_EQ(pane.GetImagePosition(), UT_Point(50, 0));
    EXPECT_EQ(unbound->GetViewPosition(), UT_Point(30, 5));
    EXPECT_EQ(pinned->GetViewPosition(), UT_Point(50, 0));
    // The unbound view moved 50 pixels left on screen.
    UT_Point onScreen(0, 0);
    // Converts the point in place: position 30 less scroll 50 gives -20, and y stays 5.
    unbound->View2CWndPoint(onScreen);
    EXPECT_EQ(onScreen, UT_Point(-20, 5));
    // The bound one stays where it was on screen.
    onScreen = UT_Point(0, 0);
    pinned->View2CWndPoint(onScreen);
    EXPECT_EQ(onScreen, UT_Point(0, 0));
}

// The position is kept from 0 to image width less frame width, here 1000 - 200 = 800, or at 0 when
// the image is narrower than the frame. The return value tells whether the position changed, not
// whether a scroll was asked for, and the super view hears of real moves alone.
TEST(SE_View, PinnedScrollStaysInsideTheImage)
{
    struct Case
    {
        int start;
        // A distance, not a target: 700 plus 500 would be 1200 and ends at 800. The INT_MAX and
        // INT_MIN cases require that adding it to the start does not overflow.
        int request;
        int image;
        bool moved;
        int end;
    };
    // Frame 200 wide.
    const Case cases[] = {
        {30, -100, 1000, true, 0},
        {0, -100, 1000, false, 0},
        {700, 500, 1000, true, 800},
        {800, 1, 1000, false, 800},
        {0, 50, 150, false, 0},
        {100, INT_MAX, 1000, true, 800},
        {100, INT_MIN, 1000, true, 0},
    };
    for (const Case& c : cases) {
        ProbeView super;
        ProbeView pane(&super, {0, 0}, {200, 100}, {c.image, 100});
        pane.ScrollImageTo(c.start, 0);
        // Drops the notice that moving to the start position may have caused.
        super.m_notices = 0;
        EXPECT_EQ(pane.ScrollPinnedImageBy(c.request, 0), c.moved) << c.start << " " << c.request;
        EXPECT_EQ(pane.GetImagePosition().x, c.end) << c.start << " " << c.request;
        EXPECT_EQ(super.m_notices, c.moved ? 1 : 0);
    }
}

// Both borders of the frame still count as inside, so with a 200-pixel frame x = 0 and x = 200 do
// nothing, while -1 and 201 scroll by one unit, however far out the mouse is.
TEST(SE_View, AutoScrollMovesOneUnitOnlyBeyondTheFrame)
{
    struct Case
    {
        UT_Point mouse;
        bool scrolled;
        UT_Point position;
    };
    const Case cases[] = {
        {{200, 50}, false, {100, 0}},
        {{201, 50}, true, {125, 0}},
        {{-1, 50}, true, {75, 0}},
        {{0, 50}, false, {100, 0}},
    };
    for (const Case& c : cases) {
        ProbeView pane(nullptr, {0, 0}, {200, 100}, {1000, 100});
        pane.SetScrollUnit(UT_Point(25, 0));
        // A zero component is raised to 1, so a unit never stands still on an axis.
        EXPECT_EQ(pane.GetScrollUnit(), UT_Point(25, 1));
        // Starting at 100 leaves room for a 25-pixel step either way, to 75 or 125, without
        // touching a limit.
        pane.ScrollImageTo(100, 0);
        EXPECT_EQ(pane.AutoScrollImage(c.mouse), c.scrolled) << c.mouse.x;
        EXPECT_EQ(pane.GetImagePosition(), c.position) << c.mouse.x;
    }
}

// Resizing the image must bring the position back into range: 600 - 200 = 400 is the last valid
// one. An image narrower than the frame, or given a negative size, puts it at 0.
TEST(SE_View, ShrinkingTheImageScrollsBackToItsEnd)
{
    ProbeView pane(nullptr, {0, 0}, {200, 100}, {1000, 100});
    pane.ScrollImageTo(700, 0);
    pane.ResizeImageTo(600, 100);
    EXPECT_EQ(pane.GetImagePosition().x, 400);
    pane.ResizeImageTo(150, 100);
    EXPECT_EQ(pane.GetImagePosition().x, 0);
    pane.ResizeImageTo(-50, -10);
    EXPECT_EQ(pane.GetImagePosition(), UT_Point(0, 0));
}

TEST(SE_View, ClicksReachTheTopmostEnabledVisibleSubView)
{
    TestRoot root;
    ProbeView pane(&root, {0, 0}, {600, 128}, {2000, 128});
    // This has to come before the sub views are built. Their positions are taken relative to the
    // visible part, so x = 0 lands at image x 100.
    pane.ScrollImageTo(100, 0);
    auto* below = new ProbeView(&pane, {0, 0}, {100, 50}); // image x 100..199
    auto* above = new ProbeView(&pane, {50, 0}, {100, 50}); // image x 150..249
    const UT_Point inBoth(70, 10); // image (170, 10)

    // Window x 70 plus scroll 100 is image x 170. The later sibling lies on top and receives it
    // relative to its own left edge, 170 - 150 = 20.
    pane.MouseDown(inBoth.x, inBoth.y);
    ASSERT_EQ(above->m_downs.size(), 1u);
    EXPECT_EQ(above->m_downs[0], UT_Point(20, 10));
    EXPECT_EQ(SE_View::sLastViewClicked, above);

    above->SetVisible(false);
    pane.MouseDown(inBoth.x, inBoth.y);
    EXPECT_EQ(below->m_downs.size(), 1u);

    // With both sub views out of play the press falls to the pane itself, which gets it in its own
    // image coordinates.
    below->SetEnable(false);
    pane.MouseDown(inBoth.x, inBoth.y);
    ASSERT_EQ(pane.m_downs.size(), 1u);
    EXPECT_EQ(pane.m_downs[0], UT_Point(170, 10));
    EXPECT_EQ(SE_View::sLastViewClicked, &pane);

    // The far edge of a frame is outside it.
    above->SetVisible(true);
    pane.MouseDown(150, 10); // image 250
    EXPECT_EQ(above->m_downs.size(), 1u);
    EXPECT_EQ(pane.m_downs.size(), 2u);
    // This pointer is static and shared by all tests, so it must not carry over into the next one.
    SE_View::sLastViewClicked = nullptr;
}

// The clip goes down with its pane, and the pane leaves the root's list. A pointer kept past that
// would send the next release to a deleted view.
TEST(SE_View, DeletingTheLastClickedViewClearsIt)
{
    TestRoot root;
    auto* pane = new ProbeView(&root, {0, 0}, {600, 128});
    auto* clip = new ProbeView(pane, {10, 10}, {50, 50});
    root.MouseDown(20, 20);
    ASSERT_EQ(SE_View::sLastViewClicked, clip);
    delete pane;
    EXPECT_EQ(SE_View::sLastViewClicked, nullptr);
    EXPECT_TRUE(root.GetSubViews().empty());
}

TEST(SE_View, DeletingAPulsingViewTakesItOutOfThePulse)
{
    TestRoot root;
    auto* pane = new ProbeView(&root, {0, 0}, {600, 128});
    auto* clip = new ProbeView(pane, {10, 10}, {50, 50});
    // The request climbs to the root, which holds the set of pulsing views. An entry left there
    // after deletion would be pulsed through a dangling pointer.
    clip->StartPulse();
    ASSERT_EQ(root.m_pulsing.count(clip), 1u);
    delete pane;
    EXPECT_TRUE(root.m_pulsing.empty());
}

// Latent means switched on itself but held back by a hidden super view. The show and hide hooks
// follow what is really visible, not the view's own switch.
TEST(SE_View, AViewShownUnderAHiddenOneWaitsLatent)
{
    TestRoot root;
    auto* pane = new ProbeView(&root, {0, 0}, {600, 128});
    auto* clip = new ProbeView(pane, {10, 10}, {50, 50});
    EXPECT_EQ(clip->VisibleState(), SE_View::kOn);
    EXPECT_EQ(clip->m_shows, 1);

    pane->SetVisible(false);
    EXPECT_EQ(pane->VisibleState(), SE_View::kOff);
    EXPECT_EQ(clip->VisibleState(), SE_View::kLatent);
    EXPECT_EQ(clip->m_hides, 1);

    clip->SetVisible(false);
    // Showing the clip under its hidden pane runs no OnShow. The count reaches 2 only when the
    // pane returns.
    clip->SetVisible(true);
    EXPECT_EQ(clip->VisibleState(), SE_View::kLatent);
    pane->SetVisible(true);
    EXPECT_EQ(clip->VisibleState(), SE_View::kOn);
    EXPECT_EQ(clip->m_shows, 2);
    EXPECT_GE(root.m_fullRefreshes, 2);
}

TEST(SE_View, WindowAndImageCoordinatesConvertBothWays)
{
    TestRoot root;
    ProbeView pane(&root, {0, 0}, {600, 128}, {3000, 128});
    pane.ScrollImageTo(500, 0);
    auto* clip = new ProbeView(&pane, {40, 30}, {100, 50}, {400, 50});
    EXPECT_EQ(clip->GetViewPosition(), UT_Point(540, 30));
    clip->ScrollImageTo(25, 0);
    UT_Point point(60, 40);
    clip->CWnd2ViewPoint(point);
    // From the window to the clip's image: 60 + 500 - 540 + 25 = 45 across, and 40 - 30 = 10 down.
    // Both scroll positions take part.
    EXPECT_EQ(point, UT_Point(45, 10));
    clip->View2CWndPoint(point);
    EXPECT_EQ(point, UT_Point(60, 40));
}

TEST(SE_View, AFailingViewDoesNotStopTheRestOfTheTreeDrawing)
{
    TestRoot root;
    auto* pane = new ProbeView(&root, {0, 0}, {600, 128});
    auto* broken = new ProbeView(pane, {0, 0}, {50, 50});
    auto* nested = new ProbeView(broken, {0, 0}, {50, 50});
    auto* sibling = new ProbeView(pane, {100, 0}, {50, 50});
    auto* offScreen = new ProbeView(pane, {700, 0}, {50, 50});
    auto* hidden = new ProbeView(pane, {0, 0}, {50, 50});
    hidden->SetVisible(false);
    // The probe counts the draw before it throws, hence one draw for the broken view. Its nested
    // view is skipped, but the exception must not reach the sibling or the caller.
    broken->m_throwOnDraw = true;

    QImage image(600, 128, QImage::Format_ARGB32);
    QPainter painter(&image);
    PL_DeviceContext dc(&painter);
    EXPECT_NO_THROW(root.Draw(dc, true));

    EXPECT_EQ(broken->m_draws, 1);
    EXPECT_EQ(nested->m_draws, 0);
    EXPECT_EQ(sibling->m_incrementalDraws, 1);
    EXPECT_EQ(offScreen->m_draws, 0);
    EXPECT_EQ(hidden->m_draws, 0);
    EXPECT_EQ(pane->m_draws, 1);
}

/*
 * Checks the small contracts between timeline controls, windows and the platform implementations
 * behind them. Controls form a parent chain that decides ancestry and turns local positions into
 * window rectangles, while a window or native control passes work to an implementation it owns.
 * The recording and counting classes make those hidden effects visible: calls received, rectangles
 * invalidated and implementations deleted. Several tests use an inner scope so that the owner's
 * destruction can be observed from outside it.
 */
#include "TL_BasicWindow.h"
#include "TL_DockWindow.h"
#include "TL_DockWindowImplementation.h"
#include "TL_Menu.h"
#include "TL_NativeVisualControl.h"
#include "TL_ReferenceVisualControl.h"
#include "TL_TestWindow.h"

#include <gtest/gtest.h>

namespace {

using tltest::RecordingControl;
using tltest::RecordingImplementation;

class PlainWindow : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
};

// Adds one to a counter owned by the test when it is destroyed. The counter is held by reference,
// so it has to outlive the control that owns this object.
class CountingNativeImplementation : public TL_VisualControlImplementation
{
public:
    explicit CountingNativeImplementation(int& deleted)
        : m_deleted(deleted)
    { }
    ~CountingNativeImplementation() override { ++m_deleted; }
    void SetSize(int width, int height) override { m_width = width, m_height = height; }
    void SetPosition(int, int) override { }
    const char* GetType() const override { return "Button"; }
    int& m_deleted;
    int m_width = 0;
    int m_height = 0;
};

} // namespace

TEST(TimelineVisualControl, AncestryFollowsParentsButNeverTheControlItself)
{
    RecordingControl root;
    RecordingControl child(&root);
    RecordingControl grandChild(&child);
    RecordingControl orphan;
    struct Case
    {
        const TL_VisualControl* ancestor;
        const TL_VisualControl* other;
        bool expected;
    };
    // Ancestry is strict: a control is not its own ancestor, with or without a parent. It reaches
    // over more than one generation, as root to grandchild shows, and does not run from child to
    // parent.
    const Case cases[] = {
        {&root, &child, true},
        {&root, &grandChild, true},
        {&child, &grandChild, true},
        {&grandChild, &root, false},
        {&child, &child, false},
        {&root, &root, false},
        {&root, &orphan, false},
        {&orphan, &orphan, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ancestor->IsAncestorOf(*c.other), c.expected);
}

TEST(TimelineVisualControl, RefreshInvalidatesTheControlWhereItIs)
{
    PlainWindow window;
    auto* implementation = new RecordingImplementation;
    window.SetImplementation(implementation);
    EXPECT_EQ(implementation->GetBasicWindow(), &window);

    RecordingControl top;
    top.SetPosition(30, 40);
    top.SetSize(10, 5);
    RecordingControl child(&top);
    child.SetPosition(2, 3);
    child.SetSize(4, 4);

    // Refreshing a control that has no window yet must do nothing, neither fail nor record a
    // rectangle.
    child.Refresh();
    EXPECT_TRUE(implementation->m_invalidated.empty()) << "no window yet";

    top.SetBasicWindow(&window);
    child.SetBasicWindow(&window);
    top.Refresh();
    child.Refresh();
    ASSERT_EQ(implementation->m_invalidated.size(), 2u);
    // Rectangles are left, top, right, bottom in window coordinates. The top control gives 30 + 10
    // and 40 + 5. The child adds its parent's position, 30 + 2 and 40 + 3, then its own size of 4;
    // its bottom of 47 passes the parent's 45, so it is not clipped to the parent.
    EXPECT_EQ(implementation->m_invalidated[0], UT_Rect(30, 40, 40, 45));
    EXPECT_EQ(implementation->m_invalidated[1], UT_Rect(32, 43, 36, 47));

    window.Invalidate();
    EXPECT_EQ(implementation->m_invalidated.back(), UT_Rect(0, 0, 200, 100));
}

TEST(TimelineVisualControl, ReferenceBehavesAsItsControlButAddsNoMenu)
{
    RecordingControl inner;
    TL_ReferenceVisualControl reference;
    // Setting the reference also makes the reference the parent of the inner control, which is
    // what the ancestry check below rests on.
    reference.SetReference(&inner);
    EXPECT_EQ(inner.GetParent(), &reference);
    EXPECT_TRUE(reference.IsAncestorOf(inner));

    reference.SetPosition(5, 6);
    reference.SetSize(70, 80);
    EXPECT_EQ(inner.GetPositionX(), 5);
    EXPECT_EQ(inner.GetHeight(), 80);
    EXPECT_EQ(reference.GetWidth(), 70);

    // The press returns the inner control, not the wrapper, so whoever uses the result deals with
    // the real target.
    EXPECT_EQ(reference.OnLeftButtonDown(1, 2, PL_Keyboard::Flags(false)), &inner);
    reference.Draw(nullptr, 10, 20, 0, 0, 70, 80);
    TL_Menu menu;
    reference.FillMenu(menu, 1, 1);
    // Exactly two recorded calls: the press and the drawing were passed on, while FillMenu reached
    // neither the inner control nor the menu.
    ASSERT_EQ(inner.m_calls.size(), 2u);
    EXPECT_EQ(inner.m_calls[0].what, "down");
    EXPECT_EQ(inner.m_calls[1].what, "draw");
    EXPECT_EQ(menu.GetNumberOfItems(), 0);
}

TEST(TimelineVisualControl, NativeControlOwnsOneImplementationAtATime)
{
    int deleted = 0;
    {
        TL_NativeVisualControl control;
        auto* first = new CountingNativeImplementation(deleted);
        control.SetImplementation(first);
        EXPECT_EQ(first->GetVisualControl(), &control);
        // Setting the same implementation again must not delete it, or the control would be left
        // with a dangling pointer.
        control.SetImplementation(first);
        EXPECT_EQ(deleted, 0);
        control.SetSize(12, 13);
        EXPECT_EQ(first->m_width, 12);
        // Replacing deletes the first one at once, so `first` must not be used after this line.
        control.SetImplementation(new CountingNativeImplementation(deleted));
        EXPECT_EQ(deleted, 1);
    }
    // The second one goes with the control at the end of the scope.
    EXPECT_EQ(deleted, 2);
}

TEST(TimelineWindow, ReplacedAndFinalImplementationsAreDeleted)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        PlainWindow window;
        window.SetImplementation(new RecordingImplementation(&firstDeleted));
        // Passes the window its own current implementation, which must be kept and not deleted as
        // a replaced one would be.
        window.SetImplementation(window.GetImplementation());
        EXPECT_FALSE(firstDeleted);
        window.SetImplementation(new RecordingImplementation(&secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
    }
    EXPECT_TRUE(secondDeleted);
}

// The dock is given a window but passes that window's implementation on to its own back end.
TEST(TimelineWindow, DockReceivesTheDockedWindowsImplementation)
{
    class RecordingDock : public TL_DockWindowImplementation
    {
    public:
        void SetReference(TL_WindowImplementation* implementation) override { m_reference = implementation; }
        void setCaption(UT_String&) override { }
        TL_WindowImplementation* m_reference = nullptr;
    };
    auto* dockImplementation = new RecordingDock;
    TL_DockWindow dock(dockImplementation);
    PlainWindow pane;
    pane.SetImplementation(new RecordingImplementation);
    dock.SetReference(&pane);
    EXPECT_EQ(dockImplementation->m_reference, pane.GetImplementation());
    // Clears the reference while the pane still exists. Locals are destroyed in reverse order, so
    // the pane goes before the dock, which by then holds no pointer to it.
    dock.SetReference(nullptr);
    EXPECT_EQ(dockImplementation->m_reference, nullptr);
}

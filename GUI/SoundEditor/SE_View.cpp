/*
 * Implements a tree of views in which each view shows a part of a larger image and passes work to
 * its sub views. Mouse, cursor and tooltip requests go down the tree to the topmost enabled and
 * visible sub view under the point, while repaint, cursor, drawing-context and pulse requests go
 * up through the superview. Visibility, activity and enabling are three separate states, each off,
 * latent or on, where latent means wanted but held back by the superview. Resizing and scrolling
 * reach sub views through their edge bindings. A superview owns its sub views and deletes them.
 */
#include "SE_View.h"

#include "PL_DeviceContext.h"
#include "UT_Rect.h"

#include <algorithm>
#include <limits>

// Shared by all views: MouseDown records the view that takes a click, and the destructor clears
// the pointer so that it cannot outlive its view.
SE_View* SE_View::sLastViewClicked = nullptr;
int32_t SE_View::sClickCount = 0;

namespace {

// Geometry takes any value: sums are made wide and saturated so that no
// request can wrap a coordinate around.
int32_t seViewSaturate(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The request along one axis that keeps the position inside
// [0, max(image, frame) - frame].
int32_t seViewPinnedDelta(int32_t position, int32_t delta, int32_t image, int32_t frame)
{
    // An axis that isn't asked to move stays put, even if its position lies outside the limits.
    if (delta == 0)
        return 0;
    // With an image of 500 and a frame of 200 the limit is 300: from position 250, a request of
    // 100 is cut to 50 and one of -400 to -250. An image smaller than the frame gives limit 0.
    const int64_t limit = std::max<int64_t>(image, frame) - frame;
    const int64_t target = int64_t(position) + delta;
    if (target < 0)
        return seViewSaturate(-int64_t(position));
    if (target > limit)
        return seViewSaturate(limit - position);
    return delta;
}

// Where the shown part must move so that it stays inside the image.
int32_t seViewReconciledPosition(int32_t position, int32_t frame, int32_t image)
{
    // If the image shrinks to 300 under a frame of 200 at position 250, the position becomes 100.
    // An image smaller than the frame gives 0.
    if (int64_t(position) + frame > image)
        return seViewSaturate(std::max<int64_t>(0, int64_t(image) - frame));
    return position;
}

} // namespace

SE_View::SE_View()
{
    Init(-2, UT_Size(0, 0), UT_Point(0, 0), nullptr, UT_Size(0, 0));
}

SE_View::~SE_View()
{
    // Sub views go first, while this view can still take their detach calls. The pulse is stopped
    // before detaching because that request travels through the superview.
    DeleteSubViews();
    // A view that dies while it pulses must not stay in its host's set.
    if (m_superView)
        m_superView->StopPulse(this);
    SetSuperView(nullptr);
    if (sLastViewClicked == this)
        sLastViewClicked = nullptr;
}

void SE_View::DeleteSubViews()
{
    // Each sub view leaves the list itself when it detaches.
    while (!m_subViews.empty()) {
        // Sub views are deleted here, so they must be created with new and not be deleted
        // elsewhere while attached.
        SE_View* last = m_subViews.back();
        delete last;
        // If a sub view did not take itself off the list, it is removed here; otherwise the loop
        // would delete it again.
        if (!m_subViews.empty() && m_subViews.back() == last)
            m_subViews.pop_back();
    }
}

void SE_View::Init(
    int32_t id, const UT_Size& viewSize, const UT_Point& position, SE_View* superView, const UT_Size& imageSize)
{
    m_viewId = id;
    m_viewSize = viewSize;
    m_viewPosition = UT_Point(0, 0);
    // The states must be latent before SetSuperView, which turns them on where the superview is
    // on. A view without a superview stays latent until SuperSetVisible and its counterparts are
    // called on it.
    m_visibleState = m_activeState = m_enabledState = kLatent;
    m_binding = BoolRect();
    SetSuperView(superView);
    UT_Point target = position;
    // The position is given relative to the part of the superview's image now shown: (10, 10) in a
    // superview scrolled down by 50 becomes (10, 60).
    if (superView) {
        target.x = seViewSaturate(int64_t(target.x) + superView->m_imagePosition.x);
        target.y = seViewSaturate(int64_t(target.y) + superView->m_imagePosition.y);
    }
    MoveViewBy(target.x, target.y);
    m_scrollUnit = UT_Point(1, 1);
    m_imageSize = imageSize;
    m_imagePosition = UT_Point(0, 0);
    // Moves nothing, but lets the superview know about the new image size and position.
    ScrollImageBy(0, 0);
}

void SE_View::SetSuperView(SE_View* view)
{
    // Leaving the old list first prevents a double entry when the superview stays the same; the
    // view then moves to the end of the list, on top of its siblings. Detaching with null leaves
    // the three states as they are.
    if (m_superView)
        m_superView->RemoveSubView(this);
    m_superView = view;
    if (view) {
        view->AddSubView(this);
        view->OrientSubView(this);
    }
}

void SE_View::AddSubView(SE_View* view)
{
    m_subViews.push_back(view);
}

void SE_View::RemoveSubView(SE_View* view)
{
    // Only the list entry goes; the view itself is not deleted, and an unknown view is ignored.
    const auto found = std::find(m_subViews.begin(), m_subViews.end(), view);
    if (found != m_subViews.end())
        m_subViews.erase(found);
}

void SE_View::OrientSubView(SE_View* view)
{
    if (!view)
        return;
    // A latent superview counts as off. Visibility comes last, so OnShow runs with the other two
    // states already settled.
    view->SuperSetEnable(m_enabledState == kOn);
    view->SuperSetActivate(m_activeState == kOn);
    view->SuperSetVisible(m_visibleState == kOn);
}

void SE_View::CreateInit()
{
    // A copy: a sub view's set-up may add views to this one.
    const std::vector<SE_View*> subViews = m_subViews;
    // Sub views are set up before their superview, so OnCreateInit can count on them being ready.
    // Views added during the loop are not visited by it.
    for (SE_View* view : subViews)
        view->CreateInit();
    if (m_superView)
        m_superView->OrientSubView(this);
    OnCreateInit();
}

void SE_View::MoveViewBy(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_viewPosition.x = seViewSaturate(int64_t(m_viewPosition.x) + dx);
    m_viewPosition.y = seViewSaturate(int64_t(m_viewPosition.y) + dy);
    // The whole subtree moves by the same amount, so sub views keep their offset to this view.
    for (SE_View* view : m_subViews)
        view->MoveViewBy(dx, dy);
}

void SE_View::MoveViewTo(int32_t x, int32_t y)
{
    MoveViewBy(seViewSaturate(int64_t(x) - m_viewPosition.x), seViewSaturate(int64_t(y) - m_viewPosition.y));
}

void SE_View::ResizeViewBy(int32_t dw, int32_t dh)
{
    m_viewSize.width = seViewSaturate(int64_t(m_viewSize.width) + dw);
    m_viewSize.height = seViewSaturate(int64_t(m_viewSize.height) + dh);
    // The loop runs over a copy, since a sub view's reaction may change the list and invalidate
    // its iterators.
    const std::vector<SE_View*> subViews = m_subViews;
    for (SE_View* view : subViews)
        view->UpdateStateSuperSize(dw, dh);
    // Comes after the new size is set, since a larger frame may now reach past the end of the
    // image.
    ReconcileFrameAndImage();
}

void SE_View::ResizeViewTo(int32_t w, int32_t h)
{
    ResizeViewBy(seViewSaturate(int64_t(w) - m_viewSize.width), seViewSaturate(int64_t(h) - m_viewSize.height));
}

void SE_View::ResizeImageBy(int32_t dw, int32_t dh)
{
    m_imageSize.width = seViewSaturate(int64_t(m_imageSize.width) + dw);
    m_imageSize.height = seViewSaturate(int64_t(m_imageSize.height) + dh);
    // The position is corrected before the superview is told, so it reads settled values. If the
    // correction scrolls, the superview hears of that first and then of the size.
    ReconcileFrameAndImage();
    if (m_superView)
        m_superView->NotifySubChange(this);
}

void SE_View::ResizeImageTo(int32_t w, int32_t h)
{
    ResizeImageBy(seViewSaturate(int64_t(w) - m_imageSize.width), seViewSaturate(int64_t(h) - m_imageSize.height));
}

void SE_View::ScrollImageBy(int32_t dx, int32_t dy)
{
    // No limit is applied here beyond saturation; ScrollPinnedImageBy is the way to stay inside
    // the image.
    m_imagePosition.x = seViewSaturate(int64_t(m_imagePosition.x) + dx);
    m_imagePosition.y = seViewSaturate(int64_t(m_imagePosition.y) + dy);
    const std::vector<SE_View*> subViews = m_subViews;
    for (SE_View* view : subViews)
        view->UpdateStateSuperScroll(dx, dy);
    if (m_superView)
        m_superView->NotifySubChange(this);
}

void SE_View::ScrollImageTo(int32_t x, int32_t y)
{
    ScrollImageBy(seViewSaturate(int64_t(x) - m_imagePosition.x), seViewSaturate(int64_t(y) - m_imagePosition.y));
}

bool SE_View::ScrollPinnedImageBy(int32_t dx, int32_t dy)
{
    // Each axis is limited on its own, so a diagonal request at the right edge can still scroll
    // vertically.
    dx = seViewPinnedDelta(m_imagePosition.x, dx, m_imageSize.width, m_viewSize.width);
    dy = seViewPinnedDelta(m_imagePosition.y, dy, m_imageSize.height, m_viewSize.height);
    if (dx == 0 && dy == 0)
        return false;
    ScrollImageBy(dx, dy);
    return true;
}

bool SE_View::ScrollPinnedImageTo(int32_t x, int32_t y)
{
    return ScrollPinnedImageBy(
        seViewSaturate(int64_t(x) - m_imagePosition.x), seViewSaturate(int64_t(y) - m_imagePosition.y));
}

bool SE_View::AutoScrollImage(const UT_Point& point)
{
    // Moves one scroll unit per call while the point is outside the frame. With a width of 200 and
    // a unit of 16, x = 210 scrolls by 16, while x = 200 still counts as inside. The result is
    // false once the image can go no further.
    const int32_t dx = point.x < 0 ? -m_scrollUnit.x : (point.x > m_viewSize.width ? m_scrollUnit.x : 0);
    const int32_t dy = point.y < 0 ? -m_scrollUnit.y : (point.y > m_viewSize.height ? m_scrollUnit.y : 0);
    if (dx == 0 && dy == 0)
        return false;
    return ScrollPinnedImageBy(dx, dy);
}

void SE_View::SetScrollUnit(const UT_Point& unit)
{
    // A unit below 1 is raised to 1, so AutoScrollImage has a step to take and keeps its
    // direction.
    m_scrollUnit = UT_Point(std::max(unit.x, 1), std::max(unit.y, 1));
    if (m_superView)
        m_superView->NotifySubChange(this);
}

// Called after a sub view's image size, scroll position or scroll unit was set; nothing is done
// with it here.
void SE_View::NotifySubChange(SE_View*) { }

void SE_View::ReconcileFrameAndImage()
{
    const int32_t y = seViewReconciledPosition(m_imagePosition.y, m_viewSize.height, m_imageSize.height);
    const int32_t x = seViewReconciledPosition(m_imagePosition.x, m_viewSize.width, m_imageSize.width);
    // Both axes are corrected in one scroll, so the superview gets one notice instead of two.
    if (x != m_imagePosition.x || y != m_imagePosition.y)
        ScrollImageBy(seViewSaturate(int64_t(x) - m_imagePosition.x), seViewSaturate(int64_t(y) - m_imagePosition.y));
}

void SE_View::UpdateStateSuperSize(int32_t dw, int32_t dh)
{
    int32_t moveX = 0, moveY = 0, growX = 0, growY = 0;
    // When the superview grows by 40, a view bound only on the right moves by 40, and one bound on
    // both sides grows by 40. A view bound on the left only, or not at all, stays as it is.
    if (m_binding.right)
        (m_binding.left ? growX : moveX) = dw;
    if (m_binding.bottom)
        (m_binding.top ? growY : moveY) = dh;
    MoveViewBy(moveX, moveY);
    if (growX != 0 || growY != 0)
        ResizeViewBy(growX, growY);
}

void SE_View::UpdateStateSuperScroll(int32_t dx, int32_t dy)
{
    // A bound view keeps its place on screen: it moves with the shown part
    // of the image, which is where it lies.
    const int32_t moveX = (m_binding.left || m_binding.right) ? dx : 0;
    const int32_t moveY = (m_binding.top || m_binding.bottom) ? dy : 0;
    MoveViewBy(moveX, moveY);
}

void SE_View::CWnd2ViewPoint(UT_Point& point) const
{
    // With image position 100 and view position 30 and no superview, 5 becomes 5 + 100 - 30 = 75.
    // View2CWndPoint undoes this, 75 + 30 - 100 = 5, as long as no sum is saturated.
    point.x = seViewSaturate(int64_t(point.x) + m_imagePosition.x);
    point.y = seViewSaturate(int64_t(point.y) + m_imagePosition.y);
    if (m_superView)
        m_superView->CWnd2ViewPoint(point);
    point.x = seViewSaturate(int64_t(point.x) - m_viewPosition.x);
    point.y = seViewSaturate(int64_t(point.y) - m_viewPosition.y);
}

void SE_View::View2CWndPoint(UT_Point& point) const
{
    point.x = seViewSaturate(int64_t(point.x) + m_viewPosition.x);
    point.y = seViewSaturate(int64_t(point.y) + m_viewPosition.y);
    if (m_superView)
        m_superView->View2CWndPoint(point);
    point.x = seViewSaturate(int64_t(point.x) - m_imagePosition.x);
    point.y = seViewSaturate(int64_t(point.y) - m_imagePosition.y);
}

void SE_View::Global2CWndPoint(UT_Point& point) const
{
    // Handed up the tree unchanged; a view without a superview leaves the point as it is.
    if (m_superView)
        m_superView->Global2CWndPoint(point);
}

void SE_View::CWnd2GlobalPoint(UT_Point& point) const
{
    if (m_superView)
        m_superView->CWnd2GlobalPoint(point);
}

void SE_View::SetVisible(bool visible)
{
    if (visible) {
        // Only an off view changes here: a latent one is already wanted and waits for its
        // superview. No hook runs when it becomes latent, since nothing appears yet.
        if (m_visibleState == kOff) {
            if (m_superView && m_superView->m_visibleState == kOn) {
                m_visibleState = kOn;
                Refresh(true);
                OnShow();
            } else {
                m_visibleState = kLatent;
            }
        }
        if (m_visibleState == kOn)
            for (SE_View* view : std::vector<SE_View*>(m_subViews))
                view->SuperSetVisible(true);
        return;
    }
    // Sub views are hidden first, so their OnHide runs before this view's. A latent view turns off
    // without OnHide, because it was not showing.
    const bool wasOn = m_visibleState == kOn;
    if (wasOn)
        for (SE_View* view : std::vector<SE_View*>(m_subViews))
            view->SuperSetVisible(false);
    if (m_visibleState != kOff) {
        Refresh(true);
        m_visibleState = kOff;
        if (wasOn)
            OnHide();
    }
}

void SE_View::SuperSetVisible(bool visible)
{
    if (visible) {
        // An off view is left alone in both directions, so hiding and showing the superview does
        // not bring back a view that was turned off itself.
        if (m_visibleState == kLatent) {
            m_visibleState = kOn;
            OnShow();
        }
        if (m_visibleState == kOn)
            for (SE_View* view : std::vector<SE_View*>(m_subViews))
                view->SuperSetVisible(true);
    } else if (m_visibleState == kOn) {
        for (SE_View* view : std::vector<SE_View*>(m_subViews))
            view->SuperSetVisible(false);
        // Latent rather than off, so that the view returns when its superview does.
        m_visibleState = kLatent;
        OnHide();
    }
}

void SE_View::SetActive(bool active)
{
    if (active) {
        // Follows the rules of SetVisible, but without a repaint; a hook that changes the look
        // must ask for one itself.
        if (m_activeState == kOff) {
            if (m_superView && m_superView->m_activeState == kOn) {
                m_activeState = kOn;
                OnActive();
            } else {
                m_activeState = kLatent;
            }
        }
        if (m_activeState == kOn)
            for (SE_View* view : std::vector<SE_View*>(m_subViews))
                view->SuperSetActivate(true);
        return;
    }
    // The old state is kept because OnDeactivate is due only if the view was really active, not
    // merely latent.
    const bool wasOn = m_activeState == kOn;
    if (wasOn)
        for (SE_View* view : std::vector<SE_View*>(m_subViews))
            view->SuperSetActivate(false);
    if (m_activeState != kOff) {
        m_activeState = kOff;
        if (wasOn)
            OnDeactivate();
    }
}

void SE_View::SuperSetActivate(bool active)
{
    if (active) {
        // The view becomes active before its sub views, and on the way back they are deactivated
        // before it.
        if (m_activeState == kLatent) {
            m_activeState = kOn;
            OnActive();
        }
        if (m_activeState == kOn)
            for (SE_View* view : std::vector<SE_View*>(m_subViews))
                view->SuperSetActivate(true);
    } else if (m_activeState == kOn) {
        for (SE_View* view : std::vector<SE_View*>(m_subViews))
            view->SuperSetActivate(false);
        m_activeState = kLatent;
        OnDeactivate();
    }
}

void SE_View::SetEnable(bool enable)
{
    if (enable) {
        // Enabling below a disabled superview only makes the view latent; SuperSetEnable turns it
        // on later.
        if (m_enabledState == kOff) {
            if (m_superView && m_superView->m_enabledState == kOn) {
                m_enabledState = kOn;
                OnEnabled();
            } else {
                m_enabledState = kLatent;
            }
        }
        if (m_enabledState == kOn)
            for (SE_View* view : std::vector<SE_View*>(m_subViews))
                view->SuperSetEnable(true);
        return;
    }
    // Sub views that were on become latent, not off, so enabling this view again restores them.
    const bool wasOn = m_enabledState == kOn;
    if (wasOn)
        for (SE_View* view : std::vector<SE_View*>(m_subViews))
            view->SuperSetEnable(false);
    if (m_enabledState != kOff) {
        m_enabledState = kOff;
        if (wasOn)
            OnDisable();
    }
}

void SE_View::SuperSetEnable(bool enable)
{
    if (enable) {
        // The state is set before the hook runs, so OnEnabled already finds the view on.
        if (m_enabledState == kLatent) {
            m_enabledState = kOn;
            OnEnabled();
        }
        if (m_enabledState == kOn)
            for (SE_View* view : std::vector<SE_View*>(m_subViews))
                view->SuperSetEnable(true);
    } else if (m_enabledState == kOn) {
        for (SE_View* view : std::vector<SE_View*>(m_subViews))
            view->SuperSetEnable(false);
        m_enabledState = kLatent;
        OnDisable();
    }
}

void SE_View::Refresh(bool full)
{
    // Passed up until a view handles it; a view without a superview drops the request here.
    if (m_superView)
        m_superView->Refresh(full);
}

void SE_View::ChangeCursor(int32_t cursor)
{
    if (m_superView)
        m_superView->ChangeCursor(cursor);
}

bool SE_View::GetCursorPosition(UT_Point& point)
{
    // False without a superview, with the point left untouched.
    return m_superView && m_superView->GetCursorPosition(point);
}

bool SE_View::GetGraphicContext(PL_DeviceContext& dc)
{
    // A context obtained here goes back through ReleaseGraphicContext, which takes the same way up
    // the tree.
    return m_superView && m_superView->GetGraphicContext(dc);
}

void SE_View::ReleaseGraphicContext(PL_DeviceContext& dc)
{
    if (m_superView)
        m_superView->ReleaseGraphicContext(dc);
}

void SE_View::StartPulse(SE_View* view)
{
    // The view that wants the pulse is passed on unchanged, so the receiver at the top knows whom
    // to serve.
    if (m_superView)
        m_superView->StartPulse(view);
}

void SE_View::StopPulse(SE_View* view)
{
    if (m_superView)
        m_superView->StopPulse(view);
}

SE_View* SE_View::FindEnabledView(int32_t x, int32_t y) const
{
    // Searched from the last added to the first, the reverse of the drawing order, so where views
    // overlap the one drawn on top is found.
    for (auto it = m_subViews.rbegin(); it != m_subViews.rend(); ++it) {
        const SE_View* view = *it;
        // The far edges are exclusive: a view at 10 with width 20 covers 10 to 29. The sums are
        // made in 64 bits so that a view near the integer limit cannot wrap around.
        const int64_t left = view->m_viewPosition.x, top = view->m_viewPosition.y;
        if (left <= x && x < left + view->m_viewSize.width && top <= y && y < top + view->m_viewSize.height
            && view->m_enabledState == kOn && view->m_visibleState == kOn)
            return *it;
    }
    return nullptr;
}

void SE_View::MouseDown(int32_t x, int32_t y)
{
    // With the image scrolled by 100, a click at 5 is at 105 in the image, and a sub view placed
    // at 90 gets 15. The sub view repeats this with its own scroll position.
    const int32_t ix = seViewSaturate(int64_t(x) + m_imagePosition.x);
    const int32_t iy = seViewSaturate(int64_t(y) + m_imagePosition.y);
    if (SE_View* view = FindEnabledView(ix, iy)) {
        view->MouseDown(ix - view->m_viewPosition.x, iy - view->m_viewPosition.y);
        return;
    }
    // Set before the hook, so OnMouseDown already finds this view recorded as the last one
    // clicked.
    sLastViewClicked = this;
    OnMouseDown(ix, iy);
}

void SE_View::MouseUp(int32_t x, int32_t y)
{
    UT_Point point(x, y);
    // No sub view is searched for: the release belongs to the view it is called on, even when the
    // pointer has left its frame.
    CWnd2ViewPoint(point);
    OnMouseUp(point.x, point.y);
}

bool SE_View::AdjustCursor(int32_t x, int32_t y)
{
    const int32_t ix = seViewSaturate(int64_t(x) + m_imagePosition.x);
    const int32_t iy = seViewSaturate(int64_t(y) + m_imagePosition.y);
    // The deepest matching view decides on the cursor, and its answer is handed back unchanged.
    if (SE_View* view = FindEnabledView(ix, iy))
        return view->AdjustCursor(ix - view->m_viewPosition.x, iy - view->m_viewPosition.y);
    return OnAdjustCursor(ix, iy);
}

void SE_View::FindToolTip(int32_t x, int32_t y, UT_String& text, UT_Rect& rect)
{
    const int32_t ix = seViewSaturate(int64_t(x) + m_imagePosition.x);
    const int32_t iy = seViewSaturate(int64_t(y) + m_imagePosition.y);
    if (SE_View* view = FindEnabledView(ix, iy)) {
        // The rectangle must arrive with its corner at this view's origin. For a sub view at 90
        // with width 50 in an image scrolled by 60, a left edge of 0 becomes 30 and the right edge
        // 80.
        rect.OffsetRect(view->m_viewPosition.x - m_imagePosition.x, view->m_viewPosition.y - m_imagePosition.y);
        rect.right = seViewSaturate(int64_t(rect.left) + view->m_viewSize.width);
        rect.bottom = seViewSaturate(int64_t(rect.top) + view->m_viewSize.height);
        view->FindToolTip(ix - view->m_viewPosition.x, iy - view->m_viewPosition.y, text, rect);
        return;
    }
    OnFindToolTip(ix, iy, text, rect);
}

void SE_View::FocusDraw(PL_DeviceContext& dc) const
{
    UT_Point point(0, 0);
    CWnd2ViewPoint(point);
    // The origin is the negated image of point (0, 0): if that maps to -30, drawing starts at 30,
    // and OnDraw can work in the view's own coordinates.
    dc.SetOrigin(UT_Point(seViewSaturate(-int64_t(point.x)), seViewSaturate(-int64_t(point.y))));
}

void SE_View::Draw(PL_DeviceContext& dc, bool incremental)
{
    // A view that fails to draw must not keep the rest of the tree from
    // drawing.
    try {
        if (IsVisible()) {
            // The origin must be set before the visibility test, because the rectangle is given in
            // this view's coordinates.
            FocusDraw(dc);
            if (dc.RectIsVisible(UT_Rect(0, 0, m_viewSize.width, m_viewSize.height)))
                OnDraw(dc, incremental);
        }
        // Sub views are drawn after this view and in list order, so later ones cover earlier ones.
        // Each call catches its own exceptions, so a failing sub view does not stop its siblings;
        // a failure in OnDraw skips this view's own sub views.
        for (SE_View* view : std::vector<SE_View*>(m_subViews)) {
            view->FocusDraw(dc);
            view->Draw(dc, incremental);
        }
    } catch (...) { }
}

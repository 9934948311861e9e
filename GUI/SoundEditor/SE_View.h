#pragma once

#include "UT_Point.h"
#include "UT_Size.h"

#include <cstdint>
#include <vector>

class PL_DeviceContext;
class UT_Rect;
class UT_String;

// One view of the sound editor's own retained view tree: a frame placed in
// its super view's image, showing part of an image of its own that can be
// scrolled. A view owns its sub views; the root of every tree is the host
// widget (SE_ScrollerQt), which turns toolkit events into the calls below,
// paints the tree and supplies the services that are passed up to it
// (repaint, cursor, mouse position, pulse).
//
// Frame coordinates count from the frame's top-left; image coordinates from
// the top-left of the content (frame coordinates plus the image position);
// window coordinates are the host widget's pixels.
class SE_View
{
public:
    struct BoolRect
    {
        bool left = false;
        bool top = false;
        bool right = false;
        bool bottom = false;
    };

    // Each of the three states: a view is on when it and its super view
    // are; latent when it is switched on but its super view is not.
    enum State : int32_t
    {
        kOff = 0,
        kOn = 1,
        kLatent = 2,
    };

    // The view that received the last mouse-down and gets the mouse-up;
    // cleared when that view is deleted.
    static SE_View* sLastViewClicked;
    // 1 for a single press, 2 for a double click; set by the host before a
    // mouse-down.
    static int32_t sClickCount;

    SE_View();
    virtual ~SE_View();
    SE_View(const SE_View&) = delete;
    SE_View& operator=(const SE_View&) = delete;

    // `position` is measured from the super view's visible top-left.
    void Init(
        int32_t id, const UT_Size& viewSize, const UT_Point& position, SE_View* superView, const UT_Size& imageSize);
    void SetSuperView(SE_View* view);
    SE_View* GetSuperView() const { return m_superView; }
    const std::vector<SE_View*>& GetSubViews() const { return m_subViews; }
    void SetBinding(const BoolRect& binding) { m_binding = binding; }
    const BoolRect& GetBinding() const { return m_binding; }
    int32_t GetViewId() const { return m_viewId; }

    // Builds the sub views of the whole subtree, then this view's own.
    virtual void CreateInit();

    UT_Size GetViewSize() const { return m_viewSize; }
    UT_Point GetViewPosition() const { return m_viewPosition; }
    UT_Size GetImageSize() const { return m_imageSize; }
    UT_Point GetImagePosition() const { return m_imagePosition; }
    UT_Point GetScrollUnit() const { return m_scrollUnit; }

    virtual void MoveViewBy(int32_t dx, int32_t dy);
    void MoveViewTo(int32_t x, int32_t y);
    virtual void ResizeViewBy(int32_t dw, int32_t dh);
    void ResizeViewTo(int32_t w, int32_t h);
    virtual void ResizeImageBy(int32_t dw, int32_t dh);
    void ResizeImageTo(int32_t w, int32_t h);
    virtual void ScrollImageBy(int32_t dx, int32_t dy);
    void ScrollImageTo(int32_t x, int32_t y);
    // Keeps the image position within [0, max(image, frame) - frame] on
    // each axis; answers whether anything moved.
    virtual bool ScrollPinnedImageBy(int32_t dx, int32_t dy);
    bool ScrollPinnedImageTo(int32_t x, int32_t y);
    // One scroll unit toward a frame point outside the frame.
    bool AutoScrollImage(const UT_Point& point);
    void SetScrollUnit(const UT_Point& unit);
    virtual void NotifySubChange(SE_View* view);
    virtual void ReconcileFrameAndImage();

    virtual void CWnd2ViewPoint(UT_Point& point) const;
    virtual void View2CWndPoint(UT_Point& point) const;
    virtual void Global2CWndPoint(UT_Point& point) const;
    virtual void CWnd2GlobalPoint(UT_Point& point) const;

    virtual void SetVisible(bool visible);
    virtual void SetActive(bool active);
    virtual void SetEnable(bool enable);
    virtual void SuperSetVisible(bool visible);
    virtual void SuperSetActivate(bool active);
    virtual void SuperSetEnable(bool enable);
    bool IsVisible() const { return m_visibleState == kOn; }
    int32_t VisibleState() const { return m_visibleState; }
    int32_t ActiveState() const { return m_activeState; }
    int32_t EnabledState() const { return m_enabledState; }

    // Services of the root, passed up the tree.
    virtual void Refresh(bool full);
    virtual void ChangeCursor(int32_t cursor);
    virtual bool GetCursorPosition(UT_Point& point);
    virtual bool GetGraphicContext(PL_DeviceContext& dc);
    virtual void ReleaseGraphicContext(PL_DeviceContext& dc);
    virtual void StartPulse(SE_View* view);
    virtual void StopPulse(SE_View* view);
    void StartPulse() { StartPulse(this); }
    void StopPulse() { StopPulse(this); }

    // Frame coordinates, except MouseUp: window coordinates.
    virtual void MouseDown(int32_t x, int32_t y);
    virtual void MouseUp(int32_t x, int32_t y);
    virtual bool AdjustCursor(int32_t x, int32_t y);
    virtual void FindToolTip(int32_t x, int32_t y, UT_String& text, UT_Rect& rect);
    // Called about every 10 ms between StartPulse and StopPulse.
    virtual void OnPulse() { }

    // The topmost enabled, visible sub view under an image point.
    SE_View* FindEnabledView(int32_t x, int32_t y) const;

    virtual void Draw(PL_DeviceContext& dc, bool incremental);
    void FocusDraw(PL_DeviceContext& dc) const;

    virtual void AddSubView(SE_View* view);
    virtual void RemoveSubView(SE_View* view);
    virtual void OrientSubView(SE_View* view);

    virtual void UpdateStateSuperSize(int32_t dw, int32_t dh);
    virtual void UpdateStateSuperScroll(int32_t dx, int32_t dy);

protected:
    // Hooks; all empty here. Mouse points are image coordinates.
    virtual void OnCreateInit() { }
    virtual void OnActive() { }
    virtual void OnDeactivate() { }
    virtual void OnEnabled() { }
    virtual void OnDisable() { }
    virtual void OnShow() { }
    virtual void OnHide() { }
    virtual void OnDraw(PL_DeviceContext&, bool /*incremental*/) { }
    virtual void OnMouseDown(int32_t, int32_t) { }
    virtual void OnMouseUp(int32_t, int32_t) { }
    virtual void OnMouseEnter() { }
    virtual void OnMouseLeave() { }
    virtual void OnMouseWithin() { }
    virtual bool OnAdjustCursor(int32_t, int32_t) { return false; }
    virtual void OnFindToolTip(int32_t, int32_t, UT_String&, UT_Rect&) { }

    // Deletes the sub views, last added first.
    void DeleteSubViews();

    int32_t m_viewId = -2;
    UT_Size m_viewSize;
    UT_Point m_viewPosition;
    BoolRect m_binding;
    SE_View* m_superView = nullptr;
    int32_t m_visibleState = kLatent;
    int32_t m_activeState = kLatent;
    int32_t m_enabledState = kLatent;
    UT_Size m_imageSize;
    UT_Point m_imagePosition;
    UT_Point m_scrollUnit {1, 1};
    std::vector<SE_View*> m_subViews;
};

// The root of a view tree as its host widget offers it.
class SE_ScrollerInterf : public SE_View
{
public:
    virtual void InstallView(SE_View* view) = 0;
    virtual void EnableScroller(bool enable) = 0;
    SE_View* GetInstalledView() const { return m_installedView; }

protected:
    // Owned as a sub view, not through this member.
    SE_View* m_installedView = nullptr;
};

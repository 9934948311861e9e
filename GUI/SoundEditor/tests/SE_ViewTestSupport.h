/*
 * Test doubles for the view tree, which let tests run without a widget. The probe counts or stores
 * the calls that arrive and can be told to throw or to stop pulses from inside a hook, so a test
 * can check how the tree copes. The root stands at the top and answers what sub views ask of it:
 * refreshes are counted, the mouse position comes from a field the test sets, and pulsing views
 * are kept in a set. No timer runs, so a test calls OnPulse itself.
 */
#pragma once

#include "SE_View.h"

#include <set>
#include <stdexcept>
#include <vector>

// A view that records what reaches it, and a root that answers the root's
// services the way a host does, without a widget.
namespace setest {

class ProbeView : public SE_View
{
public:
    ProbeView() = default;
    ProbeView(SE_View* superView, UT_Point position, UT_Size size, UT_Size image = UT_Size(0, 0))
    {
        Init(7, size, position, superView, image);
    }

    void NotifySubChange(SE_View* view) override
    {
        ++m_notices;
        m_lastNotice = view;
    }

    int m_notices = 0;
    SE_View* m_lastNotice = nullptr;
    std::vector<UT_Point> m_downs;
    std::vector<UT_Point> m_ups;
    int m_shows = 0;
    int m_hides = 0;
    int m_pulses = 0;
    bool m_throwOnUp = false;
    bool m_throwOnShow = false;
    bool m_throwOnDraw = false;
    bool m_stopOnPulse = false;
    std::vector<SE_View*> m_stopOthersOnPulse;
    int m_draws = 0;
    int m_incrementalDraws = 0;
    int m_cursor = 0;

protected:
    void OnMouseDown(int32_t x, int32_t y) override { m_downs.emplace_back(x, y); }
    void OnMouseUp(int32_t x, int32_t y) override
    {
        // Recorded before the throw, so a test can still see that the release arrived. The show
        // and draw hooks keep the same order.
        m_ups.emplace_back(x, y);
        if (m_throwOnUp)
            throw std::runtime_error("release failed");
    }
    void OnShow() override
    {
        ++m_shows;
        if (m_throwOnShow)
            throw std::runtime_error("show failed");
    }
    void OnHide() override { ++m_hides; }

public:
    void OnPulse() override
    {
        ++m_pulses;
        // Others are stopped before the view itself, all while the pulse is still being handled.
        for (SE_View* other : m_stopOthersOnPulse)
            StopPulse(other);
        if (m_stopOnPulse)
            StopPulse();
    }

protected:
    bool OnAdjustCursor(int32_t, int32_t) override
    {
        // Zero means no cursor of its own, so the request is reported as unanswered.
        if (m_cursor == 0)
            return false;
        ChangeCursor(m_cursor);
        return true;
    }
    void OnDraw(PL_DeviceContext&, bool incremental) override
    {
        ++m_draws;
        if (incremental)
            ++m_incrementalDraws;
        if (m_throwOnDraw)
            throw std::runtime_error("draw failed");
    }
};

// Switched on at once, as a host's root is once its widget shows.
class TestRoot : public ProbeView
{
public:
    explicit TestRoot(UT_Size size = UT_Size(600, 128))
    {
        m_viewId = -1;
        m_viewSize = size;
        // Set directly, so sub views attached afterwards find a root that is on.
        m_visibleState = m_activeState = m_enabledState = kOn;
    }
    void Refresh(bool full) override { full ? ++m_fullRefreshes : ++m_partRefreshes; }
    bool GetCursorPosition(UT_Point& point) override
    {
        point = m_mouse;
        return true;
    }
    void ChangeCursor(int32_t cursor) override { m_cursorSet = cursor; }
    // A set keeps one entry however often a view starts, and stopping one that is not pulsing does
    // no harm. These overrides would hide the overloads without a view, so the using lines bring
    // them back.
    void StartPulse(SE_View* view) override { m_pulsing.insert(view); }
    void StopPulse(SE_View* view) override { m_pulsing.erase(view); }
    using SE_View::StartPulse;
    using SE_View::StopPulse;

    int m_fullRefreshes = 0;
    int m_partRefreshes = 0;
    UT_Point m_mouse;
    std::set<SE_View*> m_pulsing;
    int32_t m_cursorSet = 0;
};

} // namespace setest

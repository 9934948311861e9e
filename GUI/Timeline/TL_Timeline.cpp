/*
 * Keeps three panes in step by listening to each of them and to the layer list. A pane reports a
 * change, OnNotified finds out what differs from the other panes, and the setters copy the value
 * across. Those copies can cause notices of their own; the comparisons made before copying let
 * such an echo end once the panes agree. The extra pane is kept up to date while hidden, but is
 * then neither redrawn nor asked to notify about range changes.
 */
#include "TL_Timeline.h"

#include "TL_BasicWindowQT.h"
#include "TL_LayerList.h"
#include "TL_QTWindowWidget.h"
#include "TL_SplitterWindowImplementation.h"

#include <utility>

namespace {
std::function<int()>& tlPhaseQuery()
{
    // A static inside the function is built on first use, so SetPhaseQuery works even when called
    // during the start-up of another source file.
    static std::function<int()> query;
    return query;
}
} // namespace

void TL_Timeline::SetPhaseQuery(std::function<int()> query)
{
    tlPhaseQuery() = std::move(query);
}

TL_Timeline::TL_Timeline(TL_SplitterWindowImplementation* implementation)
    : TL_SplitterWindow(implementation)
{
    // The order of creation fixes the order on screen: layers at 0, extra at 1, tracks at 2.
    // OnNotified relies on it when it shows or hides pane 1.
    TL_BasicWindowImplementation* layers = implementation->CreateBasicWindowImplementation();
    TL_BasicWindowImplementation* extra = implementation->CreateBasicWindowImplementation();
    TL_BasicWindowImplementation* tracks = implementation->CreateBasicWindowImplementation();
    // Asked once, here, so the query has to be set before the timeline is constructed; a later
    // change does not affect the layers pane.
    const int phase = tlPhaseQuery() ? tlPhaseQuery()() : 0;
    if (auto* qt = dynamic_cast<TL_BasicWindowQT*>(layers))
        qt->SetCreateHidden(phase != 3);
    // Starts hidden to match m_extraShown, which begins as false.
    if (auto* qt = dynamic_cast<TL_BasicWindowQT*>(extra))
        qt->SetCreateHidden(true);
    m_layersView.SetImplementation(layers);
    m_extraView.SetImplementation(extra);
    m_tracksView.SetImplementation(tracks);
    m_tracksView.AddDragExcludeWindow(&m_layersView);
    m_tracksView.AddDragExcludeWindow(&m_extraView);
    m_extraView.AddDragExcludeWindow(&m_layersView);
    m_extraView.AddDragExcludeWindow(&m_tracksView);
    m_layersView.AddListener(*this);
    m_extraView.AddListener(*this);
    m_tracksView.AddListener(*this);
}

TL_Timeline::~TL_Timeline() = default;

void TL_Timeline::SetLayerList(TL_LayerList* list)
{
    m_list = list;
    if (list) {
        list->AddListener(*this);
        list->SetLayersView(&m_layersView);
        list->SetTracksView(&m_tracksView);
    }
    m_layersView.SetLayerList(list);
    m_tracksView.SetLayerList(list);
    m_extraView.SetLayerList(list);
}

void TL_Timeline::Update()
{
    m_layersView.OnSizeChanged();
    m_tracksView.OnSizeChanged();
    m_extraView.OnSizeChanged();
    m_layersView.Invalidate();
    m_tracksView.Invalidate();
    if (m_extraShown)
        m_extraView.Invalidate();
}

void TL_Timeline::SetPlaybackStartFrame(int frame, bool notify)
{
    // Each pane is compared on its own, so the one that reported the change is left alone and only
    // the other is set.
    if (m_tracksView.GetStartFrameRange() != frame)
        m_tracksView.SetStartFrameRange(frame, notify);
    if (m_extraView.GetStartFrameRange() != frame)
        m_extraView.SetStartFrameRange(frame, notify && m_extraShown);
}

void TL_Timeline::SetPlaybackEndFrame(int frame, bool notify)
{
    if (m_tracksView.GetEndFrameRange() != frame)
        m_tracksView.SetEndFrameRange(frame, notify);
    if (m_extraView.GetEndFrameRange() != frame)
        m_extraView.SetEndFrameRange(frame, notify && m_extraShown);
}

void TL_Timeline::SetPlaybackFreeRange(bool free, bool notify)
{
    if (m_tracksView.IsPlaybackRangeFree() != free)
        m_tracksView.SetPlaybackRangeFree(free, notify);
    if (m_extraView.IsPlaybackRangeFree() != free)
        m_extraView.SetPlaybackRangeFree(free, notify && m_extraShown);
}

void TL_Timeline::SetCurrentFrame(int frame, bool)
{
    if (m_layersView.GetCurrentFrame() != frame)
        m_layersView.SetCurrentFrame(frame, true);
    m_tracksView.SetCurrentFrame(frame, true);
    m_extraView.SetCurrentFrame(frame, m_extraShown);
}

void TL_Timeline::UpdatePanes(bool layers)
{
    if (layers)
        m_layersView.Invalidate();
    m_tracksView.Invalidate();
    if (m_extraShown)
        m_extraView.Invalidate();
}

bool TL_Timeline::SyncRange(TL_TracksView& from)
{
    // The other pane is the one to bring along. One difference is handled per call, free state
    // first, then start, then end: if the starts are 5 and 1 and the ends also differ, this call
    // copies the 5 and returns true without comparing the ends.
    TL_TracksView& other = &from == &m_tracksView ? m_extraView : m_tracksView;
    if (from.IsPlaybackRangeFree() != other.IsPlaybackRangeFree()) {
        SetPlaybackFreeRange(from.IsPlaybackRangeFree(), true);
        // Switching between a free and a bound range can change the limits, so the derived class
        // gets to adjust them straight away.
        AdjustPlaybackRange(true);
    } else if (from.GetStartFrameRange() != other.GetStartFrameRange()) {
        SetPlaybackStartFrame(from.GetStartFrameRange(), true);
    } else if (from.GetEndFrameRange() != other.GetEndFrameRange()) {
        SetPlaybackEndFrame(from.GetEndFrameRange(), true);
    } else {
        return false;
    }
    return true;
}

void TL_Timeline::OnNotified(TL_Notifier* sender, int code)
{
    // The drag codes and code 1 are handled before the sender is looked at, so they mean the same
    // from any of them.
    if (code == kStartDragCurrentFrame) {
        StartDragCurrentFrame();
        return;
    }
    if (code == kStopDragCurrentFrame) {
        StopDragCurrentFrame();
        return;
    }
    if (code == 1) {
        if (m_list)
            m_list->Update(false);
        return;
    }
    if (sender == &m_layersView) {
        const int y = m_layersView.GetYScrollPosition();
        // Ends the echo of a scroll: when the tracks pane moves to 40 and sets the layers pane to
        // 40, a notice from the latter finds both at 40 and stops here.
        if (m_tracksView.GetYScrollPosition() != y) {
            m_tracksView.SetYScrollPosition(y, true);
            m_extraView.SetYScrollPosition(y, m_extraShown);
            UpdatePanes(true);
        }
        return;
    }
    if (sender == &m_tracksView) {
        if (code == 2) {
            SetCurrentFrame(m_tracksView.GetCurrentFrame(), true);
            return;
        }
        // A notice without a specific code does not say what changed, so the values are compared
        // in turn: scroll, then the extra pane's button, then the playback range. The first
        // difference is dealt with and, for scroll and button, ends the handling.
        const int y = m_tracksView.GetYScrollPosition();
        if (y != m_layersView.GetYScrollPosition()) {
            m_layersView.SetYScrollPosition(y, true);
            m_extraView.SetYScrollPosition(y, m_extraShown);
            UpdatePanes(true);
            return;
        }
        // The button is the request and m_extraShown the present state; flipping the flag makes
        // them equal, so the next notice does not toggle the pane again.
        if (m_tracksView.GetExtraTracksViewButtonState() != m_extraShown) {
            auto* splitter = static_cast<TL_SplitterWindowImplementation*>(GetImplementation());
            m_extraShown = !m_extraShown;
            if (m_extraShown)
                m_extraView.Invalidate();
            splitter->ShowBasicWindow(1, m_extraShown);
            return;
        }
        // With the ranges already equal, the other pane's control widths are brought up to date
        // instead.
        if (!SyncRange(m_tracksView)) {
            m_extraView.UpdateControlsWidth();
            if (m_extraShown)
                m_extraView.Invalidate();
        }
        UpdatePanes(false);
        return;
    }
    if (sender == &m_extraView) {
        if (code == 2) {
            SetCurrentFrame(m_extraView.GetCurrentFrame(), true);
            return;
        }
        const int y = m_extraView.GetYScrollPosition();
        if (y != m_layersView.GetYScrollPosition()) {
            m_layersView.SetYScrollPosition(y, true);
            m_tracksView.SetYScrollPosition(y, true);
            m_layersView.Invalidate();
            m_tracksView.Invalidate();
            m_extraView.Invalidate();
            return;
        }
        // The current frame is compared here as well, so a change in the extra pane is followed
        // even when the notice did not carry code 2.
        if (m_extraView.GetCurrentFrame() != m_tracksView.GetCurrentFrame()) {
            SetCurrentFrame(m_extraView.GetCurrentFrame(), true);
            UpdatePanes(true);
            return;
        }
        if (!SyncRange(m_extraView)) {
            m_tracksView.UpdateControlsWidth();
            m_tracksView.Invalidate();
        }
        if (m_extraShown)
            m_extraView.Invalidate();
        m_tracksView.Invalidate();
        return;
    }
    if (m_list && sender == m_list) {
        // Hands the same list to the views again so that they take up its changes. A range that is
        // not free is adjusted before Update, so the panes are redrawn with the new limits.
        SetLayerList(m_list);
        if (!m_tracksView.IsPlaybackRangeFree())
            AdjustPlaybackRange(true);
        Update();
    }
}

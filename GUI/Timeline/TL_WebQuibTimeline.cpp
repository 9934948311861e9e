#include "TL_WebQuibTimeline.h"

TL_WebQuibTimeline::TL_WebQuibTimeline(TL_TimelineCommandHandlerQT* handler)
    : m_handler(handler)
{ }

void TL_WebQuibTimeline::ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* iterator)
{
    if (!set)
        OnStopPlayback();
    m_set = set;
    m_iterator = iterator;
    m_layers.ConnectToDataSet(set, iterator, nullptr);
}

void TL_WebQuibTimeline::OnSceneModeSwitch()
{
    // The rows of the new scene take the cell iterator's selection: the
    // timeline's own belonged to the old scene.
    m_layers.MarkForUpdate(true);
    m_layers.Update(false);
}

void TL_WebQuibTimeline::OnPlayForward()
{
    if (m_playing || !m_set)
        return;
    m_playing = true;
    Q_EMIT PlaybackChanged(true);
}

void TL_WebQuibTimeline::OnStopPlayback()
{
    if (!m_playing)
        return;
    m_playing = false;
    Q_EMIT PlaybackChanged(false);
}

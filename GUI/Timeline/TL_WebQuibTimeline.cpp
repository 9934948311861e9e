#include "TL_WebQuibTimeline.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

TL_WebQuibTimeline::TL_WebQuibTimeline(TL_TimelineCommandHandlerQT* handler)
    : m_handler(handler)
{ }

void TL_WebQuibTimeline::ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* iterator)
{
    if (!set)
        OnStopPlayback();
    m_set = set;
    m_iterator = iterator;
    OnSceneModeSwitch();
}

void TL_WebQuibTimeline::OnSceneModeSwitch()
{
    const CDopeSheetObj* scene = m_set ? m_set->GetCurrentDopeSheet() : nullptr;
    m_layers.SetLayerCount(scene ? scene->GetNumberOfLevel() : 0);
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

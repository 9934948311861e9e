/*
 * Ties the timeline's views to a bound animation set, the program-wide cell cursor and the scene
 * settings, and plays sound alongside. ConnectToDataSet registers the observers; notices then
 * arrive in the OnUpdate methods, while the Set overrides carry changes the other way and stop
 * once the value is already there. Playback sound goes through stages: OnPlayForward prepares an
 * iterator, the next FrameChange makes a player from it and starts it, and later frame changes
 * trigger it until OnStopPlayback. Scrubbing has its own player, made on demand and thrown away
 * when the scene's sound may have changed.
 */
#include "TL_WebQuibTimeline.h"

#include "AS_DopeSheetNotifProxy.h"
#include "AS_SoundCol.h"
#include "CAnimationSetObj.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "MMX_FrameTrackDataIterator.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundTrackDataIterator.h"
#include "MMX_SoundTrackExporter.h"
#include "TL_DDDragObjectTypes.h"

namespace {
// The sound format of the timeline's players.
constexpr uint32_t kWqtRate = 22050;
constexpr int kWqtBits = 16;
constexpr int kWqtChannels = 2;
} // namespace

TL_WebQuibTimeline::TL_WebQuibTimeline(TL_SplitterWindowImplementation* implementation)
    : TL_Timeline(implementation)
{
    // Levels first, then files, then a list of levels.
    TL_DDDragObjectTypes types;
    for (const DD_DragObjectType* type : {DD_DragBitmapLevelDescriptor::s_pObjectType,
             DD_DragVectorLevelDescriptor::s_pObjectType, DD_DragCameraLevelDescriptor::s_pObjectType,
             DD_DragPegLevelDescriptor::s_pObjectType, DD_DragEffectLevelDescriptor::s_pObjectType,
             DD_DragParamGroupLevelDescriptor::s_pObjectType, DD_DragSoundLevelDescriptor::s_pObjectType,
             DD_DragMediaLinkLevelDescriptor::s_pObjectType, DD_DragTemplateFileDescriptor::s_pObjectType,
             DD_DragSoundFileDescriptor::s_pObjectType, DD_DragImageFileDescriptor::s_pObjectType,
             DD_DragMovieFileDescriptor::s_pObjectType, DD_DragLevelDescriptorList::s_pObjectType})
        types.AddObjectType(*type);
    GetTracksView()->SetDragObjectTypes(types);
    GetExtraTracksView()->SetDragObjectTypes(types);
    SetLayerList(&m_layers);
}

TL_WebQuibTimeline::~TL_WebQuibTimeline()
{
    // Observers go first, so that no notice reaches the timeline while its players are being
    // deleted.
    Unbind();
    // The playback player owns its iterator once it exists.
    if (m_playbackPlayer)
        delete m_playbackPlayer;
    else
        delete m_frameIterator;
    delete m_scrubPlayer;
}

void TL_WebQuibTimeline::Unbind()
{
    // The cursor is observed exactly as long as a set is bound, so both registrations end
    // together. Clearing the pointers makes a second call do nothing.
    if (m_boundSet) {
        m_boundSet->GetDopeSheetNotifProxy().RemoveObserver(this);
        AS_GlobalCellIteratorObservable().RemoveObserver(this);
        m_boundSet = nullptr;
    }
    if (m_settings) {
        m_settings->RemoveObserver(this);
        m_settings = nullptr;
    }
}

void TL_WebQuibTimeline::ConnectToDataSet(
    CAnimationSetObj* set, AS_CellIteratorObservable* iterator, SPO_SettingsMgr* settings)
{
    // Binding the set already bound changes nothing. With no set, the call goes on only if a set
    // or settings are still attached and have to be let go.
    if (set == m_boundSet && (set || !m_settings))
        return;
    // Stops while the old set is still bound, so listeners hear PlaybackChanged(false) before the
    // data goes away.
    if (!set)
        OnStopPlayback();
    // Going from one set to another moves only the dope sheet observer. The cursor observer is
    // added on the first binding and stays, or it would be registered twice.
    if (set) {
        // A set bound before keeps no hold on the window.
        if (m_boundSet)
            m_boundSet->GetDopeSheetNotifProxy().RemoveObserver(this);
        else
            AS_GlobalCellIteratorObservable().AddObserver(this);
        set->GetDopeSheetNotifProxy().AddObserver(this);
        m_boundSet = set;
        SetVisible(true);
    } else if (m_boundSet) {
        m_boundSet->GetDopeSheetNotifProxy().RemoveObserver(this);
        AS_GlobalCellIteratorObservable().RemoveObserver(this);
        m_boundSet = nullptr;
        SetVisible(false);
    }
    m_iterator = iterator;
    // Removing before adding keeps a single registration even when the same settings object is
    // passed again.
    if (m_settings)
        m_settings->RemoveObserver(this);
    m_settings = settings;
    if (m_settings) {
        m_settings->AddObserver(this);
        // The base version is enough here: the frame comes from the cursor, so there is nothing to
        // write back to it.
        TL_Timeline::SetCurrentFrame(AS_GlobalCellIteratorObservable().GetCurrentFrame(), true);
        SetPlaybackFreeRange(m_settings->IsPlaybackFreeRange(), true);
        AdjustPlaybackRange(true);
    }
    m_layers.ConnectToDataSet(set, iterator, settings);
    SetLayerList(&m_layers);
    GetLayersView()->SetYScrollPosition(0, false);
    GetTracksView()->SetYScrollPosition(0, false);
    GetExtraTracksView()->SetYScrollPosition(0, false);
    // The scrub player holds the sound of the former set. It is not rebuilt now;
    // StartDragCurrentFrame makes a new one when it is needed.
    InvalidateScrubPlayer(false);
    Update();
}

void TL_WebQuibTimeline::SetSPToolManager(SP_ScenePlanningToolManager*) { }

// Playback range.

void TL_WebQuibTimeline::SetPlaybackStartFrame(int frame, bool notify)
{
    TL_Timeline::SetPlaybackStartFrame(frame, notify);
    // The settings are written only when the value differs. That ends the echo: a change read from
    // the settings in OnUpdateSPSettings comes through here equal and is not sent out again.
    if (m_settings && frame != m_settings->GetPlaybackStartFrame()) {
        m_settings->SetPlaybackStartFrame(frame);
        m_settings->UpdateAllObserver(this, 6);
    }
}

void TL_WebQuibTimeline::SetPlaybackEndFrame(int frame, bool notify)
{
    TL_Timeline::SetPlaybackEndFrame(frame, notify);
    if (m_settings && frame != m_settings->GetPlaybackEndFrame()) {
        m_settings->SetPlaybackEndFrame(frame);
        m_settings->UpdateAllObserver(this, 7);
    }
}

void TL_WebQuibTimeline::SetPlaybackFreeRange(bool free, bool notify)
{
    TL_Timeline::SetPlaybackFreeRange(free, notify);
    if (m_settings && free != m_settings->IsPlaybackFreeRange()) {
        m_settings->SetPlaybackFreeRange(free);
        m_settings->UpdateAllObserver(this, 8);
    }
}

void TL_WebQuibTimeline::AdjustPlaybackRange(bool notify)
{
    if (!m_settings)
        return;
    // The start is set without notification and the end carries the caller's flag, so listeners
    // asked to hear of the change find both ends already in place.
    SetPlaybackStartFrame(m_settings->GetPlaybackStartFrame(), false);
    SetPlaybackEndFrame(m_settings->GetPlaybackEndFrame(), notify);
}

void TL_WebQuibTimeline::OnUpdateSPSettings(const SPO_SettingsUpdateData& data)
{
    if (!m_settings)
        return;
    if (data == 6)
        SetPlaybackStartFrame(m_settings->GetPlaybackStartFrame(), true);
    else if (data == 7)
        SetPlaybackEndFrame(m_settings->GetPlaybackEndFrame(), true);
}

// Current frame.

void TL_WebQuibTimeline::SetCurrentFrame(int frame, bool notify)
{
    TL_Timeline::SetCurrentFrame(frame, notify);
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable();
    // A frame that came from the cursor ends here, without a new notice. Only a frame that differs
    // moves the cursor for the whole program.
    if (frame == cursor.GetCurrentFrame())
        return;
    cursor.SetCurrentFrame(frame);
    AS_CellIteratorObserverData notice;
    notice.m_kind = AS_CellIteratorObserverData::kCurrentCellMoved;
    // A selection of whole levels does not depend on the frame and survives the move. Any other
    // selection shrinks to the new position, and the notice then reports the selection instead of
    // the cell.
    if (!cursor.IsWholeLevelsSelection()) {
        cursor.SetSelectionToCurrentPos();
        notice.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    }
    cursor.UpdateAllObserver(this, notice);
    FrameChange();
}

void TL_WebQuibTimeline::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    const int frame = AS_GlobalCellIteratorObservable().GetCurrentFrame();
    // The layer list is in the middle of sending this notice itself, so only the shown frame
    // follows and no sound is triggered.
    if (m_layers.IsNotifyingCellIterator()) {
        TL_Timeline::SetCurrentFrame(frame, false);
        return;
    }
    switch (data.m_kind) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
        TL_Timeline::SetCurrentFrame(frame, false);
        FrameChange();
        break;
    // For this kind the shown frame is left as it is; the sound still gets its trigger.
    case 3:
        FrameChange();
        break;
    default:
        break;
    }
}

// Scene notices.

void TL_WebQuibTimeline::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    using D = AS_DopeSheetUpdateData;
    const int kind = int(data.m_kind);
    const int category = data.m_category;
    if (kind == 6)
        return;
    // The layer list takes the notice before anything below reads or redraws it.
    m_layers.OnUpdateDopeSheet(data);
    // A range that is not free follows the settings, and the notice may have changed them.
    if (!GetTracksView()->IsPlaybackRangeFree())
        AdjustPlaybackRange(true);
    bool keep = false;
    switch (category) {
    case D::kSceneCategory:
        // Here keep decides whether the layers survive a scene notice. Kind 5 drops them, kind 1
        // drops them only when it names the current dope sheet, and the others leave them. With no
        // set bound the comparison is with null.
        keep = kind == 5 ? false
            : kind == 1  ? data.m_dopeSheet != (m_boundSet ? m_boundSet->GetCurrentDopeSheet() : nullptr)
                         : true;
        break;
    case D::kLevelCategory:
        keep = kind == 9;
        break;
    case D::kTimingCategory:
        keep = kind == 26;
        break;
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        keep = true;
        break;
    default:
        break;
    }
    // Quiet notices skip the redraw and the new layer list, but still reach the scrub player check
    // and the frame update at the end.
    const bool quiet = kind == 16 || (category == 5 && (kind == 31 || kind == 33)) || (category == 8 && kind == 36);
    if (category == 5 && kind == 32) {
        Update();
    } else if (!quiet) {
        // Layers, selection and solo mode are reset together before the update, so nothing chosen
        // in the former scene is carried over to the new rows.
        if (category == D::kSceneCategory && !keep) {
            m_layers.ClearInternalLayers();
            m_layers.SetSelection(TL_Selection());
            m_layers.SetSoloMode(false);
            m_layers.MarkForUpdate(false);
            m_layers.Update(false);
        }
        if (category == D::kLevelCategory && (kind == 9 || kind == 14 || kind == 15))
            m_layers.Update(keep);
        SetLayerList(&m_layers);
        if (kind == 1 || kind == 2 || kind == 5) {
            GetTracksView()->SetYScrollPosition(0, false);
            GetExtraTracksView()->SetYScrollPosition(0, false);
        }
        Update();
    }
    // These notices can change what the scene sounds like, so the scrub player is rebuilt. This
    // also clears the drag flag: a drag in progress stays silent until the next
    // StartDragCurrentFrame.
    if (category == D::kSceneCategory
        || (category == D::kLevelCategory && (kind == 9 || kind == 10 || kind == 14 || kind == 15))
        || (category == D::kTimingCategory && (kind == 24 || kind == 25)) || category == D::kAnimSettingsCategory)
        InvalidateScrubPlayer(true);
    TL_Timeline::SetCurrentFrame(AS_GlobalCellIteratorObservable().GetCurrentFrame(), false);
}

void TL_WebQuibTimeline::OnSceneModeSwitch()
{
    // A mode switch is passed through the normal notice path as a change of the current scene, so
    // that the layers, scroll positions and scrub player are handled in one place.
    AS_DopeSheetUpdateData notice;
    notice.m_category = AS_DopeSheetUpdateData::kSceneCategory;
    notice.m_kind = AS_DopeSheetUpdateData::kCurrentSceneChanged;
    notice.m_dopeSheet = m_boundSet ? m_boundSet->GetCurrentDopeSheet() : nullptr;
    OnUpdateDopeSheetObj(notice);
    m_layers.OnSceneModeSwitch();
}

// Sound.

int TL_WebQuibTimeline::GetFrameRate() const
{
    // The cast drops any fraction, so 29.97 becomes 29. Zero stands for no set, and CollectSound
    // refuses a rate of zero or less.
    return m_boundSet ? int(m_boundSet->GetFrameRate()) : 0;
}

bool TL_WebQuibTimeline::CollectSound(AS_SoundCol& sounds) const
{
    if (!m_boundSet || GetFrameRate() <= 0)
        return false;
    // The walk over the visible levels uses a local cursor made from the program's one. Exceptions
    // are left to the callers, which both catch them and go on without sound.
    AS_CellIterator cursor(AS_GlobalCellIteratorObservable());
    if (!cursor.BeginVisibleFullIteration(true))
        return false;
    MMX_SoundTrackExporter().BuildSoundTrackForOneScene(cursor, 0, sounds);
    return !sounds.empty();
}

void TL_WebQuibTimeline::OnPlayForward()
{
    if (!m_boundSet)
        return;
    // The playing state changes and is announced before any sound is tried, so playback counts as
    // started even when the scene has none. A repeated call sends no second signal.
    if (!m_playing) {
        m_playing = true;
        Q_EMIT PlaybackChanged(true);
    }
    // An iterator or player that exists already is kept; replacing it here would lose the only
    // pointer to it.
    if (!m_soundPlayback || m_playbackPlayer || m_frameIterator)
        return;
    try {
        AS_SoundCol sounds;
        if (!CollectSound(sounds))
            return;
        auto* iterator = new MMX_FrameTrackDataIterator(kWqtRate, kWqtBits, kWqtChannels, GetFrameRate());
        // Stored before the buffers are added, so that the catch block can delete it if AddBuffers
        // throws. The player itself waits for the first FrameChange, which knows the frame to
        // start from.
        m_frameIterator = iterator;
        iterator->AddBuffers(sounds);
        m_playbackPending = true;
    } catch (...) {
        // No sound: the animation plays on in silence.
        delete m_frameIterator;
        m_frameIterator = nullptr;
        m_playbackPending = false;
    }
}

void TL_WebQuibTimeline::OnStopPlayback()
{
    // The player owns its iterator.
    if (m_playbackPlayer)
        delete m_playbackPlayer;
    else
        delete m_frameIterator;
    m_playbackPlayer = nullptr;
    m_frameIterator = nullptr;
    m_playbackPending = false;
    // The signal goes out only if playback was on, so callers may stop at any time, as
    // ConnectToDataSet does.
    if (m_playing) {
        m_playing = false;
        Q_EMIT PlaybackChanged(false);
    }
}

void TL_WebQuibTimeline::FrameChange()
{
    const int frame = AS_GlobalCellIteratorObservable().GetCurrentFrame();
    try {
        if (m_playbackPending && m_frameIterator) {
            // Cleared before the attempt, so a failure is not tried again on every following
            // frame.
            m_playbackPending = false;
            MMX_FrameTrackDataIterator* iterator = m_frameIterator;
            // The member stays null while the player is being made: if that throws, the iterator
            // is already taken care of and must not be deleted a second time by OnStopPlayback.
            m_frameIterator = nullptr;
            // The player takes the iterator, also when it fails.
            m_playbackPlayer = MMX_SoundPlayer::CreateSoundPlayer(iterator);
            m_frameIterator = iterator;
            // Negative frames count as 0; a plain cast would turn -1 into 4294967295.
            iterator->TriggerFrame(uint32_t(std::max(frame, 0)));
            m_playbackPlayer->Play();
        } else if (m_playbackPlayer && m_frameIterator) {
            m_frameIterator->TriggerFrame(uint32_t(std::max(frame, 0)));
        } else if (m_scrubPlayer && m_draggingCurrentFrame) {
            m_scrubPlayer->DoFrameMode(frame, float(GetFrameRate()));
        }
    } catch (...) {
        // Deleting the player deletes its iterator too, so that pointer is only cleared. m_playing
        // stays set and the animation goes on without sound.
        delete m_playbackPlayer;
        m_playbackPlayer = nullptr;
        m_frameIterator = nullptr;
        m_playbackPending = false;
    }
}

void TL_WebQuibTimeline::UpdateScrubPlayer()
{
    // An existing player is reused; InvalidateScrubPlayer has to drop it first if the sound has
    // changed.
    if (m_scrubPlayer || !m_soundPlayback || !m_soundScrubbing)
        return;
    try {
        AS_SoundCol sounds;
        if (!CollectSound(sounds))
            return;
        auto* iterator = new MMX_SoundTrackDataIterator(true, kWqtRate, kWqtBits, kWqtChannels, GetFrameRate());
        iterator->AddBuffers(sounds);
        m_scrubPlayer = MMX_SoundPlayer::CreateSoundPlayer(iterator);
    } catch (...) {
        m_scrubPlayer = nullptr;
    }
}

void TL_WebQuibTimeline::InvalidateScrubPlayer(bool rebuild)
{
    delete m_scrubPlayer;
    m_scrubPlayer = nullptr;
    // Without its player the drag has nothing to play, and StopDragCurrentFrame then has nothing
    // to end.
    m_draggingCurrentFrame = false;
    if (rebuild)
        UpdateScrubPlayer();
}

void TL_WebQuibTimeline::StartDragCurrentFrame()
{
    if (m_soundPlayback && m_soundScrubbing)
        UpdateScrubPlayer();
    if (!m_scrubPlayer)
        return;
    m_draggingCurrentFrame = true;
    try {
        m_scrubPlayer->StartFrameMode();
        // The frame under the cursor sounds at once, before the drag has moved anywhere.
        m_scrubPlayer->DoFrameMode(AS_GlobalCellIteratorObservable().GetCurrentFrame(), float(GetFrameRate()));
    } catch (...) {
        InvalidateScrubPlayer(false);
    }
}

void TL_WebQuibTimeline::StopDragCurrentFrame()
{
    if (!m_draggingCurrentFrame)
        return;
    // The flag falls first, so FrameChange no longer feeds frames to a player that is leaving
    // frame mode.
    m_draggingCurrentFrame = false;
    if (m_scrubPlayer)
        m_scrubPlayer->StopFrameMode();
}

/*
 * Plays the linked animation's sounds for the selected frames and uses a timer to end them.
 * PlayMedia collects and mixes the sounds, seeks to the selection's top and starts the timer;
 * OnTimeout drops the player once the stop time is reached, and StopMedia does so at once. The
 * presence of m_player is what marks playback as running.
 */
#include "MMX_MediaSoundPlayer.h"

#include "AS_MediaLinkLevelObj.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundTrackDataIterator.h"

#include <QTimer>

namespace {

constexpr int kPollMilliseconds = 50;

} // namespace

MMX_MediaSoundPlayer::MMX_MediaSoundPlayer(const AS_CellIterator& cursor)
    : m_timer(new QTimer(this))
    , m_cursor(cursor)
{
    connect(m_timer, &QTimer::timeout, this, &MMX_MediaSoundPlayer::OnTimeout);
}

MMX_MediaSoundPlayer::~MMX_MediaSoundPlayer()
{
    m_timer->stop();
    m_player.reset();
}

void MMX_MediaSoundPlayer::PlayMedia(int frameRate)
{
    if (m_player || frameRate <= 0)
        return;
    const AS_MediaLinkLevelObj* level = m_cursor.GetCurrentMediaLinkLevelPtr();
    if (!level)
        return;
    const AS_MediaSequence* sequence = level->GetMediaSequenceUnderSeq(m_cursor.GetCurrentFrame(), 1);
    if (!sequence || !sequence->GetMediaObj())
        return;
    AS_CellIterator linked;
    if (!sequence->GetMediaObj()->GetCellIterator(linked))
        return;
    linked.BeginVisibleFullIteration(true);
    m_sounds.clear();
    AS_CollectSound(linked, false, true, m_sounds, 0);
    if (m_sounds.empty())
        return;
    // Times run in the linked animation from the sequence's start.
    const int start = int(sequence->GetStartFrame());
    const int top = m_cursor.GetTopFrame();
    // A single selected cell plays on to the end of its media sequence.
    const int bottom = m_cursor.IsOneCellSelection() ? int(sequence->GetStopFrame()) : m_cursor.GetBottomFrame();
    try {
        auto mixer = std::make_unique<MMX_SoundTrackDataIterator>(true, 44100, 16, 2, frameRate);
        mixer->AddBuffers(m_sounds);
        std::unique_ptr<MMX_SoundPlayer> player(MMX_SoundPlayer::CreateSoundPlayer(mixer.release()));
        // With the sequence starting at frame 10, a selection from 34 to 58 and 24 frames per
        // second, playback seeks to 1 s and stops at 2 s.
        m_stopTime = float(bottom - start) / float(frameRate);
        player->Seek(float(top - start) / float(frameRate));
        player->Play();
        // Kept only after Play has returned, so an exception before that leaves no player and
        // PlayMedia can be called again.
        m_player = std::move(player);
        m_timer->start(kPollMilliseconds);
    } catch (...) {
        // A sound that cannot be played leaves the selection silent.
    }
}

void MMX_MediaSoundPlayer::StopMedia()
{
    m_timer->stop();
    DeletePlayer();
}

void MMX_MediaSoundPlayer::OnTimeout()
{
    if (!m_player)
        return;
    const float time = m_player->GetCurrentPlayTime();
    if (time < 0.0f || time >= m_stopTime) {
        m_timer->stop();
        DeletePlayer();
    }
}

void MMX_MediaSoundPlayer::DeletePlayer()
{
    if (!m_player)
        return;
    m_player->Stop();
    m_player.reset();
}

#pragma once

#include "AS_CellIterator.h"
#include "AS_SoundCol.h"

#include <QObject>

#include <memory>

class MMX_SoundPlayer;
class QTimer;

// Plays the sound of the animation a media-link level shows, for the
// selected frames of that level, and stops at the selection's end: the
// play time is checked every 50 ms on the main thread. It lives with the
// scene model because it reads the cursor and the links.
class MMX_MediaSoundPlayer : public QObject
{
public:
    // Keeps a copy of the cursor, which gives the media-link level, the
    // current frame and the selection.
    explicit MMX_MediaSoundPlayer(const AS_CellIterator& cursor);
    ~MMX_MediaSoundPlayer() override;

    // Starts the sound under the selection unless a player exists. Nothing
    // plays, without a message, when there is no link, no sound or an
    // error.
    void PlayMedia(int frameRate);
    void StopMedia();
    bool IsPlayingMedia() const { return m_player != nullptr; }
    float GetStopTime() const { return m_stopTime; }

    // The timer's slot.
    void OnTimeout();

private:
    void DeletePlayer();

    AS_SoundCol m_sounds;
    std::unique_ptr<MMX_SoundPlayer> m_player;
    float m_stopTime = 0.0f;
    QTimer* m_timer;
    AS_CellIterator m_cursor;
};

#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class MMX_AudioOutput;
class MMX_SoundBuffer;
class MMX_SoundDataIteratorInterface;

// Plays the samples of one data iterator on the sound output: continuously
// from the time last sought, as a short repeating loop that follows a scrub
// position, or one frame at a time while the user steps through frames.
// Every public call comes from the application's threads (normally the main
// thread); the platform player streams on a thread of its own.
//
// The players started for sound clips by the clip alone live in a table
// keyed by the clip, which owns them.
//
// Locks, always in this order: the table, a player's state lock, a player's
// data lock (the iterator and the scrub loop). Debug builds check it.
class MMX_SoundPlayer
{
public:
    static constexpr uint32_t kRate = 22050;

    using OutputFactory = std::function<std::unique_ptr<MMX_AudioOutput>()>;
    // The sound output every new player opens; an empty factory restores the
    // computer's default output device.
    static void SetAudioOutputFactory(OutputFactory factory);

    // A player that owns `iterator` (also on failure), opened at 22050 Hz,
    // 16 bits, stereo. Throws what the iterator's Begin or the output's Open
    // throws (QT_Exception).
    static MMX_SoundPlayer* CreateSoundPlayer(MMX_SoundDataIteratorInterface* iterator);

    // Stops the sound first.
    virtual ~MMX_SoundPlayer();
    MMX_SoundPlayer(const MMX_SoundPlayer&) = delete;
    MMX_SoundPlayer& operator=(const MMX_SoundPlayer&) = delete;

    // Both do nothing while scrubbing. Stop returns once the sound has
    // stopped.
    void Play();
    void Stop();
    // False while scrubbing.
    bool IsPlaying() const;
    // Ignored while playing or scrubbing.
    void Seek(float seconds);
    // Seconds: -1 when not playing; while scrubbing, the scrub position;
    // else the time sought plus the time played since.
    float GetCurrentPlayTime() const;

    // Plays a loop of min(loopLength, 3) seconds from `start`, faded in and
    // out, until StopScrubbing; does nothing while playing or scrubbing.
    void StartScrubbing(float start, float loopLength);
    // Moves the loop's start; the loop playing ends early (after a fade-out)
    // and the next one starts there.
    void DoScrubbing(float time);
    void StopScrubbing();

    void StartFrameMode();
    void StopFrameMode();
    // Plays the sound of one frame: consecutive frames queue one behind the
    // other (two at most); any other frame starts at once.
    void DoFrameMode(int frame, float frameRate);

    // For the platform player: `count` frames wanted in, frames written out.
    void FillNextPlayerBuffer(void* buffer, uint32_t& count);
    // Playback ended by itself or was stopped: a player of the table leaves
    // it (and is deleted later, on the thread that next uses the table).
    void NotifSoundStopped();

    // Plays the clip from `startTime` seconds, at most `frameCount` frames
    // of it (-1: to its end), unless the clip's player is playing. Every
    // failure is swallowed: nothing plays.
    static void PlayerStart(MMX_SoundBuffer* buffer, int frameCount, int frameRate, float startTime);
    static void PlayerStop(MMX_SoundBuffer* buffer);
    static bool PlayerIsPlaying(MMX_SoundBuffer* buffer);
    static void PlayerStopAll();

    // The scrub loop: plays `loop length` frames of the iterator with a
    // 400-frame fade at both ends, and can be cut short.
    class LoopFiller
    {
    public:
        LoopFiller(MMX_SoundDataIteratorInterface* iterator, uint32_t loopLength);
        // 16-bit stereo frames; silence where the iterator has none. 0 once
        // the loop has ended.
        uint32_t FillBuffer(int16_t* buffer, uint32_t frames);
        // Ends the loop soon: 4410 frames on when it has just begun, else
        // after a fade-out; never later than it would have ended.
        void Abort();
        // Starts the loop again; after a cut, as a fresh loop.
        void Restart(uint32_t loopLength);

        uint32_t GetLoopLength() const { return m_loopLength; }
        uint32_t GetPosition() const { return m_position; }
        bool IsCutting() const { return m_cutting; }

    private:
        MMX_SoundDataIteratorInterface* m_iterator;
        uint32_t m_loopLength;
        uint32_t m_position = 0;
        uint32_t m_played = 0;
        bool m_cutting = false;
    };

protected:
    // Takes `iterator` over.
    explicit MMX_SoundPlayer(MMX_SoundDataIteratorInterface* iterator);

    virtual void Init_impl() = 0;
    virtual void Play_impl() = 0;
    virtual void Stop_impl() = 0;
    virtual bool IsPlaying_impl() const = 0;
    // Frames played since Play_impl.
    virtual uint64_t GetCurrentSample_impl() const = 0;
    virtual void StartFrameMode_impl() = 0;
    virtual void StopFrameMode_impl() = 0;
    virtual void DoFrameMode_impl(int frame, void* samples, uint32_t count) = 0;

    // The output a new platform player opens, from the installed factory.
    static std::unique_ptr<MMX_AudioOutput> MakeAudioOutput();

private:
    bool IsScrubbing() const;
    void FillNextPlayerBufferForScrubbing(int16_t* buffer, uint32_t count);
    // Deletes the players that left the table by ending on their own.
    static void DeleteFinishedPlayers();

    // The table of the players started by clips, by clip; it owns them.
    static std::map<MMX_SoundBuffer*, MMX_SoundPlayer*>& s_freePlayerList;
    static std::mutex& s_freePlayerListMutex;

    std::unique_ptr<MMX_SoundDataIteratorInterface> m_iterator;
    float m_seekTime = 0.0f;
    std::unique_ptr<LoopFiller> m_scrubState;
    uint32_t m_scrubStart = 0;
    uint32_t m_scrubLoopLength = 0;
    mutable std::mutex m_dataLock;
    std::vector<int16_t> m_frameBuffer;
    int m_lastFrame = INT_MIN;
    bool m_scrubMoved = false;
};

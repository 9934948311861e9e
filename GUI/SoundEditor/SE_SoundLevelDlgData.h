#pragma once

#include "MMX_SoundData.h"
#include "OB_Observable.h"
#include "SE_DataObserverInterface.h"
#include "UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AS_DopeSheetSoundCell;
class AS_SoundCol;
class MMX_EnvelopeDesc;
class MMX_SoundBuffer;
class MMX_SoundBufferDesc;
class PL_DeviceContext;
class QWidget;
struct UT_Point;
struct UT_Size;

// The sound-level editor's model: the working list of one sound level's
// clips while the editor is open, the editor's view state (zoom, selected
// clip, playback range, scrubbing) and every rule that keeps the clips in
// order and apart. It edits the caller's list in place and owns nothing of
// it. Like the edit command that holds the list, the list owns the buffers
// of its clips: a clip imported here holds a buffer that is the list's, and
// erasing a clip deletes a buffer its clip does not own.
//
// Clip frames count from 0 with an exclusive stop frame; the playback range
// counts from 1, as the level pane's pointer does. A clip index outside the
// list raises std::out_of_range: callers pass only indices they checked
// (HasClip) or the selection.
class SE_SoundLevelDlgData
    : public OB_Observable<SE_DataObserverInterface, const SE_UpdateData, &SE_DataObserverInterface::OnUpdateSoundData>
{
public:
    // Unbound: no clips, frame rate 0, until SetPars.
    SE_SoundLevelDlgData();
    SE_SoundLevelDlgData(
        std::vector<AS_DopeSheetSoundCell>* clips, bool& streamed, int32_t frameRate, uint32_t soundColour);
    ~SE_SoundLevelDlgData() override;
    SE_SoundLevelDlgData(const SE_SoundLevelDlgData&) = delete;
    SE_SoundLevelDlgData& operator=(const SE_SoundLevelDlgData&) = delete;

    void SetPars(std::vector<AS_DopeSheetSoundCell>* clips, bool& streamed, int32_t frameRate, uint32_t soundColour);

    // Queries.
    int GetNbOfBuffer() const;
    bool HasClip(int index) const { return index >= 0 && index < GetNbOfBuffer(); }
    MMX_SoundBuffer* GetSoundBuffer(int index) const;
    bool GetSoundFormat(int index, MMX_SoundData::SoundFormat& format) const;
    void GetFileName(int index, UT_String& name) const;
    int32_t GetStartFrame(int index) const;
    int32_t GetStopFrame(int index) const;
    float GetStartTime(int index) const;
    float GetStopTime(int index) const;
    float GetVolume(int index) const;
    int32_t GetLooping(int index) const;
    // True when the envelope holds a point.
    bool GetEnvelope(int index, MMX_EnvelopeDesc& envelope) const;
    int32_t GetFirstStartFrame() const;
    int32_t GetLastStopFrame() const;
    uint32_t GetZarvexSoundColor() const { return m_soundColour; }
    int32_t GetFrameRate() const { return m_frameRate; }
    int GetSelection() const { return m_selection; }
    bool ScrubbingEnabled() const { return m_scrubbing; }
    bool Streamed() const { return m_streamed && *m_streamed; }
    float GetZoomFactor() const { return m_zoom; }
    // 948 x zoom + 12: 960 at full zoom, 12 at none.
    float GetPixelPerSecond() const;
    // 0 without a frame rate.
    float GetPixelPerFrame() const;
    void GetRange(float& start, float& end) const;
    void GetPlaybackRangeSelection(int32_t& start, int32_t& end) const;

    // The value the matching setter would store; nothing changes.
    int32_t ClipStartFrame(int index, int32_t frame) const;
    int32_t ClipStopFrame(int index, int32_t frame) const;
    float ClipStartTime(int index, float time) const;
    float ClipStopTime(int index, float time) const;

    // A frame at 0 or after that no clip covers.
    bool InsertIsOK(int32_t frame) const;
    bool LipSyncExistAtFrame(int32_t frame) const;
    // Shape 1 to 7 for A to G, 8 for X; false where no clip with shapes
    // covers the frame.
    bool GetLipSyncInfo(int32_t frame, UT_String& name, int& shape) const;

    // Changes; the notice each sends is in SE_UpdateData.
    void SetSelection(int index);
    void SetZoomFactor(float zoom);
    // start = max(1, start), end = max(requested start + 1, end).
    void SetRange(float start, float end);
    void SetScrubbing(bool enabled) { m_scrubbing = enabled; }
    void SetStreamed(bool streamed);
    // One edge of a clip in frames; the playback range follows the edge.
    void SetStartFrame(int index, int32_t frame);
    void SetStopFrame(int index, int32_t frame);
    void SetStartTime(int index, float time);
    void SetStopTime(int index, float time);
    // Moves the played window of the sound as a whole, kept inside the sound.
    void SetStartTimeStopTime(int index, float start, float stop);
    void SetVolume(int index, float volume);
    void SetEnvelope(int index, const MMX_EnvelopeDesc& envelope);
    // Capped so that all passes stay within 24000 s; more passes lengthen
    // the clip up to the next clip.
    void SetLooping(int index, int32_t loops);
    void SetSoundDesc(int index, const MMX_SoundBufferDesc& desc);
    // Clip index -> requested start frame, for the clips that move. A move
    // that would make clips overlap is refused whole; indices outside the
    // list are ignored.
    void MoveSounds(const std::map<int, int32_t>& newStarts);
    // Asks for a sound file and inserts it as a clip at `frame`, in front of
    // the next clip and cut at its start. A file that cannot be read gives
    // one message and no clip.
    void ImportSoundBuffer(int32_t frame, QWidget* parent);
    void EraseSoundBuffer(int index);
    // Marks the shape as the user's own for the clip covering `frame`.
    void SetLipSyncInfo(int32_t frame, int shape);
    // Analyses the clip's speech under a progress window over `parent`.
    void ComputeLipSync(int index, QWidget* parent);
    // The clips as one collection to play the whole level; kept until clips
    // are inserted or removed.
    AS_SoundCol* InitLevelPlayBack();
    // The clip's waveform from `from` to `to` seconds of its sound in the
    // rectangle at `origin` of `size`.
    void DrawWave(int index, PL_DeviceContext& dc, float pixelsPerSecond, const UT_Point& origin, const UT_Size& size,
        float from, float to, uint32_t colour, bool twoChannels) const;

private:
    AS_DopeSheetSoundCell& Clip(int index) const;
    MMX_SoundBufferDesc Properties(int index) const;
    void Store(int index, const MMX_SoundBufferDesc& desc);
    // The sound's length in seconds; the clip's out point while the sound's
    // format is unknown.
    float Duration(int index) const;
    int ClipAt(int32_t frame) const;
    void Notify(uint32_t bits);
    // The range markers when one clip goes from [oldStart, oldStop) to
    // [newStart, newStop).
    void CalculateNewRange(
        float& start, float& end, int64_t oldStart, int64_t oldStop, int64_t newStart, int64_t newStop) const;
    // A file the user chose, read and inserted; false after one message when
    // it cannot be used.
    bool ImportFile(const PL_FileSpec& file, int32_t frame, QWidget* parent);

    std::vector<AS_DopeSheetSoundCell>* m_clips = nullptr;
    std::unique_ptr<AS_SoundCol> m_levelPlayBack;
    bool* m_streamed = nullptr;
    uint32_t m_soundColour = 0;
    int32_t m_frameRate = 0;
    float m_zoom = 1.0f;
    int m_selection = -1;
    float m_rangeStart = 0.0f;
    float m_rangeEnd = 0.0f;
    bool m_scrubbing = false;
};

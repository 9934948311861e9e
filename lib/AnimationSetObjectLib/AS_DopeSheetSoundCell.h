#pragma once

#include "MMX_SoundBufferDesc.h"
#include "SmPtr.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CPersistentStore;
class MMX_SoundBuffer;
class MMX_SoundData;

// One sound clip of a sound level: a sound buffer (the shared sound and the
// clip's timing: in and out points, start and stop frame, loops, volume,
// envelope) and the clip's lip-sync: one mouth shape and one shape name per
// frame from the start frame (1 to 7 for A to G, 8 for X, 0 none yet),
// whether the shapes are a complete unedited result, and whether the
// exposure sheet shows the clip as mouth shapes. The clip covers the frames
// start frame to stop frame - 1.
//
// Who deletes the buffer depends on how the cell got it, and
// OwnsSoundBuffer() tells which:
// - A raw buffer (the constructor or SetSoundBuffer taking MMX_SoundBuffer*)
//   stays its caller's, and so does the new buffer of a clone made by Clone:
//   the cell and its copies only point at it, and whoever handed it in (or
//   asked for the clone) deletes it after the last cell that uses it.
// - A buffer handed over as std::unique_ptr, made by reading the cell from a
//   store, or taken over with TakeOverSoundBuffer is the cell's: copies of
//   the cell share it (a change of timing through one copy shows in all),
//   and it is deleted with the last of them, whatever the order in which the
//   level, its undo snapshots and other copies go. Nobody deletes such a
//   buffer by hand.
// Copying or assigning a cell shares the buffer either way.
class AS_DopeSheetSoundCell
{
public:
    AS_DopeSheetSoundCell();
    // Uses the caller's buffer (may be null); the cell never deletes it.
    explicit AS_DopeSheetSoundCell(MMX_SoundBuffer* buffer);
    // Takes the buffer over (may be null).
    explicit AS_DopeSheetSoundCell(std::unique_ptr<MMX_SoundBuffer> buffer);
    explicit AS_DopeSheetSoundCell(std::nullptr_t) { }
    ~AS_DopeSheetSoundCell();
    AS_DopeSheetSoundCell(const AS_DopeSheetSoundCell&);
    AS_DopeSheetSoundCell& operator=(const AS_DopeSheetSoundCell&);
    AS_DopeSheetSoundCell(AS_DopeSheetSoundCell&&) noexcept;
    AS_DopeSheetSoundCell& operator=(AS_DopeSheetSoundCell&&) noexcept;

    // A copy with a new buffer of its own, which is the caller's to delete
    // (or to hand to TakeOverSoundBuffer).
    void Clone(AS_DopeSheetSoundCell& target) const;

    MMX_SoundBuffer* GetSoundBuffer() const { return m_buffer; }
    bool OwnsSoundBuffer() const { return m_buffer && m_owner; }
    // Uses the caller's buffer, which the cell never deletes. A previous
    // buffer of the cell's own goes when no other copy holds it.
    void SetSoundBuffer(MMX_SoundBuffer* buffer);
    // Takes the buffer over; a previous buffer of the cell's own goes when
    // no other copy holds it.
    void SetSoundBuffer(std::unique_ptr<MMX_SoundBuffer> buffer);
    void SetSoundBuffer(std::nullptr_t) { SetSoundBuffer(static_cast<MMX_SoundBuffer*>(nullptr)); }
    // Makes a caller's buffer the cell's, for a holder that was given its
    // ownership with the cell (a sound level given a list of cells). Copies
    // made before keep only pointing at it.
    void TakeOverSoundBuffer();
    // Empty without a buffer.
    UT_SharedPtr<MMX_SoundData> GetSoundData() const;
    // False without a buffer; else copies the timing when `desc` is given.
    bool GetProperties(MMX_SoundBufferDesc* desc) const;
    // 0 without a buffer.
    uint32_t GetStartFrame() const;
    uint32_t GetStopFrame() const;
    // Whether the clip plays once: a looping clip is edited only as a whole.
    bool IsEditable() const;
    // Orders by start frame.
    bool operator<(const AS_DopeSheetSoundCell& other) const { return GetStartFrame() < other.GetStartFrame(); }

    bool InLipSyncMode() const { return m_lipSyncShown; }
    void SetLipSyncMode(bool shown) { m_lipSyncShown = shown; }
    bool LipSyncInfoExist() const { return !m_shapes.empty(); }
    // Valid and covering every frame of the clip.
    bool LipSyncIsValid() const;
    // The shape (a missing one, 0, reads as 8) and name of a frame with a
    // stored shape; false for other frames, with the name emptied.
    bool GetLipSyncInfo(int32_t frame, int& shape, UT_String& name) const;
    // The stored code of a frame, 0 when none.
    int GetLipSyncInfo(int32_t frame) const;
    const std::vector<uint8_t>& GetLipSyncCodes() const { return m_shapes; }
    const std::vector<UT_String>& GetLipSyncNames() const { return m_names; }

    // Frames outside the clip are ignored.
    void SetLipSyncInfo(int32_t frame, int shape, bool invalidate);
    void SetLipSyncInfo(int32_t frame, const UT_String& name);
    void ClearLipSync(bool valid);
    void ValidateLipSync();

    // New timing; a moved in point shifts the lip-sync lists with the sound.
    // False without a buffer.
    bool SetProperties(const MMX_SoundBufferDesc* desc);
    void TrimFrameAtStart(int32_t count);
    void TrimFrameAtEnd(int32_t count);

    // The exposure-sheet text of a frame: the sound's name on the first frame
    // (with " xN" for N loops) and where a loop starts again, then a blank
    // and the frame's number in the sound.
    UT_String GetExposureSymbole(uint32_t frame, int frameRate) const;
    // The cell's weight in the undo history.
    uint32_t GetSize() const;

    // A cell whose sound could not be found when it was read keeps the name
    // and timing it was stored with, so that storing it again loses nothing.
    const UT_String& GetMissingSoundName() const { return m_missingName; }

    friend CPersistentStore& operator<<(CPersistentStore& store, const AS_DopeSheetSoundCell& cell);
    friend CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetSoundCell& cell);
    friend void AS_LoadSoundCells(CPersistentStore& store, std::vector<AS_DopeSheetSoundCell>& cells);

private:
    // Index of `frame` in the lists when the clip covers it, else -1.
    int64_t FrameIndex(int32_t frame) const;

    // Sets the buffer; the cell's own when `owned`.
    void Attach(MMX_SoundBuffer* buffer, bool owned);

    MMX_SoundBuffer* m_buffer = nullptr;
    // Holds m_buffer when the buffer is the cell's; empty otherwise.
    SmPtr<MMX_SoundBuffer> m_owner;
    std::vector<uint8_t> m_shapes;
    std::vector<UT_String> m_names;
    bool m_lipSyncValid = false;
    bool m_lipSyncShown = false;
    UT_String m_missingName;
    MMX_SoundBufferDesc m_missingDesc;
};

// A list of cells: a 32-bit count, then the cells. Reading bounds the count
// by the bytes left.
void AS_StoreSoundCells(CPersistentStore& store, const std::vector<AS_DopeSheetSoundCell>& cells);
void AS_LoadSoundCells(CPersistentStore& store, std::vector<AS_DopeSheetSoundCell>& cells);
// Sound bytes a record carries, `length` of them, brought into the project's
// sounds under `name` (null without an open project). They are read in
// pieces, so that a false length in a stream that cannot tell its size never
// forces one huge allocation; a length above the largest sound is
// unexpected data.
UT_SharedPtr<MMX_SoundData> AS_ReadCarriedSound(CPersistentStore& store, uint32_t length, const UT_String& name);

#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "MMX_SoundBufferDesc.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class MMX_SoundData;
class PL_FileSpec;

// The commands on the clips of the sound level under a cell iterator's
// current cell. Each re-binds its iterator before undo and redo and tells
// the views (cells changed) only when its notify flag is set.

// Puts a clip into the sound level: at a frame, or exactly as a description
// says. It keeps the sound's name and encoded bytes, not the sound, and
// recreates the sound from them when it runs.
class DC_ImportSoundCommand : public DC_Command
{
public:
    DC_ImportSoundCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, int frame,
        MMX_SoundData* sound, MMX_SoundBufferDesc* description, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, without a sound level, without
    // bytes, or when the clip cannot be placed.
    UT_Command* Execute() override;
    uint32_t GetSize() override { return 152; }
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    int m_frame;
    UT_String m_name;
    std::unique_ptr<unsigned char[]> m_bytes;
    uint32_t m_length = 0;
    MMX_SoundBufferDesc m_description;
    bool m_hasDescription;
};

// Takes out the clip that covers a frame; the reverse puts it back with its
// sound and description.
class DC_RemoveSoundCommand : public DC_Command
{
public:
    DC_RemoveSoundCommand(
        CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, int frame, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, without a sound level or a clip
    // at the frame.
    UT_Command* Execute() override;
    uint32_t GetSize() override { return 4; }
    void RestoreContext() override;
    UT_Command* GetReverseCommand();

private:
    AS_CellIterator m_iterator;
    int m_frame;
};

// Moves every clip starting within [firstStart, lastStart] by an amount.
class DC_ShiftSoundCommand : public DC_Command
{
public:
    DC_ShiftSoundCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, int64_t amount,
        int64_t firstStart, int64_t lastStart, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, without a sound level.
    UT_Command* Execute() override;
    uint32_t GetSize() override { return 4; }
    void RestoreContext() override;
    UT_Command* GetReverseCommand();

private:
    AS_CellIterator m_iterator;
    int64_t m_amount;
    int64_t m_firstStart;
    int64_t m_lastStart;
};

// Imports a sound file as a clip at the iterator's current frame at once;
// the reverse for the caller to file, or null.
UT_Command* DC_ImportSoundFile(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const PL_FileSpec& file, const AS_DopeSheetId& scene);

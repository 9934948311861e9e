/*
 * Adds, removes and shifts clips on a sound level, with commands that build each other as
 * reverses. An import returns a removal, a removal returns an import carrying the clip's bytes and
 * description, and a shift returns the opposite shift. In each Execute the reverse is prepared
 * before the level changes, because afterwards the old state could no longer be read.
 * DC_ImportSoundFile does the import directly and gives back just the removal.
 */
#include "DC_ImportSoundCommand.h"

#include "AS_DopeSheetObservable.h"
#include "AS_SoundFileManager.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"
#include "MMX_SoundData.h"
#include "MMX_SoundPlayer.h"

#include <cstring>

namespace {

void NotifyCells(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator)
{
    if (notify)
        set->GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, iterator);
}

} // namespace

DC_ImportSoundCommand::DC_ImportSoundCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    int frame, MMX_SoundData* sound, MMX_SoundBufferDesc* description, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_frame(frame)
    , m_hasDescription(description != nullptr)
{
    if (description)
        m_description = *description;
    // Without a sound, or with an empty one, m_bytes stays null and Execute later reports that
    // nothing changed. The bytes are copied, so the command does not depend on the caller's sound
    // staying alive.
    if (!sound)
        return;
    m_name = sound->GetName();
    uint32_t length = 0;
    const unsigned char* bytes = sound->GetSoundDataPtr(length);
    if (!bytes || length == 0)
        return;
    m_bytes = std::make_unique<unsigned char[]>(length);
    std::memcpy(m_bytes.get(), bytes, length);
    m_length = length;
}

UT_Command* DC_ImportSoundCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    if (!level || !m_bytes)
        return NothingChanged();
    AS_SoundFileManager* sounds = AS_SoundFileManager::GetInstance();
    UT_SharedPtr<MMX_SoundData> sound = sounds ? sounds->CreateWithPtr(m_name, m_bytes.get(), m_length) : nullptr;
    if (!sound)
        return NothingChanged();
    // The reverse takes out the clip placed here: at its own start frame,
    // wherever the iterator's current cell is.
    const int start = m_hasDescription ? int(m_description.m_startFrame) : m_frame;
    // With a description starting at frame 12 and m_frame at 30, the removal is aimed at 12. If
    // the import then fails, the unique_ptr frees this unused reverse.
    auto reverse = std::make_unique<DC_RemoveSoundCommand>(m_animationSet, m_notify, m_iterator, start, GetSceneId());
    const int32_t placed = m_hasDescription ? level->Import(sound, m_description) : level->Import(sound, m_frame);
    // A result of zero or less means the clip was not placed, so there is nothing to reverse or to
    // tell the views.
    if (placed <= 0)
        return NothingChanged();
    NotifyCells(m_animationSet, m_notify, m_iterator);
    return reverse.release();
}

void DC_ImportSoundCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_RemoveSoundCommand::DC_RemoveSoundCommand(
    CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, int frame, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_frame(frame)
{ }

// Needs a sound level and a clip covering m_frame, which Execute checks first. It must run before
// the removal, as it reads the clip's start, sound and description from the level. The import
// copies the description and bytes in its constructor, so passing pointers to locals is fine.
UT_Command* DC_RemoveSoundCommand::GetReverseCommand()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    const int32_t start = level->FindSoundStartFrame(m_frame);
    UT_SharedPtr<MMX_SoundData> sound = level->GetSoundData(start);
    MMX_SoundBufferDesc description;
    level->GetSoundDesc(m_frame, description);
    return new DC_ImportSoundCommand(
        m_animationSet, m_notify, m_iterator, start, sound.Get(), &description, GetSceneId());
}

UT_Command* DC_RemoveSoundCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    if (!level || !level->GetSoundCellAt(m_frame))
        return NothingChanged();
    std::unique_ptr<UT_Command> reverse(GetReverseCommand());
    // m_frame may lie anywhere inside the clip; the lookup turns it into the start frame that
    // Remove is given.
    level->Remove(level->FindSoundStartFrame(m_frame));
    NotifyCells(m_animationSet, m_notify, m_iterator);
    return reverse.release();
}

void DC_RemoveSoundCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_ShiftSoundCommand::DC_ShiftSoundCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    int64_t amount, int64_t firstStart, int64_t lastStart, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_amount(amount)
    , m_firstStart(firstStart)
    , m_lastStart(lastStart)
{ }

// The range moves along with the clips. Shifting starts 10 to 20 by 5 puts them at 15 to 25, so
// the reverse shifts 15 to 25 by -5.
UT_Command* DC_ShiftSoundCommand::GetReverseCommand()
{
    return new DC_ShiftSoundCommand(
        m_animationSet, m_notify, m_iterator, -m_amount, m_firstStart + m_amount, m_lastStart + m_amount, GetSceneId());
}

UT_Command* DC_ShiftSoundCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    if (!level)
        return NothingChanged();
    std::unique_ptr<UT_Command> reverse(GetReverseCommand());
    // The 64-bit values are narrowed to 32 bits here, so frames and amount have to fit in int32_t.
    level->MoveAllSoundCellAfterFrame(int32_t(m_firstStart), int32_t(m_lastStart), int32_t(m_amount));
    MMX_SoundPlayer::PlayerStopAll();
    NotifyCells(m_animationSet, m_notify, m_iterator);
    return reverse.release();
}

void DC_ShiftSoundCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// The frame passed to the reverse is where the clip was placed, which is enough for the removal to
// find it. Null means there was no sound level or the import failed, and the views are then not
// told.
UT_Command* DC_ImportSoundFile(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const PL_FileSpec& file, const AS_DopeSheetId& scene)
{
    AS_SoundLevel* level = iterator.GetCurrentSoundLevelPtr();
    const int frame = iterator.GetCurrentFrame();
    if (!level || level->Import(file, frame) <= 0)
        return nullptr;
    NotifyCells(set, notify, iterator);
    return new DC_RemoveSoundCommand(set, notify, iterator, frame, scene);
}

/*
 * Undoable edits to the lip-sync of a sound clip: its display, a frame's name, a frame's shape and
 * the full computation. Each Execute finds the sound level and clip again through its stored
 * iterator, builds the reverse before changing anything, applies the edit and notifies. The
 * commands differ in where the old state comes from: the caller, the constructor or the clip at
 * execution.
 */
#include "DC_ShowHideLipSyncCommand.h"

#include "AS_DopeSheetObservable.h"
#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"

namespace {

void NotifyLipSync(CAnimationSetObj* set, bool notify, CDopeSheetObj* scene, AS_SoundLevel* level)
{
    if (notify)
        set->GetDopeSheetNotifProxy().NotifyLevel(nullptr, AS_DopeSheetUpdateData::kLipSyncChanged, scene, level);
}

} // namespace

DC_ShowHideLipSyncCommand::DC_ShowHideLipSyncCommand(CAnimationSetObj* set, bool notify,
    const AS_CellIterator& iterator, CLipSyncProgressCallBack* progress, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_progress(progress)
{ }

UT_Command* DC_ShowHideLipSyncCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    const int32_t frame = m_iterator.GetCurrentFrame();
    AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(frame) : nullptr;
    if (!cell)
        return NothingChanged();
    // The reverse gets no progress callback because it never reaches SetActiveLipSync; the mode
    // recorded next decides what it does. The callback therefore has to stay alive only until the
    // original command has run.
    auto reverse
        = std::make_unique<DC_ShowHideLipSyncCommand>(m_animationSet, m_notify, m_iterator, nullptr, GetSceneId());
    reverse->m_restoreShown = cell->InLipSyncMode();
    // This tests whether a mode was recorded, not whether it is true. Hiding a shown clip records
    // true, so undo shows it; that undo records false, so redo hides it through this same branch.
    if (m_restoreShown)
        cell->SetLipSyncMode(*m_restoreShown);
    else
        level->SetActiveLipSync(frame, m_progress);
    NotifyLipSync(m_animationSet, m_notify, GetScene(), level);
    return reverse.release();
}

void DC_ShowHideLipSyncCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_SetLipSyncNameCommand::DC_SetLipSyncNameCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const UT_String& oldName, const UT_String& newName, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_oldName(oldName)
    , m_newName(newName)
{ }

UT_Command* DC_SetLipSyncNameCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    if (!level || !level->GetSoundCellAt(m_iterator.GetCurrentFrame()))
        return NothingChanged();
    // The names trade places, so undoing a change from "a" to "b" writes "a". The old name is the
    // one the caller supplied and is not checked against the clip, so callers must pass the name
    // the frame really has.
    auto reverse = std::make_unique<DC_SetLipSyncNameCommand>(
        m_animationSet, m_notify, m_iterator, m_newName, m_oldName, GetSceneId());
    level->SetLipSyncName(m_iterator.GetCurrentFrame(), m_newName);
    NotifyLipSync(m_animationSet, m_notify, GetScene(), level);
    return reverse.release();
}

uint32_t DC_SetLipSyncNameCommand::GetSize()
{
    return uint32_t(m_oldName.size() + m_newName.size() + 6);
}

void DC_SetLipSyncNameCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_SetLipSyncUserInfoCommand::DC_SetLipSyncUserInfoCommand(CAnimationSetObj* set, bool notify,
    const AS_CellIterator& iterator, int shape, bool validate, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_oldShape(shape)
    , m_shape(shape)
    , m_wasValid(validate)
    , m_validate(validate)
{
    // The present shape and validity replace the fallback values from the initialiser list. They
    // are taken here and not in Execute, so undo returns to the state at construction even if the
    // frame changed before the command ran.
    if (const AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr()) {
        m_oldShape = level->GetLipSyncInfo(m_iterator.GetCurrentFrame());
        m_wasValid = level->IsLipSyncValid(m_iterator.GetCurrentFrame());
    }
}

UT_Command* DC_SetLipSyncUserInfoCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    if (!level || !level->GetSoundCellAt(m_iterator.GetCurrentFrame()))
        return NothingChanged();
    // Must precede the edit, since the reverse's constructor reads the current shape and validity
    // for its own undo. It validates the clip only if the clip was valid when this command was
    // constructed.
    auto reverse = std::make_unique<DC_SetLipSyncUserInfoCommand>(
        m_animationSet, m_notify, m_iterator, m_oldShape, m_wasValid, GetSceneId());
    const int32_t frame = m_iterator.GetCurrentFrame();
    level->SetLipSyncInfo(frame, m_shape);
    if (m_validate)
        level->ValidateLipSync(frame);
    NotifyLipSync(m_animationSet, m_notify, GetScene(), level);
    return reverse.release();
}

void DC_SetLipSyncUserInfoCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_RecomputeLipSyncCommand::DC_RecomputeLipSyncCommand(CAnimationSetObj* set, bool notify,
    const AS_CellIterator& iterator, const AS_DopeSheetId& scene, CLipSyncProgressCallBack* progress)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_progress(progress)
{
    // Without a clip the records stay empty and the validity stays false; Execute refuses to run
    // in that case too unless a clip has appeared since.
    const AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    const AS_DopeSheetSoundCell* cell = level ? level->GetSoundCellAt(m_iterator.GetCurrentFrame()) : nullptr;
    if (!cell)
        return;
    // The codes and names as the clip holds them, so that undo gives back
    // exactly what was there, frames without a shape included.
    m_shapes = cell->GetLipSyncCodes();
    m_names = cell->GetLipSyncNames();
    m_valid = cell->LipSyncIsValid();
}

UT_Command* DC_RecomputeLipSyncCommand::Execute()
{
    AS_SoundLevel* level = m_iterator.GetCurrentSoundLevelPtr();
    if (!level || !level->GetSoundCellAt(m_iterator.GetCurrentFrame()))
        return NothingChanged();
    // Constructing the reverse is what saves the clip's present lip-sync, so it has to happen
    // before the computation or the clearing below.
    auto reverse
        = std::make_unique<DC_RecomputeLipSyncCommand>(m_animationSet, m_notify, m_iterator, GetSceneId(), m_progress);
    // The reverse replays its records instead of computing. Its own reverse is also marked this
    // way, so redo puts back the computed shapes and names without running the recogniser a second
    // time.
    reverse->m_compute = false;
    const int32_t current = m_iterator.GetCurrentFrame();
    if (m_compute) {
        level->ComputeLipSync(current, m_progress);
    } else if (AS_DopeSheetSoundCell* cell = level->GetSoundCellAt(current)) {
        // The clip is cleared first, then refilled from the records. Entry i belongs to the frame
        // i after the clip's start: with a start of 12, entry 2 goes to frame 14. Shapes and names
        // are looped over separately, each to its own length.
        cell->ClearLipSync(m_valid);
        const int32_t start = int32_t(cell->GetStartFrame());
        for (size_t i = 0; i < m_shapes.size(); ++i)
            cell->SetLipSyncInfo(start + int32_t(i), m_shapes[i], false);
        for (size_t i = 0; i < m_names.size(); ++i)
            cell->SetLipSyncInfo(start + int32_t(i), m_names[i]);
    }
    NotifyLipSync(m_animationSet, m_notify, GetScene(), level);
    return reverse.release();
}

uint32_t DC_RecomputeLipSyncCommand::GetSize()
{
    // Counts one per shape and one per name, whatever the length of the name, plus 4: 24 shapes
    // and 24 names give 52.
    return uint32_t(m_shapes.size() + m_names.size() + 4);
}

void DC_RecomputeLipSyncCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

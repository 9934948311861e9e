/*
 * Makes small undoable edits to drawing locks, drawing names, notes and media sequences. A run
 * looks its target up, takes the old state, writes the new one and hands back a command that goes
 * the other way, so undo and redo are the same Execute code run in turn. The old state has to be
 * taken before the write, since nothing else keeps it. With no target, the lock, rename and
 * element note commands report that nothing changed, while the cell note and media commands still
 * return a reverse.
 */
#include "DC_LockDrawingCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_DrawingSelection.h"

#include <algorithm>
#include <memory>

DC_LockDrawingCommand::DC_LockDrawingCommand(
    CAnimationSetObj* set, bool notify, bool lock, AS_CellIterator iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_lock(lock)
{ }

// Rebuilds the drawing selection from the iterator on each run, then narrows it by m_only when
// this command is itself a reverse. With A unlocked and B locked, a locking run switches A alone
// and its reverse carries the list {A}, so unlocking passes over B.
UT_Command* DC_LockDrawingCommand::Execute()
{
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(m_iterator, false);
    std::vector<AS_DrawingKey> switched;
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        if (m_only && std::find(m_only->begin(), m_only->end(), it->m_key) == m_only->end())
            continue;
        CDopeSheetObj* scene = m_animationSet->GetDopeSheet(it->m_key.m_sceneId);
        auto* level
            = scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtrForCommonId(it->m_key.m_levelId)) : nullptr;
        const DopeSheetDrawingId id(it->m_key.m_drawingId);
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(id) : nullptr;
        // Drawings already in the wanted state must not reach the switched list, or the reverse
        // would change them too.
        if (!drawing || drawing->IsDrawingLocked() == m_lock)
            continue;
        level->LockDrawing(id, m_lock);
        // The list is still empty at the first drawing switched, so a run sends a single notice,
        // carrying that drawing's key, however many follow.
        if (m_notify && switched.empty()) {
            AS_GlobalCellIteratorObservable().CopySelection(m_iterator);
            Notices().NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::kDrawingLockChanged, it->m_key,
                m_iterator.GetDopeSheet(), level, drawing);
        }
        switched.push_back(it->m_key);
    }
    if (switched.empty())
        return NothingChanged();
    auto reverse = std::make_unique<DC_LockDrawingCommand>(m_animationSet, m_notify, !m_lock, m_iterator, GetSceneId());
    // The list is moved out here, so the emptiness test has to come before this line.
    reverse->m_only = std::move(switched);
    return reverse.release();
}

void DC_LockDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_RenameDrawingCommand::DC_RenameDrawingCommand(CAnimationSetObj* set, bool notify, AS_DopeSheetId drawingScene,
    DopeSheetLevelId level, DopeSheetDrawingId drawing, const UT_String& name, const AS_CellIterator& iterator,
    const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_name(name)
    , m_drawing(drawing)
    , m_level(level)
    , m_drawingScene(drawingScene)
{ }

// The level is found by its own id here, whereas the lock command goes by the common level id held
// in a drawing key.
UT_Command* DC_RenameDrawingCommand::Execute()
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetDopeSheet(m_drawingScene) : nullptr;
    auto* level = scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(m_level)) : nullptr;
    AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(m_drawing) : nullptr;
    if (!drawing)
        return NothingChanged();
    // A copy of the suffix, taken before Rename replaces it; the reverse feeds it back through the
    // same Rename call.
    const UT_String previous = drawing->GetNameSuffix();
    drawing->Rename(m_name);
    auto reverse = std::make_unique<DC_RenameDrawingCommand>(
        m_animationSet, m_notify, m_drawingScene, m_level, m_drawing, previous, m_iterator, GetSceneId());
    if (m_notify) {
        AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        // The global selection is replaced only when it is on the drawing's scene; a rename in
        // another scene leaves it alone.
        if (global.GetDopeSheet() == scene)
            global.CopySelection(m_iterator);
        // Drawing keys carry the common level id, not m_level, so the key is built from the level
        // found.
        const AS_DrawingKey key {m_drawingScene, level->GetCommonLevelId(), m_drawing};
        Notices().NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::kDrawingRenamed, key, scene, level, drawing);
    }
    return reverse.release();
}

void DC_RenameDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_ModifyCellNoteCommand::DC_ModifyCellNoteCommand(
    CAnimationSetObj* set, const UT_String& note, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, true, scene)
    , m_note(note)
    , m_iterator(iterator)
{ }

// Without a drawing level or with a negative frame nothing is written or notified, and the
// returned command carries an empty note.
UT_Command* DC_ModifyCellNoteCommand::Execute()
{
    UT_String previous;
    AS_DrawingLevelObj* level = m_iterator.GetCurrentDrawingLevelPtr();
    const int frame = m_iterator.GetCurrentFrame();
    if (level && frame >= 0) {
        previous = level->GetCellAnnotation(frame);
        level->SetCellAnnotation(frame, m_note);
        AS_GlobalCellIteratorObservable().CopySelection(m_iterator);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellNoteChanged, m_iterator);
    }
    return new DC_ModifyCellNoteCommand(m_animationSet, previous, m_iterator, GetSceneId());
}

void DC_ModifyCellNoteCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_ModifyElementNoteCommand::DC_ModifyElementNoteCommand(
    CAnimationSetObj* set, const UT_String& note, DopeSheetLevelId level, const AS_DopeSheetId& scene)
    : DC_Command(set, true, scene)
    , m_note(note)
    , m_level(level)
{ }

UT_Command* DC_ModifyElementNoteCommand::Execute()
{
    // The scene and level are looked up by id on every run, so no iterator is kept and the base
    // context restore is enough.
    CDopeSheetObj* scene = GetScene();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_level) : nullptr;
    if (!level)
        return NothingChanged();
    const UT_String previous = level->GetAnnotation();
    level->SetAnnotation(m_note);
    Notices().NotifyLevel(nullptr, AS_DopeSheetUpdateData::kElementNoteChanged, scene, level);
    return new DC_ModifyElementNoteCommand(m_animationSet, previous, m_level, GetSceneId());
}

DC_MediaCommand::DC_MediaCommand(
    CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
{
    // The constructor is the snapshot: it copies the sequences of the current level, and the list
    // stays empty when that level is no media link.
    if (const AS_MediaLinkLevelObj* level = m_iterator.GetCurrentMediaLinkLevelPtr())
        m_sequences = level->GetSequences();
}

DC_MediaCommand::~DC_MediaCommand() = default;

UT_Command* DC_MediaCommand::Execute()
{
    // Constructing the reverse captures the present sequences, so it must happen before
    // SetSequences overwrites them.
    auto reverse = std::make_unique<DC_MediaCommand>(m_animationSet, m_notify, m_iterator, GetSceneId());
    if (AS_MediaLinkLevelObj* level = m_iterator.GetCurrentMediaLinkLevelPtr()) {
        level->SetSequences(m_sequences);
        // The cell column is rebuilt after the new sequences are in and before observers are told
        // that cells changed.
        level->BuildCellCol();
        if (m_notify)
            Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_iterator);
    }
    return reverse.release();
}

void DC_MediaCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

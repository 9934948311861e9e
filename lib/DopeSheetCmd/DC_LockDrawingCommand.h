#pragma once

#include "AS_CellIterator.h"
#include "AS_DrawingKey.h"
#include "AS_MediaLinkLevelObj.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <optional>
#include <vector>

// Small commands that change an attribute of drawings, cells or levels
// without touching exposures. Each returns a command of its own class built
// from the value it replaces.

// Locks or unlocks the drawings shown in the iterator's selected cells. The
// reverse switches back only the drawings it switched, so a drawing that was
// locked already stays locked on undo.
class DC_LockDrawingCommand : public DC_Command
{
public:
    DC_LockDrawingCommand(
        CAnimationSetObj* set, bool notify, bool lock, AS_CellIterator iterator, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, when no drawing changes.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    bool m_lock;
    // Set on a reverse: the drawings it may switch.
    std::optional<std::vector<AS_DrawingKey>> m_only;
};

// Renames one drawing (its file follows its name).
class DC_RenameDrawingCommand : public DC_Command
{
public:
    DC_RenameDrawingCommand(CAnimationSetObj* set, bool notify, AS_DopeSheetId drawingScene, DopeSheetLevelId level,
        DopeSheetDrawingId drawing, const UT_String& name, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, when the drawing is gone.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    UT_String m_name;
    DopeSheetDrawingId m_drawing;
    DopeSheetLevelId m_level;
    AS_DopeSheetId m_drawingScene;
};

// Sets the note of the cell at the iterator's current cell (drawing levels
// only); always notifies.
class DC_ModifyCellNoteCommand : public DC_Command
{
public:
    DC_ModifyCellNoteCommand(
        CAnimationSetObj* set, const UT_String& note, const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    UT_String m_note;
    AS_CellIterator m_iterator;
};

// Sets the note of a level; always notifies.
class DC_ModifyElementNoteCommand : public DC_Command
{
public:
    DC_ModifyElementNoteCommand(
        CAnimationSetObj* set, const UT_String& note, DopeSheetLevelId level, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, when the level is gone.
    UT_Command* Execute() override;

private:
    UT_String m_note;
    DopeSheetLevelId m_level;
};

// The media sequences of the iterator's current media-link level as they
// were at construction; running it puts them back and returns the list it
// replaced. A caller editing the list itself builds one first and files it
// afterwards.
class DC_MediaCommand : public DC_Command
{
public:
    DC_MediaCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene);
    ~DC_MediaCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    std::vector<AS_MediaSequence> m_sequences;
};

#pragma once

#include "CM_StylizedColor.h"
#include "CUI_BaseCommand.h"
#include "UT_StreamCommand.h"

#include <cstdint>

class CM_BaseColorObj;

// Puts a colour back into its palette at the index it had: the reverse of
// removing it. The colour must be in the palette when the command is made.
class CUI_AddColorCommand : public UT_StreamCommand, public CUI_ColorCommand
{
public:
    CUI_AddColorCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_BaseColorObj* colour,
        const AS_DopeSheetId& scene);
    ~CUI_AddColorCommand() override;

    // Returns the command that removes the colour again; null, changing
    // nothing, when the palette is gone or holds the colour already.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    int32_t m_position = -1;
};

// Removes a colour from its palette: the reverse of adding it. The command
// removes the colour itself, so undo and redo work whether or not a palette
// editor observes the list; the notice only lets views refresh.
class CUI_RemoveColorCommand : public UT_StreamCommand, public CUI_ColorCommand
{
public:
    CUI_RemoveColorCommand(
        CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_ColorId_t& colorId, const AS_DopeSheetId& scene);
    ~CUI_RemoveColorCommand() override;

    // Returns the command that puts the colour back; null, changing nothing,
    // when the palette no longer holds the colour.
    UT_Command* Execute() override;
    void RestoreContext() override;
};

// Brings back the value (of one style) and the name a colour had: the
// reverse of editing it.
class CUI_EditColorCommand : public UT_StreamCommand, public CUI_ColorCommand
{
public:
    // `colour.m_style` is the style whose value executing brings back.
    CUI_EditColorCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_StylizedColor& colour,
        const AS_DopeSheetId& scene);
    ~CUI_EditColorCommand() override;

    // Returns the command that restores the colour as it is now; null,
    // changing nothing, when no palette holds the colour any more.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    CM_StyleId m_style;
};

// Moves the colour at index `from` to index `position` of its palette.
class CUI_DragColorCommand : public UT_Command, public CUI_BaseCommand
{
public:
    CUI_DragColorCommand(
        CM_PaletteList* list, const CM_ColorId_t& paletteId, int position, int from, const AS_DopeSheetId& scene);
    ~CUI_DragColorCommand() override;

    // Returns the move back; null, changing nothing, when either index lies
    // outside the palette.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    int32_t m_position;
    int32_t m_from;
};

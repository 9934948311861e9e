#pragma once

#include "CM_PaletteList.h"
#include "CUI_BaseCommand.h"
#include "UT_StreamCommand.h"
#include "UT_String.h"

#include <cstdint>

// What the add- and clone-palette commands capture when they are made: the
// palette in full, its position in the list and every scene's choice of
// type.
class CUI_PaletteSnapshotCommand : public UT_StreamCommand, public CUI_BaseCommand
{
public:
    void RestoreContext() override;

protected:
    CUI_PaletteSnapshotCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);
    ~CUI_PaletteSnapshotCommand() override;

    int32_t m_position = -1;
    CM_PaletteList::SceneStyles m_sceneStyles;
};

// Puts a palette back into the list at the position it had, with every
// scene's choice of type as it was: the reverse of removing it.
class CUI_AddPaletteCommand : public CUI_PaletteSnapshotCommand
{
public:
    CUI_AddPaletteCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);
    ~CUI_AddPaletteCommand() override;

    // Returns the command that removes the palette again; null, changing
    // nothing, when the list already holds a palette with the id.
    UT_Command* Execute() override;
};

// Replaces a palette by the copy it captured (all its types and colours)
// and brings back every scene's choice of type: the reverse of removing one
// type of the palette.
class CUI_ClonePaletteCommand : public CUI_PaletteSnapshotCommand
{
public:
    CUI_ClonePaletteCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);
    ~CUI_ClonePaletteCommand() override;

    // Returns the command that removes the palette's current type again.
    UT_Command* Execute() override;
};

// Removes a palette from the list or, with `typeOnly`, only its current
// type.
class CUI_RemovePaletteCommand : public UT_Command, public CUI_BaseCommand
{
public:
    CUI_RemovePaletteCommand(
        CM_PaletteList* list, const CM_ColorId_t& paletteId, bool typeOnly, const AS_DopeSheetId& scene);
    ~CUI_RemovePaletteCommand() override;

    // Returns the command that brings back what goes; null, changing
    // nothing, when the list no longer holds the palette.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    bool m_typeOnly;
};

// Brings back the name a palette had.
class CUI_RenamePaletteCommand : public UT_Command, public CUI_BaseCommand
{
public:
    CUI_RenamePaletteCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);
    ~CUI_RenamePaletteCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    UT_String m_name;
};

// Brings back which type of a palette was current and that type's name.
class CUI_RenameFlavourCommand : public UT_Command, public CUI_BaseCommand
{
public:
    CUI_RenameFlavourCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);
    ~CUI_RenameFlavourCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    uint32_t m_typeIndex = 0;
    UT_String m_typeName;
};

// Brings back which type of a palette was current, and makes the command's
// scene show the palette with it.
class CUI_TypeChangePaletteCommand : public UT_Command, public CUI_BaseCommand
{
public:
    CUI_TypeChangePaletteCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);
    ~CUI_TypeChangePaletteCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    uint32_t m_typeIndex = 0;
};

// Brings back the colours of a palette (in its current type) and its
// current type as they were before a tint.
class CUI_TintPaletteCommand : public UT_StreamCommand, public CUI_BaseCommand
{
public:
    // `state`: the palette as it was before the tint; it stays the caller's.
    CUI_TintPaletteCommand(
        CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_Palette* state, const AS_DopeSheetId& scene);
    ~CUI_TintPaletteCommand() override;

    // Returns the command that brings back the colours as they are now.
    UT_Command* Execute() override;
    void RestoreContext() override;
};

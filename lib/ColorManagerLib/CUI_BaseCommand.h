#pragma once

#include "CM_BaseCommand.h"
#include "CM_PaletteListData.h"
#include "CM_Types.h"

class CM_Palette;

// What the palette editor's commands share: the palette list (not owned),
// the palette they act on and the scene they were made in. Undo and redo
// show that scene again through the colour model's link to the current
// animation set, which keeps this library free of the GUI layer.
class CUI_BaseCommand : public CM_BaseCommand
{
public:
    CUI_BaseCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene);

    const CM_ColorId_t& GetPaletteId() const { return m_paletteId; }

protected:
    // Null when the list no longer holds the palette.
    CM_Palette* FindPalette() const;
    // The palette's position in the list; -1 when it is not listed.
    int FindPaletteIndex() const;
    // Sends `notice` for the command's palette, with no sender.
    void Send(CM_PaletteListData notice) const;
    void Send(CM_PaletteListData::PaletteListNotif_t kind) const;
    // Makes type `index` the palette's current type and the command's scene
    // show it.
    void SelectType(CM_Palette& palette, uint32_t index) const;

    CM_ColorId_t m_paletteId;
};

// The palette commands that act on one colour of the palette.
class CUI_ColorCommand : public CUI_BaseCommand
{
public:
    CUI_ColorCommand(
        CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_ColorId_t& colorId, const AS_DopeSheetId& scene)
        : CUI_BaseCommand(list, paletteId, scene)
        , m_colorId(colorId)
    { }

    const CM_ColorId_t& GetColorId() const { return m_colorId; }

protected:
    // Sends a colour notice of `kind` carrying the command's colour id.
    void SendForColor(CM_PaletteListData::PaletteListNotif_t kind) const;

    CM_ColorId_t m_colorId;
};

// A snapshot that cannot be read back as the object it should hold.
[[noreturn]] void CUI_ThrowBadSnapshot();

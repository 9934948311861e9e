#pragma once

#include "CM_Types.h"

#include <cstdint>

// A notice of the palette list: what changed, in which palette.
struct CM_PaletteListData
{
    enum PaletteListNotif_t : int32_t
    {
        kColorMoved = 0, // m_index: the colour's new position
        kColorRenamed = 1,
        kColorChanged = 2,
        kColorRemoving = 3,
        kPaletteRenamed = 4,
        kPaletteReplaced = 5,
        kColorsAdded = 6,
        kPaletteAdded = 7,
        kPaletteRemoving = 8, // observers drop the colour they are editing
        kPaletteRemoved = 9,
        kTypeRenamed = 10,
        kTypeRemoved = 11,
        kTypeChoiceChanged = 12,
        kPaletteTinted = 13,
    };

    // Senders fill the fields; both ids start new and unique.
    CM_PaletteListData() = default;
    CM_PaletteListData(PaletteListNotif_t kind, const CM_ColorId_t& paletteId)
        : m_kind(kind)
        , m_paletteId(paletteId)
    { }

    int32_t m_index = 0;
    PaletteListNotif_t m_kind = kColorMoved;
    // Filled for the colour kinds 1 to 3.
    CM_ColorId_t m_colorId;
    CM_ColorId_t m_paletteId;
};

class CM_PaletteListObserverInterface
{
public:
    virtual void OnUpdatePaletteList(const CM_PaletteListData& data) = 0;

protected:
    ~CM_PaletteListObserverInterface() = default;
};

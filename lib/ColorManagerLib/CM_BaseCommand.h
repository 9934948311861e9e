#pragma once

#include "AS_DopeSheetId.h"

class CM_PaletteList;

// What the colour-model commands share: the palette list they work on (not
// owned) and the scene they were issued in.
class CM_BaseCommand
{
public:
    CM_BaseCommand() = default;
    CM_BaseCommand(CM_PaletteList* list, const AS_DopeSheetId& scene)
        : m_list(list)
        , m_context(scene)
    { }
    virtual ~CM_BaseCommand() = default;

    const AS_DopeSheetId& GetContextScene() const { return m_context; }

protected:
    // Makes the command's scene current again.
    void RestoreScene() const;

    CM_PaletteList* m_list = nullptr;
    AS_DopeSheetId m_context;
};

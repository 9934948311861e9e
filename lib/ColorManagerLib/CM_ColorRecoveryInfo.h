#pragma once

#include "CM_Types.h"
#include "UT_String.h"

#include <map>
#include <vector>

class CM_BaseColorObj;
class CM_Palette;
class CPersistentStore;

// What a drawing keeps of a colour it uses, so that the colour can be put
// back when no palette holds it any more: a copy of the colour with the
// names of its palette and palette type. The record does not own the
// colour; whoever holds the record decides.
struct CM_ColorRecoveryInfo
{
    CM_ColorRecoveryInfo() = default;
    // The palette's name and the name of its type of `style`; both empty
    // when `palette` is null.
    CM_ColorRecoveryInfo(const CM_Palette* palette, CM_BaseColorObj* colour, const CM_StyleId& style);
    CM_ColorRecoveryInfo(
        const UT_String& paletteName, CM_BaseColorObj* colour, const CM_StyleId& style, const UT_String& typeName);

    CM_BaseColorObj* m_color = nullptr;
    CM_StyleId m_style;
    UT_String m_paletteName;
    UT_String m_typeName;
};

using CM_ColorRecoveryMap = std::map<CM_ColorId_t, CM_ColorRecoveryInfo>;

// Palette name, the colour framed by its class id, the style (version 55
// on), the type name (version 56 on). Writing a record without colour is a
// storage error. Reading gives the caller a new colour, or none when the
// stream held an object of another class.
CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryInfo& record);
CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryInfo& record);

// A 32-bit count, then in key order each id (8 bytes) followed by its
// record. Reading replaces the map's records (the caller owns the colours
// read); when reading fails the colours read so far are destroyed and the
// map is left empty.
CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryMap& records);
CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryMap& records);

// A 32-bit count, then the records; reading fails as the map does.
void CM_StoreRecoveryList(CPersistentStore& store, const std::vector<CM_ColorRecoveryInfo>& records);
void CM_LoadRecoveryList(CPersistentStore& store, std::vector<CM_ColorRecoveryInfo>& records);

// Destroys the colours the records hold and forgets them.
void CM_DeleteRecoveryColors(CM_ColorRecoveryMap& records);
void CM_DeleteRecoveryColors(std::vector<CM_ColorRecoveryInfo>& records);
